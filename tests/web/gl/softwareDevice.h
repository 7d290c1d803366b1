// A software stand-in for the drawing device of the browser's GL layer: it
// rasterises the layer's triangles and lines into a picture in memory, so
// that the layer's output can be set beside the desktop's own pictures.
//
// Triangles: pixel centres inside, colours interpolated perspective-correct,
// depth linear on the screen. Lines: one pixel per column (or row) along the
// major axis. No clipping: vertices behind the eye drop their primitive.
#pragma once

#include <cstdint>
#include <vector>

#include "device.h"

// A black picture with the depth buffer at 1.
void openSoftwareFrame(int width, int height);

// The picture as 8-bit RGB rows, top row first.
std::vector<std::uint8_t> softwareFrameRgb();
