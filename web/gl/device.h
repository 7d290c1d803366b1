// The drawing device under the browser's fixed-function layer.
//
// The layer does on the CPU all that fixed-function GL does per vertex
// (transforms, lighting, flat shading, turning strips into triangles or
// outline edges); what is left for the device is to clear, rasterise
// triangles and lines in clip coordinates with a depth test, and show the
// result. In the browser the device is WebGL 2; in the native tests it is a
// recording stand-in.
#pragma once

#include <cstdint>

// One vertex as the device receives it: homogeneous clip coordinates (the
// projection and modelview already applied) and its final colour.
struct DeviceVertex {
    float clip[4];
    float colour[4];
};

// Clears the colour buffer to black (GL's default clear colour) and/or the
// depth buffer to 1.
void deviceClear(bool colour, bool depth);

// The window-space rectangle that clip space maps to.
void deviceViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// Depth test (less than) on or off.
void deviceSetDepthTest(bool on);

// Independent triangles: count is a multiple of 3; colours are used as given
// (no interpolation changes are needed for flat shading: the layer already
// gave all three corners of a flat triangle the same colour).
void deviceDrawTriangles(const DeviceVertex* vertices, std::int32_t count);

// Independent line segments, one pixel wide: count is a multiple of 2.
void deviceDrawLines(const DeviceVertex* vertices, std::int32_t count);
