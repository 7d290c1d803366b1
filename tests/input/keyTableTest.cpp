// The key table (src/input/keyTable.txt, the source of the README's, the
// manual's and the page's tables, here as the rows scripts/key-table.py
// writes into keyTableRows.h) against the key handlers themselves: every
// byte value goes through keyboard() and every special-key code through
// specialKey(), in a few scene states, with GL recorded. Exactly the keys of
// the table may do anything at all, and what each key changes is exactly
// what its row names.
//
// The list of the viewer's keys by which the tools warn of a key that does
// nothing is held to the same table.
//
// A key does something when it changes a setting, records a GL or GLUT call
// or rebuilds the mesh. A rebuild is seen by a marker planted in a grid: any
// build replaces every grid entry.

#include <gtest/gtest.h>

#include <GL/glut.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/sceneState.h"
#include "glRecorder.h"
#include "input/keyText.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "keyTableRows.h"
#include "mesh/peelMesh.h"
#include "sceneStateGuard.h"

namespace {

constexpr int kEscape = 27;
constexpr std::uint32_t kLine = 0x1B01;  // GL_LINE

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// A key as the handlers receive it.
struct Key {
    bool special;
    int code;
    bool operator<(const Key& other) const
    {
        return special != other.special ? special < other.special : code < other.code;
    }
};

std::string describe(const Key& key)
{
    if (key.special)
        return "special key " + std::to_string(key.code);
    std::string text = "key code " + std::to_string(key.code);
    if (key.code > 32 && key.code < 127)
        text += " '" + std::string(1, static_cast<char>(key.code)) + "'";
    return text;
}

// ---------------------------------------------------------------------------
// Pressing keys.

// The states each key is pressed in; between them every setting that a key
// can change stands away from where that key would leave it, for some key.
SceneSettings startUp() { return SceneSettings::startUp(); }

// Still, with every setting away from its start: turns peeled (so "d" has
// something to lay back), spins chosen and turned, lifted, drawing modes and
// lights changed.
SceneSettings awayFromStart()
{
    SceneSettings s = SceneSettings::startUp();
    s.peeledTurns = 2;
    s.flipPattern = 1;
    s.lift = 0.3f;
    s.angleX = 30.0f;
    s.angleY = -40.0f;
    s.spinSpeedX = 1.0f;
    s.spinSpeedY = 0.6f;
    s.spinDirX = -1;
    s.spinDirY = -1;
    s.spinDirFreeX = 0;
    s.spinDirFreeY = 0;
    s.light0On = 0;
    s.centreLightMode = 1;
    s.flatShading = 1;
    s.polygonMode = kLine;
    return s;
}

// As above, but animating with both speeds 0: keys that end the animation
// ("a", "s", "r") have it to end, and no frame drawn by a key turns the model,
// so an angle changes only by a key that sets it.
SceneSettings animatingInPlace()
{
    SceneSettings s = awayFromStart();
    s.animating = 1;
    s.spinSpeedX = 0.0f;
    s.spinSpeedY = 0.0f;
    return s;
}

void enter(const SceneSettings& state)
{
    state.apply();
    buildPeelMeshFromSettings();
}

constexpr Vec3 kMarker{-777.25f, 555.5f, 333.125f};

// The names of the settings that differ, read from settingDifferences()
// ("  name: expected ..., got ..." a line). The cone terms are left out: a
// build derives them from the shape, no key sets them.
std::set<std::string> changedSettings(const SceneSettings& before, const SceneSettings& after)
{
    std::set<std::string> names;
    std::istringstream lines(settingDifferences(before, after));
    for (std::string line; std::getline(lines, line);) {
        const std::string name = words(line.substr(0, line.find(':'))).at(0);
        if (name != "coneSag" && name != "coneBase")
            names.insert(name);
    }
    return names;
}

struct Effect {
    std::set<std::string> settings;
    bool any = false;  // a setting, a recorded call or a rebuild
};

// Presses the key in the current state; puts the state back when the key did
// anything, so that the next key finds the same one.
Effect press(const Key& key, const SceneSettings& state)
{
    outerVerts[0][0] = kMarker;
    clearGlCalls();
    const SceneSettings before = SceneSettings::capture();
    if (key.special)
        specialKey(key.code, 0, 0);
    else
        keyboard(static_cast<unsigned char>(key.code), 0, 0);
    Effect effect;
    effect.settings = changedSettings(before, SceneSettings::capture());
    const bool rebuilt = !(outerVerts[0][0].x == kMarker.x && outerVerts[0][0].y == kMarker.y &&
                           outerVerts[0][0].z == kMarker.z);
    effect.any = !effect.settings.empty() || !glCalls().empty() || rebuilt;
    if (effect.any)
        enter(state);
    return effect;
}

// Every key code of both handlers but Escape, which ends the process (its
// own test below): the 256 byte values, and special-key codes well past the
// highest GLUT defines.
std::vector<Key> everyKeyButEscape()
{
    std::vector<Key> keys;
    for (int code = 0; code < 256; ++code)
        if (code != kEscape)
            keys.push_back({false, code});
    for (int code = -1; code < 1024; ++code)
        keys.push_back({true, code});
    return keys;
}

// ---------------------------------------------------------------------------

class DocumentedKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const KeyTableRow& row : keyTableRows)
            for (const KeyPress& key : row.keys)
                rowOf_[Key{key.special, key.code}] = &row;
    }
    SceneStateGuard guard_;
    std::map<Key, const KeyTableRow*> rowOf_;
};

TEST_F(DocumentedKeys, ExactlyTheListedKeysDoAnythingAndChangeWhatTheirRowNames)
{
    std::map<Key, Effect> seen;  // every state's effect, merged
    for (const SceneSettings& state : {startUp(), awayFromStart(), animatingInPlace()}) {
        enter(state);
        for (const Key& key : everyKeyButEscape()) {
            const Effect effect = press(key, state);
            seen[key].any |= effect.any;
            seen[key].settings.insert(effect.settings.begin(), effect.settings.end());
        }
    }

    std::map<const KeyTableRow*, std::set<std::string>> changedByRow;
    for (const auto& [key, effect] : seen) {
        const auto row = rowOf_.find(key);
        if (row == rowOf_.end()) {
            EXPECT_FALSE(effect.any) << describe(key) << " is not in the key table but does something"
                                     << (effect.settings.empty() ? "" : " (changes settings)");
            continue;
        }
        EXPECT_FALSE(effect.settings.empty()) << describe(key) << " is in the key table but changes nothing";
        for (const std::string& name : effect.settings)
            EXPECT_EQ(row->second->settings.count(name), 1u)
                << describe(key) << " changes " << name << ", which its row does not name";
        changedByRow[row->second].insert(effect.settings.begin(), effect.settings.end());
    }
    for (const KeyTableRow& row : keyTableRows) {
        const Key first{row.keys.front().special, row.keys.front().code};
        if (first.code == kEscape && !first.special)
            continue;
        for (const std::string& name : row.settings)
            EXPECT_EQ(changedByRow[&row].count(name), 1u)
                << "the row of " << describe(first) << " names " << name
                << ", which none of its keys changed";
    }
}

// The list by which the tools tell a key that does nothing
// (input/viewerKeys.h, written from the table): exactly the table's keys.
TEST_F(DocumentedKeys, TheListOfTheViewersKeysIsTheTable)
{
    std::vector<Key> keys = everyKeyButEscape();
    keys.push_back({false, kEscape});
    for (const Key& key : keys)
        EXPECT_EQ(isViewerKey(KeyPress{key.special, key.code}), rowOf_.count(key) == 1) << describe(key);
}

using DocumentedKeysDeathTest = DocumentedKeys;

// Escape is the one listed key that changes no setting: it ends the process.
TEST_F(DocumentedKeysDeathTest, EscapeIsListedWithNoSettingAndQuitsWithStatusOne)
{
    const auto row = rowOf_.find(Key{false, kEscape});
    ASSERT_NE(row, rowOf_.end()) << "Escape is not in the key table";
    EXPECT_TRUE(row->second->settings.empty());
    EXPECT_EXIT(keyboard(kEscape, 0, 0), ::testing::ExitedWithCode(1), "");
}

}  // namespace
