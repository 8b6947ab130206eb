// IncrementalTest - in progress.
