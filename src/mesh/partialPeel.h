// The continuous peel: the strip lifted column by column, not only in whole
// turns. A position p = K + j/d (d = sliceCount) has the K first turns and the
// first j columns of turn K lifted; counted in columns it is K*d + j.
//
// Only the page and the shot tool use it; the viewer's keys move whole turns
// through buildPeelMesh alone. At whole turns this build is buildPeelMesh
// itself, so the two never differ there.
#pragma once

#include <cstdint>

// Columns of turn peeledTurns lifted beyond the whole turns, 0 to
// sliceCount - 1; 0 while the mesh is the viewer's own. Set by whoever builds
// with buildPeelMeshAt (the page, the shot tool), beside the scene state: the
// viewer's settings know nothing of it.
extern std::int32_t peelColumnsLifted;

// The most whole turns a mesh of this many bands takes: the largest K with
// 2K + 2 < bands (0 below 5 bands). Past it the next turn's cone would come
// too near the equator, where the tangent cone turns into a cylinder.
std::int32_t mostTurnsForBands(std::int32_t bands);

// The latitude from the top pole, in radians, where a peel of this many
// columns has cut the spiral: K*dLat + j*dSpiral, as the mesh forms it (for
// whole turns the cone's own product K*dLat, otherwise the running sums of
// the steps that place the cut column). 0 when nothing is peeled.
double peelCutLatitude(std::int32_t slices, std::int32_t bands, std::int64_t peelColumns);

// Builds the six grids for the strip peeled peelColumns = K*slices + j columns
// far, 0 <= peelColumns <= mostTurnsForBands(bands) * slices. With j = 0 it is
// buildPeelMesh with K turns. Otherwise turns 0..K-1 and columns 0..j of turn
// K stand on the cone that touches the fruit along the parallel of the cut
// (peelCutLatitude), placed as whole turns are: every lifted vertex moved
// vertically onto the cone, every lifted column keeping its width on the
// fruit; the rest of the rind lies on the fruit, and the quad after the cut
// column spans from the ribbon's end to the fruit. Leaves the cut cone's terms
// in coneSag and coneBase. Reads flipPattern and peelThickness, not
// peeledTurns nor peelColumnsLifted (the scene's peeledTurns is left as it
// is). Out of memory it behaves as buildPeelMesh does: everything given back,
// the cone terms as they were, the failure counted in outOfMemoryBuilds.
// Returns false, building nothing, for a position past the most.
bool buildPeelMeshAt(float rx, float ry, float rz, std::int32_t slices, std::int32_t bands,
                     std::int64_t peelColumns);
