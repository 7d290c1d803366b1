#include "input/keySequence.h"

#include <GL/glut.h>

#include <cctype>
#include <cstddef>

#include "app/sceneState.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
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

bool parseKeySequence(const std::string& text, std::vector<KeyPress>& keys, std::string& error)
{
    keys.clear();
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

        long count = 1;
        if (i < text.size() && text[i] == '*') {
            const std::size_t start = ++i;
            count = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                   count <= maxRepeatCount)
                count = count * 10 + (text[i++] - '0');
            if (i == start || count < 1 || count > maxRepeatCount) {
                error = "repeat count at position " + std::to_string(start) + " must be 1 to " +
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
        keys.insert(keys.end(), static_cast<std::size_t>(count), key);
    }
    return true;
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

std::int64_t gridEntries(std::int32_t bandCount, std::int32_t sliceCount)
{
    const std::int64_t rindRows = rindRowCount(bandCount), fruitRows = fruitRowCount(bandCount);
    return (4 * rindRows + 2 * fruitRows) * (std::int64_t(sliceCount) + 1);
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

// Rebuilds deferred while it lives, and never after, however the replay ends.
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

// Work of the replay so far, in grid entries built and drawn, and its limit.
struct ReplayWork {
    std::int64_t done;
    std::int64_t limit;
};

// Counts a mesh built or drawn against the limit.
bool spend(ReplayWork& work, const char* how, std::string& error)
{
    const std::int64_t entries = currentEntries();
    work.done += entries;
    if (work.done <= work.limit)
        return true;
    error = std::string("the keys would have more than ") + std::to_string(work.limit) +
            " grid entries built and drawn in all (past it at a mesh " + how + " with " +
            std::to_string(entries) + " entries)";
    return false;
}

ReplayOutcome buildIfDue(ReplayWork& work, std::string& error)
{
    if (meshBuildDue == 0)
        return ReplayOutcome::done;
    if (!spend(work, "built", error))
        return ReplayOutcome::tooLarge;
    meshBuildDue = 0;
    const std::int64_t failures = outOfMemoryBuilds;
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    return outOfMemoryBuilds == failures ? ReplayOutcome::done : ReplayOutcome::outOfMemory;
}

ReplayOutcome press(const KeyPress& key, ReplayWork& work, std::string& error)
{
    if (key.special) {
        specialKey(key.code, 0, 0);  // spins only: nothing to build
        return ReplayOutcome::done;
    }
    const int c = key.code;
    const bool laysLastTurnBack =
        (c == 'd' || c == 'D') && peeledTurns > 0 && peeledTurns - peelStep <= 0;
    if (drawsNow(c) || c == 'M' || laysLastTurnBack) {
        const ReplayOutcome built = buildIfDue(work, error);
        if (built != ReplayOutcome::done)
            return built;
    }
    if (drawsNow(c) && !spend(work, "drawn", error))
        return ReplayOutcome::tooLarge;
    keyboard(static_cast<unsigned char>(c), 0, 0);
    if (meshBuildDue == 1 && currentEntries() > maxGridEntries) {
        error = "the keys ask for a mesh of " + std::to_string(bandCount) + " bands x " +
                std::to_string(sliceCount) + " slices, " + std::to_string(currentEntries()) +
                " grid entries; at most " + std::to_string(maxGridEntries) + " are allowed";
        return ReplayOutcome::tooLarge;
    }
    return ReplayOutcome::done;
}

}  // namespace

ReplayOutcome replayKeys(const std::vector<KeyPress>& keys, std::string& error,
                         std::int64_t workLimit)
{
    const DeferredBuilds deferred;
    ReplayWork work{0, workLimit};
    for (const KeyPress& key : keys) {
        const ReplayOutcome outcome = press(key, work, error);
        if (outcome != ReplayOutcome::done)
            return outcome;
    }
    return buildIfDue(work, error);
}
