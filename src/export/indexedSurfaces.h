// The gathered mesh with indexed vertex lists, for the formats that number
// their vertices per list and give each part a material: glTF, and PLY with
// its colours.
//
// A list keeps each distinct vertex its parts use once: a position with its
// normal. Corners of neighbouring triangles that share both are one vertex,
// as in the gathered mesh, and so are grid entries that coincide exactly:
// the pole rows, the rows that hold one curve twice, row 1 of the fruit on
// its pole, and the meeting places of the strips, which the gathering welds
// (export/peelExport.h).
//
// Vertices are numbered in the order the parts first use them, so that the
// same mesh gives the same lists on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/peelExport.h"

struct VertexList {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // one per position
};

struct IndexedPart {
    const FaceGroup* group;              // null for the segment lines
    std::size_t list;                    // the vertex list its indices count in
    std::vector<std::uint32_t> indices;  // three per triangle, or two per segment
};

struct IndexedPeel {
    std::vector<VertexList> lists;
    std::vector<IndexedPart> parts;  // one per group, in group order, then the lines

    // The vertices of the lists that faces use (not those of a list of the
    // lines alone).
    std::size_t faceVertexCount() const;
};

enum class VertexLists {
    shared,      // one list for every part: a vertex once, whichever parts use it
    perSurface,  // a list per part: a vertex of the rind's rim is in a face's
                 // and in the cut edges' list, each with that part's colour
};

IndexedPeel indexPeelMesh(const PeelExport& mesh, VertexLists lists);
