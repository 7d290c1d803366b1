// The settings the page's sliders stand for, as numbers: the sliders show
// them and move them only by pressing the keys that change them (through
// pagePressKey, so that the link records those keys), reading them back
// here after each press to know where the keys have got.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "app/sceneState.h"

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

}  // extern "C"
