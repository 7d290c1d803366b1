/*
 * Turns the edges of a strip's polygons into self-contained line ends, each worked out from its
 * number k alone, with k running from 0 to just below outlineVertexCount.
 */
#include "outlineVertices.h"

#include "stripAssembly.h"

namespace {

std::int32_t edgesPerPolygon(StripKind kind) { return kind == StripKind::quadStrip ? 4 : 3; }

}  // namespace

std::int64_t outlineVertexCount(StripKind kind, std::int32_t count)
{
    return std::int64_t{2} * edgesPerPolygon(kind) * stripPolygonCount(kind, count);
}

OutlineVertex outlineVertex(const ObjectVertex* strip, const StripStyle& style, std::int64_t k)
{
    // A quad strip has 8 ends per polygon: k = 13 is polygon 1, end 5, which is the "to" end of
    // edge 2.
    const std::int32_t perPolygon = 2 * edgesPerPolygon(style.kind);
    const StripPolygon polygon = stripPolygon(style.kind, static_cast<std::int32_t>(k / perPolygon));
    const std::int32_t within = static_cast<std::int32_t>(k % perPolygon);
    const StripPolygon::Edge& edge = polygon.edges[within / 2];
    const std::int32_t self = within % 2 == 0 ? edge.from : edge.to;
    const std::array<std::int32_t, 3>& triangle = polygon.triangles[edge.triangle];
    const std::int32_t start = triangle[0] == self ? 0 : (triangle[1] == self ? 1 : 2);
    const std::int32_t lit = style.flatShading ? polygon.provokingVertex : self;

    OutlineVertex out{};
    for (std::int32_t c = 0; c < 3; ++c) {
        // Going round cyclically from this end keeps the winding: triangle 4, 5, 6 seen from 6
        // becomes 6, 4, 5.
        const std::int32_t v = triangle[(start + c) % 3];
        for (int a = 0; a < 3; ++a)
            out.corners[c][a] = strip[v].position[a];
        if (v == lit)
            out.litCorner = static_cast<float>(c);
    }
    for (int a = 0; a < 3; ++a)
        out.normalOrColour[a] = strip[lit].normalOrColour[a];
    return out;
}
