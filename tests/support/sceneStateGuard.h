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
#include <sstream>
#include <string>

#include "app/sceneState.h"
#include "glRecorder.h"
#include "mesh/peelMesh.h"

struct SceneSettings {
    float radiusX, radiusY, radiusZ;
    std::int32_t bandCount, sliceCount, peeledTurns, peelStep, flipPattern;
    std::uint32_t stripPrimitive, polygonMode;
    std::int32_t flatShading, light0On, light1On, centreLightMode;
    std::int32_t animating;
    float angleX, angleY, spinSpeedX, spinSpeedY;
    std::int32_t spinDirX, spinDirY, spinDirFreeX, spinDirFreeY;
    float lift, coneSag, coneBase;

    // The values the viewer itself starts with: a copy of the settings taken
    // once while the process starts, before any test or guard has changed
    // them (defined below). Whether those values are the right defaults is
    // the defaults test's business (tests/app/defaultsTest.cpp).
    static const SceneSettings& startUp();

    static SceneSettings capture()
    {
        SceneSettings s{};
        s.radiusX = ::radiusX;
        s.radiusY = ::radiusY;
        s.radiusZ = ::radiusZ;
        s.bandCount = ::bandCount;
        s.sliceCount = ::sliceCount;
        s.peeledTurns = ::peeledTurns;
        s.peelStep = ::peelStep;
        s.flipPattern = ::flipPattern;
        s.stripPrimitive = ::stripPrimitive;
        s.polygonMode = ::polygonMode;
        s.flatShading = ::flatShading;
        s.light0On = ::light0On;
        s.light1On = ::light1On;
        s.centreLightMode = ::centreLightMode;
        s.animating = ::animating;
        s.angleX = ::angleX;
        s.angleY = ::angleY;
        s.spinSpeedX = ::spinSpeedX;
        s.spinSpeedY = ::spinSpeedY;
        s.spinDirX = ::spinDirX;
        s.spinDirY = ::spinDirY;
        s.spinDirFreeX = ::spinDirFreeX;
        s.spinDirFreeY = ::spinDirFreeY;
        s.lift = ::lift;
        s.coneSag = ::coneSag;
        s.coneBase = ::coneBase;
        return s;
    }

    void apply() const
    {
        ::radiusX = radiusX;
        ::radiusY = radiusY;
        ::radiusZ = radiusZ;
        ::bandCount = bandCount;
        ::sliceCount = sliceCount;
        ::peeledTurns = peeledTurns;
        ::peelStep = peelStep;
        ::flipPattern = flipPattern;
        ::stripPrimitive = stripPrimitive;
        ::polygonMode = polygonMode;
        ::flatShading = flatShading;
        ::light0On = light0On;
        ::light1On = light1On;
        ::centreLightMode = centreLightMode;
        ::animating = animating;
        ::angleX = angleX;
        ::angleY = angleY;
        ::spinSpeedX = spinSpeedX;
        ::spinSpeedY = spinSpeedY;
        ::spinDirX = spinDirX;
        ::spinDirY = spinDirY;
        ::spinDirFreeX = spinDirFreeX;
        ::spinDirFreeY = spinDirFreeY;
        ::lift = lift;
        ::coneSag = coneSag;
        ::coneBase = coneBase;
    }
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
    auto exact = [&out](const char* name, long long e, long long a) {
        if (e != a)
            out << "  " << name << ": expected " << e << ", got " << a << '\n';
    };
    auto close = [&out](const char* name, float e, float a, float tolerance) {
        if (!sceneStateDetail::closeFloats(e, a, tolerance))
            out << "  " << name << ": expected " << e << ", got " << a << '\n';
    };
    close("radiusX", expected.radiusX, actual.radiusX, 0.0f);
    close("radiusY", expected.radiusY, actual.radiusY, 0.0f);
    close("radiusZ", expected.radiusZ, actual.radiusZ, 0.0f);
    exact("bandCount", expected.bandCount, actual.bandCount);
    exact("sliceCount", expected.sliceCount, actual.sliceCount);
    exact("peeledTurns", expected.peeledTurns, actual.peeledTurns);
    exact("peelStep", expected.peelStep, actual.peelStep);
    exact("flipPattern", expected.flipPattern, actual.flipPattern);
    exact("stripPrimitive", expected.stripPrimitive, actual.stripPrimitive);
    exact("polygonMode", expected.polygonMode, actual.polygonMode);
    exact("flatShading", expected.flatShading, actual.flatShading);
    exact("light0On", expected.light0On, actual.light0On);
    exact("light1On", expected.light1On, actual.light1On);
    exact("centreLightMode", expected.centreLightMode, actual.centreLightMode);
    exact("animating", expected.animating, actual.animating);
    close("angleX", expected.angleX, actual.angleX, 0.0f);
    close("angleY", expected.angleY, actual.angleY, 0.0f);
    close("spinSpeedX", expected.spinSpeedX, actual.spinSpeedX, 0.0f);
    close("spinSpeedY", expected.spinSpeedY, actual.spinSpeedY, 0.0f);
    exact("spinDirX", expected.spinDirX, actual.spinDirX);
    exact("spinDirY", expected.spinDirY, actual.spinDirY);
    exact("spinDirFreeX", expected.spinDirFreeX, actual.spinDirFreeX);
    exact("spinDirFreeY", expected.spinDirFreeY, actual.spinDirFreeY);
    close("lift", expected.lift, actual.lift, 0.0f);
    close("coneSag", expected.coneSag, actual.coneSag, coneTolerance);
    close("coneBase", expected.coneBase, actual.coneBase, coneTolerance);
    return out.str();
}

// Rebuilds the six grids from the settings as they stand, as the keys do.
inline void rebuildMeshFromSettings()
{
    buildPeelMesh(::radiusX, ::radiusY, ::radiusZ, ::sliceCount, ::bandCount);
}

class SceneStateGuard {
public:
    SceneStateGuard() : saved_(SceneSettings::capture())
    {
        SceneSettings::startUp().apply();
        rebuildMeshFromSettings();
        setGlRecording(true);
        clearGlCalls();
    }
    ~SceneStateGuard()
    {
        saved_.apply();
        rebuildMeshFromSettings();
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
