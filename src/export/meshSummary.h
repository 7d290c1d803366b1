// The scene's mesh in one line, as the model files' headers and the export
// tool's report give it: "36 bands, 48 slices, 5 turns peeled".
#pragma once

#include <string>

std::string meshSummary();
