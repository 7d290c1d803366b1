// Key-sequence fuzzer: any sequence of key presses must leave the viewer in a
// state it can draw.
//
// Each input is read as a sequence of key events, replayed from the start-up
// state through the keyboard and special-key callbacks, with frames drawn in
// between as the idle callback would, and with the recording GL stand-in in
// place of the real libraries. After every key the scene state must still be
// within the limits the keys promise (peeling stops above the equator, counts
// are whole multiples of their steps, semi-axes positive, spin speeds
// bounded, flags 0 or 1), the six grids must have the sizes the counts call
// for, and no coordinate may be NaN or infinite. Any violation aborts with a
// message naming the rule and the keys so far; a rebuild that ends the
// process with one of its numbered messages shows up as a crash as well, and
// AddressSanitizer catches a frame or a rebuild that reads or writes outside
// the grids.
//
// Byte b of the input is one key:
//   b < 4          an arrow (left, up, right, down)
//   4 <= b < 8     a special key without a command (F1, page up, home, insert)
//   8 <= b < 128   the character b, except 27: Escape ends the process
//   b >= 128       one of the command characters, (b - 128) mod their number
// The last range packs the keys that do something densely, so that random
// mutations mostly produce commands rather than keys the viewer ignores,
// while the seeds stay readable as plain text.
//
// The number of keys pressed is reported on standard error when the run ends.
// With ZORVEL_FUZZ_KEYS=n in the environment the run ends, with status 0, once
// at least n keys have been pressed.
#include <GL/glut.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/sceneState.h"
#include "glRecorder.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "mesh/peelMesh.h"
#include "render/display.h"
#include "sceneInvariants.h"
#include "sceneStateGuard.h"

namespace {

// Cost caps. "N" adds 24 slices and "W" three bands with no upper limit, and
// every later rebuild and frame costs in proportion to bands x slices, with
// each grid entry a heap block of its own. Unchecked, a few dozen of them make
// one input take seconds and the fuzzer stalls on the least interesting part
// of the state space. The limits that matter are at the small end (3 bands,
// 24 slices, the most turns peeled), which the decreasing keys reach freely.
constexpr std::size_t maxKeysPerInput = 64;
constexpr int maxGrowKeysPerInput = 3;  // each of "N" and "W"

constexpr unsigned char escapeKey = 27;

// Every character key with a command, Escape excepted.
constexpr char commandKeys[] = "012uUdDwWnNxXyYzZmMasrbflpq";
constexpr unsigned commandKeyCount = sizeof commandKeys - 1;

// The character key byte b stands for, for b >= 8.
unsigned char characterFor(unsigned char byte)
{
    if (byte < 128)
        return byte;
    return static_cast<unsigned char>(commandKeys[(byte - 128u) % commandKeyCount]);
}

const int specialKeys[8] = {GLUT_KEY_LEFT,   GLUT_KEY_UP,      GLUT_KEY_RIGHT, GLUT_KEY_DOWN,
                            GLUT_KEY_F1,     GLUT_KEY_PAGE_UP, GLUT_KEY_HOME,  GLUT_KEY_INSERT};

// True when the grids built for one set of settings are also those of the other.
bool sameMesh(const SceneSettings& a, const SceneSettings& b)
{
    return a.radiusX == b.radiusX && a.radiusY == b.radiusY && a.radiusZ == b.radiusZ &&
           a.bandCount == b.bandCount && a.sliceCount == b.sliceCount &&
           a.peeledTurns == b.peeledTurns && a.flipPattern == b.flipPattern;
}

// The settings as the program starts, taken before the first input.
const SceneSettings& startUp = SceneSettings::startUp();

unsigned long long keysPressed = 0;
unsigned long long keysWanted = 0;  // 0: no end of its own
std::chrono::steady_clock::time_point runStarted;

void reportKeys()
{
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - runStarted;
    std::fprintf(stderr, "key sequence fuzzer: %llu keys pressed in %.0f s (%.0f keys/s)\n",
                 keysPressed, seconds.count(),
                 seconds.count() > 0.0 ? double(keysPressed) / seconds.count() : 0.0);
}

// Back to the start-up state; the grids are rebuilt only when the last input
// left a different mesh, since the rebuild is most of an input's cost.
void resetToStartUp()
{
    const bool rebuild = !sameMesh(SceneSettings::capture(), startUp);
    startUp.apply();
    if (rebuild) {
        buildPeelMeshFromSettings();
        ::coneSag = startUp.coneSag;  // a rebuild with turns peeled sets them
        ::coneBase = startUp.coneBase;
    }
}

[[noreturn]] void fail(const std::string& what, const std::string& keys)
{
    std::fprintf(stderr, "\nkey sequence fuzzer: invariant broken after keys [%s]\n%s",
                 keys.c_str(), what.c_str());
    std::abort();
}

void describeKey(std::string& keys, unsigned char byte)
{
    char text[16];
    if (byte < 8)
        std::snprintf(text, sizeof text, "%sS%d", keys.empty() ? "" : " ", specialKeys[byte]);
    else if (byte > 32 && byte < 127)
        std::snprintf(text, sizeof text, "%s%c", keys.empty() ? "" : " ", byte);
    else
        std::snprintf(text, sizeof text, "%s#%d", keys.empty() ? "" : " ", byte);
    keys += text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // Calls are counted but not kept: nothing grows from input to input.
    setGlRecording(false);
    runStarted = std::chrono::steady_clock::now();
    if (const char* wanted = std::getenv("ZORVEL_FUZZ_KEYS"))
        keysWanted = std::strtoull(wanted, nullptr, 10);
    std::atexit(reportKeys);
    buildPeelMeshFromSettings();  // as main does before the first event
    const std::string initial = sceneStateViolations() + meshViolations();
    if (!initial.empty())
        fail(initial, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    resetToStartUp();
    clearGlCalls();

    SceneSettings lastChecked = SceneSettings::capture();
    std::string keys;
    int growSlices = 0;
    int growBands = 0;
    const std::size_t count = size < maxKeysPerInput ? size : maxKeysPerInput;
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned char byte = data[k];
        if (byte < 8) {
            describeKey(keys, byte);
            specialKey(specialKeys[byte], 0, 0);
        } else {
            const unsigned char key = characterFor(byte);
            if (key == escapeKey)
                continue;
            if (key == 'N' && ++growSlices > maxGrowKeysPerInput)
                continue;
            if (key == 'W' && ++growBands > maxGrowKeysPerInput)
                continue;
            describeKey(keys, key);
            keyboard(key, 0, 0);
        }
        ++keysPressed;
        // The grids are a function of the mesh settings alone. So a frame,
        // which the viewer draws whenever no event waits, and a scan of every
        // entry find something new only after one of those settings changed,
        // or, for the frame, while animating, when it advances the spin. The
        // limits and the grid sizes are checked after every key.
        const bool meshChanged = !sameMesh(SceneSettings::capture(), lastChecked);
        if (meshChanged || animating == 1)
            display();
        std::string broken = sceneStateViolations();
        broken += meshChanged ? meshViolations() : meshSizeViolations();
        lastChecked = SceneSettings::capture();
        if (!broken.empty())
            fail(broken, keys);
    }
    if (keysWanted > 0 && keysPressed >= keysWanted) {
        // Past libFuzzer's own exit handling, which would take an exit from
        // inside an input for a failure.
        reportKeys();
        std::fflush(stderr);
        std::_Exit(0);
    }
    return 0;
}
