// The companion tools' start: the viewer's first mesh, then the keys of
// --keys, with the tools' exit statuses for what can go wrong.
#pragma once

#include <string>
#include <vector>

#include "input/keySequence.h"

// The viewer's first mesh, from the settings as they stand (the start-up
// values, in a tool), then the keys, as in the viewer. Returns 0, or the
// tools' exit status for the failure with its one-line message in error:
// usageFailure for keys past a limit, runFailure when memory runs out.
int buildMeshAndReplayKeys(const std::vector<KeyPress>& keys, std::string& error);
