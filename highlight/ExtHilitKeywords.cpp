// ExtHilitKeywords.cpp - the keyword pass of the extended highlighter.
