// Turns one glBegin/glEnd strip, its vertices already lit and projected, into
// what the device draws: filled triangles or outline edges, each polygon in
// the colours of the side it shows.
//
// A polygon faces front when its corners run counter-clockwise on the screen
// (positive signed area after the perspective divide); a quad is one polygon
// of four corners, so both of its triangles share its facing. A polygon
// showing its back takes the back colours and the back's drawing mode. With
// flat shading all of a polygon is drawn in the colour of its provoking
// vertex (its last), for the side it shows.
#pragma once

#include <cstdint>
#include <vector>

#include "device.h"
#include "matrix.h"

enum class StripKind { triangleStrip, quadStrip };
enum class PolygonFill { fill, line, point };

struct StripVertex {
    Float4 clip;
    Float4 frontColour;
    Float4 backColour;
};

struct StripStyle {
    StripKind kind;
    bool flatShading;
    PolygonFill frontFill;
    PolygonFill backFill;
};

// True when the polygon through these corners (3 or 4), in this order,
// faces front.
bool isFrontFacing(const StripVertex* vertices, const std::int32_t* corners, std::int32_t cornerCount);

// Appends the strip's filled triangles (three vertices each) to triangles and
// its outline edges (two vertices each) to lines. An outline draws every edge
// of every polygon: a triangle strip's diagonals are triangle edges, a quad
// strip has none. Polygons drawn as points are left out.
void assembleStrip(const StripVertex* vertices, std::int32_t count, const StripStyle& style,
                   std::vector<DeviceVertex>& triangles, std::vector<DeviceVertex>& lines);
