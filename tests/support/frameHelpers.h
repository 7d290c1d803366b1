// Helpers shared by the start-up, reshape, lighting and frame tests: the GL
// enumerants by value, a checker for runs of recorded calls, the call runs of
// the lighting set-up and of reshape, and a guard for the scene state.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/sceneState.h"
#include "glRecorder.h"
#include "sceneStateGuard.h"

// The enumerants the viewer passes, written out by value so that the tests do
// not lean on the same headers as the code under test.
namespace glValue {
constexpr double colourAndDepthBufferBits = 0x4100;
constexpr double frontAndBack = 0x0408;
constexpr double front = 0x0404;
constexpr double modelview = 0x1700;
constexpr double projection = 0x1701;
constexpr double fill = 0x1B02;
constexpr double line = 0x1B01;
constexpr double smooth = 0x1D01;
constexpr double quadStrip = 0x0008;
constexpr double triangleStrip = 0x0005;
constexpr double light0 = 0x4000;
constexpr double light1 = 0x4001;
constexpr double ambient = 0x1200;
constexpr double diffuse = 0x1201;
constexpr double specular = 0x1202;
constexpr double position = 0x1203;
constexpr double ambientAndDiffuse = 0x1602;
constexpr double shininess = 0x1601;
constexpr double depthTest = 0x0B71;
constexpr double lighting = 0x0B50;
constexpr double cullFace = 0x0B44;
constexpr double lightModelAmbient = 0x0B53;
constexpr double lightModelLocalViewer = 0x0B51;
constexpr double lightModelTwoSide = 0x0B52;
constexpr double rgbDoubleDepth = 0x12;
}  // namespace glValue

struct ExpectedCall {
    std::string name;
    std::vector<double> args;
};

inline std::vector<GlCall> callsFrom(std::size_t first)
{
    const std::vector<GlCall>& all = glCalls();
    if (first >= all.size())
        return {};
    return std::vector<GlCall>(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
}

// Every call in turn, by name and by every argument; the first mismatch in a
// position is reported with that position.
inline void expectCalls(const std::vector<GlCall>& actual, const std::vector<ExpectedCall>& expected)
{
    EXPECT_EQ(actual.size(), expected.size()) << "number of calls";
    const std::size_t n = actual.size() < expected.size() ? actual.size() : expected.size();
    for (std::size_t k = 0; k < n; ++k) {
        const GlCall& got = actual[k];
        const ExpectedCall& want = expected[k];
        ASSERT_EQ(std::string(got.name), want.name) << "call " << k;
        ASSERT_EQ(static_cast<std::size_t>(got.argCount), want.args.size())
            << "argument count of call " << k << " (" << want.name << ")";
        for (std::size_t a = 0; a < want.args.size(); ++a)
            EXPECT_DOUBLE_EQ(got.arg(static_cast<int>(a)), want.args[a])
                << "argument " << a << " of call " << k << " (" << want.name << ")";
    }
}

// The one-time lighting set-up; with the centre lights chosen, the viewer at
// infinity is asked for explicitly before two-sided lighting.
inline std::vector<ExpectedCall> lightingSetupCalls(bool centreLights)
{
    using namespace glValue;
    std::vector<ExpectedCall> calls{
        {"glEnable", {depthTest}},
        {"glEnable", {lighting}},
        {"glEnable", {light0}},
        {"glEnable", {light1}},
        {"glShadeModel", {smooth}},
        {"glLightModelfv", {lightModelAmbient, 0.0, 1.0f, 1.0f, 1.0f, 1.0f}},
    };
    if (centreLights)
        calls.push_back({"glLightModeli", {lightModelLocalViewer, 0.0}});
    const std::vector<ExpectedCall> rest{
        {"glLightModeli", {lightModelTwoSide, 1.0}},
        {"glLightfv", {light0, ambient, 1.0f, 1.0f, 1.0f, 0.5f}},
        {"glLightfv", {light0, diffuse, 1.0f, 1.0f, 1.0f, 0.5f}},
        {"glLightfv", {light0, specular, 1.0f, 1.0f, 1.0f, 0.5f}},
        {"glLightfv", {light1, ambient, 1.0f, 1.0f, 1.0f, 0.5f}},
        {"glLightfv", {light1, diffuse, 1.0f, 1.0f, 1.0f, 0.5f}},
        {"glLightfv", {light1, specular, 1.0f, 1.0f, 1.0f, 0.5f}},
    };
    calls.insert(calls.end(), rest.begin(), rest.end());
    return calls;
}

// Viewport and projection for a window of this size, with the aspect ratio
// the caller worked out.
inline std::vector<ExpectedCall> reshapeCalls(int width, int height, double aspect)
{
    return {
        {"glViewport", {0.0, 0.0, double(width), double(height)}},
        {"glMatrixMode", {glValue::projection}},
        {"glLoadIdentity", {}},
        {"gluPerspective", {60.0, aspect, 1.0, 30.0}},
    };
}

