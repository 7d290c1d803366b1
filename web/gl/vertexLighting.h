// The lighting of one vertex as fixed-function GL does it, in eye space: the
// equation itself is lightingEquation.h, shared with the WebGL device's
// vertex shader; this is its native side, and the state it reads.
#pragma once

#include <array>
#include <cstdint>

#include "lightingEquation.h"
#include "matrix.h"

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

// All the lighting state a vertex's colour depends on, as the shader's
// uniforms hold it: the lights that are on packed first, the front material
// (0) and the back one (1).
struct LightingSetUp {
    LightModel model;
    std::array<MaterialFace, 2> materials;
    std::int32_t lightCount;
    std::array<Light, lightLimit> lights;
};

// The set-up of these lights (those that are off are left out), materials
// and light model.
LightingSetUp lightingSetUp(const LightModel& model, const MaterialFace& front, const MaterialFace& back,
                            const Light* lights, std::int32_t lightCount);

// The lit colour of a vertex at eyePoint (w = 1) with the eye-space normal
// eyeNormal, with the material of side 0 (front) or 1 (back). For the back
// of a two-sided surface pass the reversed normal.
Float4 lightVertex(const Float3& eyePoint, const Float3& eyeNormal, const LightingSetUp& setUp, int side);

// The same for one material and a few lights.
Float4 lightVertex(const Float3& eyePoint, const Float3& eyeNormal, const MaterialFace& material,
                   const LightModel& model, const Light* lights, std::int32_t lightCount);
