// The native side of lightingEquation.h: GLSL's few types and functions the
// equation uses, in C++, and the equation compiled inside a struct whose
// members are the shader's uniforms.
#include "vertexLighting.h"

#include <algorithm>
#include <cmath>

namespace {

namespace glsl {

struct vec3 {
    float x = 0, y = 0, z = 0;
    constexpr vec3() = default;
    constexpr vec3(float a, float b, float c) : x(a), y(b), z(c) {}
};

struct vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr vec4() = default;
    constexpr vec4(float a, float b, float c, float d) : x(a), y(b), z(c), w(d) {}
    constexpr vec4(vec3 v, float d) : x(v.x), y(v.y), z(v.z), w(d) {}
};

constexpr vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr vec3 operator-(vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr vec3 operator*(vec3 a, vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr vec3 operator*(float s, vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
constexpr vec3 operator/(vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr vec3& operator+=(vec3& a, vec3 b) { return a = a + b; }
constexpr float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float sqrt(float x) { return std::sqrt(x); }
inline float pow(float x, float y) { return std::pow(x, y); }
constexpr float max(float a, float b) { return std::max(a, b); }
constexpr float clamp(float x, float low, float high) { return std::clamp(x, low, high); }
constexpr vec3 clamp(vec3 v, float low, float high)
{
    return {clamp(v.x, low, high), clamp(v.y, low, high), clamp(v.z, low, high)};
}

// The shader's uniforms, and the equation reading them.
struct LightingUniforms {
    int lightCount = 0;
    vec4 lightPosition[lightLimit];
    vec4 lightAmbient[lightLimit];
    vec4 lightDiffuse[lightLimit];
    vec4 lightSpecular[lightLimit];
    vec4 materialAmbient[2];
    vec4 materialDiffuse[2];
    vec4 materialSpecular[2];
    vec4 materialEmission[2];
    float materialShininess[2]{0, 0};
    vec4 lightModelAmbient;
    bool localViewer = false;

    WEB_GL_LIGHTING_EQUATION(WEB_GL_LIGHTING_AS_CODE)
};

}  // namespace glsl

glsl::vec4 toVec4(const Float4& v) { return {v[0], v[1], v[2], v[3]}; }

glsl::LightingUniforms uniformsOf(const LightingSetUp& setUp)
{
    glsl::LightingUniforms u;
    u.lightCount = setUp.lightCount;
    for (std::int32_t i = 0; i < setUp.lightCount; ++i) {
        const Light& light = setUp.lights[i];
        u.lightPosition[i] = toVec4(light.eyePosition);
        u.lightAmbient[i] = toVec4(light.ambient);
        u.lightDiffuse[i] = toVec4(light.diffuse);
        u.lightSpecular[i] = toVec4(light.specular);
    }
    for (int side = 0; side < 2; ++side) {
        const MaterialFace& m = setUp.materials[side];
        u.materialAmbient[side] = toVec4(m.ambient);
        u.materialDiffuse[side] = toVec4(m.diffuse);
        u.materialSpecular[side] = toVec4(m.specular);
        u.materialEmission[side] = toVec4(m.emission);
        u.materialShininess[side] = m.shininess;
    }
    u.lightModelAmbient = toVec4(setUp.model.ambient);
    u.localViewer = setUp.model.localViewer;
    return u;
}

}  // namespace

Light defaultLight(std::int32_t index)
{
    const Float4 white{1.0f, 1.0f, 1.0f, 1.0f}, black{0.0f, 0.0f, 0.0f, 1.0f};
    return {false, black, index == 0 ? white : black, index == 0 ? white : black,
            {0.0f, 0.0f, 1.0f, 0.0f}};
}

LightingSetUp lightingSetUp(const LightModel& model, const MaterialFace& front, const MaterialFace& back,
                            const Light* lights, std::int32_t lightCount)
{
    LightingSetUp setUp{model, {front, back}, 0, {}};
    for (std::int32_t i = 0; i < lightCount && setUp.lightCount < lightLimit; ++i)
        if (lights[i].on)
            setUp.lights[setUp.lightCount++] = lights[i];
    return setUp;
}

Float4 lightVertex(const Float3& eyePoint, const Float3& eyeNormal, const LightingSetUp& setUp, int side)
{
    const glsl::vec4 c = uniformsOf(setUp).litColour({eyePoint[0], eyePoint[1], eyePoint[2]},
                                                     {eyeNormal[0], eyeNormal[1], eyeNormal[2]}, side);
    return {c.x, c.y, c.z, c.w};
}

Float4 lightVertex(const Float3& eyePoint, const Float3& eyeNormal, const MaterialFace& material,
                   const LightModel& model, const Light* lights, std::int32_t lightCount)
{
    return lightVertex(eyePoint, eyeNormal, lightingSetUp(model, material, material, lights, lightCount), 0);
}
