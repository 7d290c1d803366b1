// Character keys: the GLUT keyboard callback.
#pragma once

#include <cstdint>

#include "memory/meshRoom.h"

// Maps one key to a change of the scene state and its follow-up: a rebuild of
// the mesh, a frame drawn at once, a posted redisplay, or nothing.
void keyboard(unsigned char key, int x, int y);

// Each peeled turn takes two rind rows and the pole rows two more, all within
// the bands: "u" peels while the next step still fits, "w" takes three bands
// away while the turns peeled still fit in what is left.
constexpr bool peelFits(std::int32_t turns, std::int32_t bands) { return turns * 2 + 2 < bands; }
// The most turns that fit at this many bands: the largest k with peelFits(k, bands).
constexpr std::int32_t maxPeeledTurns(std::int32_t bands) { return bands > 3 ? (bands - 3) / 2 : 0; }

// For a caller that presses many keys in a row and looks only at the end (the
// replay of key sequences, input/keyReplay.h): while deferMeshBuilds is 1, a key that would
// rebuild the mesh changes the settings as usual, with the same conditions,
// and sets meshBuildDue instead of building. Until that caller builds the
// mesh (and clears meshBuildDue) the grids and the cone terms are those of an
// older build, so it must build before display() or any key that reads them.
extern std::int32_t deferMeshBuilds;
extern std::int32_t meshBuildDue;

// The one way the keys build the mesh, also when the replay of keys builds
// for them: the mesh for the settings as they stand, if it and the drawing of
// it fit in the memory the process can still take (memory/meshRoom.h).
enum class MeshBuild {
    built,
    noRoom,       // not built: the grids of before are left as they were
    outOfMemory,  // the build ran out of memory: the grids are absent
};
MeshBuild buildMeshForSettings(MeshRoom& room);
