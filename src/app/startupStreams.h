// The standard streams at start-up: whatever the viewer was given for them,
// closed, a pipe nobody reads or one that is full, the window opens, draws
// and takes keys.
#pragma once

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed. Called
// first thing in main: otherwise the next file the program opens (the X
// connection, as glutInit makes it) takes the lowest free number, and the
// prompt written to "standard output" would go into the X socket.
void openClosedStandardStreams();

// Writes text to standard output whole, as soon as the stream takes it,
// without ever holding up the caller for longer than waitMilliseconds: a
// thread of its own does the write, so that a full pipe (a reader that does
// not read yet) gets the text once it is read, and a pipe whose reader has
// gone gets nothing (SIGPIPE is the caller's to ignore). A regular file,
// which takes any write at once, is written here, and so is any stream where
// no thread can be started. The descriptor is written as it was given: its
// file status flags are shared with whoever started the program and stay
// untouched. Returns true when the text was written (or failed for good)
// within the wait.
bool writeWithoutHoldingUp(const char* text, int waitMilliseconds);
