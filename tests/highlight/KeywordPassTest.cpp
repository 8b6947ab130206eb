// KeywordPassTest - in progress.
