// Grid layout, and that every rebuild releases the last grids whole.
//
// The test allocator (countingAllocator.h) tells how many heap blocks a
// build allocates and how many stay alive after it.
#include "countingAllocator.h"
#include "meshTestSupport.h"

namespace {

// Blocks of one build: per grid a table of rows, a table per row, a Vec3 per entry.
long blocksOfBuild(long bands, long slices)
{
    const long rind = 1 + (2 * bands + 2) + (2 * bands + 2) * (slices + 1);
    const long fruit = 1 + (bands + 2) + (bands + 2) * (slices + 1);
    return 4 * rind + 2 * fruit;
}

void expectGridSize(const MeshGrid& grid, int rows, int columns)
{
    ASSERT_TRUE(grid.rows != nullptr);
    EXPECT_EQ(grid.rowCount, rows);
    EXPECT_EQ(grid.columnCount, columns);
}

}  // namespace

using MeshGridTest = MeshTest;

TEST_F(MeshGridTest, GridsHaveTheSizesOfTheirBuild)
{
    const struct {
        int bands, slices;
    } sizes[] = {{36, 48}, {39, 48}, {36, 72}, {3, 24}, {12, 96}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.bands << " bands, " << size.slices << " slices");
        build(0, 2.0f, 2.0f, 2.0f, size.slices, size.bands);
        for (const MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals})
            expectGridSize(*grid, 2 * size.bands + 2, size.slices + 1);
        expectGridSize(fruitVerts, size.bands + 2, size.slices + 1);
        expectGridSize(fruitNormals, size.bands + 2, size.slices + 1);
        // gridEntries counts what the build allocated.
        long entries = 0;
        for (const MeshGrid* grid :
             {&outerVerts, &outerNormals, &innerVerts, &innerNormals, &fruitVerts, &fruitNormals})
            entries += long(grid->rowCount) * grid->columnCount;
        EXPECT_EQ(gridEntries(size.bands, size.slices), entries);
    }
    EXPECT_EQ(gridEntries(36, 48), 18228);  // 4 x 74 x 49 + 2 x 38 x 49
    EXPECT_EQ(gridEntries(360, 480), 1737372);
}

TEST_F(MeshGridTest, FirstBuildAllocatesEveryEntryOnItsOwn)
{
    // Release whatever an earlier test built, so the build below is a first one.
    for (MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals, &fruitVerts, &fruitNormals})
        *grid = {};
    const long long before = heapAllocations();
    build(0);
    EXPECT_EQ(heapAllocations() - before, blocksOfBuild(36, 48));
    // 1 + 74 + 74*49 blocks per rind grid, 1 + 38 + 38*49 per fruit grid.
    EXPECT_EQ(blocksOfBuild(36, 48), 4 * (1 + 74 + 74 * 49) + 2 * (1 + 38 + 38 * 49));
}

TEST_F(MeshGridTest, RebuildsWithChangingCountsAndTurnsLeakNothing)
{
    build(0);
    long long previous = blocksOfBuild(36, 48);
    const struct {
        int turns, bands, slices;
    } builds[] = {{0, 39, 48}, {5, 39, 72}, {16, 36, 24}, {0, 3, 24}, {1, 6, 48}, {0, 36, 48}};
    for (const auto& b : builds) {
        SCOPED_TRACE(testing::Message() << b.turns << " turns, " << b.bands << "x" << b.slices);
        const long long before = liveHeapBlocks();
        build(b.turns, 2.0f, 2.0f, 2.0f, b.slices, b.bands);
        // The old grids went whole, the new ones stay.
        const long long now = blocksOfBuild(b.bands, b.slices);
        EXPECT_EQ(liveHeapBlocks() - before, now - previous);
        previous = now;
    }
    // Every peelable count of turns, built again and again at one size.
    const long long before = liveHeapBlocks();
    for (int turns = 0; 2 * turns + 2 < 36; ++turns)
        build(turns);
    EXPECT_EQ(liveHeapBlocks(), before);
}

TEST_F(MeshGridTest, EntriesAreDistinctBlocks)
{
    build(0);
    EXPECT_NE(&outerVerts[0][0], &outerVerts[0][1]);
    EXPECT_NE(&outerVerts[1][0], &outerVerts[2][0]);
    outerVerts[3][4] = {1.0f, 2.0f, 3.0f};
    EXPECT_VEC_EQ(outerVerts[3][4], (Vec3{1.0f, 2.0f, 3.0f}));
}
