// PlusNavigator.cpp - in progress.
