#include "mesh/meshGrid.h"

#include <new>

MeshGrid allocateGrid(std::int32_t rowCount, std::int32_t columnCount)
{
    // Blocks come from the non-throwing operator new: when memory runs out the
    // grid built so far goes back through its unique_ptrs and an absent grid
    // is returned, for the build to report.
    MeshGrid grid;
    grid.rows.reset(new (std::nothrow) GridRow[rowCount]());
    if (!grid.rows)
        return {};
    for (std::int32_t i = 0; i < rowCount; ++i) {
        GridRow& row = grid.rows[i];
        row.reset(new (std::nothrow) GridEntry[columnCount]());
        if (!row)
            return {};
        for (std::int32_t j = 0; j < columnCount; ++j) {
            row[j].reset(new (std::nothrow) Vec3());
            if (!row[j])
                return {};
        }
    }
    grid.rowCount = rowCount;
    grid.columnCount = columnCount;
    return grid;
}
