/*
 * Runs a strip through the vertex stage on the CPU, one output vertex per input in the same order,
 * and hands the result to assembleStrip, whose polygon indices rely on that order.
 */
#include "stripShading.h"

std::vector<StripVertex> shadeStripVertices(const ObjectVertex* vertices, std::int32_t count,
                                            const StripShading& shading)
{
    std::vector<StripVertex> shaded;
    shaded.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
        const ObjectVertex& v = vertices[k];
        const Float3 second{v.normalOrColour[0], v.normalOrColour[1], v.normalOrColour[2]};
        // Kept apart from the clip position because the lights are evaluated at the eye-space
        // point.
        const Float4 eye = transformPoint(shading.modelview, {v.position[0], v.position[1], v.position[2], 1.0f});
        // The second attribute is taken as a colour with alpha 1 here; with lighting on it is a
        // normal instead, and both colours are overwritten below.
        StripVertex s{transformPoint(shading.projection, eye), {second[0], second[1], second[2], 1.0f}, {}};
        if (shading.lighting) {
            const SideColours sides = litSideColours(shading.lights, {eye[0], eye[1], eye[2]},
                                                       transformNormal(shading.normalMatrix, second));
            s.frontColour = sides.front;
            s.backColour = sides.back;
        } else {
            s.backColour = s.frontColour;
        }
        shaded.push_back(s);
    }
    return shaded;
}

void shadeStrip(const ObjectVertex* vertices, std::int32_t count, const StripShading& shading,
                std::vector<DeviceVertex>& triangles, std::vector<DeviceVertex>& lines)
{
    const std::vector<StripVertex> shaded = shadeStripVertices(vertices, count, shading);
    assembleStrip(shaded.data(), count, shading.style, triangles, lines);
}
