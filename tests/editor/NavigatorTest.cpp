// NavigatorTest - in progress.
