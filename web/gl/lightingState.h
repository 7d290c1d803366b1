// The lighting state of fixed-function GL, and the uniforms of the lighting
// equation (lightingEquation.glsl) that a strip is lit with: what of the
// equation does not depend on the vertex, worked out once for the lights
// and materials in force. The shaders light the vertices; the colours the
// equation gives at one point are worked here too, for the strips drawn on
// the CPU (stripShading.h) and the tests.
#pragma once

#include <array>
#include <cstdint>

#include "matrix.h"

// The most lights GL has.
constexpr std::int32_t lightLimit = 8;

struct Light {
    bool on;
    Float4 ambient;
    Float4 diffuse;
    Float4 specular;
    Float4 eyePosition;  // w = 0: direction towards the light; otherwise a point
};

struct MaterialFace {
    Float4 ambient;
    Float4 diffuse;
    Float4 specular;
    Float4 emission;
    float shininess;
};

struct LightModel {
    Float4 ambient;
    bool localViewer;
    bool twoSided;
};

// GL's start-up values.
constexpr MaterialFace defaultMaterial{{0.2f, 0.2f, 0.2f, 1.0f},
                                       {0.8f, 0.8f, 0.8f, 1.0f},
                                       {0.0f, 0.0f, 0.0f, 1.0f},
                                       {0.0f, 0.0f, 0.0f, 1.0f},
                                       0.0f};
constexpr LightModel defaultLightModel{{0.2f, 0.2f, 0.2f, 1.0f}, false, false};
// Light 0 is white; the others give no diffuse or specular light.
Light defaultLight(std::int32_t index);

// Side 0 is the front, side 1 the back. The lights that are on come first,
// in order, lightCount of them; the rest of the arrays is zero. Every member
// is set, padding and all, so that two set-ups compare by their bytes.
struct LightingUniforms {
    std::int32_t lightCount;
    bool localViewer;
    bool twoSided;  // else the back of a polygon shows the front's colour
    // A directional light's L is the same at every vertex; with the viewer
    // at infinity so is H. Those are worked out here, by the equation's own
    // functions, and the shaders leave them out.
    std::array<bool, lightLimit> fixedTowards;
    std::array<bool, lightLimit> fixedHalfway;
    // Whether any light gives the side a highlight (a specular product that
    // is not black): without, the shaders leave the highlight out.
    std::array<bool, 2> specular;
    std::array<Float4, lightLimit> position;  // eye space; a point's divided by its w
    std::array<Float3, lightLimit> towards;   // L, where fixed
    std::array<Float3, lightLimit> halfway;   // H, where fixed
    // Per side: emission + ambient(material) * (ambient(model) + the sum of
    // the lights' ambients), and the diffuse alpha.
    std::array<Float3, 2> base;
    std::array<float, 2> alpha;
    // Per side and light: the material's colour times the light's.
    std::array<std::array<Float3, lightLimit>, 2> diffuseProduct;
    std::array<std::array<Float3, lightLimit>, 2> specularProduct;
    std::array<float, 2> shininess;
};

LightingUniforms prepareLighting(const LightModel& model, const MaterialFace& front, const MaterialFace& back,
                                 const Light* lights, std::int32_t lightCount);

struct SideColours {
    Float4 front;
    Float4 back;
};

// Both sides' colours of a vertex at eyePoint with the eye-space normal
// eyeNormal, as the shaders light it: the back with the reversed normal.
SideColours litSideColours(const LightingUniforms& uniforms, const Float3& eyePoint, const Float3& eyeNormal);

// The lit colour of one side: the given material, the given normal (pass
// the reversed one for a back), one side's lighting alone.
Float4 litColour(const Float3& eyePoint, const Float3& eyeNormal, const MaterialFace& material,
                 const LightModel& model, const Light* lights, std::int32_t lightCount);
