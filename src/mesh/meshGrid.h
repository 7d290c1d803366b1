// Vec3 and MeshGrid: the storage of everything the viewer draws.
//
// A MeshGrid is a table of rows; each row is a table of columnCount references,
// each to a Vec3 allocated on its own. Entries are addressed grid[row][column].
// The three levels are owned by unique_ptr, so replacing or resetting a grid
// releases every block with the sizes it was built with, and nothing leaks.
#pragma once

#include <cstdint>
#include <memory>

// One point or one normal.
struct Vec3 {
    float x, y, z;
};

using GridEntry = std::unique_ptr<Vec3>;
using GridRow = std::unique_ptr<GridEntry[]>;

struct MeshGrid {
    std::unique_ptr<GridRow[]> rows;  // null until the first build
    std::int32_t rowCount = 0;
    std::int32_t columnCount = 0;

    // Row access, so that entries read as grid[row][column].
    struct RowRef {
        GridEntry* entries;
        Vec3& operator[](std::int32_t column) const { return *entries[column]; }
    };
    RowRef operator[](std::int32_t row) const { return RowRef{rows[row].get()}; }
};

// A grid of rowCount x columnCount entries, each a fresh Vec3 set to zero; or,
// when memory runs out on the way, an absent grid (no rows, counts 0) with
// every block allocated for it released again.
MeshGrid allocateGrid(std::int32_t rowCount, std::int32_t columnCount);
