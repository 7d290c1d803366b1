// buildPeelMesh: the rebuild sequence and the rind's pole rows.
#include <cmath>
#include <initializer_list>

#include "app/sceneState.h"
#include "mesh/buildPhases.h"
#include "mesh/peelMesh.h"

MeshGrid outerVerts;
MeshGrid outerNormals;
MeshGrid innerVerts;
MeshGrid innerNormals;
MeshGrid fruitVerts;
MeshGrid fruitNormals;
std::int64_t outOfMemoryBuilds = 0;

namespace {

constexpr double pi = 3.14159265358979323846;

// Top pole (only while nothing is peeled) and bottom pole (always), every column.
void writePoleRows(const BuildSteps& s)
{
    const std::int32_t bottom = 2 * s.bands + 1;
    const float innerY = s.ry - s.h;
    for (std::int32_t j = 0; j <= s.slices; ++j) {
        if (s.turns == 0) {
            outerVerts[0][j] = {0.0f, s.ry, 0.0f};
            outerNormals[0][j] = {0.0f, 1.0f, 0.0f};
            innerVerts[0][j] = {0.0f, innerY, 0.0f};
            innerNormals[0][j] = {0.0f, -1.0f, 0.0f};
        }
        outerVerts[bottom][j] = {0.0f, -s.ry, 0.0f};
        outerNormals[bottom][j] = {0.0f, -1.0f, 0.0f};
        innerVerts[bottom][j] = {0.0f, -innerY, 0.0f};
        innerNormals[bottom][j] = {0.0f, 1.0f, 0.0f};
    }
}

bool allocateRindGrids(std::int32_t rows, std::int32_t columns)
{
    for (MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals}) {
        *grid = allocateGrid(rows, columns);
        if (!grid->rows)
            return false;
    }
    return true;
}

}  // namespace

void releaseMesh()
{
    outerVerts = {};
    outerNormals = {};
    innerVerts = {};
    innerNormals = {};
    fruitVerts = {};
    fruitNormals = {};
}

bool meshPresent()
{
    return fruitNormals.rows != nullptr;
}

bool gridsMatchCounts(std::int32_t bands, std::int32_t slices)
{
    const auto matches = [&](const MeshGrid& grid, std::int32_t rows) {
        return grid.rows != nullptr && grid.rowCount == rows && grid.columnCount == slices + 1;
    };
    for (const MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals})
        if (!matches(*grid, rindRowCount(bands)))
            return false;
    return matches(fruitVerts, fruitRowCount(bands)) && matches(fruitNormals, fruitRowCount(bands));
}

void buildPeelMesh(float rx, float ry, float rz, std::int32_t slices, std::int32_t bands)
{
    // Release: each grid of the last build goes whole, with its own sizes.
    releaseMesh();

    // Out of memory, the build gives back all it took, leaves the cone terms as
    // they were and counts the failure; the caller decides what comes next.
    const float sagBefore = coneSag;
    const float baseBefore = coneBase;
    const auto giveUp = [&] {
        releaseMesh();
        coneSag = sagBefore;
        coneBase = baseBefore;
        ++outOfMemoryBuilds;
    };

    const std::int32_t rindRows = rindRowCount(bands);
    if (!allocateRindGrids(rindRows, slices + 1)) {
        giveUp();
        return;
    }

    BuildSteps s{};
    s.rx = rx;
    s.ry = ry;
    s.rz = rz;
    s.h = peelThickness;
    s.slices = slices;
    s.bands = bands;
    s.turns = peeledTurns;
    s.latAcc = 0.0f;
    s.dLat = static_cast<float>(pi / bands);
    s.dLon = static_cast<float>(2.0 * pi / slices);
    s.dSpiral = s.dLat / static_cast<float>(slices);

    writePoleRows(s);
    if (s.turns >= 1)
        buildPeeledStrip(s);
    buildIntactTurns(s);
    if (!buildFruitBody(s)) {
        giveUp();
        return;
    }
    if (flipPattern == 1)
        applyFlipPattern(bands, slices);
}

void buildPeelMeshFromSettings()
{
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
}
