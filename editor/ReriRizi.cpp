// ReriRizi.cpp - in progress.
