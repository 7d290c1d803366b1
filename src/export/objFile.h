// The gathered peel mesh as a Wavefront OBJ and its material file, made in
// memory: text out, no file touched.
#pragma once

#include <string>
#include <vector>

#include "export/peelExport.h"

// Text OBJ: a comment with the mesh's summary and counts, "mtllib MATERIALS"
// unless materials is empty, "v" and "vn" lines, one of each per vertex in
// the same order, then per group "g NAME", "usemtl NAME" and its triangles as
// "f a//a b//b c//c" (vertex and normal share an index, counted from 1).
std::vector<unsigned char> encodeObj(const PeelExport& mesh, const std::string& materials);

// The OBJ's material file: per group "newmtl NAME" with Ka, Kd, Ks (RGB) and
// Ns from the frame's material table, and "illum 2".
std::vector<unsigned char> encodeMtl(const PeelExport& mesh);
