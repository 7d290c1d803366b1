/*
 * Turns a strip's transformed and lit vertices into separate triangles and line segments.
 * assembleStrip walks the polygons by index, asks stripPolygon for each one's corners and edges,
 * and lets isFrontFacing decide per triangle which colours and drawing mode apply. Results are
 * appended to the caller's two vectors, so several strips can gather in them.
 */
#include "stripAssembly.h"

#include "render/stripOrder.h"

namespace {

DeviceVertex deviceVertex(const StripVertex& position, const StripVertex& colourSource, bool front)
{
    const Float4& c = front ? colourSource.frontColour : colourSource.backColour;
    return {{position.clip[0], position.clip[1], position.clip[2], position.clip[3]}, {c[0], c[1], c[2], c[3]}};
}

}  // namespace

std::int32_t stripPolygonCount(StripKind kind, std::int32_t count)
{
    return kind == StripKind::quadStrip ? quadStripQuadCount(count) : stripTriangleCount(count);
}

StripPolygon stripPolygon(StripKind kind, std::int32_t index)
{
    if (kind == StripKind::quadStrip) {
        // Round the quad (v0, v1, v3, v2): its first two sides lie on the
        // second triangle (v0, v1, v3), the other two on the first (v2, v0, v3).
        const std::array<std::int32_t, 4> c = quadStripQuad(index);
        return {quadStripTriangles(index), 2, {{{c[0], c[1], 1}, {c[1], c[2], 1}, {c[2], c[3], 0}, {c[3], c[0], 0}}},
                4, quadStripProvokingVertex(index)};
    }
    const std::array<std::int32_t, 3> t = stripTriangle(index);
    // A lone triangle fills both triangle slots and pads the fourth edge with zeros; the counts 1
    // and 3 keep loops from reading the padding.
    return {{t, t}, 1, {{{t[0], t[1], 0}, {t[1], t[2], 0}, {t[2], t[0], 0}, {0, 0, 0}}}, 3,
            stripTriangleProvokingVertex(index)};
}

bool isFrontFacing(const StripVertex* vertices, const std::array<std::int32_t, 3>& triangle)
{
    // Twice the signed area in normalised device coordinates; the viewport
    // only scales it by positive factors.
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        const Float4& clip = vertices[triangle[k]].clip;
        x[k] = double(clip[0]) / clip[3];
        y[k] = double(clip[1]) / clip[3];
    }
    // Strictly positive, so a triangle with no area counts as back-facing. Corners (0,0), (1,0),
    // (0,1) give 1 * 1 - 0 * 0 = 1, front; swapping the last two gives -1, back.
    return (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]) > 0.0;
}

void assembleStrip(const StripVertex* vertices, std::int32_t count, const StripStyle& style,
                   std::vector<DeviceVertex>& triangles, std::vector<DeviceVertex>& lines)
{
    const std::int32_t polygonCount = stripPolygonCount(style.kind, count);
    for (std::int32_t p = 0; p < polygonCount; ++p) {
        const StripPolygon polygon = stripPolygon(style.kind, p);
        // Both facings are needed before any edge is emitted, since a quad's edges refer to either
        // triangle.
        bool front[2];
        for (std::int32_t t = 0; t < polygon.triangleCount; ++t)
            front[t] = isFrontFacing(vertices, polygon.triangles[t]);
        // Position and colour may come from different vertices: with flat shading each corner
        // keeps its own place but takes the provoking vertex's colour.
        const auto corner = [&](std::int32_t v, bool isFront) {
            return deviceVertex(vertices[v], vertices[style.flatShading ? polygon.provokingVertex : v], isFront);
        };
        for (std::int32_t t = 0; t < polygon.triangleCount; ++t) {
            if ((front[t] ? style.frontFill : style.backFill) == PolygonFill::fill)
                for (const std::int32_t v : polygon.triangles[t])
                    triangles.push_back(corner(v, front[t]));
        }
        // A quad's diagonal is not among its edges, so it is not outlined.
        for (std::int32_t e = 0; e < polygon.edgeCount; ++e) {
            const StripPolygon::Edge& edge = polygon.edges[e];
            const bool isFront = front[edge.triangle];
            if ((isFront ? style.frontFill : style.backFill) == PolygonFill::line) {
                lines.push_back(corner(edge.from, isFront));
                lines.push_back(corner(edge.to, isFront));
            }
        }
    }
}
