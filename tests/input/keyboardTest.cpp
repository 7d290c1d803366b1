// The character keys: what each one changes in the scene state and what it
// does next (rebuild the mesh, draw a frame at once, post a redisplay, or
// nothing), read back from the recorded GL/GLUT calls and the grids.
//
// A rebuild is recognised by marker values planted in the grids before the
// key: a rebuild releases every grid and fills new ones, so the markers are
// gone; a key that does not rebuild leaves them in place. That is more
// reliable than comparing grid addresses, which a new allocation may reuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/sceneState.h"
#include "glRecorder.h"
#include "input/keyboard.h"
#include "input/viewerKeys.h"
#include "mesh/peelMesh.h"
#include "piConstant.h"
#include "sceneStateGuard.h"

namespace {

constexpr double kLight0 = 0x4000;
constexpr double kLight1 = 0x4001;
constexpr double kFlat = 0x1D00;
constexpr double kSmooth = 0x1D01;
constexpr double kLocalViewer = 0x0B51;
constexpr double kColourAndDepth = 0x4100;
constexpr double kPosition = 0x1203;
constexpr std::uint32_t kQuadStrip = 0x0008;
constexpr std::uint32_t kTriangleStrip = 0x0005;
constexpr std::uint32_t kFill = 0x1B02;
constexpr std::uint32_t kLine = 0x1B01;

// Closed-form cone terms of the cone tangent to a fruit of vertical semi-axis
// ry along the latitude of `turns` bands out of `bands`.
struct Cone {
    float sag, base;
};
Cone tangentCone(float ry, int turns, int bands)
{
    const double cut = turns * kPi / bands;
    return {static_cast<float>(ry * std::sin(cut) * std::sin(cut) / std::cos(cut)),
            static_cast<float>(ry * std::cos(cut))};
}
// The cone terms come from the build's single-precision trigonometry.
constexpr float kConeTolerance = 1e-5f;

// ---------------------------------------------------------------------------
// Rebuild markers.

constexpr Vec3 kMarker{-777.25f, 555.5f, 333.125f};

bool isMarker(const Vec3& v) { return v.x == kMarker.x && v.y == kMarker.y && v.z == kMarker.z; }

void plantMarkers()
{
    outerVerts[0][0] = kMarker;
    innerNormals[1][1] = kMarker;
    fruitVerts[0][0] = kMarker;
}

// 3: no rebuild happened; 0: the grids were rebuilt. Anything between means
// grids were replaced piecemeal, which no key should do.
int markersLeft()
{
    return int(isMarker(outerVerts[0][0])) + int(isMarker(innerNormals[1][1])) +
           int(isMarker(fruitVerts[0][0]));
}

// The grids have the shape that the current counts call for.
void expectGridsMatchCounts()
{
    const std::int32_t rindRows = 2 * bandCount + 2;
    const std::int32_t columns = sliceCount + 1;
    for (const MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals}) {
        EXPECT_EQ(grid->rowCount, rindRows);
        EXPECT_EQ(grid->columnCount, columns);
    }
    for (const MeshGrid* grid : {&fruitVerts, &fruitNormals}) {
        EXPECT_EQ(grid->rowCount, bandCount + 2);
        EXPECT_EQ(grid->columnCount, columns);
    }
}

// The outer rind reaches out to the semi-axes it was built with: the spiral
// passes within a band of the equator at every longitude, so the largest |x|
// and |z| lie within a fraction of a percent below radiusX and radiusZ; with
// nothing peeled the top pole is at radiusY exactly.
void expectOuterRindBuiltFromCurrentRadii()
{
    float maxX = 0.0f, maxZ = 0.0f;
    for (std::int32_t i = 0; i < outerVerts.rowCount; ++i)
        for (std::int32_t j = 0; j < outerVerts.columnCount; ++j) {
            maxX = std::fmax(maxX, std::fabs(outerVerts[i][j].x));
            maxZ = std::fmax(maxZ, std::fabs(outerVerts[i][j].z));
        }
    EXPECT_LE(maxX, radiusX * 1.0001f);
    EXPECT_GE(maxX, radiusX * 0.998f);
    EXPECT_LE(maxZ, radiusZ * 1.0001f);
    EXPECT_GE(maxZ, radiusZ * 0.998f);
    if (peeledTurns == 0) {
        EXPECT_FLOAT_EQ(outerVerts[0][0].y, radiusY);
    }
}

// ---------------------------------------------------------------------------
// Recorded calls.

struct ExpectedCall {
    const char* name;
    std::vector<double> args;
};

bool sameCall(const GlCall& call, const ExpectedCall& expected)
{
    if (std::string(call.name) != expected.name)
        return false;
    if (call.argCount != static_cast<int>(expected.args.size()))
        return false;
    for (std::size_t i = 0; i < expected.args.size(); ++i)
        if (call.arg(static_cast<int>(i)) != expected.args[i])
            return false;
    return true;
}

std::string describe(const GlCall& call)
{
    std::string s = call.name;
    s += '(';
    for (int i = 0; i < call.argCount; ++i)
        s += (i ? ", " : "") + std::to_string(call.arg(i));
    return s + ')';
}

// The calls recorded before any frame: exactly the key's own GL calls.
void expectLeadingCalls(const std::vector<ExpectedCall>& expected)
{
    const std::vector<GlCall>& calls = glCalls();
    ASSERT_GE(calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(sameCall(calls[i], expected[i]))
            << "call " << i << " is " << describe(calls[i]) << ", expected " << expected[i].name;
}

// Exactly one frame, right after the key's own calls and running to the end
// of the log; an animated frame ends by posting a redisplay. The frame shows
// the settings as the key leaves them: the same angles, lift and lights.
void expectOneFrameAfter(std::size_t leading, bool animatedFrame, const SceneSettings& after)
{
    const std::vector<GlCall>& calls = glCalls();
    ASSERT_GT(calls.size(), leading + 2);
    EXPECT_TRUE(sameCall(calls[leading], {"glClear", {kColourAndDepth}}))
        << "first call of the frame is " << describe(calls[leading]);
    EXPECT_EQ(countGlCalls("glClear"), 1u);
    EXPECT_EQ(countGlCalls("glutSwapBuffers"), 1u);
    if (animatedFrame) {
        EXPECT_STREQ(calls.back().name, "glutPostRedisplay");
        EXPECT_STREQ(calls[calls.size() - 2].name, "glutSwapBuffers");
        EXPECT_EQ(countGlCalls("glutPostRedisplay"), 1u);
    } else {
        EXPECT_STREQ(calls.back().name, "glutSwapBuffers");
        EXPECT_EQ(countGlCalls("glutPostRedisplay"), 0u);
    }

    std::vector<const GlCall*> rotations, translations, positions;
    for (const GlCall& call : calls) {
        const std::string name = call.name;
        if (name == "glRotatef")
            rotations.push_back(&call);
        else if (name == "glTranslatef")
            translations.push_back(&call);
        else if (name == "glLightfv" && call.arg(1) == kPosition)
            positions.push_back(&call);
    }
    ASSERT_EQ(rotations.size(), 2u);
    EXPECT_EQ(rotations[0]->arg(0), double(after.angleX));
    EXPECT_EQ(rotations[1]->arg(0), double(after.angleY));
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_EQ(translations[0]->arg(1), double(-after.lift));
    ASSERT_EQ(positions.size(), 2u);
    // Light 0 is a point at the centre in centre mode and shines from +x otherwise.
    const std::vector<double> light0 = after.centreLightMode == 1
                                           ? std::vector<double>{0, 0, 0, 1}
                                           : std::vector<double>{1, 0, 0, 0};
    EXPECT_TRUE(sameCall(*positions[0], {"glLightfv", {kLight0, kPosition, light0[0], light0[1],
                                                       light0[2], light0[3]}}))
        << describe(*positions[0]);
}

// ---------------------------------------------------------------------------
// Set-ups for the table; each is applied to the start-up state, after which
// the mesh is rebuilt to match.

void animatingWithChosenSpin()
{
    animating = 1;
    angleX = 10.0f;
    angleY = 20.0f;
    spinDirX = -1;
    spinDirY = +1;
    spinSpeedX = 1.5f;
    spinSpeedY = 2.5f;
    spinDirFreeX = 0;
    spinDirFreeY = 0;
}
// One animated frame from animatingWithChosenSpin: 10 - 1.5 and 20 + 2.5.
void advancedOnce(SceneSettings& s)
{
    s.angleX = 8.5f;
    s.angleY = 22.5f;
}

enum class FollowUp { none, post, drawNow, rebuild };

struct KeyCase {
    const char* label;
    unsigned char key;
    std::function<void()> setUp;
    std::function<void(SceneSettings&)> change;  // applied to the settings before the key
    FollowUp followUp;
    std::vector<ExpectedCall> keyCalls;  // the key's own GL calls, before any frame
    bool animatedFrame = false;          // the frame drawn at once advances the spin
};

void fromStartUp() {}

// From start-up, "U" and "u" both peel turn 0 onto the five-degree cone.
void peelsTheFirstTurn(SceneSettings& s)
{
    s.peeledTurns = 1;
    const Cone cone = tangentCone(2.0f, 1, 36);
    s.coneSag = cone.sag;
    s.coneBase = cone.base;
}

const std::vector<KeyCase>& keyCases()
{
    static const std::vector<KeyCase> cases = {
        // Spin stop: speeds to 0, both directions free again; nothing drawn.
        {"zero_stops_spin", '0', fromStartUp,
         [](SceneSettings& s) { s.spinSpeedX = s.spinSpeedY = 0.0f; }, FollowUp::none, {}},
        {"zero_while_animating_keeps_animating_and_directions", '0', animatingWithChosenSpin,
         [](SceneSettings& s) {
             s.spinSpeedX = s.spinSpeedY = 0.0f;
             s.spinDirFreeX = s.spinDirFreeY = 1;
         },
         FollowUp::none, {}},

        // Light switches: the GL call, then a frame drawn at once.
        {"one_turns_light0_off", '1', fromStartUp, [](SceneSettings& s) { s.light0On = 0; },
         FollowUp::drawNow, {{"glDisable", {kLight0}}}},
        {"one_turns_light0_on", '1', [] { light0On = 0; }, [](SceneSettings& s) { s.light0On = 1; },
         FollowUp::drawNow, {{"glEnable", {kLight0}}}},
        {"two_turns_light1_off", '2', fromStartUp, [](SceneSettings& s) { s.light1On = 0; },
         FollowUp::drawNow, {{"glDisable", {kLight1}}}},
        {"two_turns_light1_on", '2', [] { light1On = 0; }, [](SceneSettings& s) { s.light1On = 1; },
         FollowUp::drawNow, {{"glEnable", {kLight1}}}},
        {"one_while_animating_advances_spin", '1', animatingWithChosenSpin,
         [](SceneSettings& s) {
             s.light0On = 0;
             advancedOnce(s);
         },
         FollowUp::drawNow, {{"glDisable", {kLight0}}}, true},
        {"two_while_animating_advances_spin", '2', animatingWithChosenSpin,
         [](SceneSettings& s) {
             s.light1On = 0;
             advancedOnce(s);
         },
         FollowUp::drawNow, {{"glDisable", {kLight1}}}, true},

        // Shading.
        {"f_to_flat", 'f', fromStartUp, [](SceneSettings& s) { s.flatShading = 1; },
         FollowUp::drawNow, {{"glShadeModel", {kFlat}}}},
        {"f_to_smooth", 'f', [] { flatShading = 1; },
         [](SceneSettings& s) { s.flatShading = 0; }, FollowUp::drawNow,
         {{"glShadeModel", {kSmooth}}}},
        {"f_while_animating_advances_spin", 'f', animatingWithChosenSpin,
         [](SceneSettings& s) {
             s.flatShading = 1;
             advancedOnce(s);
         },
         FollowUp::drawNow, {{"glShadeModel", {kFlat}}}, true},

        // Centre lights: the local viewer goes off with them and back on without.
        {"l_to_centre_lights", 'l', fromStartUp, [](SceneSettings& s) { s.centreLightMode = 1; },
         FollowUp::drawNow, {{"glLightModeli", {kLocalViewer, 0}}}},
        {"l_to_directional_lights", 'l', [] { centreLightMode = 1; },
         [](SceneSettings& s) { s.centreLightMode = 0; }, FollowUp::drawNow,
         {{"glLightModeli", {kLocalViewer, 1}}}},
        {"l_while_animating_draws_nothing", 'l', animatingWithChosenSpin,
         [](SceneSettings& s) { s.centreLightMode = 1; }, FollowUp::none,
         {{"glLightModeli", {kLocalViewer, 0}}}},

        // Drawing modes: picked up by the next idle frame.
        {"p_to_outlines", 'p', fromStartUp, [](SceneSettings& s) { s.polygonMode = kLine; },
         FollowUp::none, {}},
        {"p_to_filled", 'p', [] { polygonMode = kLine; },
         [](SceneSettings& s) { s.polygonMode = kFill; }, FollowUp::none, {}},
        {"q_to_triangle_strips", 'q', fromStartUp,
         [](SceneSettings& s) { s.stripPrimitive = kTriangleStrip; }, FollowUp::none, {}},
        {"q_to_quad_strips", 'q', [] { stripPrimitive = kTriangleStrip; },
         [](SceneSettings& s) { s.stripPrimitive = kQuadStrip; }, FollowUp::none, {}},

        // Animation.
        {"a_starts_and_posts", 'a', fromStartUp, [](SceneSettings& s) { s.animating = 1; },
         FollowUp::post, {}},
        {"a_stops_silently", 'a', [] { animating = 1; },
         [](SceneSettings& s) { s.animating = 0; }, FollowUp::none, {}},
        {"s_draws_one_animated_frame", 's', fromStartUp,
         [](SceneSettings& s) { s.angleX = s.angleY = 0.2f; }, FollowUp::drawNow, {}, true},
        {"s_while_animating_stops_after_its_frame", 's', animatingWithChosenSpin,
         [](SceneSettings& s) {
             s.animating = 0;
             advancedOnce(s);
         },
         FollowUp::drawNow, {}, true},

        // Reset of the spin: only the spin subset returns to its start values.
        {"r_resets_only_the_spin", 'r',
         [] {
             animatingWithChosenSpin();
             spinDirY = -1;
             peeledTurns = 2;
             lift = 0.5f;
             radiusY = 2.5f;
             sliceCount = 72;
             polygonMode = kLine;
             stripPrimitive = kTriangleStrip;
             light0On = 0;
             flatShading = 1;
             centreLightMode = 1;
             flipPattern = 1;
         },
         [](SceneSettings& s) {
             s.animating = 0;
             s.angleX = s.angleY = 0.0f;
             s.spinSpeedX = s.spinSpeedY = 0.2f;
             s.spinDirX = s.spinDirY = +1;
             s.spinDirFreeX = s.spinDirFreeY = 1;
         },
         FollowUp::drawNow, {}},

        // Keys that rebuild the mesh.
        {"U_peels_a_turn", 'U', fromStartUp,
         peelsTheFirstTurn, FollowUp::rebuild, {}},
        {"u_peels_a_turn", 'u', fromStartUp,
         peelsTheFirstTurn, FollowUp::rebuild, {}},
        {"D_lays_back_a_turn", 'D', [] { peeledTurns = 3; },
         [](SceneSettings& s) {
             s.peeledTurns = 2;
             const Cone cone = tangentCone(2.0f, 2, 36);
             s.coneSag = cone.sag;
             s.coneBase = cone.base;
         },
         FollowUp::rebuild, {}},
        {"d_lays_back_the_last_turn_keeping_its_cone", 'd', [] { peeledTurns = 1; },
         [](SceneSettings& s) { s.peeledTurns = 0; }, FollowUp::rebuild, {}},
        {"d_refused_with_nothing_peeled", 'd', fromStartUp, [](SceneSettings&) {},
         FollowUp::none, {}},
        {"D_refused_with_nothing_peeled", 'D', fromStartUp, [](SceneSettings&) {},
         FollowUp::none, {}},
        {"W_adds_three_bands", 'W', fromStartUp,
         [](SceneSettings& s) {
             s.bandCount = 39;
             s.peelStep = 3;
         },
         FollowUp::rebuild, {}},
        {"w_takes_three_bands", 'w', fromStartUp,
         [](SceneSettings& s) {
             s.bandCount = 33;
             s.peelStep = 2;
         },
         FollowUp::rebuild, {}},
        {"N_adds_24_slices", 'N', fromStartUp, [](SceneSettings& s) { s.sliceCount = 72; },
         FollowUp::rebuild, {}},
        {"n_takes_24_slices", 'n', fromStartUp, [](SceneSettings& s) { s.sliceCount = 24; },
         FollowUp::rebuild, {}},
        {"n_at_24_slices_still_rebuilds", 'n', [] { sliceCount = 24; }, [](SceneSettings&) {},
         FollowUp::rebuild, {}},
        {"X_widens", 'X', fromStartUp, [](SceneSettings& s) { s.radiusX = 2.0f + 0.05f; },
         FollowUp::rebuild, {}},
        {"x_narrows", 'x', fromStartUp, [](SceneSettings& s) { s.radiusX = 2.0f - 0.05f; },
         FollowUp::rebuild, {}},
        {"Y_heightens", 'Y', fromStartUp, [](SceneSettings& s) { s.radiusY = 2.0f + 0.05f; },
         FollowUp::rebuild, {}},
        {"y_flattens", 'y', fromStartUp, [](SceneSettings& s) { s.radiusY = 2.0f - 0.05f; },
         FollowUp::rebuild, {}},
        {"Z_deepens", 'Z', fromStartUp, [](SceneSettings& s) { s.radiusZ = 2.0f + 0.05f; },
         FollowUp::rebuild, {}},
        {"z_thins", 'z', fromStartUp, [](SceneSettings& s) { s.radiusZ = 2.0f - 0.05f; },
         FollowUp::rebuild, {}},
        // A semi-axis of exactly one step may not shrink: the test is strict.
        {"x_refused_at_one_step", 'x', [] { radiusX = 0.05f; }, [](SceneSettings&) {},
         FollowUp::none, {}},
        {"y_refused_at_one_step", 'y', [] { radiusY = 0.05f; }, [](SceneSettings&) {},
         FollowUp::none, {}},
        {"z_refused_at_one_step", 'z', [] { radiusZ = 0.05f; }, [](SceneSettings&) {},
         FollowUp::none, {}},
        {"b_turns_flip_pattern_on", 'b', fromStartUp,
         [](SceneSettings& s) { s.flipPattern = 1; }, FollowUp::rebuild, {}},
        {"b_turns_flip_pattern_off", 'b', [] { flipPattern = 1; },
         [](SceneSettings& s) { s.flipPattern = 0; }, FollowUp::rebuild, {}},

        // Height: no rebuild, no frame; the next idle frame moves the model.
        {"m_lowers", 'm', fromStartUp, [](SceneSettings& s) { s.lift = 0.1f; }, FollowUp::none,
         {}},
        {"M_raises", 'M', fromStartUp, [](SceneSettings& s) { s.lift = -0.1f; }, FollowUp::none,
         {}},
        // "m" stops once the bottom pole, at -(radiusY + lift), is down at -4.
        {"m_refused_with_the_bottom_at_minus_4", 'm',
         [] {
             radiusY = 3.0f;
             lift = 1.0f;
         },
         [](SceneSettings&) {}, FollowUp::none, {}},
        {"m_lowers_while_the_bottom_is_above_minus_4", 'm',
         [] {
             radiusY = 3.0f;
             lift = 0.75f;
         },
         [](SceneSettings& s) { s.lift = 0.75f + 0.1f; }, FollowUp::none, {}},
    };
    return cases;
}

// How ctest and gtest name a case's value: the key pressed.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << "key '" << c.key << "'";
}

class KeyTable : public ::testing::TestWithParam<KeyCase> {
protected:
    SceneStateGuard guard_;
};

TEST_P(KeyTable, ChangesItsSettingsAndFollowsUpAsRecorded)
{
    const KeyCase& c = GetParam();
    c.setUp();
    buildPeelMeshFromSettings();
    plantMarkers();
    clearGlCalls();
    const SceneSettings before = SceneSettings::capture();
    SceneSettings expected = before;
    c.change(expected);

    keyboard(c.key, 0, 0);

    const SceneSettings after = SceneSettings::capture();
    EXPECT_EQ(settingDifferences(expected, after, kConeTolerance), "");

    switch (c.followUp) {
    case FollowUp::none:
        EXPECT_EQ(markersLeft(), 3) << "rebuilt the mesh";
        EXPECT_EQ(glCalls().size(), c.keyCalls.size());
        expectLeadingCalls(c.keyCalls);
        break;
    case FollowUp::post:
        EXPECT_EQ(markersLeft(), 3) << "rebuilt the mesh";
        ASSERT_EQ(glCalls().size(), c.keyCalls.size() + 1);
        expectLeadingCalls(c.keyCalls);
        EXPECT_STREQ(glCalls().back().name, "glutPostRedisplay");
        break;
    case FollowUp::drawNow:
        EXPECT_EQ(markersLeft(), 3) << "rebuilt the mesh";
        expectLeadingCalls(c.keyCalls);
        expectOneFrameAfter(c.keyCalls.size(), c.animatedFrame, after);
        break;
    case FollowUp::rebuild:
        EXPECT_EQ(markersLeft(), 0) << "the mesh was not rebuilt";
        EXPECT_TRUE(glCalls().empty()) << "first call: " << describe(glCalls().front());
        expectGridsMatchCounts();
        expectOuterRindBuiltFromCurrentRadii();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(keyCases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.label);
                         });

// ---------------------------------------------------------------------------
// Codes outside the command table (every code is pressed by keyTableTest.cpp).

// Only U/u and D/d share a command: the upper case of "a", "b", "f", "l",
// "p", "q", "r" and "s" means nothing, also while animating with every
// setting away from its start value, where each of those commands would
// have something to change.
TEST(IgnoredKeys, UpperCaseOfLowerCaseCommandsDoesNothingWhileAnimating)
{
    SceneStateGuard guard;
    animatingWithChosenSpin();
    lift = 0.3f;
    peeledTurns = 2;
    flipPattern = 1;
    light0On = 0;
    centreLightMode = 1;
    polygonMode = kLine;
    buildPeelMeshFromSettings();
    for (int key : std::initializer_list<int>{'A', 'B', 'F', 'L', 'P', 'Q', 'R', 'S', 'c', '3',
                                               ' ', 0, 26, 123, 255}) {
        SCOPED_TRACE("key code " + std::to_string(key));
        plantMarkers();
        clearGlCalls();
        const SceneSettings before = SceneSettings::capture();
        keyboard(static_cast<unsigned char>(key), 0, 0);
        EXPECT_EQ(settingDifferences(before, SceneSettings::capture()), "");
        EXPECT_TRUE(glCalls().empty());
        EXPECT_EQ(markersLeft(), 3);
    }
}

// ---------------------------------------------------------------------------
// What the keys do to the frame, against the lists written from the key table
// (input/viewerKeys.h), by which the replay counts the frames keys draw: every
// character code but Escape, pressed with the spin stopped and running. A key
// draws when its call records a frame (ended by a buffer swap); it posts when
// it records a redisplay outside a frame.

template <std::size_t n>
bool listed(const unsigned char (&keys)[n], int code)
{
    return std::find(std::begin(keys), std::end(keys), code) != std::end(keys);
}

TEST(FrameOfAKey, TheKeysThatDrawOrPostAFrameAreThoseTheTableLists)
{
    SceneStateGuard guard;
    for (const std::int32_t spinning : {0, 1}) {
        for (int code = 0; code < 256; ++code) {
            if (code == 27)
                continue;
            SCOPED_TRACE("key code " + std::to_string(code) + (spinning ? ", animating" : ", still"));
            SceneSettings state = SceneSettings::startUp();
            state.animating = spinning;
            state.apply();
            buildPeelMeshFromSettings();
            clearGlCalls();
            keyboard(static_cast<unsigned char>(code), 0, 0);
            const bool drew = countGlCalls("glutSwapBuffers") > 0;
            const bool posted = !drew && countGlCalls("glutPostRedisplay") > 0;
            EXPECT_EQ(drew, listed(keysDrawingNow, code) ||
                                (!spinning && listed(keysDrawingNowUnlessAnimating, code)));
            EXPECT_EQ(countGlCalls("glutSwapBuffers"), drew ? 1u : 0u);
            EXPECT_EQ(posted, !spinning && listed(keysPostingWhenTheSpinStarts, code));
        }
    }
}

// ---------------------------------------------------------------------------
// Sequences where the limits decide.

class KeySequence : public ::testing::Test {
protected:
    SceneStateGuard guard_;

    // Presses the key and reports whether it rebuilt the mesh; fails the test
    // if it also recorded any call.
    bool pressRebuilds(unsigned char key)
    {
        plantMarkers();
        clearGlCalls();
        keyboard(key, 0, 0);
        EXPECT_TRUE(glCalls().empty()) << "key " << key;
        const int left = markersLeft();
        EXPECT_TRUE(left == 0 || left == 3) << "key " << key << " replaced part of the mesh";
        return left == 0;
    }

    // A press that must be refused: no change, no call, no rebuild.
    void expectRefused(unsigned char key)
    {
        SCOPED_TRACE(std::string("refused key ") + char(key));
        const SceneSettings before = SceneSettings::capture();
        EXPECT_FALSE(pressRebuilds(key));
        EXPECT_EQ(settingDifferences(before, SceneSettings::capture()), "");
    }
};

TEST_F(KeySequence, SixteenTurnsPeelFromStartUpAndTheSeventeenthIsRefused)
{
    for (int press = 1; press <= 16; ++press) {
        ASSERT_TRUE(pressRebuilds('U')) << "press " << press;
        EXPECT_EQ(peeledTurns, press);
    }
    // 2 * 17 + 2 = 36 is not below 36 bands.
    expectRefused('U');
    expectRefused('u');
    EXPECT_EQ(peeledTurns, 16);
    expectGridsMatchCounts();

    // 33 bands would not be more than 2 * 16 + 2 = 34.
    expectRefused('w');
    EXPECT_EQ(bandCount, 36);
}

TEST_F(KeySequence, ElevenNarrowingsReachThreeBandsWhereUpAndDownChangeNothing)
{
    for (int press = 1; press <= 11; ++press) {
        ASSERT_TRUE(pressRebuilds('w')) << "press " << press;
        EXPECT_EQ(bandCount, 36 - 3 * press);
    }
    EXPECT_EQ(bandCount, 3);
    EXPECT_EQ(peelStep, 0);
    expectRefused('w');

    // A peel step of 0 still passes the "U" test (0 * 2 + 2 < 3) and rebuilds.
    const SceneSettings before = SceneSettings::capture();
    EXPECT_TRUE(pressRebuilds('U'));
    EXPECT_TRUE(pressRebuilds('u'));
    EXPECT_EQ(settingDifferences(before, SceneSettings::capture()), "");
    expectGridsMatchCounts();
    // "D" is decided by peeledTurns > 0 alone, so with nothing peeled it is refused.
    expectRefused('D');
    expectRefused('d');
}

TEST_F(KeySequence, WithATurnPeeledAndAStepOfZeroDownRebuildsWithoutChange)
{
    ASSERT_TRUE(pressRebuilds('U'));
    // From 36 bands with one turn peeled, "w" goes down to 6 (3 > 4 fails).
    for (int press = 1; press <= 10; ++press)
        ASSERT_TRUE(pressRebuilds('w')) << "press " << press;
    EXPECT_EQ(bandCount, 6);
    EXPECT_EQ(peelStep, 0);
    expectRefused('w');

    const SceneSettings before = SceneSettings::capture();
    EXPECT_TRUE(pressRebuilds('D'));
    EXPECT_TRUE(pressRebuilds('d'));
    EXPECT_TRUE(pressRebuilds('U'));
    // The rebuild redraws the same cone, one band of six down.
    const Cone cone = tangentCone(2.0f, 1, 6);
    SceneSettings expected = before;
    expected.coneSag = cone.sag;
    expected.coneBase = cone.base;
    EXPECT_EQ(settingDifferences(expected, SceneSettings::capture(), kConeTolerance), "");
    EXPECT_EQ(peeledTurns, 1);
}

TEST_F(KeySequence, NarrowingStopsAtTheFewestBandsThatHoldThePeeledTurns)
{
    ASSERT_TRUE(pressRebuilds('U'));
    ASSERT_TRUE(pressRebuilds('U'));
    // Two turns need more than 2 * 2 + 2 = 6 bands: 36 down to 9 in nine steps.
    for (int press = 1; press <= 9; ++press)
        ASSERT_TRUE(pressRebuilds('w')) << "press " << press;
    EXPECT_EQ(bandCount, 9);
    EXPECT_EQ(peelStep, 0);
    expectRefused('w');  // 6 is not more than 6
    EXPECT_EQ(peeledTurns, 2);
}

TEST_F(KeySequence, WidenThenNarrowKeepsTheLargerPeelStep)
{
    ASSERT_TRUE(pressRebuilds('W'));
    ASSERT_TRUE(pressRebuilds('w'));
    EXPECT_EQ(bandCount, 36);
    EXPECT_EQ(peelStep, 3);  // recomputed as 36 / 12 by "w", where start-up had 1
    expectGridsMatchCounts();
}

TEST_F(KeySequence, LayingBackALargerStepThanIsPeeledStopsAtZero)
{
    ASSERT_TRUE(pressRebuilds('U'));
    ASSERT_TRUE(pressRebuilds('U'));
    ASSERT_TRUE(pressRebuilds('W'));
    ASSERT_TRUE(pressRebuilds('w'));
    ASSERT_EQ(peeledTurns, 2);
    ASSERT_EQ(peelStep, 3);

    EXPECT_TRUE(pressRebuilds('D'));
    EXPECT_EQ(peeledTurns, 0);
    expectRefused('D');
}

TEST_F(KeySequence, NarrowingToTheSmallestWidthDriftsJustAboveZero)
{
    for (int press = 1; press <= 40; ++press) {
        const float wasX = radiusX;
        ASSERT_TRUE(pressRebuilds('x')) << "press " << press;
        EXPECT_LT(radiusX, wasX);
    }
    // Forty single-precision steps of 0.05 do not reach 0 exactly; the rest
    // is a few times 1e-7, far below one step, and the next press is refused.
    EXPECT_GT(radiusX, 0.0f);
    EXPECT_LT(radiusX, 1e-6f);
    expectGridsMatchCounts();
    expectRefused('x');
}

TEST_F(KeySequence, LowerAndRaiseStopAtTheirBoundsWithNothingPeeled)
{
    for (int press = 1; press <= 20; ++press) {
        clearGlCalls();
        keyboard('m', 0, 0);
        EXPECT_TRUE(glCalls().empty());
    }
    EXPECT_NEAR(lift, 2.0f, 1e-5f);
    expectRefused('m');

    // Back to the middle, then the other way: the start-up cone terms put the
    // apex at the top pole, 2.0, so the model rises to about -2.0.
    lift = 0.0f;
    for (int press = 1; press <= 20; ++press) {
        clearGlCalls();
        keyboard('M', 0, 0);
        EXPECT_TRUE(glCalls().empty());
    }
    EXPECT_NEAR(lift, -2.0f, 1e-5f);
    expectRefused('M');
}

TEST_F(KeySequence, RaiseReadsTheConeOfTheLastBuildWithTurnsPeeled)
{
    for (int press = 1; press <= 10; ++press)
        ASSERT_TRUE(pressRebuilds('U'));
    // Ten of 36 bands: the cut is at 50 degrees and the apex at 2 / cos 50°.
    const float apex = static_cast<float>(2.0 / std::cos(50.0 * kPi / 180.0));
    EXPECT_NEAR(coneSag + coneBase, apex, kConeTolerance);
    EXPECT_NEAR(apex, 3.11f, 0.01f);

    // With the apex at 3.11 the model may rise only while 3.11 - lift < 4:
    // nine presses (to about -0.9), not the twenty of the start-up cone.
    for (int press = 1; press <= 9; ++press) {
        const float was = lift;
        keyboard('M', 0, 0);
        EXPECT_LT(lift, was) << "press " << press;
    }
    EXPECT_NEAR(lift, -0.9f, 1e-5f);
    expectRefused('M');

    // Laying the turns back one by one, the last build with a turn peeled is
    // the one with a single turn: its cone touches the fruit 5 degrees below
    // the top pole. Going on to 0 turns leaves that cone in place.
    for (int press = 1; press <= 9; ++press)
        ASSERT_TRUE(pressRebuilds('d'));
    ASSERT_EQ(peeledTurns, 1);
    const Cone oneTurn = tangentCone(2.0f, 1, 36);
    EXPECT_NEAR(coneSag, oneTurn.sag, kConeTolerance);
    EXPECT_NEAR(coneBase, oneTurn.base, kConeTolerance);
    const float sag = coneSag;
    const float base = coneBase;
    ASSERT_TRUE(pressRebuilds('d'));
    ASSERT_EQ(peeledTurns, 0);
    EXPECT_EQ(coneSag, sag);
    EXPECT_EQ(coneBase, base);

    // That apex, 2 / cos 5° = 2.0076, still decides "M", rather than the top
    // pole at 2.0 of the fruit as it now stands: at a lift of -1.995 the
    // start-up cone would let the model rise, the kept one does not.
    lift = -1.995f;
    expectRefused('M');
    lift = -1.99f;
    keyboard('M', 0, 0);
    EXPECT_NEAR(lift, -2.09f, 1e-5f);
}

TEST_F(KeySequence, SingleStepWhileAnimatingStopsTheSpin)
{
    animatingWithChosenSpin();
    keyboard('s', 0, 0);
    EXPECT_EQ(animating, 0);
    // The one frame of "s" still moved the model.
    EXPECT_FLOAT_EQ(angleX, 8.5f);
    EXPECT_FLOAT_EQ(angleY, 22.5f);

    // Afterwards frames no longer advance the spin.
    clearGlCalls();
    keyboard('1', 0, 0);
    EXPECT_FLOAT_EQ(angleX, 8.5f);
    EXPECT_FLOAT_EQ(angleY, 22.5f);
    EXPECT_EQ(countGlCalls("glutPostRedisplay"), 0u);
}

// ---------------------------------------------------------------------------

using KeyboardDeathTest = KeySequence;

TEST_F(KeyboardDeathTest, EscapeEndsTheProcessWithStatusOne)
{
    EXPECT_EXIT(keyboard(27, 0, 0), ::testing::ExitedWithCode(1), "");
}

}  // namespace
