#include "toolReplay.h"

#include "app/sceneState.h"
#include "commandLine.h"
#include "mesh/peelMesh.h"

int checkKeysUpFront(const std::vector<KeyPress>& keys, KeysWork& work, std::string& error)
{
    if (measureKeys(keys, work, error) == ReplayOutcome::done)
        return 0;
    error = "--keys: " + error;
    return usageFailure;
}

int buildMeshAndReplayKeys(const std::vector<KeyPress>& keys, std::string& error)
{
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    if (!meshPresent()) {
        error = "out of memory";
        return runFailure;
    }
    switch (replayKeys(keys, error)) {
    case ReplayOutcome::done:
        return 0;
    case ReplayOutcome::tooLarge:
        error = "--keys: " + error;
        return usageFailure;
    case ReplayOutcome::outOfMemory:
        error = "out of memory";
        return runFailure;
    case ReplayOutcome::moreKeys:  // not from a replay in one run
        break;
    }
    return runFailure;
}
