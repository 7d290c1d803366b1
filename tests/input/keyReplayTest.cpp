// The replay of keys through the handlers: equal to pressing them one by one,
// the scene a refused key leaves, the limits, the dry run and the slices.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "glRecorder.h"
#include "input/keyReplay.h"
#include "input/keyText.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "meshEntries.h"
#include "mesh/peelMesh.h"
#include "render/display.h"
#include "sceneStateGuard.h"

namespace {

// Everything a replay leaves behind: the settings, the calls made to GL on
// the way (the frames the keys drew), the grids, and a frame drawn after it.
struct ReplayResult {
    SceneSettings settings;
    std::size_t callCount;
    std::vector<GlCall> calls;
    std::vector<Vec3> entries;
    std::int64_t failedBuilds;
};

// With record false only the number of calls is kept from the replay, and
// the calls of the frame drawn after it.
ReplayResult resultOfReplay(bool record)
{
    ReplayResult r;
    r.callCount = glCallCount();
    if (!record) {
        setGlRecording(true);
        clearGlCalls();
    }
    display();
    r.settings = SceneSettings::capture();
    r.calls = glCalls();
    for (const MeshGrid* grid :
         {&outerVerts, &outerNormals, &innerVerts, &innerNormals, &fruitVerts, &fruitNormals}) {
        EXPECT_EQ(grid->rowCount > 0 ? grid->columnCount : 0, sliceCount + 1);
        for (std::int32_t i = 0; i < grid->rowCount; ++i)
            for (std::int32_t j = 0; j < grid->columnCount; ++j)
                r.entries.push_back((*grid)[i][j]);
    }
    r.failedBuilds = outOfMemoryBuilds;
    return r;
}

// Each key through keyboard() or specialKey(), each rebuild at once.
ReplayResult pressedOneByOne(const std::vector<KeyPress>& keys, bool record)
{
    SceneStateGuard guard;
    setGlRecording(record);
    for (const KeyPress& key : keys) {
        if (key.special)
            specialKey(key.code, 0, 0);
        else
            keyboard(static_cast<unsigned char>(key.code), 0, 0);
    }
    return resultOfReplay(record);
}

ReplayResult replayed(const std::vector<KeyPress>& keys, bool record)
{
    SceneStateGuard guard;
    setGlRecording(record);
    std::string error;
    EXPECT_EQ(replayKeys(keys, error), ReplayOutcome::done) << error;
    return resultOfReplay(record);
}

void expectSameResult(const ReplayResult& a, const ReplayResult& b)
{
    // Exact: the same builds of the same settings, not merely close ones.
    EXPECT_EQ(settingDifferences(a.settings, b.settings), "");
    EXPECT_EQ(a.settings.coneSag, b.settings.coneSag);
    EXPECT_EQ(a.settings.coneBase, b.settings.coneBase);
    EXPECT_EQ(a.failedBuilds, b.failedBuilds);
    EXPECT_EQ(a.callCount, b.callCount);
    ASSERT_EQ(a.calls.size(), b.calls.size());
    for (std::size_t i = 0; i < a.calls.size(); ++i) {
        ASSERT_STREQ(a.calls[i].name, b.calls[i].name) << "call " << i;
        ASSERT_EQ(a.calls[i].args, b.calls[i].args) << "call " << i << " " << a.calls[i].name;
    }
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i)
        ASSERT_TRUE(a.entries[i].x == b.entries[i].x && a.entries[i].y == b.entries[i].y &&
                    a.entries[i].z == b.entries[i].z)
            << "entry " << i;
}

// Random keys, mostly commands, with few enough "N" and "W" that the run
// one key at a time stays quick.
std::string randomSequence(unsigned seed, int length)
{
    static const std::string commands = "012uUdDwWnNxXyYzZmMasrbflpq";
    static const char* arrows[] = {"<Up>", "<Down>", "<Left>", "<Right>"};
    std::mt19937 random(seed);
    std::string text;
    int grown = 0;
    for (int k = 0; k < length; ++k) {
        const unsigned pick = random() % (commands.size() + 4);
        if (pick >= commands.size()) {
            text += arrows[pick - commands.size()];
            continue;
        }
        const char key = commands[pick];
        if ((key == 'N' || key == 'W') && ++grown > 12)
            continue;
        text += key;
    }
    return text;
}

}  // namespace

// Deferred rebuilds are only sound if nothing can tell: the same settings, the
// same frames drawn by the keys, the same grids and the same cone terms.
TEST(KeyReplay, ReplayEqualsPressingEveryKeyWithItsOwnRebuild)
{
    // Every call to GL compared for these; for the long random runs, which
    // draw hundreds of frames, their number and the calls of a frame after.
    const std::vector<std::string> recorded = {
        "W*60 u*20 d*3 M*25 s N*3 s",
        // Peeled turns laid back to 0 between builds: the cone terms must be
        // those of the last mesh with turns peeled, here after the W's.
        "u W*5 d M*30 m*3 M",
        "u*3 W N d*4 X Y*3 M*40",
        "u W d u W W d N N d M m M s",
        // peelStep 0 at 3 bands: "U" and "D" rebuild without a change.
        "w*11 U D W*5 U d d D M*10 b W*3 u*20 D*20 M",
        "a s s <Left>*3 <Up>*5 u*4 f l 1 2 r a N s W b s d*9 M*20 p q y*60 z*50 x*50 M",
        "N*20 n*25 W*20 w*30 u*16 M*40 d*16 M*40 1",
    };
    std::vector<std::string> sequences = recorded;
    for (unsigned seed = 1; seed <= 4; ++seed)
        sequences.push_back(randomSequence(seed, 2000));

    for (std::size_t n = 0; n < sequences.size(); ++n) {
        const std::string& text = sequences[n];
        SCOPED_TRACE(text.substr(0, 80));
        const bool record = n < recorded.size();
        std::vector<KeyPress> keys;
        std::string error;
        ASSERT_TRUE(parseKeySequence(text, keys, error)) << error;
        const ReplayResult oneByOne = pressedOneByOne(keys, record);
        const ReplayResult deferred = replayed(keys, record);
        expectSameResult(oneByOne, deferred);
    }
}

namespace {

// A key refused in the middle of a longer sequence. Grid entries of a mesh of
// b bands x s slices: (4 (2b + 2) + 2 (b + 2)) (s + 1), so 36 x 48: 18228,
// 39 x 48: 19698, 36 x 72: 27156, 39 x 72: 29346, 39 x 96: 38994.
struct RefusalCase {
    const char* keys;
    ReplayLimits limits;
    std::size_t refused;  // index of the refused key
    const char* error;
};

const RefusalCase refusalCases[] = {
    // The second "N" asks for 39 x 96; the keys before it owe the build for
    // "W p N", made before the replay ends.
    {"u s W p N N X s d", {30000, maxReplayEntries}, 5,
     "the keys ask for a mesh of 39 bands x 96 slices, 38994 grid entries; at most 30000 are "
     "allowed"},
    // The first key of a run is past the mesh limit: nothing is owed.
    {"u s N N s", {20000, maxReplayEntries}, 2,
     "the keys ask for a mesh of 36 bands x 72 slices, 27156 grid entries; at most 20000 are "
     "allowed"},
    // "u" built and drawn by the first "s" (36,456), drawn again (54,684);
    // "W" built by the next "s" (74,382): its frame would make 94,080.
    {"u s s W s s", {maxGridEntries, 90000}, 4,
     "the keys would have more than 90000 grid entries built and drawn in all (past it at a "
     "mesh drawn with 19698 entries)"},
    // The build that "W p N <Left>" owe, made for the "s" after them, would
    // make 84,030: the run is refused from its first key.
    {"u s s W p N <Left> s s", {maxGridEntries, 60000}, 3,
     "the keys would have more than 60000 grid entries built and drawn in all (past it at a "
     "mesh built with 29346 entries)"},
    // The same build owed at the end of the keys.
    {"u s s W N", {maxGridEntries, 60000}, 3,
     "the keys would have more than 60000 grid entries built and drawn in all (past it at a "
     "mesh built with 29346 entries)"},
};

}  // namespace

// A refused key leaves the scene exactly as replaying the keys before it
// leaves it, however the replay is sliced; a dry run finds the same refusal
// and changes nothing.
TEST(KeyReplay, ARefusedKeyLeavesTheSceneOfTheKeysBeforeIt)
{
    constexpr std::int64_t oneRun = std::numeric_limits<std::int64_t>::max();
    for (const RefusalCase& c : refusalCases) {
        SCOPED_TRACE(c.keys);
        const std::vector<KeyPress> keys = keysOf(c.keys);
        ReplayResult expected;
        {
            SceneStateGuard guard;
            std::string error;
            const std::vector<KeyPress> before(keys.begin(), keys.begin() + c.refused);
            ASSERT_EQ(replayKeys(before, error, c.limits), ReplayOutcome::done) << error;
            expected = resultOfReplay(true);
        }
        for (std::int64_t sliceWork : {oneRun, std::int64_t{0}, std::int64_t{1}, std::int64_t{20000}}) {
            SCOPED_TRACE("slices of " + std::to_string(sliceWork) + " entries");
            SceneStateGuard guard;
            KeyReplay replay;
            startKeyReplay(replay, keys, c.limits);
            while (continueKeyReplay(replay, sliceWork) == ReplayOutcome::moreKeys)
                ASSERT_TRUE(gridsMatchCounts(bandCount, sliceCount)) << "between slices";
            EXPECT_EQ(replay.outcome, ReplayOutcome::tooLarge);
            EXPECT_EQ(replay.replayed, c.refused);
            EXPECT_EQ(replay.error, c.error);
            EXPECT_EQ(deferMeshBuilds, 0);
            EXPECT_EQ(meshBuildDue, 0);
            expectSameResult(expected, resultOfReplay(true));
        }
        SceneStateGuard guard;
        const SceneSettings before = SceneSettings::capture();
        outerVerts[3][7].x = 1234.5f;  // any build would overwrite it
        KeysWork work{};
        std::string error;
        EXPECT_EQ(measureKeys(keys, work, error, c.limits), ReplayOutcome::tooLarge);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(settingDifferences(before, SceneSettings::capture()), "");
        EXPECT_EQ(outerVerts[3][7].x, 1234.5f);
        EXPECT_EQ(glCallCount(), 0u);
    }
}

// At the real mesh limit: the replay stops at the 446th "N" (36 x 10752 would
// be 372 x 10753 = 4,000,116 entries) with the mesh of the 445th built, and a
// typed key past the limit is refused without a build.
TEST(KeyReplay, AtTheMeshLimitNothingPastItIsBuiltAndTypedKeysAreHeldToIt)
{
    SceneStateGuard guard;
    const std::string tooLarge = "the keys ask for a mesh of 36 bands x 10752 slices, 4000116 "
                                 "grid entries; at most 4000000 are allowed";
    const std::vector<KeyPress> keys = keysOf("u N*445 N p s");
    std::string error;
    KeysWork work{};
    outerVerts[3][7].x = 1234.5f;
    EXPECT_EQ(measureKeys(keys, work, error), ReplayOutcome::tooLarge);
    EXPECT_EQ(error, tooLarge);
    EXPECT_EQ(outerVerts[3][7].x, 1234.5f) << "the dry run built a mesh";

    EXPECT_EQ(replayKeys(keys, error), ReplayOutcome::tooLarge);
    EXPECT_EQ(error, tooLarge);
    EXPECT_EQ(sliceCount, 10728);
    EXPECT_EQ(peeledTurns, 1);
    EXPECT_EQ(polygonMode, static_cast<std::uint32_t>(GL_FILL));
    EXPECT_TRUE(gridsMatchCounts(36, 10728));
    EXPECT_EQ(countGlCalls("glutSwapBuffers"), 0u);

    outerVerts[3][7].x = 1234.5f;
    error.clear();
    EXPECT_EQ(pressKeyWithinLimits({false, 'N'}, error), ReplayOutcome::tooLarge);
    EXPECT_EQ(error, tooLarge);
    EXPECT_EQ(sliceCount, 10728);
    EXPECT_EQ(outerVerts[3][7].x, 1234.5f) << "a mesh was built for the refused key";

    // Keys within the limit do what they do in the window.
    EXPECT_EQ(pressKeyWithinLimits({false, 'n'}, error), ReplayOutcome::done) << error;
    EXPECT_EQ(sliceCount, 10704);
    EXPECT_TRUE(gridsMatchCounts(36, 10704));
    EXPECT_EQ(pressKeyWithinLimits({true, GLUT_KEY_UP}, error), ReplayOutcome::done);
    EXPECT_EQ(spinDirFreeX, 0);
}

// The dry run counts what the replay will build and draw.
TEST(KeyReplay, MeasuringKeysCountsTheirWorkWithoutDoingIt)
{
    struct Expected {
        const char* keys;
        std::int64_t entries, frames, finalEntries;
    };
    const Expected cases[] = {
        // "u" built and drawn, drawn again; "W N" built and drawn, and drawn
        // once more by "l": 3 x 18228 + 3 x 29346.
        {"u s s W N s l", 142722, 4, 29346},
        // While the spin runs "l" draws nothing, yet counts as a frame.
        {"a l", 18228, 1, 18228},
        // Built once, at the end: 45 bands x 96 slices.
        {"W*3 N*2 p", 462 * 97, 0, 462 * 97},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.keys);
        SceneStateGuard guard;
        KeysWork work{};
        std::string error;
        ASSERT_EQ(measureKeys(keysOf(c.keys), work, error), ReplayOutcome::done) << error;
        EXPECT_EQ(work.entries, c.entries);
        EXPECT_EQ(work.framesDrawn, c.frames);
        EXPECT_EQ(work.finalEntries, c.finalEntries);
        EXPECT_EQ(settingDifferences(SceneSettings::startUp(), SceneSettings::capture()), "");
    }
    // Over random keys, the dry run and the replay agree.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::vector<KeyPress> keys = keysOf(randomSequence(seed, 2000));
        SceneStateGuard guard;
        setGlRecording(false);
        KeysWork work{};
        std::string error;
        ASSERT_EQ(measureKeys(keys, work, error), ReplayOutcome::done) << error;
        KeyReplay replay;
        startKeyReplay(replay, keys);
        ASSERT_EQ(continueKeyReplay(replay, std::numeric_limits<std::int64_t>::max()),
                  ReplayOutcome::done);
        EXPECT_EQ(work.entries, replay.work);
        EXPECT_EQ(work.framesDrawn, replay.framesDrawn);
        EXPECT_EQ(work.finalEntries, gridEntries(bandCount, sliceCount));
    }
}

TEST(KeyReplay, ReplayRefusesMoreWorkThanItsLimit)
{
    SceneStateGuard guard;
    std::vector<KeyPress> keys;
    std::string error;
    // At 36 x 48 a build or a frame is 18,228 entries: with a limit of
    // 1,000,000 the 54th frame of "s" (after one build for "u") is refused.
    ASSERT_TRUE(parseKeySequence("u s*60", keys, error)) << error;
    EXPECT_EQ(replayKeys(keys, error, ReplayLimits{maxGridEntries, 1000000}), ReplayOutcome::tooLarge);
    EXPECT_EQ(error, "the keys would have more than 1000000 grid entries built and drawn in all "
                     "(past it at a mesh drawn with 18228 entries)");
    EXPECT_EQ(countGlCalls("glutSwapBuffers"), 53u);
    EXPECT_EQ(1000000 / 18228, 54);  // 1 build + 53 frames fit, the 54th does not
}
