// The ends of a strip's outline edges, as the WebGL device's outline shader
// reads them. Lines have no side of their own: an edge shows the side of the
// triangle it lies on (stripAssembly.h), so each end carries that triangle,
// for the shader to find its facing on the screen, and the normal it is lit
// with. Made from the strip's vertices whenever they change.
#pragma once

#include <cstdint>

#include "device.h"

struct OutlineVertex {
    float corners[3][3];  // the edge's triangle, from this end on, in the order that decides its facing
    float normalOrColour[3];  // of the vertex this end is lit at
    float litCorner;  // which corner that is: 0, this end; with flat shading the provoking vertex's
};

// Outline vertices of a strip of count vertices: two for every edge.
std::int64_t outlineVertexCount(StripKind kind, std::int32_t count);

// Outline vertex k of the strip: the ends of polygon p's edges, edge by
// edge, start before end.
OutlineVertex outlineVertex(const ObjectVertex* strip, const StripStyle& style, std::int64_t k);
