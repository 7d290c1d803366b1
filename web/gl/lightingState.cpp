/*
 * Evaluates fixed-function lighting on the CPU. The small set of vector types and functions mimics
 * GLSL just far enough for the included equation to compile as C++. prepareLighting folds
 * materials, lights and light model into a LightingUniforms, once per lighting state;
 * litSideColours then needs only that, a point and a normal to colour a vertex. litColour chains
 * the two and so prepares anew at each call, which suits single points better than long strips.
 */
#include "lightingState.h"

#include <cmath>

namespace {

// GLSL's vector types and functions, as much of them as the lighting
// equation uses, so that lightingEquation.glsl compiles as C++ below.
namespace glsl {

struct vec3 {
    float x, y, z;
    vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit vec3(const Float3& v) : x(v[0]), y(v[1]), z(v[2]) {}
};

struct vec4 {
    float x, y, z, w;
    vec4(vec3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    explicit vec4(const Float4& v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}
};

vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 operator-(vec3 a) { return {-a.x, -a.y, -a.z}; }
vec3 operator*(vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
vec3 operator*(float s, vec3 a) { return a * s; }
float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float inversesqrt(float x) { return 1.0f / std::sqrt(x); }
// GLSL's max(x, y) is y when x < y, else x.
float max(float x, float y) { return x < y ? y : x; }
float pow(float x, float y) { return std::pow(x, y); }
float clamp(float x, float low, float high) { return x < low ? low : (x > high ? high : x); }
vec3 clamp(vec3 v, float low, float high) { return {clamp(v.x, low, high), clamp(v.y, low, high), clamp(v.z, low, high)}; }

#include "lightingEquation.glsl"

}  // namespace glsl

Float3 asFloat3(glsl::vec3 v) { return {v.x, v.y, v.z}; }
Float4 asFloat4(glsl::vec4 v) { return {v.x, v.y, v.z, v.w}; }

// Alpha is dropped because a lit vertex takes its alpha from the diffuse material alone.
Float3 times(const Float4& a, const Float4& b) { return {a[0] * b[0], a[1] * b[1], a[2] * b[2]}; }

bool isBlack(const Float3& c) { return c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f; }

float clampedAlpha(const MaterialFace& m) { return glsl::clamp(m.diffuse[3], 0.0f, 1.0f); }

}  // namespace

Light defaultLight(std::int32_t index)
{
    const Float4 white{1.0f, 1.0f, 1.0f, 1.0f}, black{0.0f, 0.0f, 0.0f, 1.0f};
    return {false, black, index == 0 ? white : black, index == 0 ? white : black,
            {0.0f, 0.0f, 1.0f, 0.0f}};
}

LightingUniforms prepareLighting(const LightModel& model, const MaterialFace& front, const MaterialFace& back,
                                 const Light* lights, std::int32_t lightCount)
{
    // The zero start is relied on below: lightCount counts up from 0, the specular flags are ORed
    // into, and slots without a light stay zero.
    LightingUniforms u{};
    u.localViewer = model.localViewer;
    u.twoSided = model.twoSided;
    const MaterialFace* materials[2] = {&front, &back};
    for (int side = 0; side < 2; ++side) {
        const MaterialFace& m = *materials[side];
        for (int c = 0; c < 3; ++c)
            u.base[side][c] = m.emission[c] + m.ambient[c] * model.ambient[c];
        u.alpha[side] = clampedAlpha(m);
        u.shininess[side] = m.shininess;
    }
    // Lights that are off take no slot, so if only lights 0 and 2 are on they land in slots 0 and
    // 1. The second condition keeps k inside the arrays.
    for (std::int32_t i = 0; i < lightCount && u.lightCount < lightLimit; ++i) {
        const Light& light = lights[i];
        if (!light.on)
            continue;
        const std::int32_t k = u.lightCount++;
        const Float4& p = light.eyePosition;
        const bool directional = p[3] == 0.0f;
        // A point (2, 4, 6, 2) is stored as (1, 2, 3, 1); a direction has w = 0 and must not be
        // divided.
        u.position[k] = directional ? p : Float4{p[0] / p[3], p[1] / p[3], p[2] / p[3], 1.0f};
        u.fixedTowards[k] = directional;
        // A local viewer sees each vertex from another direction, so H then varies even where L is
        // fixed.
        u.fixedHalfway[k] = directional && !model.localViewer;
        // The origin will do as the eye point because a direction's L does not depend on it; for a
        // point light the result is not stored.
        const glsl::vec3 towards = glsl::towardsLight(glsl::vec4(u.position[k]), {0.0f, 0.0f, 0.0f});
        if (u.fixedTowards[k])
            u.towards[k] = asFloat3(towards);
        if (u.fixedHalfway[k])
            u.halfway[k] = asFloat3(glsl::halfwayVector(towards, {0.0f, 0.0f, 1.0f}));
        for (int side = 0; side < 2; ++side) {
            const MaterialFace& m = *materials[side];
            // Ambient light does not depend on the vertex, so it joins the base: 0.2 in both
            // material and model gives 0.04, and a light of 0.5 adds 0.1.
            for (int c = 0; c < 3; ++c)
                u.base[side][c] += m.ambient[c] * light.ambient[c];
            u.diffuseProduct[side][k] = times(m.diffuse, light.diffuse);
            u.specularProduct[side][k] = times(m.specular, light.specular);
            // One light whose product is not black is enough to keep the side's highlight.
            u.specular[side] = u.specular[side] || !isBlack(u.specularProduct[side][k]);
        }
    }
    return u;
}

SideColours litSideColours(const LightingUniforms& u, const Float3& eyePoint, const Float3& eyeNormal)
{
    using namespace glsl;
    const vec3 e(eyePoint), n(eyeNormal);
    const vec3 towardsEye = u.localViewer ? unitOrZero(-e) : vec3(0.0f, 0.0f, 1.0f);
    vec3 front(u.base[0]), back(u.base[1]);
    for (std::int32_t i = 0; i < u.lightCount; ++i) {
        const vec3 l = u.fixedTowards[i] ? vec3(u.towards[i]) : towardsLight(vec4(u.position[i]), e);
        const vec3 h = u.fixedHalfway[i] ? vec3(u.halfway[i]) : halfwayVector(l, towardsEye);
        front = front + (u.specular[0] ? lightOnSide(n, l, h, vec3(u.diffuseProduct[0][i]),
                                                     vec3(u.specularProduct[0][i]), u.shininess[0])
                                       : diffuseOnSide(n, l, vec3(u.diffuseProduct[0][i])));
        // The back reuses l and h with the normal reversed. One-sided lighting skips this sum, and
        // the front's colour is returned for both sides.
        if (u.twoSided)
            back = back + (u.specular[1] ? lightOnSide(-n, l, h, vec3(u.diffuseProduct[1][i]),
                                                       vec3(u.specularProduct[1][i]), u.shininess[1])
                                         : diffuseOnSide(-n, l, vec3(u.diffuseProduct[1][i])));
    }
    const Float4 frontColour = asFloat4(sideColour(front, u.alpha[0]));
    return {frontColour, u.twoSided ? asFloat4(sideColour(back, u.alpha[1])) : frontColour};
}

Float4 litColour(const Float3& eyePoint, const Float3& eyeNormal, const MaterialFace& material,
                 const LightModel& model, const Light* lights, std::int32_t lightCount)
{
    // Only the front is read, so the normal is used as given.
    return litSideColours(prepareLighting(model, material, material, lights, lightCount), eyePoint, eyeNormal).front;
}
