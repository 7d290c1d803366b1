// The mesh that the viewer's frame draws, gathered as triangles for export.
//
// Every entry of the six grids becomes one vertex, with the normal that the
// frame sends with it; vertices are numbered outer rind, inner rind, fruit
// body, each grid row by row (entry [i][j] of a grid with c columns is number
// base + i*c + j). The faces come from the strips that the frame draws, in the
// same order:
//
//   outer_rind  rows (0,1), (2,3) .. (2e,2e+1) as one strip, joins included
//   inner_rind  the same rows of the inner face
//   cut_edges   inner/outer along rows 1, 3 .. 2e-1, then along 2, 4 .. 2e
//   fruit_body  rows (i, i+1), i = 0..e, one strip each
//
// A strip v0 v1 v2 v3 .. is cut into the triangles (v0,v1,v2), (v2,v1,v3),
// (v2,v3,v4) ..: exactly what a triangle strip draws, and a split of each quad
// (v0,v1,v3,v2) of a quad strip along its v1-v2 diagonal. Triangles without
// area are left out and counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/meshGrid.h"

using Triangle = std::array<std::uint32_t, 3>;

struct FaceGroup {
    const char* name;
    std::vector<Triangle> triangles;
};

struct PeelExport {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // one per position, same index
    std::vector<FaceGroup> groups;  // outer_rind, inner_rind, cut_edges, fruit_body
    std::size_t droppedTriangles = 0;

    std::size_t triangleCount() const;
};

// Gathers the current grids and scene state. Returns false, with a one-line
// reason in error, when the grids are missing, do not have the shape that
// bandCount and sliceCount give, or hold more vertices than a 32-bit index
// can number.
bool gatherPeelMesh(PeelExport& mesh, std::string& error);

// True when the triangle's height over its longest side is at most tolerance:
// it has no area worth drawing. Coincident corners count as no area.
bool isDegenerateTriangle(const Vec3& a, const Vec3& b, const Vec3& c, double tolerance);
