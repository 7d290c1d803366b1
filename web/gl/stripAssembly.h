// How a strip's polygons are drawn, as the desktop's GL draws them: each
// polygon filled as its triangles (render/stripOrder.h), or outlined along
// its edges; every triangle in the colours of the side it shows, and every
// edge in those of the triangle it lies on.
//
// A triangle faces front when its corners run counter-clockwise on the
// screen (positive signed area after the perspective divide); it then takes
// the front colours and the front's drawing mode, else the back's. A quad
// is drawn as its two triangles, each deciding on its own, so that a quad
// folded over on the screen shows both sides, filled or outlined alike. With
// flat shading all of a polygon is drawn in the colour of its provoking
// vertex (its last), for the side each triangle shows.
//
// The WebGL device draws the polygons in its shaders; assembleStrip does the
// same on the CPU, for the native tests' devices.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "device.h"
#include "matrix.h"

// One polygon of a strip, by the vertices' places in it: the triangles that
// fill it (each in the order that decides its facing), its outline edges
// with the triangle each lies on, and its provoking vertex.
struct StripPolygon {
    std::array<std::array<std::int32_t, 3>, 2> triangles;
    std::int32_t triangleCount;
    struct Edge {
        std::int32_t from, to, triangle;
    };
    std::array<Edge, 4> edges;
    std::int32_t edgeCount;
    std::int32_t provokingVertex;
};

// The polygons in a strip of count vertices, and polygon index of it.
std::int32_t stripPolygonCount(StripKind kind, std::int32_t count);
StripPolygon stripPolygon(StripKind kind, std::int32_t index);

// A vertex transformed and lit: clip coordinates and both sides' colours.
struct StripVertex {
    Float4 clip;
    Float4 frontColour;
    Float4 backColour;
};

// A vertex as the native devices draw it: clip coordinates and its colour.
struct DeviceVertex {
    float clip[4];
    float colour[4];
};

// True when the triangle through these places of the strip faces front.
bool isFrontFacing(const StripVertex* vertices, const std::array<std::int32_t, 3>& triangle);

// Appends the strip's filled triangles (three vertices each) to triangles and
// its outline edges (two vertices each) to lines. Polygons drawn as points
// are left out.
void assembleStrip(const StripVertex* vertices, std::int32_t count, const StripStyle& style,
                   std::vector<DeviceVertex>& triangles, std::vector<DeviceVertex>& lines);
