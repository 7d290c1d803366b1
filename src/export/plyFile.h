// The indexed peel as a binary little-endian PLY, made in memory: bytes out,
// no file touched.
#pragma once

#include <vector>

#include "export/indexedSurfaces.h"

// The faces (the segment lines are left out): vertices x y z nx ny nz as
// float and red green blue as uchar, the diffuse colour of the surface whose
// list holds them (a vertex shared by two surfaces takes the last one's:
// index with VertexLists::perSurface to give each its own), faces as a uchar
// count (3) and int indices. The header's comments give the mesh's summary
// and each surface's range of faces and vertices.
std::vector<unsigned char> encodePly(const IndexedPeel& peel);
