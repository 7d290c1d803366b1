// The checker of inverted outer normals.
#include <set>
#include <utility>
#include <vector>

#include "meshTestSupport.h"

namespace {

// Flattens a grid row by row, entry (i, j) landing at i * columnCount + j. A copy is needed
// because the next build replaces the global grids.
std::vector<Vec3> copyOf(const MeshGrid& grid)
{
    std::vector<Vec3> values;
    for (int i = 0; i < grid.rowCount; ++i)
        for (int j = 0; j < grid.columnCount; ++j)
            values.push_back(grid[i][j]);
    return values;
}

class FlipPatternTest : public MeshTest {
protected:
    // Entries of outerNormals that the pattern negated, compared with a plain build.
    std::set<std::pair<int, int>> negatedEntries(int turns, int bands, int slices)
    {
        // Both builds take the same arguments, so only the pattern can make them differ. The
        // second stays in the global grids, with flipPattern left at 1, for the tests to read
        // after the call.
        flipPattern = 0;
        build(turns, 2.5f, 1.5f, 1.8f, slices, bands);
        const std::vector<Vec3> plainOuter = copyOf(outerNormals);
        plainInner = copyOf(innerNormals);
        flipPattern = 1;
        build(turns, 2.5f, 1.5f, 1.8f, slices, bands);
        std::set<std::pair<int, int>> negated;
        // Steps with j even when an entry is skipped, which keeps it on the same entry in the
        // order of copyOf.
        std::size_t k = 0;
        for (int i = 0; i < outerNormals.rowCount; ++i)
            for (int j = 0; j < outerNormals.columnCount; ++j, ++k) {
                const Vec3& now = outerNormals[i][j];
                if (sameVec(now, plainOuter[k]))
                    continue;
                EXPECT_VEC_EQ(now, negatedVec(plainOuter[k]));
                negated.insert({i, j});
            }
        return negated;
    }
    // Inner normals of the plain build, empty until negatedEntries has run.
    std::vector<Vec3> plainInner;
};

}  // namespace

TEST_F(FlipPatternTest, DefaultShapeHasItsCheckerOf864Normals)
{
    const auto negated = negatedEntries(0, 36, 48);
    // 36 bands times the 24 odd columns from 1 to 47.
    EXPECT_EQ(negated.size(), 864u);
    std::set<int> rows;
    for (const auto& [row, column] : negated) {
        rows.insert(row);
        EXPECT_EQ(column % 2, 1) << "even column " << column;
    }
    // Rows 0 and 73 are the poles. Curve t fills rows 2t + 1 and 2t + 2, so row 3 is the first
    // copy of curve 1 and row 72 the second copy of curve 35.
    for (int untouched : {0, 3, 72, 73})
        EXPECT_EQ(rows.count(untouched), 0u) << untouched;
    std::set<int> expectedRows{1, 2};
    for (int r = 4; r <= 71; ++r)
        expectedRows.insert(r);
    EXPECT_EQ(rows, expectedRows);
    // Inside a group: curve 2m at the ordinary columns, one turn at each end.
    for (const auto& entry : {std::pair{1, 1}, {2, 1}, {1, 47}, {2, 47}, {6, 1}, {7, 1}, {5, 3},
                              {6, 3}, {5, 45}, {6, 45}, {4, 47}, {5, 47}})
        EXPECT_EQ(negated.count(entry), 1u) << entry.first << "," << entry.second;
    EXPECT_EQ(copyOf(innerNormals).size(), plainInner.size());
    const std::vector<Vec3> inner = copyOf(innerNormals);
    for (std::size_t k = 0; k < inner.size(); ++k)
        EXPECT_VEC_EQ(inner[k], plainInner[k]);
}

TEST_F(FlipPatternTest, OddBandCountTurnsTheBottomPoleUpAtColumnOne)
{
    // 33 bands give rows 0 to 67: row 66 is the second copy of the last curve and row 67 the
    // bottom pole, so this pair reaches into the pole row.
    const auto negated = negatedEntries(0, 33, 48);
    EXPECT_EQ(negated.count({66, 1}), 1u);
    EXPECT_EQ(negated.count({67, 1}), 1u);
    EXPECT_VEC_EQ(outerNormals[67][1], (Vec3{-0.0f, 1.0f, -0.0f}));
    EXPECT_VEC_EQ(outerNormals[67][3], (Vec3{0.0f, -1.0f, 0.0f}));
}

TEST_F(FlipPatternTest, PeeledTurnsAreMarkedLikeIntactOnes)
{
    const auto negated = negatedEntries(3, 36, 48);
    EXPECT_EQ(negated.size(), 864u);
    // With three turns peeled, rows 1 to 6 belong to them and row 7 starts the first intact curve;
    // the pair (6, 1), (7, 1) spans that border.
    for (const auto& entry : {std::pair{1, 3}, {2, 3}, {5, 9}, {6, 9}, {6, 1}, {7, 1}, {4, 47}})
        EXPECT_EQ(negated.count(entry), 1u) << entry.first << "," << entry.second;
}

TEST_F(FlipPatternTest, SwitchingThePatternOffGivesThePlainNormalsBack)
{
    build(2);
    const std::vector<Vec3> plain = copyOf(outerNormals);
    // The patterned build in between would show up in the last one if negated normals were carried
    // over from build to build.
    flipPattern = 1;
    build(2);
    flipPattern = 0;
    build(2);
    const std::vector<Vec3> again = copyOf(outerNormals);
    ASSERT_EQ(again.size(), plain.size());
    for (std::size_t k = 0; k < plain.size(); ++k)
        EXPECT_VEC_EQ(again[k], plain[k]);
}
