// KeywordMatcher.cpp - multi-pattern keyword search.
