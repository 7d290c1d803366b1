// The key table (src/input/keyTable.txt) as the tests read it: a row a
// command group, with its keys as the handlers receive them (a character by
// its code, Escape 27; an arrow by its GLUT code), the scene-state variables
// its row names, and what its keys do to the frame. scripts/key-table.py
// writes the rows; input.keyTableCurrent checks that they are what it writes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "input/keyText.h"

enum class KeyFrame {
    drawsNow,                 // a frame drawn at once, inside the handler
    drawsNowUnlessAnimating,  // so, while the spin is stopped; nothing drawn while it runs
    postsWhenTheSpinStarts,   // a redisplay posted when the key starts the spin
    next,                     // nothing: the next idle frame shows the change
    none,                     // Escape: the process ends
};

struct KeyTableRow {
    std::vector<KeyPress> keys;
    std::set<std::string> settings;  // empty for "-"
    KeyFrame frame;
};

// key rows: made by scripts/key-table.py from src/input/keyTable.txt
inline const std::vector<KeyTableRow> keyTableRows = {
    {{{false, 'u'}, {false, 'U'}}, {"peeledTurns"}, KeyFrame::next},
    {{{false, 'd'}, {false, 'D'}}, {"peeledTurns"}, KeyFrame::next},
    {{{false, 'w'}}, {"bandCount", "peelStep"}, KeyFrame::next},
    {{{false, 'W'}}, {"bandCount", "peelStep"}, KeyFrame::next},
    {{{false, 'n'}}, {"sliceCount"}, KeyFrame::next},
    {{{false, 'N'}}, {"sliceCount"}, KeyFrame::next},
    {{{false, 'x'}, {false, 'y'}, {false, 'z'}}, {"radiusX", "radiusY", "radiusZ"}, KeyFrame::next},
    {{{false, 'X'}, {false, 'Y'}, {false, 'Z'}}, {"radiusX", "radiusY", "radiusZ"}, KeyFrame::next},
    {{{false, 'm'}}, {"lift"}, KeyFrame::next},
    {{{false, 'M'}}, {"lift"}, KeyFrame::next},
    {{{false, 'a'}}, {"animating"}, KeyFrame::postsWhenTheSpinStarts},
    {{{false, 's'}}, {"angleX", "angleY", "animating"}, KeyFrame::drawsNow},
    {{{false, 'r'}}, {"animating", "angleX", "angleY", "spinSpeedX", "spinSpeedY", "spinDirX",
      "spinDirY", "spinDirFreeX", "spinDirFreeY"}, KeyFrame::drawsNow},
    {{{false, '0'}}, {"spinSpeedX", "spinSpeedY", "spinDirFreeX", "spinDirFreeY"}, KeyFrame::next},
    {{{true, 101}, {true, 103}}, {"spinDirX", "spinDirFreeX", "spinSpeedX"}, KeyFrame::next},
    {{{true, 100}, {true, 102}}, {"spinDirY", "spinDirFreeY", "spinSpeedY"}, KeyFrame::next},
    {{{false, 'b'}}, {"flipPattern"}, KeyFrame::next},
    {{{false, 'f'}}, {"flatShading"}, KeyFrame::drawsNow},
    {{{false, 'p'}}, {"polygonMode"}, KeyFrame::next},
    {{{false, 'q'}}, {"stripPrimitive"}, KeyFrame::next},
    {{{false, 'l'}}, {"centreLightMode"}, KeyFrame::drawsNowUnlessAnimating},
    {{{false, '1'}, {false, '2'}}, {"light0On", "light1On"}, KeyFrame::drawsNow},
    {{{false, 27}}, {}, KeyFrame::none},
};
// end of key rows
