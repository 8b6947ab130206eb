// RunArrayTest - in progress.
