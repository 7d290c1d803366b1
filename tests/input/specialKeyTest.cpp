// The arrow keys: the first arrow on an axis picks the spin's direction, then
// the arrow pointing that way speeds the spin up (to a cap of 100 steps) and
// the opposite one slows it down to a standstill, never into reverse. Arrows
// touch only the speed, direction and free flag of their own axis and never
// draw or post anything: the next animated frame picks the new speed up.

#include <gtest/gtest.h>

#include <GL/glut.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/sceneState.h"
#include "glRecorder.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "sceneStateGuard.h"

namespace {

constexpr int kLeft = 100;
constexpr int kUp = 101;
constexpr int kRight = 102;
constexpr int kDown = 103;

// One arrow press; an arrow never records a GL or GLUT call.
void press(int key)
{
    clearGlCalls();
    specialKey(key, 0, 0);
    EXPECT_TRUE(glCalls().empty()) << "arrow " << key << " recorded " << glCalls().front().name;
}

class Arrows : public ::testing::Test {
protected:
    SceneStateGuard guard_;
};

// ---------------------------------------------------------------------------
// One press from a given axis state. The other axis is set to values no
// arrow of this axis may touch, and the whole scene is compared afterwards.

struct AxisState {
    int dir;
    int free;
    float speed;
};

struct ArrowCase {
    const char* label;
    int key;
    bool xAxis;        // up/down: spin about x; left/right: spin about y
    AxisState before;  // of the arrow's own axis
    AxisState after;
};

const std::vector<ArrowCase>& arrowCases()
{
    static const std::vector<ArrowCase> cases = {
        // First press on a free axis: picks the direction, then speeds up.
        {"up_on_free_axis_picks_minus_and_speeds_up", kUp, true, {+1, 1, 0.2f}, {-1, 0, 0.4f}},
        {"down_on_free_axis_picks_plus_and_speeds_up", kDown, true, {+1, 1, 0.2f}, {+1, 0, 0.4f}},
        {"left_on_free_axis_picks_minus_and_speeds_up", kLeft, false, {+1, 1, 0.2f},
         {-1, 0, 0.4f}},
        {"right_on_free_axis_picks_plus_and_speeds_up", kRight, false, {+1, 1, 0.2f},
         {+1, 0, 0.4f}},
        // A free axis remembers the last direction but the arrow overrides it.
        {"down_on_free_axis_overrides_minus", kDown, true, {-1, 1, 0.0f}, {+1, 0, 0.2f}},
        {"right_on_free_axis_overrides_minus", kRight, false, {-1, 1, 0.0f}, {+1, 0, 0.2f}},
        // Chosen axis: the arrow of the chosen way speeds up, the other slows.
        {"up_with_minus_speeds_up", kUp, true, {-1, 0, 1.0f}, {-1, 0, 1.0f + 0.2f}},
        {"down_with_minus_slows_down", kDown, true, {-1, 0, 1.0f}, {-1, 0, 1.0f - 0.2f}},
        {"down_with_plus_speeds_up", kDown, true, {+1, 0, 1.0f}, {+1, 0, 1.0f + 0.2f}},
        {"up_with_plus_slows_down", kUp, true, {+1, 0, 1.0f}, {+1, 0, 1.0f - 0.2f}},
        {"left_with_minus_speeds_up", kLeft, false, {-1, 0, 1.0f}, {-1, 0, 1.0f + 0.2f}},
        {"right_with_minus_slows_down", kRight, false, {-1, 0, 1.0f}, {-1, 0, 1.0f - 0.2f}},
        {"right_with_plus_speeds_up", kRight, false, {+1, 0, 1.0f}, {+1, 0, 1.0f + 0.2f}},
        {"left_with_plus_slows_down", kLeft, false, {+1, 0, 1.0f}, {+1, 0, 1.0f - 0.2f}},
        // Less than a step left: cleared to exactly 0, never reversed.
        {"slow_down_below_a_step_stops_exactly", kDown, true, {-1, 0, 0.1f}, {-1, 0, 0.0f}},
        {"slow_down_when_stopped_stays_stopped", kLeft, false, {+1, 0, 0.0f}, {+1, 0, 0.0f}},
        // At the cap (20.4 > 100 steps) nothing more is added.
        {"speed_up_at_the_cap_changes_nothing", kRight, false, {+1, 0, 20.4f}, {+1, 0, 20.4f}},
    };
    return cases;
}

// How ctest and gtest name a case's value: the arrow and its axis before and after.
void PrintTo(const AxisState& s, std::ostream* out)
{
    *out << "dir " << (s.dir > 0 ? "+1" : "-1") << (s.free ? " free" : " chosen") << " speed "
         << s.speed;
}

void PrintTo(const ArrowCase& c, std::ostream* out)
{
    static const char* const names[] = {"Left", "Up", "Right", "Down"};
    *out << (c.key >= kLeft && c.key <= kDown ? names[c.key - kLeft] : "arrow?") << ": ";
    PrintTo(c.before, out);
    *out << " -> ";
    PrintTo(c.after, out);
}

class ArrowTable : public ::testing::TestWithParam<ArrowCase> {
protected:
    SceneStateGuard guard_;
};

void setAxis(bool xAxis, const AxisState& s)
{
    (xAxis ? spinDirX : spinDirY) = s.dir;
    (xAxis ? spinDirFreeX : spinDirFreeY) = s.free;
    (xAxis ? spinSpeedX : spinSpeedY) = s.speed;
}

TEST_P(ArrowTable, ChangesOnlyItsOwnAxis)
{
    const ArrowCase& c = GetParam();
    // The other axis: chosen, reversed and fast, values no arrow of this one sets.
    setAxis(!c.xAxis, {-1, 0, 7.0f});
    setAxis(c.xAxis, c.before);
    animating = 1;
    angleX = 30.0f;
    angleY = 40.0f;
    SceneSettings expected = SceneSettings::capture();
    (c.xAxis ? expected.spinDirX : expected.spinDirY) = c.after.dir;
    (c.xAxis ? expected.spinDirFreeX : expected.spinDirFreeY) = c.after.free;
    (c.xAxis ? expected.spinSpeedX : expected.spinSpeedY) = c.after.speed;

    press(c.key);

    EXPECT_EQ(settingDifferences(expected, SceneSettings::capture()), "");
}

INSTANTIATE_TEST_SUITE_P(Arrows, ArrowTable, ::testing::ValuesIn(arrowCases()),
                         [](const ::testing::TestParamInfo<ArrowCase>& info) {
                             return std::string(info.param.label);
                         });

// ---------------------------------------------------------------------------
// Sequences.

TEST_F(Arrows, SlowingDownEndsAtExactlyZeroAndKeepsTheDirection)
{
    press(kUp);
    EXPECT_EQ(spinDirX, -1);
    EXPECT_EQ(spinDirFreeX, 0);
    EXPECT_FLOAT_EQ(spinSpeedX, 0.4f);

    press(kDown);
    EXPECT_FLOAT_EQ(spinSpeedX, 0.2f);
    press(kDown);
    EXPECT_EQ(spinSpeedX, 0.0f);
    press(kDown);
    EXPECT_EQ(spinSpeedX, 0.0f);
    EXPECT_EQ(spinDirX, -1);  // the opposite arrow stops the spin, it does not reverse it
    EXPECT_EQ(spinDirFreeX, 0);
}

TEST_F(Arrows, AfterStopTheFirstArrowPicksAgainFromStandstill)
{
    press(kRight);
    ASSERT_EQ(spinDirY, +1);
    keyboard('0', 0, 0);
    EXPECT_EQ(spinDirFreeY, 1);

    press(kLeft);
    EXPECT_EQ(spinDirY, -1);
    EXPECT_EQ(spinDirFreeY, 0);
    EXPECT_FLOAT_EQ(spinSpeedY, 0.2f);
}

TEST_F(Arrows, ResetFreesTheChoiceSoTheOtherArrowReverses)
{
    press(kUp);
    press(kUp);
    ASSERT_EQ(spinDirX, -1);
    keyboard('r', 0, 0);
    press(kDown);
    EXPECT_EQ(spinDirX, +1);
    EXPECT_FLOAT_EQ(spinSpeedX, 0.4f);
}

// 100 x 0.2 is the cap. Single-precision sums of 0.2 land just above 20.0
// after 99 steps from 0.2, so the 100th press finds the speed at the cap.
TEST_F(Arrows, SpeedUpsFromStartStopAtTheCapAndSlowDownsReturnToExactlyZero)
{
    press(kRight);  // picks +1 and gives the first step: 0.4
    for (int step = 2; step <= 99; ++step) {
        const float was = spinSpeedY;
        press(kRight);
        ASSERT_GT(spinSpeedY, was) << "speed-up " << step;
    }
    EXPECT_GT(spinSpeedY, 20.0f);
    EXPECT_NEAR(spinSpeedY, 20.0f, 1e-3f);
    const float top = spinSpeedY;
    press(kRight);
    EXPECT_EQ(spinSpeedY, top);
    EXPECT_EQ(spinSpeedX, 0.2f);  // the other axis is untouched throughout

    for (int step = 1; step <= 100; ++step) {
        const float was = spinSpeedY;
        press(kLeft);
        ASSERT_LT(spinSpeedY, was) << "slow-down " << step;
    }
    press(kLeft);
    EXPECT_EQ(spinSpeedY, 0.0f);
    EXPECT_EQ(spinDirY, +1);
}

TEST_F(Arrows, FromStandstillTheCapTakesOneHundredPresses)
{
    keyboard('0', 0, 0);
    ASSERT_EQ(spinSpeedX, 0.0f);
    for (int step = 1; step <= 100; ++step) {
        const float was = spinSpeedX;
        press(kDown);
        ASSERT_GT(spinSpeedX, was) << "speed-up " << step;
    }
    EXPECT_NEAR(spinSpeedX, 20.0f, 1e-3f);
    const float top = spinSpeedX;
    press(kDown);
    EXPECT_EQ(spinSpeedX, top);
    EXPECT_EQ(spinSpeedY, 0.0f);
}

// The four operations behind the arrows, called directly.
TEST_F(Arrows, SpeedOperationsChangeOnlyTheirOwnAxisAndNeverTheDirection)
{
    struct Op {
        const char* name;
        void (*run)();
        float expectedX, expectedY;
    };
    const Op ops[] = {
        {"speedUpSpinX", speedUpSpinX, 3.0f + 0.2f, 5.0f},
        {"slowDownSpinX", slowDownSpinX, 3.0f - 0.2f, 5.0f},
        {"speedUpSpinY", speedUpSpinY, 3.0f, 5.0f + 0.2f},
        {"slowDownSpinY", slowDownSpinY, 3.0f, 5.0f - 0.2f},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        spinSpeedX = 3.0f;
        spinSpeedY = 5.0f;
        spinDirX = -1;
        spinDirFreeX = 1;
        SceneSettings expected = SceneSettings::capture();
        expected.spinSpeedX = op.expectedX;
        expected.spinSpeedY = op.expectedY;
        clearGlCalls();
        op.run();
        EXPECT_EQ(settingDifferences(expected, SceneSettings::capture()), "");
        EXPECT_TRUE(glCalls().empty());
    }
}

// ---------------------------------------------------------------------------

TEST_F(Arrows, OtherSpecialKeysDoNothing)
{
    spinDirFreeX = 0;
    spinDirX = -1;
    spinSpeedX = 1.0f;
    const SceneSettings before = SceneSettings::capture();
    std::vector<int> keys = {GLUT_KEY_F1, GLUT_KEY_PAGE_UP, GLUT_KEY_HOME, 0, 99, 104, -1, 1000};
    for (int code = 0; code < 256; ++code)
        if (code < kLeft || code > kDown)
            keys.push_back(code);
    for (int key : keys) {
        SCOPED_TRACE("special key " + std::to_string(key));
        press(key);
        EXPECT_EQ(settingDifferences(before, SceneSettings::capture()), "");
    }
}

}  // namespace
