// Writing a gathered peel mesh as Wavefront OBJ or binary PLY, and replacing
// a file only once its new contents are complete.
#pragma once

#include <cstdio>
#include <functional>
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

// Writes through write() into a new file next to path, then renames it over
// path. On any failure the new file is removed, path is left as it was, and
// error holds a one-line reason.
bool replaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                 std::string& error);
