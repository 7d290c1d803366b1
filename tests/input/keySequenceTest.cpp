// The key-sequence syntax of the companion tools.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "glRecorder.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "input/keySequence.h"
#include "mesh/peelMesh.h"
#include "render/display.h"
#include "sceneStateGuard.h"

namespace {

std::vector<KeyPress> parsed(const std::string& text)
{
    std::vector<KeyPress> keys;
    std::string error;
    EXPECT_TRUE(parseKeySequence(text, keys, error)) << error;
    return keys;
}

bool same(const std::vector<KeyPress>& a, const std::vector<KeyPress>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].special != b[i].special || a[i].code != b[i].code)
            return false;
    return true;
}

}  // namespace

TEST(KeySequenceTest, CharactersNamesAndRepeats)
{
    const struct {
        const char* text;
        std::vector<KeyPress> keys;
    } cases[] = {
        {"", {}},
        {"up", {{false, 'u'}, {false, 'p'}}},
        {" u \t p ", {{false, 'u'}, {false, 'p'}}},
        {"<Up><Left>", {{true, GLUT_KEY_UP}, {true, GLUT_KEY_LEFT}}},
        {"<Down>*2<Right>", {{true, GLUT_KEY_DOWN}, {true, GLUT_KEY_DOWN}, {true, GLUT_KEY_RIGHT}}},
        {"u*3b", {{false, 'u'}, {false, 'u'}, {false, 'u'}, {false, 'b'}}},
        {"<Space>0", {{false, ' '}, {false, '0'}}},
        {"W*1", {{false, 'W'}}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(same(parsed(c.text), c.keys)) << c.text;
    EXPECT_EQ(parsed("x*12").size(), 12u);
}

TEST(KeySequenceTest, BadSequencesAreRefusedWithAReason)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<Escape>", "unknown key name <Escape>"},
        {"u<Up", "unclosed key name"},
        {"*3", "follows no key"},
        {"u*", "repeat count"},
        {"u*0", "repeat count"},
        {"u*100001", "repeat count"},
        {"u*99999999999999999999", "repeat count"},
        {"u\x1b", "not a printable character"},
    };
    for (const auto& c : cases) {
        std::vector<KeyPress> keys;
        std::string error;
        EXPECT_FALSE(parseKeySequence(c.text, keys, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

TEST(KeySequenceTest, FormatFoldsRunsAndParsesBack)
{
    const std::vector<KeyPress> eightTurnsTilted = [] {
        std::vector<KeyPress> keys(8, {false, 'u'});
        keys.insert(keys.end(), 20, {true, GLUT_KEY_DOWN});
        keys.insert(keys.end(), 6, {false, 's'});
        return keys;
    }();
    const struct {
        std::vector<KeyPress> keys;
        const char* text;
    } cases[] = {
        {{}, ""},
        {eightTurnsTilted, "u*8 <Down>*20 s*6"},
        // A count followed by a digit key stays two groups: "u*21" would be 21 u.
        {{{false, 'u'}, {false, 'u'}, {false, '1'}}, "u*2 1"},
        {{{false, 'u'}, {false, 'U'}, {false, ' '}, {false, ' '}, {true, GLUT_KEY_LEFT}},
         "u U <Space>*2 <Left>"},
        // Keys the syntax cannot write are left out; the viewer ignores them.
        {{{false, '<'}, {false, 'p'}, {false, '*'}, {false, '\t'}, {false, 27}, {true, 1}, {false, 'p'}},
         "p p"},
    };
    for (const auto& c : cases) {
        const std::string text = formatKeySequence(c.keys);
        EXPECT_EQ(text, c.text);
        std::vector<KeyPress> back;
        std::string error;
        ASSERT_TRUE(parseKeySequence(text, back, error)) << text << ": " << error;
    }
    EXPECT_TRUE(same(parsed(formatKeySequence(eightTurnsTilted)), eightTurnsTilted));
}

TEST(KeySequenceTest, FormatSplitsRunsLongerThanTheLargestCount)
{
    const std::vector<KeyPress> keys(100002, {false, 'W'});
    EXPECT_EQ(formatKeySequence(keys), "W*100000 W*2");
    EXPECT_TRUE(same(parsed(formatKeySequence(keys)), keys));
}

// The page folds its link one key at a time: after every key the text is
// what the whole history formats to, and the length is that text's, known
// without writing it.
TEST(KeySequenceTest, HistoryFoldsKeysAsTheyCome)
{
    const std::vector<std::pair<KeyPress, const char*>> steps = {
        {{false, 'u'}, "u"},
        {{false, 'u'}, "u*2"},
        {{false, 'u'}, "u*3"},
        {{true, GLUT_KEY_DOWN}, "u*3 <Down>"},
        {{false, '<'}, "u*3 <Down>"},  // not written, but it ends the run before it
        {{true, GLUT_KEY_DOWN}, "u*3 <Down> <Down>"},
        {{false, 'p'}, "u*3 <Down> <Down> p"},
        {{false, 'p'}, "u*3 <Down> <Down> p*2"},
    };
    KeyHistory history;
    EXPECT_EQ(keyHistoryText(history), "");
    EXPECT_EQ(keyHistoryLength(history), 0u);
    for (const auto& [key, text] : steps) {
        appendKey(history, key);
        EXPECT_EQ(keyHistoryText(history), text);
        EXPECT_EQ(keyHistoryLength(history), std::string(text).size()) << text;
    }

    // A history that starts with keys it cannot write has no leading space.
    KeyHistory unwritten;
    for (const KeyPress key : {KeyPress{false, '*'}, KeyPress{false, 'f'}, KeyPress{false, 'f'}})
        appendKey(unwritten, key);
    EXPECT_EQ(keyHistoryText(unwritten), "f*2");
    EXPECT_EQ(keyHistoryLength(unwritten), 3u);

    KeyHistory longRun;
    for (int i = 0; i < 100001; ++i)
        appendKey(longRun, {false, 'N'});
    EXPECT_EQ(keyHistoryText(longRun), "N*100000 N");
    EXPECT_EQ(keyHistoryLength(longRun), 10u);
}

TEST(KeySequenceTest, LimitsAreCheckedBeforeRepeatsAreExpanded)
{
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {std::string(100001, 'p'), "100001 characters long; at most 100000"},
        {"u*100000 d*100000 u*100000 d*100000 u*100000 d*100000 u*100000 d*100000 "
         "u*100000 d*100000 p",
         "more than 1000000 keys"},
        // Thousands of repeats of the largest count: refused at the eleventh,
        // before anything near 10^9 presses is stored.
        {[] {
             std::string text;
             for (int i = 0; i < 5000; ++i)
                 text += "u*100000";
             return text;
         }(),
         "more than 1000000 keys"},
    };
    for (const auto& c : cases) {
        std::vector<KeyPress> keys;
        std::string error;
        EXPECT_FALSE(parseKeySequence(c.text, keys, error)) << c.text.substr(0, 40);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::vector<KeyPress> keys;
    std::string error;
    EXPECT_TRUE(parseKeySequence(std::string(100000, 'p'), keys, error)) << error;
    std::string million;
    for (int i = 0; i < 10; ++i)
        million += "q*100000";
    ASSERT_TRUE(parseKeySequence(million, keys, error)) << error;
    EXPECT_EQ(keys.size(), 1000000u);
}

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
TEST(KeySequenceTest, ReplayEqualsPressingEveryKeyWithItsOwnRebuild)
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
TEST(KeySequenceTest, ARefusedKeyLeavesTheSceneOfTheKeysBeforeIt)
{
    constexpr std::int64_t oneRun = std::numeric_limits<std::int64_t>::max();
    for (const RefusalCase& c : refusalCases) {
        SCOPED_TRACE(c.keys);
        const std::vector<KeyPress> keys = parsed(c.keys);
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
TEST(KeySequenceTest, AtTheMeshLimitNothingPastItIsBuiltAndTypedKeysAreHeldToIt)
{
    SceneStateGuard guard;
    const std::string tooLarge = "the keys ask for a mesh of 36 bands x 10752 slices, 4000116 "
                                 "grid entries; at most 4000000 are allowed";
    const std::vector<KeyPress> keys = parsed("u N*445 N p s");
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
TEST(KeySequenceTest, MeasuringKeysCountsTheirWorkWithoutDoingIt)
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
        ASSERT_EQ(measureKeys(parsed(c.keys), work, error), ReplayOutcome::done) << error;
        EXPECT_EQ(work.entries, c.entries);
        EXPECT_EQ(work.framesDrawn, c.frames);
        EXPECT_EQ(work.finalEntries, c.finalEntries);
        EXPECT_EQ(settingDifferences(SceneSettings::startUp(), SceneSettings::capture()), "");
    }
    // Over random keys, the dry run and the replay agree.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::vector<KeyPress> keys = parsed(randomSequence(seed, 2000));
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

TEST(KeySequenceTest, ReplayRefusesMoreWorkThanItsLimit)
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

// Keys that no state of the viewer answers are named, each as written (a
// repeat once); a digit written straight after a key, as a count without its
// '*', gets the count it may have meant.
TEST(KeySequenceTest, KeysThatDoNothingAreNamedWithAHintForAForgottenStar)
{
    const struct {
        const char* text;
        std::vector<std::string> warnings;
    } cases[] = {
        {"u*16 <Down>*20 s*6 p 012 l", {}},
        {"u16", {"'6' is no key of the viewer; did you mean u*16?"}},
        {"u10", {}},  // u, 1 and 0: keys all three
        {"a7 m", {"'7' is no key of the viewer; did you mean a*7?"}},
        {"<Up>35",
         {"'3' is no key of the viewer; did you mean <Up>*35?",
          "'5' is no key of the viewer; did you mean <Up>*35?"}},
        {"u 6", {"'6' is no key of the viewer"}},
        {"6u", {"'6' is no key of the viewer"}},
        {"u16*3", {"'6' is no key of the viewer"}},
        {"j*40 kK", {"'j' is no key of the viewer", "'k' is no key of the viewer",
                     "'K' is no key of the viewer"}},
        {"<Space>!", {"<Space> is no key of the viewer", "'!' is no key of the viewer"}},
        {"u*", {}},  // no keys at all: the parser's error says why
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysThatDoNothing(c.text), c.warnings) << c.text;
}
