// Writing a gathered peel mesh as Wavefront OBJ or binary PLY.
#pragma once

#include <cstdio>
#include <string>

#include "peelExport.h"

// One line naming what was exported, for the header of either file, e.g.
// "36 bands, 48 slices, 5 turns peeled".
std::string describeScene();

// Text OBJ: "v" and "vn" lines, one of each per vertex in the same order,
// then per group a "g NAME" line and its triangles as "f a//a b//b c//c"
// (vertex and normal share an index). Returns false on a write error.
bool writeObj(std::FILE* file, const PeelExport& mesh);

// Binary little-endian PLY: vertices x y z nx ny nz as float, faces as a
// uchar count (3) and int indices. Groups follow each other in the face list;
// the header's comments give their ranges. Returns false on a write error.
bool writePly(std::FILE* file, const PeelExport& mesh);
