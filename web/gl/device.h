// The drawing device under the browser's fixed-function layer.
//
// The layer keeps GL's state and collects each glBegin/glEnd strip as the
// viewer sends it: object-space positions and normals (and colours, when
// they change within the strip). The device draws a strip with the state in
// force at its glEnd: it transforms, lights, shades and rasterises it (in
// the browser WebGL 2, in a vertex shader; natively the tests' stand-ins on
// the CPU, stripShading.h), clears and shows the result.
//
// The strips of a frame come in the same order every frame, so a strip is
// known by its place in the frame (its slot: 0 for the first strip after a
// clear). The layer says whether the strip's vertices differ from those of
// the same slot in the frame before; when they do not, the device can draw
// what it kept of them.
#pragma once

#include <cstdint>

#include "matrix.h"
#include "stripAssembly.h"
#include "vertexLighting.h"

// One vertex as the viewer sent it: position and normal in object space.
struct ObjectVertex {
    float position[3];
    float normal[3];
};

// What turns a strip's vertices into coloured triangles and edges.
struct StripShading {
    Mat4 modelview;
    Mat4 projection;  // the page's picture matrix times GL's projection
    Mat3 normalMatrix;
    bool lighting;
    LightingSetUp lights;
    Float4 colour;  // the colour of every vertex when the strip carries none
    StripStyle style;
};

struct StripDraw {
    std::int32_t slot;
    bool changed;  // vertices or colours differ from those of the slot in the last frame
    const ObjectVertex* vertices;
    const Float4* colours;  // one per vertex, or null: shading->colour for all
    std::int32_t count;
    const StripShading* shading;
};

// Clears the colour buffer to black (GL's default clear colour) and/or the
// depth buffer to 1.
void deviceClear(bool colour, bool depth);

// The window-space rectangle that clip space maps to.
void deviceViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// Depth test (less than) on or off.
void deviceSetDepthTest(bool on);

// One strip, drawn as GL draws it (stripAssembly.h): filled triangles and
// outline edges, each polygon in the colours of the side it shows.
void deviceDrawStrip(const StripDraw& draw);

// The slots from first on are no longer drawn (the frame has fewer strips
// now): what the device keeps for them can go.
void deviceReleaseStrips(std::int32_t first);
