#include "input/keySequence.h"

#include <GL/glut.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstddef>
#include <limits>
#include <utility>

#include "app/sceneState.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "input/viewerKeys.h"
#include "mesh/peelMesh.h"

namespace {

struct KeyName {
    const char* name;
    KeyPress key;
};

constexpr KeyName keyNames[] = {
    {"Up", {true, GLUT_KEY_UP}},       {"Down", {true, GLUT_KEY_DOWN}},
    {"Left", {true, GLUT_KEY_LEFT}},   {"Right", {true, GLUT_KEY_RIGHT}},
    {"Space", {false, ' '}},
};

}  // namespace

namespace {

// A key as written in the text: text[start, end) names it, and it is
// pressed count times (the "*N" after it, if any, ends at countEnd).
struct WrittenKey {
    KeyPress key;
    long count;
    std::size_t start, end, countEnd;
};

// The keys of text as written, with the same errors and limits as
// parseKeySequence.
bool parseWrittenKeys(const std::string& text, std::vector<WrittenKey>& written, std::string& error)
{
    written.clear();
    if (text.size() > static_cast<std::size_t>(maxSequenceLength)) {
        error = "the sequence is " + std::to_string(text.size()) + " characters long; at most " +
                std::to_string(maxSequenceLength) + " are accepted";
        return false;
    }
    long presses = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        KeyPress key{false, c};
        if (c == '<') {
            const std::size_t close = text.find('>', i);
            if (close == std::string::npos) {
                error = "unclosed key name at position " + std::to_string(i + 1);
                return false;
            }
            const std::string name = text.substr(i + 1, close - i - 1);
            bool known = false;
            for (const KeyName& entry : keyNames)
                if (name == entry.name) {
                    key = entry.key;
                    known = true;
                }
            if (!known) {
                error = "unknown key name <" + name + "> (known: <Up> <Down> <Left> <Right> <Space>)";
                return false;
            }
            i = close + 1;
        } else if (c == '*') {
            error = "'*' at position " + std::to_string(i + 1) + " follows no key";
            return false;
        } else if (!std::isprint(c)) {
            error = "key code " + std::to_string(c) + " at position " + std::to_string(i + 1) +
                    " is not a printable character";
            return false;
        } else {
            ++i;
        }
        const std::size_t end = i;

        long count = 1;
        if (i < text.size() && text[i] == '*') {
            const std::size_t countStart = ++i;
            count = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                   count <= maxRepeatCount)
                count = count * 10 + (text[i++] - '0');
            if (i == countStart || count < 1 || count > maxRepeatCount) {
                error = "repeat count at position " + std::to_string(countStart) + " must be 1 to " +
                        std::to_string(maxRepeatCount);
                return false;
            }
        }
        if (count > maxKeyPresses - presses) {
            error = "the sequence presses more than " + std::to_string(maxKeyPresses) +
                    " keys (repeats counted)";
            return false;
        }
        presses += count;
        written.push_back({key, count, start, end, i});
    }
    return true;
}

// "; did you mean u*16?" for a digit key k among digits written straight
// after a key, as a count without its '*' would be ("u16"); else "".
std::string countHint(const std::string& text, const std::vector<WrittenKey>& written, std::size_t k)
{
    // A digit alone, with no count of its own; keys j and j + 1 with
    // nothing between them.
    const auto bareDigit = [&](std::size_t j) {
        return written[j].countEnd == written[j].start + 1 &&
               std::isdigit(static_cast<unsigned char>(text[written[j].start]));
    };
    const auto adjacent = [&](std::size_t j) { return written[j].countEnd == written[j + 1].start; };
    if (!bareDigit(k))
        return "";
    std::size_t first = k, last = k;
    while (first > 0 && adjacent(first - 1) && bareDigit(first - 1))
        --first;
    while (last + 1 < written.size() && adjacent(last) && bareDigit(last + 1))
        ++last;
    if (first == 0 || !adjacent(first - 1))
        return "";
    const WrittenKey& key = written[first - 1];
    return "; did you mean " + text.substr(key.start, key.countEnd - key.start) + "*" +
           text.substr(written[first].start, written[last].countEnd - written[first].start) + "?";
}

}  // namespace

bool parseKeySequence(const std::string& text, std::vector<KeyPress>& keys, std::string& error)
{
    keys.clear();
    std::vector<WrittenKey> written;
    if (!parseWrittenKeys(text, written, error))
        return false;
    for (const WrittenKey& w : written)
        keys.insert(keys.end(), static_cast<std::size_t>(w.count), w.key);
    return true;
}

bool isViewerKey(const KeyPress& key)
{
    if (key.special)
        return std::find(std::begin(viewerSpecialKeys), std::end(viewerSpecialKeys), key.code) !=
               std::end(viewerSpecialKeys);
    return std::find(std::begin(viewerCharacterKeys), std::end(viewerCharacterKeys), key.code) !=
           std::end(viewerCharacterKeys);
}

std::vector<std::string> keysThatDoNothing(const std::string& text)
{
    std::vector<std::string> warnings;
    std::vector<WrittenKey> written;
    std::string error;
    if (!parseWrittenKeys(text, written, error))
        return warnings;
    for (std::size_t k = 0; k < written.size(); ++k) {
        const WrittenKey& w = written[k];
        if (isViewerKey(w.key))
            continue;
        const std::string name = text.substr(w.start, w.end - w.start);
        std::string warning = (name.size() == 1 ? "'" + name + "'" : name) + " is no key of the viewer";
        warning += countHint(text, written, k);
        warnings.push_back(warning);
    }
    return warnings;
}

namespace {

// How a key is written, or an empty string when it cannot be.
std::string keyText(const KeyPress& key)
{
    for (const KeyName& entry : keyNames)
        if (entry.key.special == key.special && entry.key.code == key.code)
            return "<" + std::string(entry.name) + ">";
    if (key.special || key.code < 0 || key.code > 255)
        return "";
    const unsigned char c = static_cast<unsigned char>(key.code);
    if (!std::isprint(c) || std::isspace(c) || c == '<' || c == '*')
        return "";
    return std::string(1, static_cast<char>(c));
}

// The last run as it is written, or "" when the syntax cannot write its key.
std::string runText(const KeyHistory& history)
{
    if (history.runLength == 0)
        return "";
    std::string text = keyText(history.runKey);
    if (!text.empty() && history.runLength > 1)
        text += "*" + std::to_string(history.runLength);
    return text;
}

void appendRun(std::string& text, const std::string& run)
{
    if (run.empty())
        return;
    if (!text.empty())
        text += ' ';
    text += run;
}

}  // namespace

void appendKey(KeyHistory& history, const KeyPress& key)
{
    // A run is split where it would pass the largest count the parser accepts.
    if (history.runLength > 0 && history.runLength < maxRepeatCount &&
        key.special == history.runKey.special && key.code == history.runKey.code) {
        ++history.runLength;
        return;
    }
    appendRun(history.written, runText(history));
    history.runKey = key;
    history.runLength = 1;
}

std::string keyHistoryText(const KeyHistory& history)
{
    std::string text = history.written;
    appendRun(text, runText(history));
    return text;
}

std::size_t keyHistoryLength(const KeyHistory& history)
{
    const std::size_t run = runText(history).size();
    return history.written.size() + run + (run > 0 && !history.written.empty() ? 1 : 0);
}

std::string formatKeySequence(const std::vector<KeyPress>& keys)
{
    KeyHistory history;
    for (const KeyPress& key : keys)
        appendKey(history, key);
    return keyHistoryText(history);
}

namespace {

// The keys that call display() while they are handled.
bool drawsNow(int key)
{
    return key == '1' || key == '2' || key == 'f' || key == 'l' || key == 'r' || key == 's';
}

// Replay with the rebuilds deferred (deferMeshBuilds). Pressed one by one,
// every rebuilding key builds at once; but a build only matters through what
// later reads it: display() (the keys that draw now, and the caller's frames
// at the end), the cone terms (the "M" key's limit, and the scene state at the
// end) and the grids at the end. A build is a function of the settings alone,
// so the build for the settings as they stand equals the last one a key would
// have made, and one is made wherever something is about to read it. The one
// thing a later build can lose is the cone terms: they come from the last
// build with turns peeled, so when a key is about to take the peeled turns to
// 0 the build still due (which has turns peeled) is made first.
//
// Keys between two such builds change settings only, never GL state and never
// a frame (every key that draws or touches GL makes the build first), so going
// back to the scene before any of them is a matter of the settings and of the
// grids for them.

// Rebuilds deferred while it lives, and never after, however the slice ends.
struct DeferredBuilds {
    DeferredBuilds() { deferMeshBuilds = 1; }
    ~DeferredBuilds()
    {
        deferMeshBuilds = 0;
        meshBuildDue = 0;
    }
    DeferredBuilds(const DeferredBuilds&) = delete;
    DeferredBuilds& operator=(const DeferredBuilds&) = delete;
};

std::int64_t currentEntries()
{
    return gridEntries(bandCount, sliceCount);
}

std::string meshText()
{
    return std::to_string(bandCount) + " bands x " + std::to_string(sliceCount) + " slices";
}

// Counts a mesh built or drawn against the work limit.
bool spend(KeyReplay& replay, const char* how)
{
    const std::int64_t entries = currentEntries();
    replay.work += entries;
    if (replay.work <= replay.limits.workEntries)
        return true;
    replay.error = "the keys would have more than " + std::to_string(replay.limits.workEntries) +
                   " grid entries built and drawn in all (past it at a mesh " + how + " with " +
                   std::to_string(entries) + " entries)";
    return false;
}

bool refuse(KeyReplay& replay, ReplayOutcome outcome)
{
    replay.outcome = outcome;
    return false;
}

// Ends the replay at the first key of the run whose build is owed: the scene
// goes back to what it was before that key, and its mesh, if the grids have
// been rebuilt or lost since, is built again (it was counted when first made).
bool refuseOwedKeys(KeyReplay& replay, ReplayOutcome outcome)
{
    restoreSceneSnapshot(replay.beforeOwed);
    meshBuildDue = 0;
    if (replay.builtSinceOwed && !replay.dry)
        buildPeelMeshFromSettings();
    replay.replayed = replay.owedFrom;
    replay.buildOwed = false;
    return refuse(replay, outcome);
}

// Brings the grids up to the settings outside the count (between slices).
// A mesh that leaves too little memory to draw it is not built, and refused
// as one whose build fails; the grids of before it are then still there.
bool catchUpGrids(KeyReplay& replay)
{
    if (meshBuildDue == 0)
        return true;
    meshBuildDue = 0;
    if (replay.dry) {
        replay.builtSinceOwed = true;
        return true;
    }
    MeshRoom room{};
    switch (buildMeshForSettings(room)) {
    case MeshBuild::built:
        replay.builtSinceOwed = true;
        return true;
    case MeshBuild::noRoom:
        replay.error = "a mesh of " + meshText() + " " + meshRoomRefusal(room);
        break;
    case MeshBuild::outOfMemory:
        replay.builtSinceOwed = true;
        replay.error = "a mesh of " + meshText() + " does not fit in memory";
        break;
    }
    return refuseOwedKeys(replay, ReplayOutcome::outOfMemory);
}

// The build owed by the keys since the last one: counted, then made.
bool makeOwedBuild(KeyReplay& replay)
{
    if (replay.buildOwed && !spend(replay, "built"))
        return refuseOwedKeys(replay, ReplayOutcome::tooLarge);
    if (!catchUpGrids(replay))
        return false;
    replay.buildOwed = false;
    return true;
}

// Presses the next key; false when the replay ends at it (or at an earlier key
// whose build it was to make).
bool pressNextKey(KeyReplay& replay)
{
    const KeyPress& key = replay.keys[replay.replayed];
    if (key.special) {
        specialKey(key.code, 0, 0);  // spins only: nothing to build
        ++replay.replayed;
        return true;
    }
    const int c = key.code;
    const bool draws = drawsNow(c);
    const bool laysLastTurnBack =
        (c == 'd' || c == 'D') && peeledTurns > 0 && peeledTurns - peelStep <= 0;
    if ((draws || c == 'M' || laysLastTurnBack) && !makeOwedBuild(replay))
        return false;
    if (draws) {
        if (!spend(replay, "drawn"))
            return refuse(replay, ReplayOutcome::tooLarge);
        ++replay.framesDrawn;
        if (replay.dry) {
            ++replay.replayed;
            return true;
        }
    }

    const SceneSnapshot before = takeSceneSnapshot();
    const std::int32_t dueBefore = meshBuildDue;
    keyboard(static_cast<unsigned char>(c), 0, 0);
    if (currentEntries() > replay.limits.meshEntries) {
        replay.error = "the keys ask for a mesh of " + meshText() + ", " +
                       std::to_string(currentEntries()) + " grid entries; at most " +
                       std::to_string(replay.limits.meshEntries) + " are allowed";
        // Back to before this key, and then, as at the end of a replay of the
        // keys before it, the build they owe.
        restoreSceneSnapshot(before);
        meshBuildDue = dueBefore;
        return makeOwedBuild(replay) && refuse(replay, ReplayOutcome::tooLarge);
    }
    if (meshBuildDue == 1 && !replay.buildOwed) {
        replay.buildOwed = true;
        replay.builtSinceOwed = false;
        replay.owedFrom = replay.replayed;
        replay.beforeOwed = before;
    }
    ++replay.replayed;
    return true;
}

}  // namespace

void startKeyReplay(KeyReplay& replay, std::vector<KeyPress> keys, ReplayLimits limits)
{
    replay = KeyReplay{};
    replay.keys = std::move(keys);
    replay.limits = limits;
}

ReplayOutcome continueKeyReplay(KeyReplay& replay, std::int64_t sliceWork)
{
    if (replay.outcome != ReplayOutcome::moreKeys)
        return replay.outcome;
    const DeferredBuilds deferred;
    const std::int64_t workBefore = replay.work;
    while (replay.replayed < replay.keys.size()) {
        if (!pressNextKey(replay))
            return replay.outcome;
        if (replay.work - workBefore >= sliceWork)
            break;
    }
    if (replay.replayed < replay.keys.size())
        return catchUpGrids(replay) ? ReplayOutcome::moreKeys : replay.outcome;
    if (!makeOwedBuild(replay))
        return replay.outcome;
    return replay.outcome = ReplayOutcome::done;
}

ReplayOutcome replayKeys(const std::vector<KeyPress>& keys, std::string& error,
                         ReplayLimits limits)
{
    KeyReplay replay;
    startKeyReplay(replay, keys, limits);
    const ReplayOutcome outcome =
        continueKeyReplay(replay, std::numeric_limits<std::int64_t>::max());
    error = replay.error;
    return outcome;
}

ReplayOutcome pressKeyWithinLimits(const KeyPress& key, std::string& error)
{
    return replayKeys({key}, error);
}

ReplayOutcome measureKeys(const std::vector<KeyPress>& keys, KeysWork& work, std::string& error,
                          ReplayLimits limits)
{
    const SceneSnapshot start = takeSceneSnapshot();
    KeyReplay replay;
    startKeyReplay(replay, keys, limits);
    replay.dry = true;
    const ReplayOutcome outcome =
        continueKeyReplay(replay, std::numeric_limits<std::int64_t>::max());
    work = {replay.work, replay.framesDrawn, currentEntries()};
    error = replay.error;
    restoreSceneSnapshot(start);
    return outcome;
}
