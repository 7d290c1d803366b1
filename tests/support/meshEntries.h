// Helpers of the tests that compare the scene after a refused key with the
// scene before it: keys written in the key syntax, every entry of the six
// grids in one list, compared bit for bit, and the scene that keys leave.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "input/keyReplay.h"
#include "input/keyText.h"
#include "mesh/peelMesh.h"
#include "sceneStateGuard.h"

inline std::vector<KeyPress> keysOf(const std::string& text)
{
    std::vector<KeyPress> keys;
    std::string error;
    EXPECT_TRUE(parseKeySequence(text, keys, error)) << error;
    return keys;
}

// The grids' entries, grid after grid, row by row.
inline std::vector<Vec3> allEntries()
{
    std::vector<Vec3> entries;
    for (const MeshGrid* grid :
         {&outerVerts, &outerNormals, &innerVerts, &innerNormals, &fruitVerts, &fruitNormals})
        for (std::int32_t i = 0; i < grid->rowCount; ++i)
            for (std::int32_t j = 0; j < grid->columnCount; ++j)
                entries.push_back((*grid)[i][j]);
    return entries;
}

// The same floats, entry by entry (not within a tolerance: a refused key must
// leave the very grids of before).
inline bool sameEntries(const std::vector<Vec3>& a, const std::vector<Vec3>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

// The settings and grid entries that these keys leave, replayed from the
// start-up scene, which is back afterwards.
struct SceneAfterKeys {
    SceneSettings settings{};
    std::vector<Vec3> entries;
};

inline SceneAfterKeys sceneAfter(const char* keys)
{
    SceneStateGuard guard;
    SceneAfterKeys scene;
    std::string error;
    EXPECT_EQ(replayKeys(keysOf(keys), error), ReplayOutcome::done) << error;
    scene.settings = SceneSettings::capture();
    scene.entries = allEntries();
    return scene;
}
