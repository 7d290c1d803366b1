// What the page asks of the viewer, as plain C functions (page.js calls them
// through ccall once main() has set everything up and returned to the
// browser's event loop).
//
// The page reads the keys itself (the character a key makes, as a window
// system delivers it) and sends them here, from the keyboard and from the
// buttons of the key table alike; each is noted before it reaches
// keyboard() or specialKey(), so that the page can give the address of the view
// it shows. Every frame is timed, for the frame-rate benchmark. The
// viewer's own code stays as it is.
#include <GL/glut.h>
#include <emscripten/emscripten.h>
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "input/specialKey.h"
#include "input/keySequence.h"
#include "render/display.h"
#include "webglDevice.h"

namespace {

std::vector<KeyPress> keysSoFar;  // replayed from the address, then pressed
std::string text;                 // the last string handed to the page

double displayMilliseconds = 0.0;
std::int32_t displayCount = 0;
bool ended = false;

void timedDisplay()
{
    if (ended)
        return;
    const double start = emscripten_get_now();
    display();
    displayMilliseconds += emscripten_get_now() - start;
    ++displayCount;
}

}  // namespace

extern "C" {

// Takes over the frame callbacks and replays the key sequence from the
// page's address. Returns "" or, for a malformed sequence, the parser's
// reason; then nothing of it is replayed.
EMSCRIPTEN_KEEPALIVE const char* pageStart(const char* sequence)
{
    glutIdleFunc(timedDisplay);
    glutDisplayFunc(timedDisplay);

    std::vector<KeyPress> keys;
    text.clear();
    if (!parseKeySequence(sequence, keys, text))
        return text.c_str();
    keysSoFar = keys;
    // The tools' limits hold for an address as for a command line: a link
    // cannot make the page build meshes for hours.
    if (replayKeys(keys, text) != ReplayOutcome::done)
        return text.empty() ? "out of memory" : text.c_str();
    return "";
}

// A key typed on the picture or sent by the key table: a character, or an
// arrow's GLUT code.
EMSCRIPTEN_KEEPALIVE void pagePressKey(int code, int special)
{
    const KeyPress key{special != 0, code};
    keysSoFar.push_back(key);
    // Straight to the viewer's handlers, as in its window: no limits but its own.
    if (key.special)
        specialKey(key.code, 0, 0);
    else
        keyboard(static_cast<unsigned char>(key.code), 0, 0);
}

// The keys so far, repeats folded, in the key-sequence syntax.
EMSCRIPTEN_KEEPALIVE const char* pageKeySequence()
{
    text = formatKeySequence(keysSoFar);
    return text.c_str();
}

// Escape ends the viewer through exit(), which the browser's runtime turns
// into an exception while the idle loop is still scheduled; the page calls
// this from its exit handler so that no further frame is drawn (nor, when
// animating, requested).
EMSCRIPTEN_KEEPALIVE void pageStopFrames()
{
    ended = true;
    glutIdleFunc(nullptr);
}

// Frames drawn, the time spent in display() and the part of it spent inside
// WebGL calls, since the last reset. The rest of display() is the page's own
// work: the viewer's frame and the fixed-function layer, in WebAssembly.
EMSCRIPTEN_KEEPALIVE std::int32_t pageFrameCount() { return displayCount; }
EMSCRIPTEN_KEEPALIVE double pageDisplayMilliseconds() { return displayMilliseconds; }
EMSCRIPTEN_KEEPALIVE double pageWebglMilliseconds() { return deviceWebglMilliseconds(); }
EMSCRIPTEN_KEEPALIVE void pageResetFrameTimes()
{
    displayCount = 0;
    displayMilliseconds = 0.0;
    resetDeviceWebglMilliseconds();
}

// One frame drawn at once, outside the idle loop, with the device's drawing
// on, or off to time the page's own work alone (for the benchmark).
EMSCRIPTEN_KEEPALIVE void pageDrawFrame(int draw)
{
    setDeviceDrawing(draw != 0);
    timedDisplay();
    setDeviceDrawing(true);
}

// Waits until WebGL has finished every draw so far (for the benchmark).
EMSCRIPTEN_KEEPALIVE void pageFinishDrawing() { emscripten_glFinish(); }

}  // extern "C"
