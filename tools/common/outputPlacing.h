// Placing: a complete file takes its name at commit, linked or renamed into
// place, renamed over what was there, or copied into an existing file.
#pragma once

#include "outputPending.h"

namespace outputFiles {

// Puts one complete file in place, keeping what finalPath held before so
// that it can be put back.
bool placeFile(PendingFile* file, int& reason);

}  // namespace outputFiles
