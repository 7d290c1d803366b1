#include "mesh/meshGrid.h"

MeshGrid allocateGrid(std::int32_t rowCount, std::int32_t columnCount)
{
    MeshGrid grid;
    grid.rowCount = rowCount;
    grid.columnCount = columnCount;
    grid.rows = std::make_unique<GridRow[]>(rowCount);
    for (std::int32_t i = 0; i < rowCount; ++i) {
        grid.rows[i] = std::make_unique<GridEntry[]>(columnCount);
        for (std::int32_t j = 0; j < columnCount; ++j)
            grid.rows[i][j] = std::make_unique<Vec3>();
    }
    return grid;
}
