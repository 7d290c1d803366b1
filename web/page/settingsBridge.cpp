// The settings the page's sliders stand for, as numbers: the sliders show
// them and move them only by pressing the keys that change them (through
// pagePressKey, so that the link records those keys), reading them back
// here after each press to know where the keys have got, and asking first
// whether the next key would change anything at all (a key at its limit is
// not pressed: the slider says why it stops there instead).
#include <GL/glut.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/sceneState.h"
#include "input/keyboard.h"
#include "input/specialKey.h"

namespace {
std::string settingsText;
}

extern "C" {

// JSON: {"radii":[x,y,z],"bands":B,"slices":S,"turns":T,"lift":L,
// "speeds":[about x, about y],"directions":[x,y],"free":[x,y]}, the floats
// written to be read back exactly.
EMSCRIPTEN_KEEPALIVE const char* pageSettings()
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "{\"radii\":[%.9g,%.9g,%.9g],\"bands\":%d,\"slices\":%d,\"turns\":%d,\"lift\":%.9g,"
                  "\"speeds\":[%.9g,%.9g],\"directions\":[%d,%d],\"free\":[%d,%d]}",
                  double(radiusX), double(radiusY), double(radiusZ), int(bandCount), int(sliceCount),
                  int(peeledTurns), double(lift), double(spinSpeedX), double(spinSpeedY), int(spinDirX),
                  int(spinDirY), int(spinDirFreeX), int(spinDirFreeY));
    settingsText = buffer;
    return settingsText.c_str();
}

// 1 when the key would change a setting, 0 when it would change nothing
// (its condition fails), -1 for a key the sliders do not press. The key is
// tried through the viewer's own handler with the mesh build deferred, and
// every setting is put back after: the trial builds and draws nothing.
EMSCRIPTEN_KEEPALIVE int pageKeyChangesScene(int code, int special)
{
    const bool arrow = special != 0 && code >= GLUT_KEY_LEFT && code <= GLUT_KEY_DOWN;
    const bool letter = special == 0 && code > 0 && code < 128 && std::strchr("xyzXYZwWnNmM", code) != nullptr;
    if (!arrow && !letter)
        return -1;
    const SceneSnapshot before = takeSceneSnapshot();
    const std::int32_t deferredBefore = deferMeshBuilds, dueBefore = meshBuildDue;
    deferMeshBuilds = 1;
    if (arrow)
        specialKey(code, 0, 0);
    else
        keyboard(static_cast<unsigned char>(code), 0, 0);
    bool changed = false;
    forEachSetting([&](const char*, const auto& setting, auto member) {
        if (!(setting == before.*member))
            changed = true;
    });
    restoreSceneSnapshot(before);
    deferMeshBuilds = deferredBefore;
    meshBuildDue = dueBefore;
    return changed ? 1 : 0;
}

}  // extern "C"
