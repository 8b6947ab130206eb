// ExtHilitStartStop.cpp - start and stop key searches of the extended highlighter.
