// The keys that move the peel to a position: pressed through the viewer's
// own handlers they must leave exactly the turns asked for, every press
// changing something; what cannot be reached is refused in words.
#include <gtest/gtest.h>

#include <cstring>

#include "input/keyReplay.h"
#include "input/peelKeys.h"
#include "mesh/partialPeel.h"
#include "sceneStateGuard.h"

namespace {

std::string keysText(const std::vector<KeyPress>& keys)
{
    return formatKeySequence(keys);
}

}  // namespace

TEST(PeelKeysTest, PlannedKeysReachTheTurnsEachPressChangingThem)
{
    // From keys that set the step and the turns, to a target.
    const struct {
        const char* setUp;  // keys pressed first
        int target;
        const char* keys;   // the plan
    } cases[] = {
        {"", 16, "u*16"},
        {"u*16", 15, "d"},
        {"u*5", 5, ""},
        {"u*4 Ww", 10, "u*2"},     // step 3 at 36 bands: 4 -> 7 -> 10
        {"u*4 Ww", 9, "d*2 u*3"},  // off 4's steps: down to 0, where d stops, then up
        {"u*5 Ww", 0, "d*2"},      // 5 -> 2 -> 0
        {"Ww u*2", 3, "d"},        // step 3 from the start: 0 -> 3 -> 6, back to 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.setUp << "' to " << c.target);
        SceneStateGuard guard;
        std::vector<KeyPress> setUp;
        std::string error;
        ASSERT_TRUE(parseKeySequence(c.setUp, setUp, error)) << error;
        ASSERT_EQ(replayKeys(setUp, error), ReplayOutcome::done) << error;

        PeelKeysState state = currentPeelKeysState();
        std::vector<KeyPress> plan;
        std::string refusal;
        if (!planPeelKeys(state, c.target, plan, refusal)) {
            ADD_FAILURE() << refusal;
            continue;
        }
        EXPECT_EQ(state.turns, c.target);
        EXPECT_EQ(keysText(plan), c.keys);
        for (const KeyPress& key : plan) {
            const int before = peeledTurns;
            ASSERT_EQ(pressKeyWithinLimits(key, error), ReplayOutcome::done) << error;
            EXPECT_NE(peeledTurns, before) << "a press that changed nothing";
        }
        EXPECT_EQ(peeledTurns, c.target);
    }
}

TEST(PeelKeysTest, WhatCannotBeReachedIsRefusedInWords)
{
    SceneStateGuard guard;
    std::string error, refusal;
    std::vector<KeyPress> plan;
    std::vector<KeyPress> keys;
    ASSERT_TRUE(parseKeySequence("u*16", keys, error));
    ASSERT_EQ(replayKeys(keys, error), ReplayOutcome::done);
    PeelKeysState state = currentPeelKeysState();

    std::int64_t columns = 0;
    EXPECT_FALSE(peelColumnsFor(16.5, 48, state, columns, refusal));
    EXPECT_EQ(refusal, "16 of at most 16 turns: the next turn would pass the equator, where the tangent cone "
                       "becomes a cylinder");
    EXPECT_FALSE(planPeelKeys(state, 17, plan, refusal));
    EXPECT_EQ(refusal, "16 of at most 16 turns: the next turn would pass the equator, where the tangent cone "
                       "becomes a cylinder");
    EXPECT_FALSE(peelColumnsFor(-0.5, 48, state, columns, refusal));
    EXPECT_EQ(refusal, "a peel position is a number of turns from 0 to 16");
    // From fewer turns the words give the count as it stands.
    const PeelKeysState fewer{3, 1, 36};
    EXPECT_FALSE(peelColumnsFor(20.0, 48, fewer, columns, refusal));
    EXPECT_EQ(refusal, "at most 16 turns can be peeled at 36 bands (3 are now): the next turn would pass the "
                       "equator, where the tangent cone becomes a cylinder");
    EXPECT_FALSE(peelColumnsFor(std::nan(""), 48, state, columns, refusal));
    EXPECT_TRUE(peelColumnsFor(2.0 + 17.4 / 48, 48, state, columns, refusal));
    EXPECT_EQ(columns, 2 * 48 + 17);
    EXPECT_EQ(mostPeelColumns(48, state), 16 * 48);

    // Step 3 at 36 bands from 4 turns: 5 is off the steps (4 +- 3, 3k).
    PeelKeysState stepped{4, 3, 36};
    EXPECT_FALSE(planPeelKeys(stepped, 5, plan, refusal));
    EXPECT_EQ(refusal, "5 turns cannot be reached from 4 by u and d, which peel 3 turns a press at 36 bands");
    EXPECT_EQ(stepped.turns, 4);
    // 16 is 4 + 12; from 5 the most whole turns are 15 (by 0), and the
    // columns of the 16th turn up to its last.
    EXPECT_EQ(mostPeelColumns(48, stepped), 16 * 48);
    EXPECT_EQ(mostPeelColumns(48, PeelKeysState{5, 3, 36}), 15 * 48 + 47);

    // A step of 0 (3 to 9 bands): the turns stay where they are.
    PeelKeysState still{1, 0, 9};
    EXPECT_TRUE(planPeelKeys(still, 1, plan, refusal));
    EXPECT_TRUE(plan.empty());
    EXPECT_FALSE(planPeelKeys(still, 2, plan, refusal));
    EXPECT_NE(refusal.find("W to 12 bands"), std::string::npos) << refusal;
    EXPECT_EQ(mostPeelColumns(48, still), 1 * 48 + 47);
}

TEST(PeelKeysTest, MovingThePeelPressesTheKeysAndLaysTheColumnsThenGivesTheViewersMeshBack)
{
    SceneStateGuard guard;
    std::string pressedKeys, refusal;
    const PeelKeyPressed note = [&](const KeyPress& key, float, float) { pressedKeys += char(key.code); };

    // A part of turn 0: no key, the cut cone's terms; given back, those of before.
    ASSERT_TRUE(movePeelTo(20, note, refusal)) << refusal;
    EXPECT_EQ(pressedKeys, "");
    EXPECT_EQ(peelColumnsLifted, 20);
    EXPECT_GT(coneSag, 0.0f);
    clearPeelColumns();
    EXPECT_EQ(peelColumnsLifted, 0);
    EXPECT_EQ(coneSag, 0.0f);
    EXPECT_EQ(coneBase, 2.0f);
    const Vec3 top = outerVerts[0][20];
    EXPECT_EQ(top.y, radiusY) << "the top pole again";

    ASSERT_TRUE(movePeelTo(5 * 48 + 7, note, refusal)) << refusal;
    EXPECT_EQ(pressedKeys, "uuuuu");
    EXPECT_EQ(peeledTurns, 5);
    EXPECT_EQ(peelColumnsLifted, 7);
    const Vec3 cut = outerVerts[11][7];
    ASSERT_TRUE(buildPeelMeshAt(radiusX, radiusY, radiusZ, 48, 36, 5 * 48 + 7));
    EXPECT_EQ(std::memcmp(&cut, &outerVerts[11][7], sizeof cut), 0) << "the continuous peel's own mesh";

    pressedKeys.clear();
    ASSERT_TRUE(movePeelTo(3 * 48, note, refusal)) << refusal;
    EXPECT_EQ(pressedKeys, "dd");
    EXPECT_EQ(peelColumnsLifted, 0);
    const float sag = coneSag;
    const Vec3 edge = outerVerts[4][9];
    buildPeelMesh(radiusX, radiusY, radiusZ, 48, 36);
    EXPECT_EQ(coneSag, sag);
    EXPECT_EQ(std::memcmp(&edge, &outerVerts[4][9], sizeof edge), 0) << "the viewer's mesh for 3 turns";

    EXPECT_FALSE(movePeelTo(17 * 48, note, refusal));
    EXPECT_EQ(peeledTurns, 3);
}
