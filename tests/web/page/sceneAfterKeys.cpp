// What the viewer's settings say after a run of keys, natively: the keys
// replayed as the companion tools replay them, from the start-up mesh, then
// the scene in words as the page's panel shows it. The browser tests compare
// the panel with this after the same keys typed on the page.
//
// Usage: web_scene_after_keys KEYS
#include <cstdio>
#include <string>
#include <vector>

#include "app/sceneDescription.h"
#include "app/sceneState.h"
#include "glRecorder.h"
#include "input/keyReplay.h"
#include "input/keyText.h"
#include "mesh/peelMesh.h"

int main(int argc, char** argv)
{
    std::vector<KeyPress> keys;
    std::string error;
    if (argc != 2 || !parseKeySequence(argv[1], keys, error)) {
        std::fprintf(stderr, "usage: web_scene_after_keys KEYS %s\n", error.c_str());
        return 2;
    }
    setGlRecording(false);  // nothing is drawn; the frames the keys ask for only count
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    if (replayKeys(keys, error) != ReplayOutcome::done) {
        std::fprintf(stderr, "web_scene_after_keys: %s\n", error.c_str());
        return 2;
    }
    std::fputs(describeScene().c_str(), stdout);
    return 0;
}
