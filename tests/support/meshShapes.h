// Shapes the mesh is built at by more than one suite: the default shape
// unpeeled and peeled, a stretched and a flattened fruit, dense and coarse
// counts (the keys W*6 N*2 and w*6), an odd band count whose running latitude
// overshoots pi, the thinnest fruit the keys make that can still be printed,
// and many slices, whose running longitude drifts most from 2 pi.
#pragma once

#include "app/sceneState.h"
#include "mesh/peelMesh.h"

struct MeshShape {
    const char* what;
    float rx, ry, rz;
    int bands, slices, turns;
};

inline constexpr MeshShape meshShapes[] = {
    {"start-up", 2.0f, 2.0f, 2.0f, 36, 48, 0},
    {"one turn", 2.0f, 2.0f, 2.0f, 36, 48, 1},
    {"eight turns", 2.0f, 2.0f, 2.0f, 36, 48, 8},
    {"sixteen turns", 2.0f, 2.0f, 2.0f, 36, 48, 16},
    {"stretched", 2.5f, 1.7f, 2.0f, 36, 48, 8},
    {"flattened", 2.0f, 1.0f, 2.0f, 36, 48, 16},
    {"dense", 2.0f, 2.0f, 2.0f, 54, 96, 4},
    {"coarse", 2.0f, 2.0f, 2.0f, 18, 48, 1},
    {"odd bands", 1.6f, 2.4f, 2.1f, 33, 24, 5},
    {"thin", 0.15f, 2.0f, 2.0f, 36, 48, 2},
    {"many slices", 2.0f, 2.0f, 2.0f, 36, 480, 2},
    {"most slices", 2.0f, 2.0f, 2.0f, 6, 10728, 1},
};

// The settings at this shape, as keys would leave them, and its mesh.
inline void buildShape(const MeshShape& s)
{
    radiusX = s.rx;
    radiusY = s.ry;
    radiusZ = s.rz;
    bandCount = s.bands;
    sliceCount = s.slices;
    peeledTurns = s.turns;
    buildPeelMeshFromSettings();
}
