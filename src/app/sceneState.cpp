/*
 * Holds the viewer's settings with their start-up defaults, and copies them out to a SceneSnapshot
 * and back. Both copies walk forEachSetting, so a setting left out of that list would be neither
 * saved nor put back.
 */
#include "app/sceneState.h"

float radiusX = 2.0f;
float radiusY = 2.0f;
float radiusZ = 2.0f;
const float radiusStepX = 0.05f;
const float radiusStepY = 0.05f;
const float radiusStepZ = 0.05f;
const float peelThickness = 0.1f;

std::int32_t bandCount = 36;
std::int32_t sliceCount = 48;
std::int32_t peeledTurns = 0;
std::int32_t peelStep = 1;
std::int32_t flipPattern = 0;

std::uint32_t stripPrimitive = 0x0008;          // GL_QUAD_STRIP
std::uint32_t polygonMode = 0x1B02;             // GL_FILL
const std::uint32_t initialShadeModel = 0x1D01; // GL_SMOOTH
std::int32_t flatShading = 0;

std::int32_t light0On = 1;
std::int32_t light1On = 1;
std::int32_t centreLightMode = 0;

std::int32_t animating = 0;
float angleX = 0.0f;
float angleY = 0.0f;
float spinSpeedX = 0.2f;
float spinSpeedY = 0.2f;
const float spinStep = 0.2f;
std::int32_t spinDirX = +1;
std::int32_t spinDirY = +1;
std::int32_t spinDirFreeX = 1;
std::int32_t spinDirFreeY = 1;

float lift = 0.0f;
const float liftStep = 0.1f;
float coneSag = 0.0f;
float coneBase = 2.0f;

SceneSnapshot takeSceneSnapshot()
{
    // The braces zero the whole snapshot first, so a field that the list did not visit would read
    // as zero.
    SceneSnapshot snapshot{};
    forEachSetting([&](const char*, const auto& setting, auto member) { snapshot.*member = setting; });
    return snapshot;
}

void restoreSceneSnapshot(const SceneSnapshot& snapshot)
{
    // The visitor takes the setting by non-const reference, since it assigns to the live variable.
    forEachSetting([&](const char*, auto& setting, auto member) { setting = snapshot.*member; });
}
