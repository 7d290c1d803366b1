#include "input/keyReplay.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>

#include "app/sceneState.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "input/viewerKeys.h"
#include "mesh/peelMesh.h"

namespace {

// The keys that may call display() while they are handled: "l" draws only
// while the spin is stopped, and is counted as a frame either way.
bool drawsNow(int key)
{
    const auto listed = [key](const auto& keys) {
        return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
    };
    return listed(keysDrawingNow) || listed(keysDrawingNowUnlessAnimating);
}

// Replay with the rebuilds deferred (deferMeshBuilds). Pressed one by one,
// every rebuilding key builds at once; but a build only matters through what
// later reads it: display() (the keys that draw now, and the caller's frames
// at the end), the cone terms (the "M" key's limit, and the scene state at the
// end) and the grids at the end. A build is a function of the settings alone,
// so the build for the settings as they stand equals the last one a key would
// have made, and one is made wherever something is about to read it. The one
// thing a later build can lose is the cone terms: they come from the last
// build with turns peeled, so when a key is about to take the peeled turns to
// 0 the build still due (which has turns peeled) is made first.
//
// Keys between two such builds change settings only, never GL state and never
// a frame (every key that draws or touches GL makes the build first), so going
// back to the scene before any of them is a matter of the settings and of the
// grids for them.

// Rebuilds deferred while it lives, and never after, however the slice ends.
struct DeferredBuilds {
    DeferredBuilds() { deferMeshBuilds = 1; }
    ~DeferredBuilds()
    {
        deferMeshBuilds = 0;
        meshBuildDue = 0;
    }
    DeferredBuilds(const DeferredBuilds&) = delete;
    DeferredBuilds& operator=(const DeferredBuilds&) = delete;
};

std::int64_t currentEntries()
{
    return gridEntries(bandCount, sliceCount);
}

// Counts a mesh built or drawn against the work limit.
bool spend(KeyReplay& replay, const char* how)
{
    const std::int64_t entries = currentEntries();
    replay.work += entries;
    if (replay.work <= replay.limits.workEntries)
        return true;
    replay.error = "the keys would have more than " + std::to_string(replay.limits.workEntries) +
                   " grid entries built and drawn in all (past it at a mesh " + how + " with " +
                   std::to_string(entries) + " entries)";
    return false;
}

bool refuse(KeyReplay& replay, ReplayOutcome outcome)
{
    replay.outcome = outcome;
    return false;
}

// Ends the replay at the first key of the run whose build is owed: the scene
// goes back to what it was before that key, and its mesh, if the grids have
// been rebuilt or lost since, is built again (it was counted when first made).
bool refuseOwedKeys(KeyReplay& replay, ReplayOutcome outcome)
{
    restoreSceneSnapshot(replay.beforeOwed);
    meshBuildDue = 0;
    if (replay.builtSinceOwed && !replay.dry)
        buildPeelMeshFromSettings();
    replay.replayed = replay.owedFrom;
    replay.buildOwed = false;
    return refuse(replay, outcome);
}

// Brings the grids up to the settings outside the count (between slices).
// A mesh that leaves too little memory to draw it is not built, and refused
// as one whose build fails; the grids of before it are then still there.
bool catchUpGrids(KeyReplay& replay)
{
    if (meshBuildDue == 0)
        return true;
    meshBuildDue = 0;
    if (replay.dry) {
        replay.builtSinceOwed = true;
        return true;
    }
    MeshRoom room{};
    switch (buildMeshForSettings(room)) {
    case MeshBuild::built:
        replay.builtSinceOwed = true;
        return true;
    case MeshBuild::noRoom:
        replay.error = "a mesh of " + meshSizeText() + " " + meshRoomRefusal(room);
        break;
    case MeshBuild::outOfMemory:
        replay.builtSinceOwed = true;
        replay.error = "a mesh of " + meshSizeText() + " does not fit in memory";
        break;
    }
    return refuseOwedKeys(replay, ReplayOutcome::outOfMemory);
}

// The build owed by the keys since the last one: counted, then made.
bool makeOwedBuild(KeyReplay& replay)
{
    if (replay.buildOwed && !spend(replay, "built"))
        return refuseOwedKeys(replay, ReplayOutcome::tooLarge);
    if (!catchUpGrids(replay))
        return false;
    replay.buildOwed = false;
    return true;
}

// Presses the next key; false when the replay ends at it (or at an earlier key
// whose build it was to make).
bool pressNextKey(KeyReplay& replay)
{
    const KeyPress& key = replay.keys[replay.replayed];
    if (key.special) {
        specialKey(key.code, 0, 0);  // spins only: nothing to build
        ++replay.replayed;
        return true;
    }
    const int c = key.code;
    const bool draws = drawsNow(c);
    const bool laysLastTurnBack =
        (c == 'd' || c == 'D') && peeledTurns > 0 && peeledTurns - peelStep <= 0;
    if ((draws || c == 'M' || laysLastTurnBack) && !makeOwedBuild(replay))
        return false;
    if (draws) {
        if (!spend(replay, "drawn"))
            return refuse(replay, ReplayOutcome::tooLarge);
        ++replay.framesDrawn;
        if (replay.dry) {
            ++replay.replayed;
            return true;
        }
    }

    const SceneSnapshot before = takeSceneSnapshot();
    const std::int32_t dueBefore = meshBuildDue;
    keyboard(static_cast<unsigned char>(c), 0, 0);
    if (currentEntries() > replay.limits.meshEntries) {
        replay.error = "the keys ask for a mesh of " + meshSizeText() + ", " +
                       std::to_string(currentEntries()) + " grid entries; at most " +
                       std::to_string(replay.limits.meshEntries) + " are allowed";
        // Back to before this key, and then, as at the end of a replay of the
        // keys before it, the build they owe.
        restoreSceneSnapshot(before);
        meshBuildDue = dueBefore;
        return makeOwedBuild(replay) && refuse(replay, ReplayOutcome::tooLarge);
    }
    if (meshBuildDue == 1 && !replay.buildOwed) {
        replay.buildOwed = true;
        replay.builtSinceOwed = false;
        replay.owedFrom = replay.replayed;
        replay.beforeOwed = before;
    }
    ++replay.replayed;
    return true;
}

}  // namespace

void startKeyReplay(KeyReplay& replay, std::vector<KeyPress> keys, ReplayLimits limits)
{
    replay = KeyReplay{};
    replay.keys = std::move(keys);
    replay.limits = limits;
}

ReplayOutcome continueKeyReplay(KeyReplay& replay, std::int64_t sliceWork)
{
    if (replay.outcome != ReplayOutcome::moreKeys)
        return replay.outcome;
    const DeferredBuilds deferred;
    const std::int64_t workBefore = replay.work;
    while (replay.replayed < replay.keys.size()) {
        if (!pressNextKey(replay))
            return replay.outcome;
        if (replay.work - workBefore >= sliceWork)
            break;
    }
    if (replay.replayed < replay.keys.size())
        return catchUpGrids(replay) ? ReplayOutcome::moreKeys : replay.outcome;
    if (!makeOwedBuild(replay))
        return replay.outcome;
    return replay.outcome = ReplayOutcome::done;
}

ReplayOutcome replayKeys(const std::vector<KeyPress>& keys, std::string& error,
                         ReplayLimits limits)
{
    KeyReplay replay;
    startKeyReplay(replay, keys, limits);
    const ReplayOutcome outcome =
        continueKeyReplay(replay, std::numeric_limits<std::int64_t>::max());
    error = replay.error;
    return outcome;
}

ReplayOutcome pressKeyWithinLimits(const KeyPress& key, std::string& error)
{
    return replayKeys({key}, error);
}

ReplayOutcome measureKeys(const std::vector<KeyPress>& keys, KeysWork& work, std::string& error,
                          ReplayLimits limits)
{
    const SceneSnapshot start = takeSceneSnapshot();
    KeyReplay replay;
    startKeyReplay(replay, keys, limits);
    replay.dry = true;
    const ReplayOutcome outcome =
        continueKeyReplay(replay, std::numeric_limits<std::int64_t>::max());
    work = {replay.work, replay.framesDrawn, currentEntries()};
    error = replay.error;
    restoreSceneSnapshot(start);
    return outcome;
}

std::string meshSizeText()
{
    return std::to_string(bandCount) + " bands x " + std::to_string(sliceCount) + " slices";
}
