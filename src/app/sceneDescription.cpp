/*
 * Turns the current scene state into plain text, one fact to a line with a tab between label and
 * value. describeScene reads the shared state variables directly and assigns none of them, so its
 * result is a snapshot of the moment of the call. The helpers in the unnamed namespace keep no
 * state and only word single values.
 */
#include "app/sceneDescription.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "app/sceneState.h"
#include "input/keyboard.h"
#include "input/specialKey.h"

namespace {

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // The sign test doubles as the start position for substr: at one decimal -0.04 prints as
    // "-0.0", which starts at 1 and gives "0.0".
    const std::string written = text;
    // A value that rounds to zero is written without a sign.
    return written.find_first_not_of("-0.") == std::string::npos ? written.substr(written[0] == '-')
                                                                  : written;
}

// Only 1 counts as on; any other value reads as off.
const char* onOff(std::int32_t flag) { return flag == 1 ? "on" : "off"; }

std::string turns(std::int32_t count) { return std::to_string(count) + (count == 1 ? " turn" : " turns"); }

// A spin in degrees a frame and the way the near side moves; while the axis
// is free the next arrow on it picks the way anew.
std::string spin(float speed, std::int32_t direction, std::int32_t free, const char* negative,
                 const char* positive, const char* arrows)
{
    // The comparison is exact, so a speed of 0.04 is not stopped and reads as 0.0 degrees a frame.
    if (speed == 0.0f)
        return free == 1 ? std::string("stopped; the next ") + arrows + " arrow chooses the way"
                         : "stopped";
    std::string text = fixed(speed, 1) + "\u00b0 a frame, near side " +
                       (direction < 0 ? negative : positive);
    if (free == 1)
        text += std::string("; the next ") + arrows + " arrow chooses the way";
    return text;
}

}  // namespace

std::string describeScene()
{
    // spin() picks its word by sign alone, so swapped constants would silently reverse the
    // wording; this stops the build instead.
    static_assert(nearSideUp < 0 && nearSideDown > 0 && nearSideLeft < 0 && nearSideRight > 0,
                  "spin() names the negative direction first");
    // The order here is the order of the lines in the text.
    const std::pair<const char*, std::string> facts[] = {
        {"Turns peeled", std::to_string(peeledTurns) + " of at most " + std::to_string(maxPeeledTurns(bandCount))},
        {"Peel step", turns(peelStep) + " a press"},
        {"Latitude bands", std::to_string(bandCount)},
        {"Longitude slices", std::to_string(sliceCount)},
        {"Semi-axes x, y, z", fixed(radiusX, 2) + ", " + fixed(radiusY, 2) + ", " + fixed(radiusZ, 2)},
        {"Model height", fixed(-lift, 1)},
        {"Spin about the horizontal axis", spin(spinSpeedX, spinDirX, spinDirFreeX, "up", "down", "Up or Down")},
        {"Spin about the fruit's axis", spin(spinSpeedY, spinDirY, spinDirFreeY, "left", "right", "Left or Right")},
        {"Animation", animating == 1 ? "on" : "off; the arrows set the speeds, a starts the spin"},
        {"Shading", flatShading == 1 ? "flat" : "smooth"},
        {"Surfaces", polygonMode == GL_LINE ? "outlines" : "filled"},
        {"Strips", stripPrimitive == GL_QUAD_STRIP ? "quad strips" : "triangle strips"},
        {"Light 0 (from the right)", onOff(light0On)},
        {"Light 1 (from above)", onOff(light1On)},
        {"Lights' placement", centreLightMode == 1 ? "both at the fruit's centre" : "directional"},
        {"Flip pattern", onOff(flipPattern)},
    };
    std::string text;
    // Nothing is escaped, so a tab or newline inside a label or value would break the layout.
    for (const auto& [label, value] : facts)
        text += std::string(label) + '\t' + value + '\n';
    return text;
}
