// Putting complete files in place at commit, and giving their targets back
// what they held when a later file of the run cannot be placed.
#pragma once

#include "pendingFiles.h"

namespace outputFiles {

// Putting back: what a target held before the run, kept while the run
// places its files, and given back to it when a later file of the same run
// cannot be placed.

// The file at finalPath, open to be read later, even once another takes
// its name; -1 with errno when it cannot be read (then it cannot be put
// back).
int keepPrevious(const char* finalPath);

// Gives finalPath back what it held before this run, where it changed.
bool putBack(PendingFile* file);

// Placing: a complete file takes its name at commit, linked or renamed into
// place, renamed over what was there, or copied into an existing file.

// Puts one complete file in place, keeping what finalPath held before so
// that it can be put back.
bool placeFile(PendingFile* file, int& reason);

}  // namespace outputFiles
