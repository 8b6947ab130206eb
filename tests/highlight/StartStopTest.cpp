// StartStopTest - in progress.
