// Where two strips of the mesh meet, they meet on the same bits: every point
// that two turns, the ribbon and the rind, a turn and a pole, or the two ends
// of a parallel share is computed once and stored in both places. Points that
// agree only up to rounding leave hairline cracks between the strips.
#include <vector>

#include "meshShapes.h"
#include "meshTestSupport.h"

namespace {

using SharedPointsTest = MeshTest;

testing::AssertionResult same(const MeshGrid& grid, int rowA, int columnA, int rowB, int columnB)
{
    if (sameBits(grid[rowA][columnA], grid[rowB][columnB]))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "[" << rowA << "][" << columnA << "] "
                                       << describe(grid[rowA][columnA]) << " and [" << rowB << "]["
                                       << columnB << "] " << describe(grid[rowB][columnB]);
}

}  // namespace

TEST_F(SharedPointsTest, StripsMeetOnTheSameBits)
{
    for (const MeshShape& c : meshShapes) {
        SCOPED_TRACE(c.what);
        buildShape(c);
        const int e = c.bands, d = c.slices, k = c.turns;
        for (const MeshGrid* grid : {&outerVerts, &innerVerts}) {
            // Every turn ends where the next begins (rows 2t and 2t+1 at the
            // last column, rows 2t+2 and 2t+3 at the first): on the ribbon,
            // at the seam and on the fruit alike. The seam row's first entry
            // is the ribbon's last upper-edge point.
            for (int t = 0; t < e; ++t) {
                EXPECT_TRUE(same(*grid, 2 * t + 1, d, 2 * t + 3, 0)) << "turn " << t;
                if (t >= 1) {
                    EXPECT_TRUE(same(*grid, 2 * t, d, 2 * t + 2, 0)) << "turn " << t;
                }
            }
            if (k >= 1) {
                // The cut ring's point on the last column: the ribbon's lower
                // edge, the seam row and the first intact curve.
                EXPECT_TRUE(same(*grid, 2 * k - 1, d, 2 * k, d));
                EXPECT_TRUE(same(*grid, 2 * k, d, 2 * k + 1, 0));
                // The ribbon starts at the apex, its upper edge too.
                EXPECT_TRUE(same(*grid, 0, 0, 1, 0));
            } else {
                // The spiral starts on the top pole row.
                for (int j = 0; j <= d; ++j)
                    EXPECT_TRUE(same(*grid, 0, j, 1, 0));
            }
            // And ends on the bottom pole row.
            for (int j = 0; j <= d; ++j)
                EXPECT_TRUE(same(*grid, 2 * e + 1, j, 2 * e - 1, d));
        }
        // On the ribbon the lighting normal is a function of the point: the
        // shared points have one normal.
        for (int t = 0; t + 1 < k; ++t)
            for (int offset : {0, 1})
                EXPECT_TRUE(same(outerNormals, 2 * t + offset, d, 2 * t + 2 + offset, 0)) << "turn " << t;
        // Each parallel of the fruit body closes on itself.
        for (int i = 0; i < e + 2; ++i)
            EXPECT_TRUE(same(fruitVerts, i, 0, i, d)) << "parallel " << i;
    }
}
