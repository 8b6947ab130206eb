// ParagraphStore.cpp - in progress.
