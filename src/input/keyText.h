// Key sequences written as text: the keys a user presses in the viewer, as
// the companion tools' command line and the browser page's address write
// them. This file reads and writes the text; input/keyReplay.h presses the
// keys through the viewer's own keyboard and specialKey handlers.
//
// Syntax: every character is one key press ("uuup" peels three turns, then
// shows outlines); whitespace only separates; a key name in angle brackets is
// a key that has no character: <Up> <Down> <Left> <Right> and <Space>; "*N"
// after a key repeats it N times in all ("u*12<Down>*3s"). Escape is not
// accepted: it would end the program.
//
// Limits of the text, far beyond any sequence a person would write, so that a
// hostile or mistaken one is refused before it costs minutes or gigabytes
// (the replay has limits of its own, input/keyReplay.h):
//   - the text: at most maxSequenceLength characters;
//   - a repeat count: 1 to maxRepeatCount;
//   - all presses together, repeats counted: at most maxKeyPresses.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct KeyPress {
    bool special;  // true: a GLUT special key code (an arrow); false: a character
    int code;
};

constexpr long maxSequenceLength = 100000;
constexpr long maxRepeatCount = 100000;
constexpr long maxKeyPresses = 1000000;

// Parses text into key presses. On a syntax error or past a limit returns
// false with a one-line description in error, and leaves keys unspecified.
// Repeats are counted against the limit before they are expanded.
bool parseKeySequence(const std::string& text, std::vector<KeyPress>& keys, std::string& error);

// Whether the viewer answers the key in any state: a key of its key table
// (input/viewerKeys.h). Any other key does nothing at all.
bool isViewerKey(const KeyPress& key);

// A warning for each key written in text (a repeated key once) that is no
// key of the viewer: "'6' is no key of the viewer", with a hint when it is a
// digit among digits written straight after a key, as a count without its
// '*' would be: "'6' is no key of the viewer; did you mean u*16?" (for
// "u16", which presses u, 1 and 6). None for a text that does not parse.
std::vector<std::string> keysThatDoNothing(const std::string& text);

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
