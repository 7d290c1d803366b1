// The keys the viewer answers in some state, as its key table
// (src/input/keyTable.txt) lists them: character keys by their code
// (Escape is 27), special keys by their GLUT code. scripts/key-table.py
// writes the lists from the table, and tests/input/keyTableTest.cpp holds
// the handlers to them: any other key does nothing at all.
#pragma once

// key list: made by scripts/key-table.py from src/input/keyTable.txt
constexpr unsigned char viewerCharacterKeys[] = {
    'u', 'U', 'd', 'D', 'w', 'W', 'n', 'N', 'x', 'y', 'z', 'X', 'Y', 'Z', 'm', 'M', 'a',
    's', 'r', '0', 'b', 'f', 'p', 'q', 'l', '1', '2', 27};
constexpr int viewerSpecialKeys[] = {
    101, 103, 100, 102};
// end of key list
