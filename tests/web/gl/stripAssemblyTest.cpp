// Strips into triangles and outlines: the order GL reads them in, the edges
// it outlines, the colour of flat polygons and which side a polygon shows.
//
// The fixture strip zigzags to the right with even vertices on top:
//
//   v0 (0,1)   v2 (1,1)   v4 (2,1)
//   v1 (0,0)   v3 (1,0)   v5 (2,0)
//
// Every triangle and quad of it runs counter-clockwise on the screen, so it
// shows its front. A vertex's front colour is (k, 0, 0, 1) and its back
// colour (0, k, 0, 1) for vertex k, so the colours name the vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "stripAssembly.h"

namespace {

std::vector<StripVertex> zigzag(std::int32_t count, float xScale = 1.0f)
{
    std::vector<StripVertex> strip;
    for (std::int32_t k = 0; k < count; ++k)
        strip.push_back({{xScale * float(k / 2), float(1 - k % 2), 0.0f, 1.0f},
                         {float(k), 0.0f, 0.0f, 1.0f},
                         {0.0f, float(k), 0.0f, 1.0f}});
    return strip;
}

struct Assembled {
    std::vector<DeviceVertex> triangles, lines;
};

Assembled assemble(const std::vector<StripVertex>& strip, StripKind kind, bool flat = false,
                   PolygonFill front = PolygonFill::fill, PolygonFill back = PolygonFill::fill)
{
    Assembled out;
    assembleStrip(strip.data(), std::int32_t(strip.size()), {kind, flat, front, back}, out.triangles,
                  out.lines);
    return out;
}

// The vertex a device vertex was made from, by its position, and the vertex
// its colour came from, with the side.
int positionOf(const DeviceVertex& v) { return int(v.clip[0]) * 2 + (v.clip[1] == 0.0f ? 1 : 0); }
int frontColourOf(const DeviceVertex& v) { return v.colour[1] == 0.0f ? int(v.colour[0]) : -1; }
int backColourOf(const DeviceVertex& v) { return v.colour[0] == 0.0f ? int(v.colour[1]) : -1; }

std::vector<int> positions(const std::vector<DeviceVertex>& vertices)
{
    std::vector<int> out;
    for (const DeviceVertex& v : vertices)
        out.push_back(positionOf(v));
    return out;
}

using Edge = std::pair<int, int>;
std::set<Edge> edges(const std::vector<DeviceVertex>& lines)
{
    std::set<Edge> out;
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
        const int a = positionOf(lines[k]), b = positionOf(lines[k + 1]);
        out.insert({std::min(a, b), std::max(a, b)});
    }
    return out;
}

// A triangle strip turns every other triangle back so all run the same way
// round. A quad strip fills each quad on its other diagonal, v(2m)-v(2m+3);
// its last unpaired vertex is unused.
TEST(WebGlStripAssembly, StripsFillTrianglesInGlOrder)
{
    const std::vector<int> expected = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
    EXPECT_EQ(positions(assemble(zigzag(6), StripKind::triangleStrip).triangles), expected);
    const std::vector<int> quads = {2, 0, 3, 0, 1, 3, 4, 2, 5, 2, 3, 5};
    EXPECT_EQ(positions(assemble(zigzag(6), StripKind::quadStrip).triangles), quads);
    EXPECT_EQ(positions(assemble(zigzag(7), StripKind::quadStrip).triangles), quads);
    EXPECT_EQ(positions(assemble(zigzag(5), StripKind::triangleStrip).triangles),
              std::vector<int>(expected.begin(), expected.begin() + 9));
    for (int count : {0, 1, 2}) {
        EXPECT_TRUE(assemble(zigzag(count), StripKind::triangleStrip).triangles.empty()) << count;
        EXPECT_TRUE(assemble(zigzag(count + 1), StripKind::quadStrip).triangles.empty()) << count + 1;
    }
}

// A quad strip outlines each quad round its four sides: no diagonal. A
// triangle strip outlines every triangle, diagonals (v1-v2, v3-v4) included.
TEST(WebGlStripAssembly, OutlinesDrawThePolygonEdges)
{
    const Assembled quads = assemble(zigzag(6), StripKind::quadStrip, false, PolygonFill::line, PolygonFill::line);
    EXPECT_TRUE(quads.triangles.empty());
    EXPECT_EQ(quads.lines.size(), 2u * 4u * 2u) << "two quads of four edges";
    EXPECT_EQ(edges(quads.lines), (std::set<Edge>{{0, 1}, {1, 3}, {2, 3}, {0, 2}, {3, 5}, {4, 5}, {2, 4}}));

    const Assembled triangles =
        assemble(zigzag(6), StripKind::triangleStrip, false, PolygonFill::line, PolygonFill::line);
    EXPECT_EQ(triangles.lines.size(), 4u * 3u * 2u) << "four triangles of three edges";
    EXPECT_EQ(edges(triangles.lines),
              (std::set<Edge>{{0, 1}, {1, 3}, {2, 3}, {0, 2}, {3, 5}, {4, 5}, {2, 4}, {1, 2}, {3, 4}}));
}

// Flat: triangle k takes vertex k+2's colour, both halves of quad m take
// vertex 2m+3's. Smooth: each corner its own.
TEST(WebGlStripAssembly, FlatPolygonsTakeTheLastVertexColour)
{
    const auto colours = [](const std::vector<DeviceVertex>& vertices) {
        std::vector<int> out;
        for (const DeviceVertex& v : vertices)
            out.push_back(frontColourOf(v));
        return out;
    };
    EXPECT_EQ(colours(assemble(zigzag(6), StripKind::triangleStrip, true).triangles),
              (std::vector<int>{2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}));
    EXPECT_EQ(colours(assemble(zigzag(6), StripKind::quadStrip, true).triangles),
              (std::vector<int>{3, 3, 3, 3, 3, 3, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(colours(assemble(zigzag(4), StripKind::quadStrip, true, PolygonFill::line).lines),
              std::vector<int>(8, 3));
    EXPECT_EQ(colours(assemble(zigzag(4), StripKind::quadStrip, false).triangles),
              (std::vector<int>{2, 0, 3, 0, 1, 3}));
}

// Mirrored on the screen, the strip runs clockwise and shows its back: the
// back colours and the back's fill mode.
TEST(WebGlStripAssembly, PolygonsShowingTheirBackUseTheBack)
{
    const Assembled mirrored =
        assemble(zigzag(4, -1.0f), StripKind::quadStrip, true, PolygonFill::fill, PolygonFill::line);
    EXPECT_TRUE(mirrored.triangles.empty());
    ASSERT_EQ(mirrored.lines.size(), 8u);
    for (const DeviceVertex& v : mirrored.lines)
        EXPECT_EQ(backColourOf(v), 3);

    const Assembled front = assemble(zigzag(4), StripKind::quadStrip, true, PolygonFill::fill, PolygonFill::line);
    EXPECT_TRUE(front.lines.empty());
    for (const DeviceVertex& v : front.triangles)
        EXPECT_EQ(frontColourOf(v), 3);
}

// A quad is drawn as its two triangles, each showing its own side, as the
// desktop's GL draws it. Here v2 is folded over the v0-v3 diagonal: the
// first triangle (v2, v0, v3) runs clockwise, the second (v0, v1, v3)
// counter-clockwise; the edges along each take its side.
TEST(WebGlStripAssembly, EachTriangleOfAQuadShowsItsOwnSide)
{
    std::vector<StripVertex> strip = zigzag(4);
    strip[0].clip = {0, 1, 0, 1};
    strip[1].clip = {0, 0, 0, 1};
    strip[2].clip = {0.25f, 0.25f, 0, 1};
    strip[3].clip = {1, 0, 0, 1};
    for (StripVertex& v : strip) {
        v.frontColour = {1, 0, 0, 1};
        v.backColour = {0, 1, 0, 1};
    }
    EXPECT_FALSE(isFrontFacing(strip.data(), {2, 0, 3}));
    EXPECT_TRUE(isFrontFacing(strip.data(), {0, 1, 3}));

    const Assembled quad = assemble(strip, StripKind::quadStrip, false, PolygonFill::fill, PolygonFill::fill);
    const auto sides = [](const std::vector<DeviceVertex>& vertices) {
        std::vector<int> out;
        for (const DeviceVertex& v : vertices)
            out.push_back(v.colour[0] == 1.0f ? 1 : -1);
        return out;
    };
    EXPECT_EQ(sides(quad.triangles), (std::vector<int>{-1, -1, -1, 1, 1, 1}));
    const Assembled outline = assemble(strip, StripKind::quadStrip, false, PolygonFill::line, PolygonFill::line);
    EXPECT_EQ(sides(outline.lines), (std::vector<int>{1, 1, 1, 1, -1, -1, -1, -1}));
    // The back's fill mode too: only the front triangle is filled.
    EXPECT_EQ(assemble(strip, StripKind::quadStrip, false, PolygonFill::fill, PolygonFill::point).triangles.size(),
              3u);
}

// Facing is decided after the perspective divide, on the screen.
TEST(WebGlStripAssembly, FacingIsDecidedOnTheScreen)
{
    std::vector<StripVertex> strip = zigzag(3);
    EXPECT_TRUE(isFrontFacing(strip.data(), {0, 1, 2}));
    // (1, 1) with w = -1 lands at (-1, -1): the triangle (0, 1), (0, 0),
    // (-1, -1) runs clockwise.
    strip[2].clip = {1, 1, 0, -1};
    EXPECT_FALSE(isFrontFacing(strip.data(), {0, 1, 2}));
    // Scaling all of one corner's coordinates with its w changes nothing.
    strip[2].clip = {3, 3, 0, 3};
    EXPECT_TRUE(isFrontFacing(strip.data(), {0, 1, 2}));
}

}  // namespace
