// The mesh that the viewer's frame draws, gathered as triangles for export.
//
// Every entry of the six grids becomes one vertex, with the normal that the
// frame sends with it; vertices are numbered outer rind, inner rind, fruit
// body, each grid row by row (entry [i][j] of a grid with c columns is number
// base + i*c + j). Where the viewer's strips reach one point by two
// computations (a turn's end and the next turn's start, the ribbon's end and
// the rind's start at the cut ring, the last curve's end and the bottom pole,
// the two ends of a parallel of the fruit body), which leaves them within
// about 1e-5 of the model's size, the later entry takes the earlier's
// position, and its normal where both are one surface's: the files' surfaces
// close on shared vertices. The faces are the frame's own strips (render/frameStrips.h),
// cut into triangles the way GL reads a strip (render/stripOrder.h), in groups:
//
//   outer_rind  pass 1, the rind's outer face, joins between turns included
//   inner_rind  pass 2, its inner face
//   cut_edges   passes 3 and 4, the cut faces along the odd, then the even rows
//   fruit_body  pass 5
//
// Every strip is cut as a triangle strip, also when the frame draws quad
// strips: the same surface, each quad split along its diagonal from its
// second vertex to its third. Triangles without area are left out and counted.
//
// The fruit body's eight segment lines come as line segments beside the
// faces: each line runs down one segment-line column of the fruit grids from
// row 1 (the top pole) to row e+1 (the bottom pole), one segment per row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "memory/meshRoom.h"
#include "mesh/meshGrid.h"
#include "render/frameStrips.h"

using Triangle = std::array<std::uint32_t, 3>;
using Segment = std::array<std::uint32_t, 2>;

// What the export takes for a mesh beyond its grids, for the memory check
// before each build (memory/meshRoom.h): it draws nothing, but gathers the
// arrays below and makes the file's bytes from them. Measured as the tool's
// peak resident memory less its grids, between 0.2 and 1.8 million entries,
// per grid entry: OBJ about 160 bytes (its text made whole in memory), PLY 72
// (a vertex list per surface), GLB 141 and glTF 164 (vertices stored once,
// through a table of the ones seen, and the encoded file, as text in base64
// for glTF); for printing, at 4 million entries, STL 45 and 3MF 111 (the
// solid and the file's bytes). One figure for every format, the largest with
// a margin.
constexpr DrawingMemory exportDrawing{0, 224, std::numeric_limits<std::int64_t>::max(), "export"};

struct FaceGroup {
    const char* name;
    FramePass pass;  // the first pass of the frame that draws it
    std::vector<Triangle> triangles;
};

struct PeelExport {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // one per position, same index
    std::vector<FaceGroup> groups;  // outer_rind, inner_rind, cut_edges, fruit_body
    std::size_t droppedTriangles = 0;
    std::vector<Segment> segmentLines;  // line after line, from the top pole down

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
