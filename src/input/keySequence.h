// Key sequences: the keys a user presses in the viewer, written as text (on
// the companion tools' command line, in the browser page's address) and
// replayed through the viewer's own keyboard and specialKey handlers.
//
// Syntax: every character is one key press ("uuup" peels three turns, then
// shows outlines); whitespace only separates; a key name in angle brackets is
// a key that has no character: <Up> <Down> <Left> <Right> and <Space>; "*N"
// after a key repeats it N times in all ("u*12<Down>*3s"). Escape is not
// accepted: it would end the program.
//
// Limits, far beyond any sequence a person would write, so that a hostile or
// mistaken one is refused before it costs minutes or gigabytes:
//   - the text: at most maxSequenceLength characters;
//   - a repeat count: 1 to maxRepeatCount;
//   - all presses together, repeats counted: at most maxKeyPresses;
//   - the mesh any key asks for: at most maxGridEntries entries in its six
//     grids (the defaults have 18,228; 360 bands x 480 slices 1,737,372);
//   - the work of the replay: at most maxReplayEntries grid entries built and
//     drawn in all (a frame drawn by a key counts the mesh it draws).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KeyPress {
    bool special;  // true: a GLUT special key code (an arrow); false: a character
    int code;
};

constexpr long maxSequenceLength = 100000;
constexpr long maxRepeatCount = 100000;
constexpr long maxKeyPresses = 1000000;
constexpr std::int64_t maxGridEntries = 4000000;
constexpr std::int64_t maxReplayEntries = 200000000;

// Parses text into key presses. On a syntax error or past a limit returns
// false with a one-line description in error, and leaves keys unspecified.
// Repeats are counted against the limit before they are expanded.
bool parseKeySequence(const std::string& text, std::vector<KeyPress>& keys, std::string& error);

// Writes keys back in the same syntax, runs of one key folded into "KEY*N"
// (split where a run exceeds the largest count the parser accepts) and the
// groups separated by single spaces: parsing the result gives the keys back.
// Keys the syntax has no way to write are left out: '<', '*', whitespace
// other than the space bar, unprintable characters and special keys other
// than the four arrows; the viewer ignores all of them.
std::string formatKeySequence(const std::vector<KeyPress>& keys);

// The same text, kept up to date as keys come one by one, at a constant cost
// a key: a key that continues the last run only counts, one that starts a
// new run writes the run before it. (The browser page's link to the view.)
struct KeyHistory {
    std::string written;      // the runs before the last one, in the syntax
    KeyPress runKey{false, 0};
    long runLength = 0;       // presses of runKey at the end; 0 before any key
};
void appendKey(KeyHistory& history, const KeyPress& key);
// What formatKeySequence gives for every key appended so far.
std::string keyHistoryText(const KeyHistory& history);
// Its length, without writing it.
std::size_t keyHistoryLength(const KeyHistory& history);

// Entries of the six grids for a mesh of this many bands and slices.
std::int64_t gridEntries(std::int32_t bandCount, std::int32_t sliceCount);

enum class ReplayOutcome {
    done,         // every key pressed, the mesh built for the last of them
    tooLarge,     // stopped before a key past maxGridEntries or maxReplayEntries
    outOfMemory,  // stopped at a mesh that could not be allocated
};

// Presses each key in turn through keyboard() or specialKey(), from the
// state the viewer has after start-up, and leaves the scene state, the grids
// and whatever the keys drew exactly as pressing them one by one would.
// Meshes that nothing looks at are not built: a run of keys that only change
// the shape or the counts builds once, before the next key that draws a frame
// or reads the cone terms, and at the end. On tooLarge, error says why.
// workLimit replaces maxReplayEntries (for tests).
ReplayOutcome replayKeys(const std::vector<KeyPress>& keys, std::string& error,
                         std::int64_t workLimit = maxReplayEntries);
