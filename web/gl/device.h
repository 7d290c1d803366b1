// The drawing device under the browser's fixed-function layer.
//
// The layer keeps GL's state and collects each glBegin/glEnd strip as the
// viewer sends it: positions and normals in object space. It hands the
// device the strip with the state in force at glEnd: the matrices, the
// lighting equation's uniforms and how polygons are drawn. The device does
// per vertex what fixed-function GL does (transform, light, flat shading)
// and rasterises: in the browser in WebGL 2's shaders, in the native tests
// on the CPU (stripShading.h). The calls come in the order GL received them;
// the device may hold them back until the frame is flushed, as GL may.
#pragma once

#include <cstdint>

#include "matrix.h"
#include "lightingState.h"

enum class StripKind { triangleStrip, quadStrip };
enum class PolygonFill { fill, line, point };

// One vertex as the viewer sent it, in object space. With lighting on the
// second vector is the normal; with lighting off it is the colour (red,
// green, blue; alpha 1), which is all the vertex then needs.
struct ObjectVertex {
    float position[3];
    float normalOrColour[3];
};

struct StripStyle {
    StripKind kind;
    bool flatShading;
    PolygonFill frontFill;
    PolygonFill backFill;
};

struct StripShading {
    Mat4 modelview;
    Mat4 projection;  // the page's picture matrix times GL's projection
    Mat3 normalMatrix;
    bool lighting;
    LightingUniforms lights;  // when lighting
    StripStyle style;
};

// Clears the colour buffer to black (GL's default clear colour) and/or the
// depth buffer to 1.
void deviceClear(bool colour, bool depth);

// The window-space rectangle that clip space maps to.
void deviceViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// Depth test (less than) on or off.
void deviceSetDepthTest(bool on);

// One strip, drawn as GL draws it (render/stripOrder.h): its polygons
// filled or outlined, each in the colours of the side it shows. The
// vertices are the device's to read during the call only.
void deviceDrawStrip(const ObjectVertex* vertices, std::int32_t count, const StripShading& shading);

// Everything so far is to be drawn now (glFlush: the frame is complete).
void deviceFlush();
