// The rind laid flat after a run of keys, as JSON on standard output, for the
// test against the Euler spiral (eulerSpiralTest.py): the keys replayed from
// the start-up mesh as the tools replay them, then the strip of the shape
// they leave, with its semi-axes.
//
// Usage: flat_rind_points KEYS
#include <cstdio>
#include <string>
#include <vector>

#include "app/sceneState.h"
#include "flat/flatJson.h"
#include "flat/rindFlattening.h"
#include "glRecorder.h"
#include "input/keyReplay.h"
#include "input/keyText.h"
#include "mesh/peelMesh.h"

int main(int argc, char** argv)
{
    std::vector<KeyPress> keys;
    std::string error;
    if (argc != 2 || !parseKeySequence(argv[1], keys, error)) {
        std::fprintf(stderr, "usage: flat_rind_points KEYS %s\n", error.c_str());
        return 2;
    }
    setGlRecording(false);
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    if (replayKeys(keys, error) != ReplayOutcome::done) {
        std::fprintf(stderr, "flat_rind_points: %s\n", error.c_str());
        return 2;
    }
    FlatRind rind;
    if (!flattenRind(rind, radiusX, radiusY, radiusZ, bandCount, sliceCount, error)) {
        std::fprintf(stderr, "flat_rind_points: %s\n", error.c_str());
        return 1;
    }
    std::printf("{\"semiAxes\":[%.9g,%.9g,%.9g],\"rind\":%s}\n", radiusX, radiusY, radiusZ,
                flatRindJson(rind).c_str());
    return 0;
}
