/*
 * Lights a vertex in two stages, so that work common to many vertices need not be repeated.
 * prepareLightTerms gathers the lights that are on and works out the vectors that stay fixed;
 * lightVertexPrepared sums their contributions, finding the remaining vectors per vertex.
 * lightVertex runs both stages for a single vertex. The terms point into the caller's lights,
 * which must outlive them, and hold only for the light model they were prepared with.
 */
#include "vertexLighting.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

float dot(const Float3& a, const Float3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Float3 normalised(const Float3& v)
{
    const float length = std::sqrt(dot(v, v));
    // A zero vector comes back unchanged instead of as NaN. A light exactly at the vertex thus
    // gives n . L = 0 and adds only its ambient part.
    if (length == 0.0f)
        return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Unit vector from the vertex towards the light.
Float3 towardsLight(const Light& light, const Float3& eyePoint)
{
    const Float4& p = light.eyePosition;
    if (p[3] == 0.0f)
        return normalised({p[0], p[1], p[2]});
    // Dividing by w turns (2, 0, 0, 2) into the point (1, 0, 0).
    return normalised({p[0] / p[3] - eyePoint[0], p[1] / p[3] - eyePoint[1], p[2] / p[3] - eyePoint[2]});
}

}  // namespace

Light defaultLight(std::int32_t index)
{
    const Float4 white{1.0f, 1.0f, 1.0f, 1.0f}, black{0.0f, 0.0f, 0.0f, 1.0f};
    return {false, black, index == 0 ? white : black, index == 0 ? white : black,
            {0.0f, 0.0f, 1.0f, 0.0f}};
}

std::int32_t prepareLightTerms(const LightModel& model, const Light* lights, std::int32_t lightCount,
                               LightTerms* terms)
{
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < lightCount; ++i) {
        const Light& light = lights[i];
        if (!light.on)
            continue;
        // Terms are packed: with lights 0 and 3 on, they land in terms 0 and 1. Each vector is
        // filled only where its flag is set, so check the flag before reading it.
        LightTerms& t = terms[count++];
        t.light = &light;
        t.fixedL = light.eyePosition[3] == 0.0f;
        t.fixedH = t.fixedL && !model.localViewer;
        if (t.fixedL)
            t.towards = towardsLight(light, {0.0f, 0.0f, 0.0f});
        if (t.fixedH)
            t.halfway = normalised({t.towards[0], t.towards[1], t.towards[2] + 1.0f});
    }
    return count;
}

Float4 lightVertexPrepared(const Float3& eyePoint, const Float3& eyeNormal, const MaterialFace& material,
                           const LightModel& model, const LightTerms* terms, std::int32_t termCount)
{
    float colour[3];
    for (int c = 0; c < 3; ++c)
        colour[c] = material.emission[c] + material.ambient[c] * model.ambient[c];

    const Float3 towardsEye =
        model.localViewer ? normalised({-eyePoint[0], -eyePoint[1], -eyePoint[2]}) : Float3{0.0f, 0.0f, 1.0f};
    for (std::int32_t i = 0; i < termCount; ++i) {
        const LightTerms& t = terms[i];
        const Light& light = *t.light;
        const Float3 l = t.fixedL ? t.towards : towardsLight(light, eyePoint);
        const float nDotL = dot(eyeNormal, l);
        float diffuse = 0.0f, specular = 0.0f;
        // Without this test a light behind the surface could still shine: with shininess 0, pow(0,
        // 0) is 1, a full highlight.
        if (nDotL > 0.0f) {
            diffuse = nDotL;
            const Float3 h = t.fixedH ? t.halfway
                                      : normalised({l[0] + towardsEye[0], l[1] + towardsEye[1],
                                                    l[2] + towardsEye[2]});
            const float nDotH = std::max(dot(eyeNormal, h), 0.0f);
            specular = std::pow(nDotH, material.shininess);
        }
        for (int c = 0; c < 3; ++c)
            colour[c] += material.ambient[c] * light.ambient[c] +
                         diffuse * material.diffuse[c] * light.diffuse[c] +
                         specular * material.specular[c] * light.specular[c];
    }
    // Clamping waits until the last light is added. The default material facing default light 0
    // head on, under the default model, gets 0.04 + 0.8 = 0.84; a second such light would make
    // 1.64, cut to 1.
    return {std::clamp(colour[0], 0.0f, 1.0f), std::clamp(colour[1], 0.0f, 1.0f),
            std::clamp(colour[2], 0.0f, 1.0f), std::clamp(material.diffuse[3], 0.0f, 1.0f)};
}

Float4 lightVertex(const Float3& eyePoint, const Float3& eyeNormal, const MaterialFace& material,
                   const LightModel& model, const Light* lights, std::int32_t lightCount)
{
    // Sized for the case that all lights are on.
    std::vector<LightTerms> terms(static_cast<std::size_t>(lightCount));
    const std::int32_t count = prepareLightTerms(model, lights, lightCount, terms.data());
    return lightVertexPrepared(eyePoint, eyeNormal, material, model, terms.data(), count);
}
