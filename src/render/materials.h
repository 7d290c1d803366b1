// The lights' colours and positions and the three materials: constant tables
// of plain floats, with no GL. The frame sends them to GL (render/lighting.h);
// the export writes the same colours into its files (export/surfaceMaterials.h).
#pragma once

#include <array>

#include "render/frameStrips.h"

using Rgba = std::array<float, 4>;
using Position = std::array<float, 4>;  // homogeneous: w = 0 directional, w = 1 a point

struct Material {
    Rgba ambientAndDiffuse;
    Rgba specular;
    float shininess;
};

// Colours of the light model and the two lights.
constexpr Rgba lightModelAmbient{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba light0Ambient{1.0f, 1.0f, 1.0f, 0.5f};
constexpr Rgba light0Diffuse{1.0f, 1.0f, 1.0f, 0.5f};
constexpr Rgba light0Specular{1.0f, 1.0f, 1.0f, 0.5f};
constexpr Rgba light1Ambient{1.0f, 1.0f, 1.0f, 0.5f};
constexpr Rgba light1Diffuse{1.0f, 1.0f, 1.0f, 0.5f};
constexpr Rgba light1Specular{1.0f, 1.0f, 1.0f, 0.5f};

// Light positions, set by every frame before the model's rotations.
constexpr Position light0Position{1.0f, 0.0f, 0.0f, 0.0f};       // from +x, the right
constexpr Position light1Position{0.0f, 1.0f, 0.0f, 0.0f};       // from +y, above
constexpr Position centreLightPosition{0.0f, 0.0f, 0.0f, 1.0f};  // the fruit's centre

// Materials, applied to front faces only; back faces keep GL's default.
constexpr Material outerRindMaterial{{1.0f, 0.2f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 60.0f};
constexpr Material innerRindMaterial{{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 5.0f};
constexpr Material fruitBodyMaterial{{1.0f, 0.23f, 0.0f, 0.8f}, {1.0f, 1.0f, 1.0f, 1.0f}, 10.0f};

// Whether a pass of the frame applies a material as it begins. The cut edges
// apply none: they follow the inner rind and keep its material.
constexpr bool passAppliesMaterial(FramePass pass)
{
    return pass != FramePass::oddEdges && pass != FramePass::evenEdges;
}

// The material each pass is drawn with, its own or the one it keeps.
constexpr const Material& passMaterial(FramePass pass)
{
    return pass == FramePass::outerRind  ? outerRindMaterial
           : pass == FramePass::fruitBody ? fruitBodyMaterial
                                          : innerRindMaterial;
}
