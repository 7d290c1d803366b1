// Test helpers around the process-wide scene state.
//
// SceneSettings is a copy of every setting a key or a frame can change, so a
// test can take one before and one after an action and compare them whole.
// SceneStateGuard puts the viewer into its start-up condition (every setting
// at its default, the mesh built from it, the call log empty) and, when it
// goes out of scope, puts back what was there and rebuilds the mesh for it, so
// tests in one binary cannot leak state into each other.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>

#include "app/sceneState.h"
#include "glRecorder.h"
#include "mesh/peelMesh.h"

// The snapshot of the scene state (app/sceneState.h), with the names the
// tests use for taking and applying it.
struct SceneSettings : SceneSnapshot {
    // The values the viewer itself starts with: a copy of the settings taken
    // once while the process starts, before any test or guard has changed
    // them (defined below). Whether those values are the right defaults is
    // the defaults test's business (tests/app/defaultsTest.cpp).
    static const SceneSettings& startUp();

    static SceneSettings capture() { return {takeSceneSnapshot()}; }
    void apply() const { restoreSceneSnapshot(*this); }
};

namespace sceneStateDetail {

// The settings hold constants from static initialisation on, so this copy,
// made during dynamic initialisation (before main), sees exactly what the
// program starts with; nothing writes the settings before main.
inline const SceneSettings startUpSnapshot = SceneSettings::capture();

// Within four units in the last place, so that a sum the compiler keeps in a
// wider register for one more step still matches; 0.0 matches only 0.0.
inline bool closeFloats(float expected, float actual, float tolerance)
{
    if (expected == actual)
        return true;
    const float larger = std::fmax(std::fabs(expected), std::fabs(actual));
    const float ulp = std::nextafter(larger, INFINITY) - larger;
    return std::fabs(expected - actual) <= std::fmax(4.0f * ulp, tolerance);
}

}  // namespace sceneStateDetail

inline const SceneSettings& SceneSettings::startUp()
{
    return sceneStateDetail::startUpSnapshot;
}

// Every setting that differs, one per line; empty when all agree. Integers
// and enumerants must match exactly, floats within a few ulp; the two cone
// terms, which come out of the mesh build's trigonometry, within
// coneTolerance when one is given.
inline std::string settingDifferences(const SceneSettings& expected, const SceneSettings& actual,
                                      float coneTolerance = 0.0f)
{
    std::ostringstream out;
    out.precision(9);
    forEachSetting([&](const char* name, const auto&, auto member) {
        const auto e = expected.*member;
        const auto a = actual.*member;
        if constexpr (std::is_floating_point_v<decltype(e)>) {
            const bool cone = std::strcmp(name, "coneSag") == 0 || std::strcmp(name, "coneBase") == 0;
            if (!sceneStateDetail::closeFloats(e, a, cone ? coneTolerance : 0.0f))
                out << "  " << name << ": expected " << e << ", got " << a << '\n';
        } else if (e != a) {
            out << "  " << name << ": expected " << static_cast<long long>(e) << ", got "
                << static_cast<long long>(a) << '\n';
        }
    });
    return out.str();
}

class SceneStateGuard {
public:
    SceneStateGuard() : saved_(SceneSettings::capture())
    {
        SceneSettings::startUp().apply();
        buildPeelMeshFromSettings();
        setGlRecording(true);
        clearGlCalls();
    }
    ~SceneStateGuard()
    {
        saved_.apply();
        buildPeelMeshFromSettings();
        // A rebuild with turns peeled rewrites the cone terms; keep the saved ones.
        ::coneSag = saved_.coneSag;
        ::coneBase = saved_.coneBase;
        setGlRecording(true);
        clearGlCalls();
    }
    SceneStateGuard(const SceneStateGuard&) = delete;
    SceneStateGuard& operator=(const SceneStateGuard&) = delete;

private:
    SceneSettings saved_;
};
