// The peeled-fruit mesh: six grids rebuilt whole from the shape.
//
// Rind grids (outer/inner points and normals), 2e+2 rows of d+1 columns,
// e = bandCount, d = sliceCount, k = peeledTurns:
//
//   row 0          top pole (k = 0), or the upper edge of peeled turn 0
//   rows 1..2k-1   peeled turns on the tangent cone (odd: curve, even: upper edge)
//   row 2k         seam: upper edge of the first turn still on the fruit
//   rows 2k+1..2e  intact turns: rows 2t+1 and 2t+2 both hold spiral curve t
//   row 2e+1       bottom pole
//
// Fruit grids, e+2 rows of d+1 columns: row 0 the top pole, rows 1..e the
// parallels at (i-1) latitude steps, row e+1 the bottom pole.
//
// The frame draws turn t of the rind as the row pair (2t, 2t+1).
#pragma once

#include <cstdint>

#include "mesh/meshGrid.h"

// Rows of the four rind grids and of the two fruit grids for a mesh of this
// many bands; every grid has one column more than the mesh has slices.
constexpr std::int32_t rindRowCount(std::int32_t bands) { return 2 * bands + 2; }
constexpr std::int32_t fruitRowCount(std::int32_t bands) { return bands + 2; }

// The fruit body's segment lines: every (slices / 8)-th column of the fruit
// grids carries inverted normals. Columns 0 and slices lie on one meridian,
// so the lines are eight (slices a multiple of 8, as the keys keep it).
constexpr bool isSegmentLineColumn(std::int32_t column, std::int32_t slices)
{
    return column % (slices / 8) == 0;
}

// Entries (one Vec3 each) of the six grids for a mesh of this many bands and
// slices: four rind grids and two fruit grids, every row one column wider
// than the mesh has slices.
constexpr std::int64_t gridEntries(std::int32_t bands, std::int32_t slices)
{
    return (4 * std::int64_t(rindRowCount(bands)) + 2 * std::int64_t(fruitRowCount(bands))) *
           (std::int64_t(slices) + 1);
}

extern MeshGrid outerVerts;
extern MeshGrid outerNormals;
extern MeshGrid innerVerts;
extern MeshGrid innerNormals;
extern MeshGrid fruitVerts;
extern MeshGrid fruitNormals;

// Builds that ran out of memory since start-up. Such a build leaves all six
// grids absent and the cone terms as they were.
extern std::int64_t outOfMemoryBuilds;

// Releases the previous grids and builds all six anew from the semi-axes of
// the outer face and the two counts; reads peeledTurns, peelThickness and
// flipPattern, and leaves the cone terms in coneSag and coneBase when turns
// are peeled. A degenerate shape can end the process with a numbered message.
// When a block cannot be allocated, it releases what it had allocated and
// counts the failure in outOfMemoryBuilds.
void buildPeelMesh(float radiusX, float radiusY, float radiusZ,
                   std::int32_t sliceCount, std::int32_t bandCount);

// The build for the settings as they stand: their semi-axes and counts. The
// first mesh of start-up (app/startup.h) and every rebuild a key asks for.
void buildPeelMeshFromSettings();

// Releases the six grids, as every build does first: after it no mesh is
// present and the next build starts from nothing.
void releaseMesh();

// True when the six grids exist: after any build that did not run out of memory.
bool meshPresent();

// True when all six grids have the rows and columns of a mesh of this many
// bands and slices: what the frame may read for these counts.
bool gridsMatchCounts(std::int32_t bandCount, std::int32_t sliceCount);
