// The gathered mesh: its test for triangles without area, and its surfaces
// closed where the viewer's strips meet by two computations of one point (the
// files it makes are checked through the export tool, tests/tools/export).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "app/sceneState.h"
#include "export/indexedSurfaces.h"
#include "export/peelExport.h"
#include "mesh/peelMesh.h"

namespace {

// The test for "no area": the height over the longest side against a bound.
TEST(ExportDegenerateTriangle, HeightOverTheLongestSide)
{
    const struct {
        Vec3 a, b, c;
        double tolerance;
        bool degenerate;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0, true},          // one point
        {{1, 2, 3}, {1, 2, 3}, {0, 0, 1}, 0.0, true},          // two corners at one place
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0.0, true},          // on one line
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 1e-7f, 0}, 1e-6, true},  // a sliver below the bound
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 1e-5f, 0}, 1e-6, false}, // above it
        {{0, 0, 0}, {1e-4f, 0, 0}, {0, 1e-4f, 0}, 1e-6, false}, // small but well shaped
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDegenerateTriangle(c.a, c.b, c.c, c.tolerance), c.degenerate)
            << "(" << c.c.x << ", " << c.c.y << ", " << c.c.z << ") tolerance " << c.tolerance;
}

using Place = std::tuple<float, float, float>;

// A vertex's position as the files hold it (the zeros of a pole as one).
Place placeOf(const Vec3& p)
{
    return {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
}

// Edges between places, directed as the triangles run along them, that are
// not run along as often the other way, leaving out those with both ends
// among `border`: the rest of the border of the surface the triangles make
// when vertices at one place count as one. None when it is closed there.
std::size_t unbalancedEdges(const PeelExport& mesh, std::initializer_list<const char*> groups,
                            const std::set<Place>& border = {})
{
    std::map<std::pair<Place, Place>, int> runs;
    for (const FaceGroup& group : mesh.groups)
        for (const char* name : groups)
            if (std::strcmp(group.name, name) == 0)
                for (const Triangle& t : group.triangles)
                    for (int c = 0; c < 3; ++c) {
                        const Place a = placeOf(mesh.positions[t[c]]), b = placeOf(mesh.positions[t[(c + 1) % 3]]);
                        ++runs[{a, b}];
                        --runs[{b, a}];
                    }
    std::size_t open = 0;
    for (const auto& run : runs)
        if (!border.count(run.first.first) || !border.count(run.first.second))
            open += run.second > 0 ? std::size_t(run.second) : 0;
    return open;
}

class ExportWeldTest : public ::testing::Test {
protected:
    void SetUp() override { before = takeSceneSnapshot(); }
    void TearDown() override
    {
        restoreSceneSnapshot(before);
        buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    }
    SceneSnapshot before;
};

// The rind (its two faces and the cut edges between them) and the fruit body
// each close, but for the ribbon's first upper edge (row 0) and its first
// step down from it (row 1, columns 0 and 1), which have no cut face: every
// turn on the next, the ribbon on the rind at the seam, the last curve on the
// bottom pole, every parallel of the body on itself. The welded points are
// one vertex in the glTF's list where both carry one surface's normal, and
// the ribbon's cone normal stays beside the fruit's.
TEST_F(ExportWeldTest, StripsMeetOnSharedVerticesInTheFiles)
{
    const struct {
        const char* what;
        float rx, ry, rz;
        int bands, slices, turns;
        int poleVertices;  // 2 where the running sums carry the last curve past the pole
        bool rindCloses;   // not where the last slivers before the pole fold over
    } states[] = {
        {"start-up", 2.0f, 2.0f, 2.0f, 36, 48, 0, 1, true},
        {"five turns", 2.0f, 2.0f, 2.0f, 36, 48, 5, 1, true},
        {"most turns", 2.0f, 2.0f, 2.0f, 36, 48, 16, 1, true},
        {"stretched", 2.5f, 1.7f, 2.0f, 36, 48, 8, 1, true},
        {"odd bands", 1.6f, 2.4f, 2.1f, 33, 24, 5, 2, true},
        {"many slices", 2.0f, 2.0f, 2.0f, 36, 1200, 5, 2, false},
        {"most slices", 2.0f, 2.0f, 2.0f, 6, 10728, 1, 2, false},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.what);
        radiusX = s.rx;
        radiusY = s.ry;
        radiusZ = s.rz;
        bandCount = s.bands;
        sliceCount = s.slices;
        peeledTurns = s.turns;
        buildPeelMesh(s.rx, s.ry, s.rz, s.slices, s.bands);
        // The grids themselves keep each strip's own bits: the end of the
        // first turn on the fruit is not the start of the next.
        const int e = s.bands, d = s.slices, k = s.turns;
        ASSERT_NE(std::memcmp(&outerVerts[2 * k + 1][d], &outerVerts[2 * k + 3][0], sizeof(Vec3)), 0);

        PeelExport mesh;
        std::string error;
        ASSERT_TRUE(gatherPeelMesh(mesh, error)) << error;
        const std::size_t columns = std::size_t(d) + 1, rindSize = std::size_t(2 * e + 2) * columns;
        std::set<Place> firstEdge;
        for (std::size_t j = 0; k >= 1 && j < columns + 2; ++j)
            for (const std::size_t base : {std::size_t(0), rindSize})
                firstEdge.insert(placeOf(mesh.positions[base + j]));
        if (s.rindCloses) {
            EXPECT_EQ(unbalancedEdges(mesh, {"outer_rind", "inner_rind", "cut_edges"}, firstEdge), 0u);
        }
        EXPECT_EQ(unbalancedEdges(mesh, {"fruit_body"}), 0u);

        // In the one list of the glTF, a place holds one vertex for each
        // surface's normal: the end of a turn on the fruit shares the start
        // of the next, the ribbon's end on the cut ring stands beside it.
        const IndexedPeel peel = indexPeelMesh(mesh, VertexLists::shared);
        std::map<Place, int> vertices;
        for (const Vec3& p : peel.lists[0].positions)
            ++vertices[placeOf(p)];
        const auto outer = [&](int row, int column) { return mesh.positions[row * columns + column]; };
        EXPECT_EQ(vertices[placeOf(outer(2 * k + 1, d))], 1) << "a turn's end on the fruit";
        EXPECT_EQ(vertices[placeOf(outer(2 * e + 1, 0))], s.poleVertices) << "the bottom pole";
        if (k >= 1) {
            EXPECT_EQ(vertices[placeOf(outer(2 * k - 1, d))], 2) << "the cut ring at the seam";
        }
    }
}

}  // namespace

