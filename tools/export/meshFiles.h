// Writing a gathered peel mesh as Wavefront OBJ with its material file, or
// as binary PLY.
#pragma once

#include <cstdio>
#include <string>

#include "export/indexedSurfaces.h"
#include "export/peelExport.h"

// One line naming what was exported, for the header of either file, e.g.
// "36 bands, 48 slices, 5 turns peeled".
std::string describeScene();

// Text OBJ: "mtllib MATERIALS" unless materials is empty, "v" and "vn"
// lines, one of each per vertex in the same order, then per group "g NAME",
// "usemtl NAME" and its triangles as "f a//a b//b c//c" (vertex and normal
// share an index). Returns false on a write error.
bool writeObj(std::FILE* file, const PeelExport& mesh, const std::string& materials);

// The OBJ's material file: per group "newmtl NAME" with Ka, Kd, Ks (RGB) and
// Ns from the frame's material table. Returns false on a write error.
bool writeMtl(std::FILE* file, const PeelExport& mesh);

// Binary little-endian PLY of the faces (the segment lines are left out):
// vertices x y z nx ny nz as float and red green blue as uchar, the diffuse
// colour of the surface whose list holds them (a vertex shared by two
// surfaces takes the last one's: index with VertexLists::perSurface to give
// each its own), faces as a uchar count (3) and int indices. The header's
// comments give each surface's range of faces and vertices. Returns false on
// a write error.
bool writePly(std::FILE* file, const IndexedPeel& peel);

// The name of the material file for an OBJ written to objPath: beside it,
// with the extension .mtl in place of the OBJ's (or added, when the name has
// none). Spaces and control characters (tab, newline, carriage return...)
// in the file's name become '_': "mtllib" reads a list of names separated by
// white space, on one line.
std::string materialPathFor(const std::string& objPath);
