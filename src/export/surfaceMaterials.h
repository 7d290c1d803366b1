// The material of each exported surface, taken from the frame's own material
// table (render/materials.h), and how the files express it.
#pragma once

#include "export/peelExport.h"
#include "render/materials.h"

struct SurfaceMaterial {
    const char* name;           // the group's name
    const Material& material;   // as the frame lights the group's front faces
    bool doubleSided;           // seen from both sides
};

// The material the frame draws the group with. The rind's faces and cut
// edges are seen from either side once turns are peeled, and the frame lights
// both sides; the fruit body is seen from outside only.
SurfaceMaterial surfaceMaterial(const FaceGroup& group);

// A roughness between 0 and 1 for a specular exponent (GL's shininess):
// (2 / (shininess + 2))^(1/4). A Beckmann distribution of slope a spreads a
// highlight as a Phong lobe of exponent 2/a^2 - 2 does, and the roughness r of
// a physically based material has a = r^2. Shininess 0 gives roughness 1.
float roughnessOfShininess(float shininess);
