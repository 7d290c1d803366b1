// What the page asks of the viewer, as plain C functions (page.js calls them
// through ccall once main() has set everything up and returned to the
// browser's event loop).
//
// The page reads the keys itself (the character a key makes, as a window
// system delivers it) and sends them here, from the keyboard, the buttons of
// the key table and swipes on the picture alike; each is pressed under the
// tools' limits (a key whose mesh would be too large is refused, with its
// reason) and, once pressed, noted if it changed the scene, so that the page
// can give the address of the view it shows. The address's keys are
// replayed in slices, so that the page can show how far it has got. The
// canvas's size reaches the viewer's reshape through GLUT, as a resized
// window's does. Every frame is timed, for the frame-rate benchmark. A frame
// is drawn only when the picture would change (a key, a drag, a zoom, a
// rebuild, a resize, a replay) and, while the fruit spins, as often as the
// idle loop comes round: a still page costs nothing. Each frame is seen
// through the page's zoom and shift, or its fit (pictureBridge.cpp). The mesh
// on screen can be taken away as a .glb file, or as a .3mf of closed solids
// for printing, made by the export tool's own code. The viewer's own code
// stays as it is.
//
// The peel can also stop inside a turn (pageSetPeel): its whole turns are
// pressed as "u" and "d", recorded like typed keys, and the columns of the
// turn after them are laid by the continuous peel (mesh/partialPeel.h); any
// key typed after that gives the viewer's own mesh back first. The figures
// of the peel and its cone's outline, with the matrices the frame sees the
// model through, let the page draw and list the geometry.
//
// Nothing the address brings is copied onto the WebAssembly stack: the page
// writes the address's keys into a buffer on the heap (pageAddressBuffer),
// after checking their length against the key syntax's limit.
#include <GL/glut.h>
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/camera.h"
#include "app/reshape.h"
#include "fixedFunction.h"
#include "input/peelKeys.h"
#include "matrix.h"
#include "memory/meshRoom.h"
#include "mesh/partialPeel.h"
#include "mesh/peelFigures.h"
#include "memory/processMemory.h"
#include "app/camera.h"
#include "app/sceneDescription.h"
#include "app/sceneState.h"
#include "export/gltfModel.h"
#include "export/peelExport.h"
#include "export/threeMfFile.h"
#include "input/keyReplay.h"
#include "input/keyText.h"
#include "mesh/peelMesh.h"
#include "pageFrames.h"
#include "pictureBridge.h"
#include "render/display.h"
#include "webglDevice.h"

namespace {

KeyHistory keysSoFar;      // replayed from the address, then pressed
std::string addressKeys;   // the address's keys, written here by the page
KeyReplay addressReplay;   // their replay, a slice at a time
bool addressKeysNoted = false;  // the keys it left in effect are in keysSoFar
std::string text;          // the last string handed to the page
std::vector<unsigned char> model;  // the last .glb or .3mf made, until the page has taken it

// Grid entries built and drawn in one slice of the address's replay: about
// a dozen frames of the default mesh, or one build of a quarter of a million
// entries; the page runs slices for a few tens of milliseconds at a time.
constexpr std::int64_t replaySliceWork = 250000;

double displayMilliseconds = 0.0;
std::int32_t displayCount = 0;
bool ended = false;
bool framesHeld = false;
// An exact link opened while spinning: its first frame shows the angles it
// holds, as the picture did when the link was taken; the spin goes on after.
bool stillFrameDue = false;

// The picture would change: a frame is due that has not been drawn yet.
bool frameWanted = true;
// A round of the page's idle loop is waiting for its timer.
bool idleScheduled = false;

#ifdef ZORVEL_PAGE_CRASH_TEST
bool crashInNextFrame = false;
#endif

std::string peelRefusal;  // why the last pageSetPeel was refused
// The "u" presses at the end of the key history known to have peeled a turn
// each, and the cone terms before the first of them: a "d" of pageSetPeel
// takes one of them back instead of being recorded.
long peelingUps = 0;
float sagBeforeUps = 0.0f, baseBeforeUps = 0.0f;

std::int64_t peelColumnsNow()
{
    return std::int64_t(peeledTurns) * sliceCount + peelColumnsLifted;
}

// Records a key pressed; peeledUp when it was a "u" that peeled a turn.
void noteKey(const KeyPress& key, bool peeledUp, float sagBefore, float baseBefore)
{
    if (!peeledUp) {
        peelingUps = 0;
    } else if (peelingUps++ == 0) {
        sagBeforeUps = sagBefore;
        baseBeforeUps = baseBefore;
    }
    appendKey(keysSoFar, key);
}

// Takes the last "u" out of the history, once a "d" has undone it: true when
// done; not when the "u" is not known to have peeled a turn. Back at no turns
// the cone terms are put back as they were before the first of those "u"s,
// as the history without them leaves them (a build with no turns peeled keeps
// the last cone's, which the "M" key reads), so the link gives this scene.
bool withdrawLastUp()
{
    KeyHistory& h = keysSoFar;
    if (peelingUps == 0 || h.runLength == 0 || h.runKey.special || h.runKey.code != 'u')
        return false;
    if (peeledTurns == 0) {
        coneSag = sagBeforeUps;
        coneBase = baseBeforeUps;
    }
    --peelingUps;
    if (--h.runLength > 0)
        return true;
    // The run is gone: the one written before it becomes the last again.
    const std::size_t space = h.written.rfind(' ');
    const std::string group = space == std::string::npos ? h.written : h.written.substr(space + 1);
    h.written = space == std::string::npos ? std::string() : h.written.substr(0, space);
    std::vector<KeyPress> keys;
    std::string error;
    if (!group.empty() && parseKeySequence(group, keys, error) && !keys.empty()) {
        h.runKey = keys.front();
        h.runLength = static_cast<long>(keys.size());
    }
    peelingUps = 0;
    return true;
}

void appendMatrix(std::string& out, const char* name, const float* m)
{
    out += '"';
    out += name;
    out += "\":[";
    for (int k = 0; k < 16; ++k) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.9g", k > 0 ? "," : "", double(m[k]));
        out += number;
    }
    out += ']';
}

// One frame of the current state without the animation step, so that the
// picture shows the angles as they are.
void drawStill()
{
    preparePicture();
    displayStill();
}

void drawTimedFrame()
{
#ifdef ZORVEL_PAGE_CRASH_TEST
    if (crashInNextFrame)
        __builtin_trap();
#endif
    const double start = emscripten_get_now();
    if (stillFrameDue) {
        stillFrameDue = false;
        drawStill();
    } else {
        preparePicture();
        display();
    }
    displayMilliseconds += emscripten_get_now() - start;
    ++displayCount;
    frameWanted = false;
}

// The viewer's display function, and the idle loop's frame. While the
// renderer still draws two frames, the frame waits for the next round of the
// idle loop, and the spin with it.
void timedDisplay()
{
    if (!ended && !framesHeld && deviceFrameDue())
        drawTimedFrame();
}

void scheduleIdle(double milliseconds);

// The page's idle loop, in place of the window's: it goes round, as GLUT's
// does, every few milliseconds while the fruit spins, and while a frame is
// wanted that the renderer was too busy to take; otherwise it stops, and
// nothing is drawn until the picture would change.
void idleRound(void*)
{
    idleScheduled = false;
    if (ended || framesHeld || !(animating == 1 || frameWanted))
        return;
    timedDisplay();
    scheduleIdle(4.0);
}

void scheduleIdle(double milliseconds)
{
    if (idleScheduled || ended)
        return;
    idleScheduled = true;
    emscripten_set_timeout(idleRound, milliseconds, nullptr);
}

// Whether a model file of the mesh on screen can be made without leaving
// the module too little memory, which it could not recover from; if not, the
// reason goes to text. The room is reckoned as the tool reckons it before a
// build.
bool roomForModel()
{
    const std::int64_t needed = drawingBytes(exportDrawing, gridEntries(bandCount, sliceCount));
    const std::int64_t left = processMemoryRoom(needed);
    if (left >= needed)
        return true;
    text = "the model of a mesh of " + meshSizeText() + " needs about " + std::to_string(needed / mebibyte) +
           " MiB to make, and the page has " + std::to_string(left / mebibyte) +
           " MiB left; the export tool makes it from the same keys";
    return false;
}

// Whether any setting differs between the two snapshots: every setting the
// picture is drawn and built from is one of them.
bool changedScene(const SceneSnapshot& before, const SceneSnapshot& after)
{
    bool changed = false;
    forEachSetting([&](const char*, const auto&, auto member) {
        if (!(before.*member == after.*member))
            changed = true;
    });
    return changed;
}

}  // namespace

void wantFrame()
{
    frameWanted = true;
    scheduleIdle(0.0);
}

extern "C" {

// The key syntax's limit on a sequence's length: the page refuses a longer
// address before it comes here, and offers no link past it.
EMSCRIPTEN_KEEPALIVE int pageKeyTextLimit() { return static_cast<int>(maxSequenceLength); }

// Room on the heap for the address's keys, length bytes (at most the limit);
// the page writes them there before pageStart.
EMSCRIPTEN_KEEPALIVE char* pageAddressBuffer(int length)
{
    addressKeys.assign(length > 0 && length <= maxSequenceLength ? length : 0, '\0');
    return addressKeys.data();
}

// Takes over the frame callbacks and sets up the replay of the address's
// keys. Returns "" or, for a malformed sequence, the parser's reason; then
// nothing of it is replayed.
EMSCRIPTEN_KEEPALIVE const char* pageStart()
{
    // The window's idle loop would draw without pause; the page's draws
    // only what changes (idleRound).
    glutIdleFunc(nullptr);
    glutDisplayFunc(timedDisplay);
    wantFrame();

    std::vector<KeyPress> keys;
    text.clear();
    const bool parsed = parseKeySequence(addressKeys, keys, text);
    addressKeys = std::string();
    if (!parsed)
        keys.clear();
    // The tools' limits hold for an address as for a command line: a link
    // cannot make the page build meshes for hours.
    startKeyReplay(addressReplay, std::move(keys));
    return parsed ? "" : text.c_str();
}

// Replays the next part of the address's keys, about replaySliceWork grid
// entries built and drawn. Returns 0 while keys are left, 1 when all are
// replayed, 2 when one was refused (pageReplayError says why): the scene is
// then that of the keys before it. The keys in effect join the link's.
EMSCRIPTEN_KEEPALIVE int pageContinueReplay()
{
    const ReplayOutcome outcome = continueKeyReplay(addressReplay, replaySliceWork);
    wantFrame();
    if (outcome == ReplayOutcome::moreKeys)
        return 0;
    if (!addressKeysNoted) {
        addressKeysNoted = true;
        for (std::size_t i = 0; i < addressReplay.replayed; ++i)
            appendKey(keysSoFar, addressReplay.keys[i]);
    }
    return outcome == ReplayOutcome::done ? 1 : 2;
}
EMSCRIPTEN_KEEPALIVE int pageReplayedKeys() { return static_cast<int>(addressReplay.replayed); }
EMSCRIPTEN_KEEPALIVE int pageReplayKeyCount() { return static_cast<int>(addressReplay.keys.size()); }
EMSCRIPTEN_KEEPALIVE const char* pageReplayError() { return addressReplay.error.c_str(); }

// After the replay of an exact link: the spin angles it holds, and whether
// the spin runs (0 or 1; -1 leaves it as the keys left it).
EMSCRIPTEN_KEEPALIVE void pageSetView(float x, float y, int spinning)
{
    angleX = x;
    angleY = y;
    if (spinning >= 0)
        animating = spinning != 0 ? 1 : 0;
    stillFrameDue = animating == 1;
    wantFrame();
}

// The canvas's drawing buffer in device pixels, given to the viewer as a
// window's new size is: GLUT sizes the canvas and calls its reshape.
EMSCRIPTEN_KEEPALIVE void pageResize(int width, int height)
{
    glutReshapeWindow(width, height);
    wantFrame();
}

// A key typed on the picture, sent by the key table or made by a swipe: a
// character, or an arrow's GLUT code. It is pressed under the tools' limits:
// a key whose mesh would pass the mesh limit or not fit in memory is refused,
// the scene stays as it was, and the reason comes back ("" when pressed).
EMSCRIPTEN_KEEPALIVE const char* pagePressKey(int code, int special)
{
    const KeyPress key{special != 0, code};
#ifdef ZORVEL_PAGE_CRASH_TEST
    // The test build's two ways to crash: inside the key, or in the next frame.
    if (!key.special && key.code == '~')
        __builtin_trap();
    if (!key.special && key.code == '`') {
        crashInNextFrame = true;
        wantFrame();
    }
#endif
    text.clear();
    // A key gives the viewer's own mesh back first: a peel stopped inside a
    // turn goes back to its whole turns.
    const bool columnsLaid = peelColumnsLifted != 0;
    clearPeelColumns();
    const std::int32_t turnsBefore = peeledTurns;
    const float sagBefore = coneSag, baseBefore = coneBase;
    const SceneSnapshot before = takeSceneSnapshot();
    if (pressKeyWithinLimits(key, text) != ReplayOutcome::done) {
        if (columnsLaid)
            wantFrame();
        return text.c_str();
    }
    // A key that changed nothing (a turn peeled past the last one, a reset
    // of a spin at rest) has no place in the link, and draws nothing new.
    const bool changed = changedScene(before, takeSceneSnapshot());
    if (changed)
        noteKey(key, !key.special && key.code == 'u' && peeledTurns > turnsBefore, sagBefore, baseBefore);
    if (changed || columnsLaid)
        wantFrame();
    return "";
}

// The peel at position turns (whole turns and columns of the next, rounded
// to the nearest of pagePeelColumns() a turn). Its whole turns are pressed
// as "u" or "d", each of which peels or lays back (a "d" that undoes the
// last "u" takes it out of the link's keys instead), then its columns are
// laid. Returns 0 when done, 1 when refused (pagePeelRefusal says why): past
// what the bands allow, off the steps "u" and "d" make, or out of memory;
// the scene is then as it was, or as the keys before the refusal left it.
EMSCRIPTEN_KEEPALIVE int pageSetPeel(double position)
{
    peelRefusal.clear();
    std::int64_t columns = 0;
    if (!peelColumnsFor(position, sliceCount, currentPeelKeysState(), columns, peelRefusal))
        return 1;
    const auto record = [](const KeyPress& key, float sagBefore, float baseBefore) {
        if (key.code != 'd' || !withdrawLastUp())
            noteKey(key, key.code == 'u', sagBefore, baseBefore);
    };
    const bool moved = movePeelTo(columns, record, peelRefusal);
    wantFrame();
    return moved ? 0 : 1;
}
EMSCRIPTEN_KEEPALIVE const char* pagePeelRefusal() { return peelRefusal.c_str(); }

// The peel position shown now, the most the bands and the keys' step allow
// from here, and the columns a turn has (the steps between whole turns).
EMSCRIPTEN_KEEPALIVE double pagePeel() { return double(peelColumnsNow()) / sliceCount; }
EMSCRIPTEN_KEEPALIVE double pageMostPeel()
{
    return double(mostPeelColumns(sliceCount, currentPeelKeysState())) / sliceCount;
}
EMSCRIPTEN_KEEPALIVE int pagePeelColumns() { return sliceCount; }

// The peel's figures, "label\tvalue" lines in words with their units.
EMSCRIPTEN_KEEPALIVE const char* pageGeometryFigures()
{
    text = peelFiguresText(peelFigures(radiusX, radiusY, radiusZ, sliceCount, bandCount, peelColumnsNow()));
    return text.c_str();
}

// The cone's outline in model coordinates, as JSON: {"tip":[x,y,z],
// "ring":[[x,y,z],...],"cut":[x,y,z],"generators":[[[x,y,z],[x,y,z]],...]};
// tip and cut null and the lists empty while nothing is peeled.
EMSCRIPTEN_KEEPALIVE const char* pageGeometryOutline()
{
    text = coneOutlineJson(peelConeOutline(radiusX, radiusY, radiusZ, sliceCount, bandCount, peelColumnsNow()));
    return text.c_str();
}

// The matrices the next frame sees the model through, column-major as GL
// keeps them, as JSON {"projection":[16],"modelview":[16],"picture":[16]}:
// the window's perspective, the model's place and spin
// (translate(0, -lift, -9) rotX(angleX) rotY(angleY)), and the page's zoom
// and shift after the projection. A model point p shows at
// picture x projection x modelview x p, in clip coordinates.
EMSCRIPTEN_KEEPALIVE const char* pageViewMatrices()
{
    const int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    // The aspect as reshape reckons it.
    const float aspect = static_cast<float>(width) / static_cast<float>(height == 0 ? 1 : height);
    Mat4 projection = identityMatrix();
    perspectiveMatrix(viewFieldOfViewY, aspect, viewNear, viewFar, projection);
    const Mat4 modelview = multiplyMatrices(
        translationMatrix(0.0f, -lift, -modelDistance),
        multiplyMatrices(rotationMatrix(angleX, 1.0f, 0.0f, 0.0f), rotationMatrix(angleY, 0.0f, 1.0f, 0.0f)));
    preparePicture();
    float picture[16];
    getPictureMatrix(picture);
    text = "{";
    appendMatrix(text, "projection", projection.m.data());
    text += ',';
    appendMatrix(text, "modelview", modelview.m.data());
    text += ',';
    appendMatrix(text, "picture", picture);
    text += '}';
    return text.c_str();
}

// The keys so far, repeats folded, in the key-sequence syntax, and its length
// (known without writing it).
EMSCRIPTEN_KEEPALIVE const char* pageKeySequence()
{
    text = keyHistoryText(keysSoFar);
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE int pageKeySequenceLength() { return static_cast<int>(keyHistoryLength(keysSoFar)); }

// The spin as it is now, for an exact link.
EMSCRIPTEN_KEEPALIVE float pageAngleX() { return angleX; }
EMSCRIPTEN_KEEPALIVE float pageAngleY() { return angleY; }
EMSCRIPTEN_KEEPALIVE int pageSpinning() { return animating; }

// The scene in words, "label\tvalue" lines, for the panel.
EMSCRIPTEN_KEEPALIVE const char* pageDescribeScene()
{
    text = describeScene();
    return text.c_str();
}

// Draws the state as it is, without a spin step, so that the canvas can be
// read at once (the picture saved as PNG, the tests' readings).
EMSCRIPTEN_KEEPALIVE void pageDrawStill()
{
    if (!ended)
        drawStill();
}

// The mesh on screen as a .glb file, made by the export tool's own code, so
// that the page's file and the tool's hold the same model. Returns its size
// in bytes (its bytes at pageModelBytes until pageReleaseModel), or -1 with
// the reason in pageModelError: the file is not made when making it could
// leave the module without the memory it needs (roomForModel).
EMSCRIPTEN_KEEPALIVE int pageMakeModel()
{
    model = std::vector<unsigned char>();
    text.clear();
    if (!roomForModel() || !sceneGlb(model, text))
        return -1;
    return static_cast<int>(model.size());
}

// The mesh on screen as closed solids for printing, a .3mf file made by the
// export tool's own code at its default height, so that the page's file and
// `zorvel-peel-export --format 3mf` hold the same bytes. Returns and keeps
// it as pageMakeModel does; refused in words as that is, and when the shape
// cannot be printed (a fruit too thin for its rind).
EMSCRIPTEN_KEEPALIVE int pageMakePrintModel()
{
    model = std::vector<unsigned char>();
    text.clear();
    if (!roomForModel() || !scenePrint3mf(model, text))
        return -1;
    return static_cast<int>(model.size());
}
EMSCRIPTEN_KEEPALIVE const unsigned char* pageModelBytes() { return model.data(); }
EMSCRIPTEN_KEEPALIVE const char* pageModelError() { return text.c_str(); }
EMSCRIPTEN_KEEPALIVE void pageReleaseModel() { model = std::vector<unsigned char>(); }

// While held, the idle loop draws nothing and the spin stands still (for the
// tests and the benchmark, which draw frames themselves).
EMSCRIPTEN_KEEPALIVE void pageHoldFrames(int hold)
{
    framesHeld = hold != 0;
    if (!framesHeld)
        wantFrame();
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

// The page is done with this viewer: its runtime ends at once, whatever it
// has scheduled, and its exit handlers take the window system's listeners
// off the page, so that nothing of the module is kept once the page lets go
// of it.
EMSCRIPTEN_KEEPALIVE void pageEnd()
{
    ended = true;
    emscripten_force_exit(0);
}

// Whether a frame is still to be drawn for what has changed (1), or the
// picture is up to date and the page draws nothing until it changes (0);
// while spinning, always 1.
EMSCRIPTEN_KEEPALIVE int pageFramePending()
{
    return !ended && (frameWanted || animating == 1) ? 1 : 0;
}

// Frames drawn, the time spent in display(), the part of it spent inside
// WebGL calls and the part the device spent comparing the frame's vertices
// with those the GPU holds, since the last reset. The rest of display() is
// the page's own work: the viewer's frame and the fixed-function layer, in
// WebAssembly.
EMSCRIPTEN_KEEPALIVE std::int32_t pageFrameCount() { return displayCount; }
EMSCRIPTEN_KEEPALIVE double pageDisplayMilliseconds() { return displayMilliseconds; }
EMSCRIPTEN_KEEPALIVE double pageWebglMilliseconds() { return deviceWebglMilliseconds(); }
EMSCRIPTEN_KEEPALIVE double pageCompareMilliseconds() { return deviceCompareMilliseconds(); }
EMSCRIPTEN_KEEPALIVE void pageResetFrameTimes()
{
    displayCount = 0;
    displayMilliseconds = 0.0;
    resetDeviceMilliseconds();
}

// One frame drawn at once, outside the idle loop, with the device's drawing
// on, or off to time the page's own work alone (for the benchmark).
EMSCRIPTEN_KEEPALIVE void pageDrawFrame(int draw)
{
    setDeviceDrawing(draw != 0);
    if (!ended)
        drawTimedFrame();
    setDeviceDrawing(true);
}

// The bytes of vertices the GPU holds and those kept to compare the next
// frame's with (for the tests of the uploads).
EMSCRIPTEN_KEEPALIVE double pageGpuVertexBytes() { return static_cast<double>(deviceGpuVertexBytes()); }
EMSCRIPTEN_KEEPALIVE double pageComparedBytes() { return static_cast<double>(deviceComparedBytes()); }

// Waits until WebGL has finished every draw so far (for the benchmark).
EMSCRIPTEN_KEEPALIVE void pageFinishDrawing() { emscripten_glFinish(); }

}  // extern "C"
