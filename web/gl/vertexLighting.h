// The fixed-function lighting equation, worked out for one vertex in eye
// space:
//
//   colour = emission + ambient(material) * ambient(model)
//          + sum over lights that are on of
//              ambient(material) * ambient(light)
//            + max(n . L, 0) * diffuse(material) * diffuse(light)
//            + (n . L > 0 ? max(n . H, 0)^shininess : 0)
//              * specular(material) * specular(light)
//
// L is the unit vector from the vertex towards the light (the light's own
// direction for a directional light), H the unit half-way vector between L
// and the direction to the eye: (0, 0, 1) for an infinitely distant viewer,
// from the vertex to the eye's origin for a local one. The normal is used as
// given, not normalised. Red, green and blue are clamped to [0, 1]; alpha is
// the material's diffuse alpha. Spot lights and distance attenuation are not
// used: every light keeps GL's defaults for them, which leave it uniform.
#pragma once

#include <cstdint>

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

// The lit colour of a vertex at eyePoint (w = 1) with the eye-space normal
// eyeNormal. For the back of a two-sided surface pass the reversed normal
// and the back material.
Float4 lightVertex(const Float3& eyePoint, const Float3& eyeNormal, const MaterialFace& material,
                   const LightModel& model, const Light* lights, std::int32_t lightCount);

// A light that is on, with what of its terms does not depend on the vertex.
// For a directional light L is the same at every vertex, and with the viewer
// at infinity so is H: both are worked out once, by the same arithmetic as
// per vertex, so the colours come out the same to the bit.
struct LightTerms {
    const Light* light;
    bool fixedL;  // directional: towards is L
    bool fixedH;  // directional and no local viewer: halfway is H
    Float3 towards;
    Float3 halfway;
};

// The terms of the lights that are on, in order, into terms (room for
// lightCount); returns how many. Lights and the light model cannot change
// between glBegin and glEnd, so a strip prepares them once.
std::int32_t prepareLightTerms(const LightModel& model, const Light* lights, std::int32_t lightCount,
                               LightTerms* terms);

// lightVertex with the lights' terms prepared.
Float4 lightVertexPrepared(const Float3& eyePoint, const Float3& eyeNormal, const MaterialFace& material,
                           const LightModel& model, const LightTerms* terms, std::int32_t termCount);
