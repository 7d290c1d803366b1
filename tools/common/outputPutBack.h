// Putting back: what a target held before the run, kept while the run
// places its files, and given back to it when a later file of the same run
// cannot be placed.
#pragma once

#include "outputPending.h"

namespace outputFiles {

// The file at finalPath, open to be read later, even once another takes
// its name; -1 with errno when it cannot be read (then it cannot be put
// back).
int keepPrevious(const char* finalPath);

// Gives finalPath back what it held before this run, where it changed.
bool putBack(PendingFile* file);

}  // namespace outputFiles
