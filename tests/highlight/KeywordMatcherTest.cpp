// KeywordMatcherTest - in progress.
