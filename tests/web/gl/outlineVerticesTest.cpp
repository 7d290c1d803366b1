// The ends of outline edges: every edge of every polygon twice, each end
// carrying the triangle its edge lies on, from that end on and in the order
// that decides the triangle's facing, and the normal it is lit with.
//
// The fixture strip is the zigzag of stripAssemblyTest, in object space:
// vertex k at (k / 2, 1 - k % 2, 0) with normal (k, 0, 0), so that corners
// and normals name their vertices.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "outlineVertices.h"
#include "stripAssembly.h"

namespace {

std::vector<ObjectVertex> zigzag(std::int32_t count)
{
    std::vector<ObjectVertex> strip;
    for (std::int32_t k = 0; k < count; ++k)
        strip.push_back({{float(k / 2), float(1 - k % 2), 0.0f}, {float(k), 0.0f, 0.0f}});
    return strip;
}

int vertexAt(const float* p) { return int(p[0]) * 2 + (p[1] == 0.0f ? 1 : 0); }

// The vertices of an end's corners, and the vertex it is lit at.
struct End {
    std::array<int, 3> corners;
    int lit;
    bool operator==(const End& o) const { return corners == o.corners && lit == o.lit; }
};

std::ostream& operator<<(std::ostream& out, const End& e)
{
    return out << "(" << e.corners[0] << " " << e.corners[1] << " " << e.corners[2] << ") lit " << e.lit;
}

std::vector<End> ends(const std::vector<ObjectVertex>& strip, StripKind kind, bool flat)
{
    const StripStyle style{kind, flat, PolygonFill::line, PolygonFill::line};
    std::vector<End> out;
    const std::int64_t count = outlineVertexCount(kind, std::int32_t(strip.size()));
    for (std::int64_t k = 0; k < count; ++k) {
        const OutlineVertex v = outlineVertex(strip.data(), style, k);
        const End end{{vertexAt(v.corners[0]), vertexAt(v.corners[1]), vertexAt(v.corners[2])},
                      int(v.normalOrColour[0])};
        EXPECT_EQ(vertexAt(v.corners[int(v.litCorner)]), end.lit) << "the lit corner is the lit vertex";
        out.push_back(end);
    }
    return out;
}

// Quad (v0, v1, v3, v2): its sides v0-v1 and v1-v3 lie on the triangle
// (v0, v1, v3), v3-v2 and v2-v0 on (v2, v0, v3).
TEST(WebGlOutlineVertices, QuadEndsCarryTheTriangleOfTheirEdge)
{
    const std::vector<End> smooth = {
        {{0, 1, 3}, 0}, {{1, 3, 0}, 1}, {{1, 3, 0}, 1}, {{3, 0, 1}, 3},
        {{3, 2, 0}, 3}, {{2, 0, 3}, 2}, {{2, 0, 3}, 2}, {{0, 3, 2}, 0},
    };
    EXPECT_EQ(ends(zigzag(4), StripKind::quadStrip, false), smooth);
    EXPECT_EQ(ends(zigzag(5), StripKind::quadStrip, false), smooth) << "a last unpaired vertex is unused";
    // Flat: every end lit at the quad's last vertex, v3.
    for (const End& end : ends(zigzag(4), StripKind::quadStrip, true))
        EXPECT_EQ(end.lit, 3);
    EXPECT_EQ(ends(zigzag(6), StripKind::quadStrip, false).size(), 16u);
    EXPECT_TRUE(ends(zigzag(3), StripKind::quadStrip, false).empty());
}

// Triangle k of a triangle strip, (k, k+1, k+2) or turned back when k is
// odd, outlined round all three sides; flat, lit at v(k+2).
TEST(WebGlOutlineVertices, TriangleEndsCarryTheirTriangle)
{
    const std::vector<End> second = {{{2, 1, 3}, 2}, {{1, 3, 2}, 1}, {{1, 3, 2}, 1},
                                      {{3, 2, 1}, 3}, {{3, 2, 1}, 3}, {{2, 1, 3}, 2}};
    const std::vector<End> all = ends(zigzag(4), StripKind::triangleStrip, false);
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(std::vector<End>(all.begin() + 6, all.end()), second);
    const std::vector<End> flat = ends(zigzag(4), StripKind::triangleStrip, true);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(flat[k].lit, k < 6 ? 2 : 3) << k;
}

// The corners as carried run the way the triangle runs: the facing the
// shader finds from them is the one the strip's drawing decides.
TEST(WebGlOutlineVertices, CornersKeepTheTrianglesFacing)
{
    std::vector<ObjectVertex> strip = zigzag(6);
    strip[3].position[0] = -2.0f;  // folds the first quad's second triangle over
    for (StripKind kind : {StripKind::quadStrip, StripKind::triangleStrip}) {
        const StripStyle style{kind, false, PolygonFill::line, PolygonFill::line};
        std::vector<StripVertex> clip;
        for (const ObjectVertex& v : strip)
            clip.push_back({{v.position[0], v.position[1], 0.0f, 1.0f}, {}, {}});
        const std::int64_t count = outlineVertexCount(kind, 6);
        const std::int32_t perPolygon = kind == StripKind::quadStrip ? 8 : 6;
        for (std::int64_t k = 0; k < count; ++k) {
            const OutlineVertex v = outlineVertex(strip.data(), style, k);
            const StripPolygon polygon = stripPolygon(kind, std::int32_t(k / perPolygon));
            const StripPolygon::Edge& edge = polygon.edges[(k % perPolygon) / 2];
            const bool expected = isFrontFacing(clip.data(), polygon.triangles[edge.triangle]);
            const float* a = v.corners[0];
            const float* b = v.corners[1];
            const float* c = v.corners[2];
            const bool front = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]) > 0.0f;
            EXPECT_EQ(front, expected) << "end " << k;
        }
    }
}

}  // namespace
