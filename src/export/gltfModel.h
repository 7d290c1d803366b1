// The peel as a glTF 2.0 file, made in memory: bytes out, no file touched,
// so that the export tool and the browser page give the same file.
//
//   - one scene with one node at the model's height (the frame draws the
//     model lift lower), holding one mesh "zorvel_peel";
//   - one triangle primitive per surface, in group order (outer_rind,
//     inner_rind, cut_edges, fruit_body), with positions, unit normals and
//     32-bit indices, and the eight segment lines of the fruit body as one
//     LINES primitive (positions only); each primitive carries its group's
//     name in its extras ("segment_lines" for the lines). Primitives whose
//     parts share a vertex list share its position and normal accessors:
//     indexPeelMesh(mesh, VertexLists::shared) stores every vertex once;
//   - one material per surface, named as the group: the base colour is the
//     diffuse colour, no metal, the roughness follows the shininess
//     (export/surfaceMaterials.h); the lines take the fruit body's;
//   - positions in the viewer's model units, y up, as the grids hold them.
//
// The bytes depend on the mesh and the scene alone: no time, a fixed
// generator name, objects and keys in a fixed order.
#pragma once

#include <string>
#include <vector>

#include "export/indexedSurfaces.h"

enum class GltfForm {
    binary,  // .glb: the JSON and the data in one binary container
    text,    // .gltf: JSON, the data inline as a base64 data URI
};

// The file of peel's parts; a part without faces or segments is left out.
std::vector<unsigned char> encodeGltf(const IndexedPeel& peel, GltfForm form);

// The current scene's mesh as a .glb file: gathered, indexed and encoded as
// the export tool does it. False, with a one-line reason in error, when the
// mesh cannot be gathered (see gatherPeelMesh).
bool sceneGlb(std::vector<unsigned char>& bytes, std::string& error);
