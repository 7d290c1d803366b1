/*
 * Takes each vertex of the draw from object to eye to clip space, settles its front and back
 * colours, and hands the whole strip to assembleStrip, which needs the vertices together because
 * it looks them up by index.
 */
#include "stripShading.h"

void shadeStrip(const StripDraw& draw, std::vector<DeviceVertex>& triangles, std::vector<DeviceVertex>& lines)
{
    const StripShading& s = *draw.shading;
    std::vector<StripVertex> strip;
    strip.reserve(static_cast<std::size_t>(draw.count));
    for (std::int32_t k = 0; k < draw.count; ++k) {
        const ObjectVertex& v = draw.vertices[k];
        const Float4 eye =
            transformPoint(s.modelview, {v.position[0], v.position[1], v.position[2], 1.0f});
        const Float4 colour = draw.colours ? draw.colours[k] : s.colour;
        StripVertex vertex{transformPoint(s.projection, eye), colour, colour};
        // Lighting replaces both colours set above, so the draw's own colours count only while it
        // is off. It works from eye, not the projected position.
        if (s.lighting) {
            const Float3 point{eye[0], eye[1], eye[2]};
            const Float3 n = transformNormal(s.normalMatrix, {v.normal[0], v.normal[1], v.normal[2]});
            vertex.frontColour = lightVertex(point, n, s.lights, 0);
            // Without two-sided lighting the back of a polygon shows its front colour.
            vertex.backColour = s.lights.model.twoSided ? lightVertex(point, {-n[0], -n[1], -n[2]}, s.lights, 1)
                                                        : vertex.frontColour;
        }
        strip.push_back(vertex);
    }
    assembleStrip(strip.data(), draw.count, s.style, triangles, lines);
}
