// The replay of key sequences: keys pressed through the viewer's own keyboard
// and specialKey handlers, in one run or in slices, or dry to count its work
// (the keys come from the text of input/keyText.h, or one by one as typed).
//
// Limits, far beyond any replay a person would ask for, so that a hostile or
// mistaken one is refused before it costs minutes or gigabytes:
//   - the mesh any key asks for: at most maxGridEntries entries in its six
//     grids (the defaults have 18,228; 360 bands x 480 slices 1,737,372);
//   - the work of the replay: at most maxReplayEntries grid entries built and
//     drawn in all (a frame drawn by a key counts the mesh it draws).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/sceneState.h"
#include "input/keyText.h"

constexpr std::int64_t maxGridEntries = 4000000;
constexpr std::int64_t maxReplayEntries = 200000000;

// The size of the scene's mesh in words, as the replay's refusals and the
// page's give it: "36 bands x 48 slices".
std::string meshSizeText();

enum class ReplayOutcome {
    done,         // every key pressed, the mesh built for the last of them
    moreKeys,     // a slice of a replay ended with keys left (continueKeyReplay)
    tooLarge,     // stopped at a key past the mesh limit or the work limit
    outOfMemory,  // stopped at a key whose mesh could not be allocated, or would
                  // leave too little memory to draw it
};

// The limits of a replay; tests give smaller ones.
struct ReplayLimits {
    std::int64_t meshEntries = maxGridEntries;     // grid entries of the mesh after any key
    std::int64_t workEntries = maxReplayEntries;   // grid entries built and drawn in all
};

// How keys are replayed (all the functions below).
//
// Each key goes through keyboard() or specialKey(), from the scene as it
// stands, and the scene, the grids and whatever the keys drew end exactly as
// pressing them one by one would leave them. Meshes that nothing looks at are
// not built: a run of keys that only change the shape or the counts builds
// once, before the next key that draws a frame or reads the cone terms ("M",
// or a "d" that lays the last turns back), and at the end. That build is what
// the work limit counts, with every frame a key draws ("l" counted as a frame
// even while the spin runs and it draws none).
//
// A refused key ends the replay, and the scene is then exactly as it was
// before that key, as if the keys before it had been replayed alone: every
// setting, the cone terms, and all six grids built for those settings, so
// that the next frame draws the state before the refused key. The refused key
// is:
//   - past the mesh limit: the key that asks for too large a mesh; nothing of
//     that size is built;
//   - past the work limit: the key that would draw past it; or, when the
//     build a run of keys owes would pass it, the first key of that run;
//   - out of memory: the first key of the run whose build failed; its mesh of
//     before is built again in the memory the failed build gave back (if even
//     that fails, the grids stay absent, which the frame draws as nothing).
//     Or the first key of the run whose mesh would leave too little memory to
//     draw it (memory/meshRoom.h): that mesh is not built at all.
// The message for a refusal is in KeyReplay::error (or the error argument).

// A replay run in slices, so that a caller with a frame to show (the browser
// page) can replay a long sequence in parts and report progress between them.
// Set up with startKeyReplay, then call continueKeyReplay until it returns
// anything but moreKeys; replayed of keys.size() is the progress to show.
// The limits, the refused key and the state it leaves are those of one run
// over all the keys, wherever the slices fall. Between slices the grids are
// built for the settings as they stand (a build the work limit does not
// count: one run would not have made it; should it find no room or run out
// of memory, the run of keys it was for is refused as above), so frames may be drawn; no key
// may be pressed until the replay has ended. Abandoning a replay between
// slices is safe: the scene is that of the keys so far.
//
// The caller reads the fields; only the replay functions write them.
struct KeyReplay {
    std::vector<KeyPress> keys;
    ReplayLimits limits;
    std::size_t replayed = 0;        // keys in effect: after a refusal, the refused key's index
    std::int64_t work = 0;           // grid entries built and drawn so far (counted as above)
    std::int64_t framesDrawn = 0;    // keys that drew a frame ("l" always counted)
    ReplayOutcome outcome = ReplayOutcome::moreKeys;
    std::string error;               // why a key was refused

    // The replay's own bookkeeping. A run of keys whose build is still owed
    // (counted by the work limit when it is made) began at key owedFrom, and
    // the scene before it was beforeOwed; builtSinceOwed is set once the grids
    // were rebuilt or lost since (between slices, or by a failed build), so
    // that going back to beforeOwed must build its mesh again.
    bool dry = false;  // measureKeys: builds counted, not made; drawing keys counted, not pressed
    bool buildOwed = false;
    bool builtSinceOwed = false;
    std::size_t owedFrom = 0;
    SceneSnapshot beforeOwed{};
};

void startKeyReplay(KeyReplay& replay, std::vector<KeyPress> keys, ReplayLimits limits = {});

// Replays keys until the work of this slice (grid entries built and drawn)
// reaches sliceWork, at least one key, or until the end or a refused key.
// Returns moreKeys while keys are left, or how the replay ended (again on
// every later call).
ReplayOutcome continueKeyReplay(KeyReplay& replay, std::int64_t sliceWork);

// The whole replay in one run (the companion tools' --keys, the page's address).
ReplayOutcome replayKeys(const std::vector<KeyPress>& keys, std::string& error,
                         ReplayLimits limits = {});

// One key typed by a person, under the same limits (a replay of that key
// alone): a key past the mesh limit, or one whose mesh finds no room or
// runs out of memory, is refused with its message and the scene stays as it was; one key never
// reaches the work limit. Escape still ends the program. For the page, whose
// typed keys would otherwise grow the mesh until its memory is gone.
ReplayOutcome pressKeyWithinLimits(const KeyPress& key, std::string& error);

// The work of a replay, found without doing it.
struct KeysWork {
    std::int64_t entries;        // grid entries built and drawn, as the work limit counts them
    std::int64_t framesDrawn;    // frames drawn by keys ("l" always counted: at most this many)
    std::int64_t finalEntries;   // grid entries of the mesh after the last key
};

// A dry run over the keys from the scene as it stands: the builds are
// counted but not made, and the keys that draw are counted but not pressed
// (none of them changes a mesh setting, so the counts come out as in a real
// replay); then every setting is put back, and the grids were never touched.
// Returns done, or tooLarge with the replay's own message for the key past a
// limit; fills work on done. Costs about as much as pressing the keys that do
// not draw, with no mesh built: it answers at once where the replay itself
// could take minutes.
ReplayOutcome measureKeys(const std::vector<KeyPress>& keys, KeysWork& work, std::string& error,
                          ReplayLimits limits = {});
