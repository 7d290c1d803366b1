// Vertex lists from a small hand-made mesh: which corners become one vertex,
// in which order, and what each list holds.
#include <gtest/gtest.h>

#include <vector>

#include "export/indexedSurfaces.h"

namespace {

// Exact comparison without tolerance, except that == takes -0.0 and 0.0 as equal, as the merged
// vertices need. Serves for normals too.
bool samePlace(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Seven gathered vertices: 1 is 0 again with negative zeros, 5 is 2 again,
// 4 lies where 0 does with another normal, 6 is used by nothing.
PeelExport smallMesh()
{
    PeelExport mesh;
    mesh.positions = {{0, 1, 0}, {-0.0f, 1, -0.0f}, {1, 0, 0}, {0, 0, 1},
                      {0, 1, 0}, {1, 0, 0},         {0, 0, -1}};
    mesh.normals = {{0, 1, 0}, {-0.0f, 1, 0}, {1, 0, 0}, {0, 0, 1},
                    {0, -1, 0}, {1, 0, 0},    {0, 0, -1}};
    // Once 1 merges into 0 and 5 into 2, the second rind triangle repeats the first.
    mesh.groups = {{"outer_rind", FramePass::outerRind, {{0, 2, 3}, {1, 5, 3}}},
                   {"cut_edges", FramePass::oddEdges, {{4, 2, 3}}}};
    mesh.segmentLines = {{0, 4}};
    return mesh;
}

TEST(IndexedSurfaces, SharedListHoldsEachVertexOnceInTheOrderOfFirstUse)
{
    // Must outlive the indexed result, whose parts point into its groups.
    const PeelExport mesh = smallMesh();
    const IndexedPeel peel = indexPeelMesh(mesh, VertexLists::shared);
    ASSERT_EQ(peel.lists.size(), 1u);
    const VertexList& list = peel.lists[0];
    // The rind's first triangle brings in 0, 2 and 3, its second nothing new, and the cut edges
    // add 4. Vertex 6 is never reached.
    const std::vector<std::size_t> gathered = {0, 2, 3, 4};
    ASSERT_EQ(list.positions.size(), gathered.size());
    for (std::size_t k = 0; k < gathered.size(); ++k) {
        EXPECT_TRUE(samePlace(list.positions[k], mesh.positions[gathered[k]])) << k;
        EXPECT_TRUE(samePlace(list.normals[k], mesh.normals[gathered[k]])) << k;
    }
    // One part for each group in order, then the segment lines, which have no group.
    ASSERT_EQ(peel.parts.size(), 3u);
    EXPECT_EQ(peel.parts[0].group, &mesh.groups[0]);
    EXPECT_EQ(peel.parts[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 2}));
    // Gathered 4, 2, 3 sit at places 3, 1, 2 of the shared list.
    EXPECT_EQ(peel.parts[1].indices, (std::vector<std::uint32_t>{3, 1, 2}));
    EXPECT_EQ(peel.parts[2].group, nullptr);
    EXPECT_EQ(peel.parts[2].indices, (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(peel.faceVertexCount(), 4u);
}

TEST(IndexedSurfaces, ListPerSurfaceRepeatsTheVerticesSurfacesShare)
{
    const PeelExport mesh = smallMesh();
    const IndexedPeel peel = indexPeelMesh(mesh, VertexLists::perSurface);
    ASSERT_EQ(peel.lists.size(), 3u);
    ASSERT_EQ(peel.parts.size(), 3u);
    // Each surface numbers its vertices from 0 again, so gathered 2 and 3 are stored for both the
    // rind and the cut edges, and 0 and 4 once more for the lines.
    const struct {
        std::vector<std::size_t> gathered;
        std::vector<std::uint32_t> indices;
    } expected[] = {
        {{0, 2, 3}, {0, 1, 2, 0, 1, 2}},
        {{4, 2, 3}, {0, 1, 2}},
        {{0, 4}, {0, 1}},
    };
    for (std::size_t p = 0; p < 3; ++p) {
        const IndexedPart& part = peel.parts[p];
        EXPECT_EQ(part.list, p);
        EXPECT_EQ(part.indices, expected[p].indices) << p;
        const VertexList& list = peel.lists[part.list];
        // Stops here on a wrong size, as the loop below indexes the expected vertices by the
        // list's length.
        ASSERT_EQ(list.positions.size(), expected[p].gathered.size()) << p;
        for (std::size_t k = 0; k < list.positions.size(); ++k) {
            EXPECT_TRUE(samePlace(list.positions[k], mesh.positions[expected[p].gathered[k]])) << p;
            EXPECT_TRUE(samePlace(list.normals[k], mesh.normals[expected[p].gathered[k]])) << p;
        }
    }
    EXPECT_EQ(peel.faceVertexCount(), 6u);  // not the lines' two
}

}  // namespace
