// The keys the viewer answers in some state, as its key table
// (src/input/keyTable.txt) lists them: character keys by their code
// (Escape is 27), special keys by their GLUT code; any other key does
// nothing at all. Then the character keys by what they do to the frame: the
// keys whose handler draws one at once, before it returns (keysDrawingNow),
// the one that does so only while the spin is stopped
// (keysDrawingNowUnlessAnimating), and the one that posts a redisplay when it
// starts the spin (keysPostingWhenTheSpinStarts); the change of every other
// key shows in the next idle frame. scripts/key-table.py writes the lists
// from the table, and the tests hold the handlers to them.
#pragma once

// key list: made by scripts/key-table.py from src/input/keyTable.txt
constexpr unsigned char viewerCharacterKeys[] = {
    'u', 'U', 'd', 'D', 'w', 'W', 'n', 'N', 'x', 'y', 'z', 'X', 'Y', 'Z', 'm', 'M', 'a',
    's', 'r', '0', 'b', 'f', 'p', 'q', 'l', '1', '2', 27};
constexpr int viewerSpecialKeys[] = {
    101, 103, 100, 102};
constexpr unsigned char keysDrawingNow[] = {
    's', 'r', 'f', '1', '2'};
constexpr unsigned char keysDrawingNowUnlessAnimating[] = {
    'l'};
constexpr unsigned char keysPostingWhenTheSpinStarts[] = {
    'a'};
// end of key list
