// EditorScanTest - in progress.
