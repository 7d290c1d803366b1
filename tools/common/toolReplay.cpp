/*
 * Takes the --keys text through parsing, a dry run and the real replay, turning each failure into
 * an exit status and a message. The steps run in that order, so a refused sequence costs no mesh.
 */
#include "toolReplay.h"

#include <cstdio>

#include "commandLine.h"
#include "input/keyText.h"
#include "input/keyboard.h"

bool readToolKeys(const char* program, const std::string& text, std::vector<KeyPress>& keys,
                  std::string& error)
{
    // A parse failure returns before any warning is printed, and its message carries no "--keys: "
    // prefix; the caller adds it.
    if (!parseKeySequence(text, keys, error))
        return false;
    for (const std::string& warning : keysThatDoNothing(text))
        std::fprintf(stderr, "%s: %s\n", program, warning.c_str());
    return true;
}

int checkKeysUpFront(const std::vector<KeyPress>& keys, KeysWork& work, std::string& error)
{
    if (measureKeys(keys, work, error) == ReplayOutcome::done)
        return 0;
    error = "--keys: " + error;
    return usageFailure;
}

int buildMeshAndReplayKeys(const std::vector<KeyPress>& keys, std::string& error)
{
    MeshRoom room{};
    switch (buildMeshForSettings(room)) {
    case MeshBuild::built:
        break;
    case MeshBuild::noRoom:
        error = "out of memory: the first mesh " + meshRoomRefusal(room);
        return runFailure;
    case MeshBuild::outOfMemory:
        error = "out of memory";
        return runFailure;
    }
    switch (replayKeys(keys, error)) {
    case ReplayOutcome::done:
        return 0;
    // The same prefix and status as a refusal by the dry run, since a shorter sequence would help.
    case ReplayOutcome::tooLarge:
        error = "--keys: " + error;
        return usageFailure;
    case ReplayOutcome::outOfMemory:
        error = "out of memory: " + error;
        return runFailure;
    case ReplayOutcome::moreKeys:  // not from a replay in one run
        break;
    }
    // Reached through moreKeys, with error left as replayKeys set it.
    return runFailure;
}
