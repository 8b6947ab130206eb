// RunArray.cpp - in progress.
