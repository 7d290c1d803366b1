/*
 * Works through a strip one polygon at a time, in strip order. assembleStrip asks stripPolygon
 * which vertex indices make up polygon p, isFrontFacing judges the side from their clip
 * coordinates, and that side picks both the drawing mode and the colours deviceVertex copies.
 * Results are appended, so a caller that wants only this strip must pass empty vectors.
 */
#include "stripAssembly.h"

#include <array>

#include "render/stripOrder.h"

namespace {

// One polygon of a strip: its corners in order round it, the triangles that
// fill it, and the vertex that colours it when flat.
struct StripPolygon {
    std::array<std::int32_t, 4> corners;
    std::int32_t cornerCount;
    std::array<std::array<std::int32_t, 3>, 2> triangles;
    std::int32_t triangleCount;
    std::int32_t provokingVertex;
};

StripPolygon stripPolygon(StripKind kind, std::int32_t index)
{
    if (kind == StripKind::quadStrip)
        return {quadStripQuad(index), 4, quadStripTriangles(index), 2,
                quadStripProvokingVertex(index)};
    const std::array<std::int32_t, 3> t = stripTriangle(index);
    // A triangle fills only part of the fixed arrays: the fourth corner and second triangle are
    // padding, which cornerCount 3 and triangleCount 1 keep the loops from reading.
    return {{t[0], t[1], t[2], 0}, 3, {t, t}, 1, stripTriangleProvokingVertex(index)};
}

DeviceVertex deviceVertex(const StripVertex& position, const StripVertex& colourSource, bool front)
{
    const Float4& c = front ? colourSource.frontColour : colourSource.backColour;
    return {{position.clip[0], position.clip[1], position.clip[2], position.clip[3]}, {c[0], c[1], c[2], c[3]}};
}

}  // namespace

bool isFrontFacing(const StripVertex* vertices, const std::int32_t* corners, std::int32_t cornerCount)
{
    // Twice the signed area of the polygon in normalised device coordinates;
    // the viewport only scales it by positive factors.
    double x[4], y[4];
    for (std::int32_t k = 0; k < cornerCount; ++k) {
        const Float4& clip = vertices[corners[k]].clip;
        x[k] = double(clip[0]) / clip[3];
        y[k] = double(clip[1]) / clip[3];
    }
    double area = 0.0;
    for (std::int32_t k = 0; k < cornerCount; ++k) {
        const std::int32_t next = k + 1 == cornerCount ? 0 : k + 1;
        area += x[k] * y[next] - x[next] * y[k];
    }
    // For example (0,0), (1,0), (0,1) sum to 0 + 1 + 0 = 1, which is front; the reverse order
    // gives -1. Zero area counts as back.
    return area > 0.0;
}

void assembleStrip(const StripVertex* vertices, std::int32_t count, const StripStyle& style,
                   std::vector<DeviceVertex>& triangles, std::vector<DeviceVertex>& lines)
{
    const std::int32_t polygonCount =
        style.kind == StripKind::quadStrip ? quadStripQuadCount(count) : stripTriangleCount(count);
    for (std::int32_t p = 0; p < polygonCount; ++p) {
        const StripPolygon polygon = stripPolygon(style.kind, p);
        const bool front = isFrontFacing(vertices, polygon.corners.data(), polygon.cornerCount);
        const PolygonFill fill = front ? style.frontFill : style.backFill;
        // The position is the corner's own; flat shading only redirects where the colour is read.
        const auto corner = [&](std::int32_t v) {
            return deviceVertex(vertices[v], vertices[style.flatShading ? polygon.provokingVertex : v], front);
        };
        if (fill == PolygonFill::fill) {
            for (std::int32_t t = 0; t < polygon.triangleCount; ++t)
                for (const std::int32_t v : polygon.triangles[t])
                    triangles.push_back(corner(v));
        } else if (fill == PolygonFill::line) {
            // Edges go out as separate pairs, the modulo closing the loop: three corners give 0-1,
            // 1-2, 2-0. An edge shared by two outlined polygons is pushed by both.
            for (std::int32_t k = 0; k < polygon.cornerCount; ++k) {
                lines.push_back(corner(polygon.corners[k]));
                lines.push_back(corner(polygon.corners[(k + 1) % polygon.cornerCount]));
            }
        }
    }
}
