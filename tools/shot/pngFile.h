// PNG files that appear whole or not at all.
//
// Each picture is first written to a hidden temporary file in the directory
// of its final name, and only once every picture of a run is complete are
// they renamed into place. A failure on the way removes the temporary files,
// so a run that fails leaves no partial picture behind; a rename within one
// directory replaces an existing file in one step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PendingPng {
    std::string tempPath;   // written, not yet in place
    std::string finalPath;  // where it goes on commit
};

// Writes tightly packed 8-bit RGB rows, top row first, as a PNG next to
// finalPath and adds it to pending. Returns false with a one-line reason.
bool writePendingPng(const std::string& finalPath, int width, int height,
                     const std::vector<std::uint8_t>& rgb, std::vector<PendingPng>& pending,
                     std::string& error);

// Renames every pending file to its final name. On a failure the files not
// yet renamed are removed, and so are those of this run already renamed.
bool commitPendingPngs(std::vector<PendingPng>& pending, std::string& error);

// Removes every pending temporary file.
void discardPendingPngs(std::vector<PendingPng>& pending);
