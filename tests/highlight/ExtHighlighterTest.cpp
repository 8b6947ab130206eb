// ExtHighlighterTest - in progress.
