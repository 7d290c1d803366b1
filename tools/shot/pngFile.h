// A picture encoded as PNG, in memory: the bytes are written out by the
// tools' shared output routine, which reports the system's own reason when
// that fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes tightly packed 8-bit RGB rows, top row first, as an RGB PNG into
// png. Returns false with libpng's one-line reason in error.
bool encodePng(int width, int height, const std::vector<std::uint8_t>& rgb,
               std::vector<std::uint8_t>& png, std::string& error);
