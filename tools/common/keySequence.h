// Key sequences for the companion tools: the same keys a user presses in the
// viewer, written on the command line and replayed through the viewer's own
// keyboard and specialKey handlers.
//
// Syntax: every character is one key press ("uuup" peels three turns, then
// shows outlines); whitespace only separates; a key name in angle brackets is
// a key that has no character: <Up> <Down> <Left> <Right> and <Space>; "*N"
// after a key repeats it N times in all ("u*12<Down>*3s"). Escape is not
// accepted: it would end the program.
#pragma once

#include <string>
#include <vector>

struct KeyPress {
    bool special;  // true: a GLUT special key code (an arrow); false: a character
    int code;
};

// Parses text into key presses. On a syntax error returns false with a
// one-line description in error, and leaves keys unspecified.
bool parseKeySequence(const std::string& text, std::vector<KeyPress>& keys, std::string& error);

// Writes keys back in the same syntax, runs of one key folded into "KEY*N"
// (split where a run exceeds the largest count the parser accepts) and the
// groups separated by single spaces: parsing the result gives the keys back.
// Keys the syntax has no way to write are left out: '<', '*', whitespace
// other than the space bar, unprintable characters and special keys other
// than the four arrows; the viewer ignores all of them.
std::string formatKeySequence(const std::vector<KeyPress>& keys);

// Presses each key in turn through keyboard() or specialKey().
void replayKeys(const std::vector<KeyPress>& keys);
