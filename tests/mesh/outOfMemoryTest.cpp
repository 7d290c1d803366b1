// A build that runs out of memory, made to fail by the test allocator at
// chosen blocks: it must give back every block it took, leave the six grids
// absent and the cone terms as they were, count the failure, and leave the
// next build to work as if nothing had happened.
#include "countingAllocator.h"
#include "meshTestSupport.h"

namespace {

// Blocks of one grid in allocation order: the table of rows, then for each
// row its table of entries followed by one Vec3 per entry.
long gridBlocks(long rows, long columns)
{
    return 1 + rows * (1 + columns);
}

constexpr long bands = 36, slices = 48;
const long rindGrid = gridBlocks(2 * bands + 2, slices + 1);  // 1 + 74 * 50
const long fruitGrid = gridBlocks(bands + 2, slices + 1);     // 1 + 38 * 50

bool allGridsAbsent()
{
    for (const MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals,
                                 &fruitVerts, &fruitNormals})
        if (grid->rows || grid->rowCount != 0 || grid->columnCount != 0)
            return false;
    return true;
}

void releaseAll()
{
    for (MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals, &fruitVerts,
                           &fruitNormals})
        *grid = {};
}

}  // namespace

using OutOfMemoryTest = MeshTest;

TEST_F(OutOfMemoryTest, FailedBuildGivesBackEverythingAndTheNextOneWorks)
{
    // The failing block, counted from the first of the build.
    const struct {
        const char* where;
        long block;
        int turns;
    } cases[] = {
        {"table of rows of outerVerts", 1, 0},
        {"first row table of outerVerts", 2, 0},
        {"first entry of outerVerts", 3, 3},
        {"middle of innerVerts", 2 * rindGrid + rindGrid / 2, 5},
        {"last entry of innerNormals", 4 * rindGrid, 16},
        {"table of rows of fruitVerts", 4 * rindGrid + 1, 2},
        {"middle of fruitVerts", 4 * rindGrid + fruitGrid / 2, 1},
        {"last entry of fruitNormals", 4 * rindGrid + 2 * fruitGrid, 7},
    };
    // The reference: the same build with memory enough, grids copied out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        build(c.turns);
        const Vec3 expectedSeam = outerVerts[2 * c.turns][slices / 3];
        const Vec3 expectedFruit = fruitNormals[bands / 2][slices / 2];
        const float coneSagAfter = coneSag, coneBaseAfter = coneBase;

        // Cone terms the failed build must not touch, unlike a good one.
        coneSag = 0.25f;
        coneBase = 1.75f;
        releaseAll();
        const long long liveBefore = liveHeapBlocks();
        const long long allocationsBefore = heapAllocations();
        const std::int64_t failuresBefore = outOfMemoryBuilds;

        failHeapAllocation(c.block);
        build(c.turns);
        failHeapAllocation(0);

        EXPECT_EQ(outOfMemoryBuilds, failuresBefore + 1);
        EXPECT_TRUE(allGridsAbsent());
        EXPECT_EQ(liveHeapBlocks(), liveBefore) << "blocks leaked";
        // It stopped at the failing block: all before it were allocated.
        EXPECT_EQ(heapAllocations() - allocationsBefore, c.block - 1);
        EXPECT_EQ(coneSag, 0.25f);
        EXPECT_EQ(coneBase, 1.75f);
        EXPECT_FALSE(meshPresent());

        // The same build again, with memory: the same mesh and cone terms.
        build(c.turns);
        EXPECT_EQ(outOfMemoryBuilds, failuresBefore + 1);
        ASSERT_TRUE(meshPresent());
        EXPECT_EQ(liveHeapBlocks() - liveBefore, 4 * rindGrid + 2 * fruitGrid);
        EXPECT_VEC_EQ(outerVerts[2 * c.turns][slices / 3], expectedSeam);
        EXPECT_VEC_EQ(fruitNormals[bands / 2][slices / 2], expectedFruit);
        if (c.turns > 0) {
            EXPECT_EQ(coneSag, coneSagAfter);
            EXPECT_EQ(coneBase, coneBaseAfter);
        }
    }
}

TEST_F(OutOfMemoryTest, BuildPastTheLastBlockDoesNotFail)
{
    // A planned failure one block after the build's last is never reached by it.
    releaseAll();
    const std::int64_t failuresBefore = outOfMemoryBuilds;
    failHeapAllocation(4 * rindGrid + 2 * fruitGrid + 1);
    build(4);
    failHeapAllocation(0);
    EXPECT_EQ(outOfMemoryBuilds, failuresBefore);
    EXPECT_TRUE(meshPresent());
}
