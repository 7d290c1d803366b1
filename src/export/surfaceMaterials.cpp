#include "export/surfaceMaterials.h"

#include <cmath>

SurfaceMaterial surfaceMaterial(const FaceGroup& group)
{
    return {group.name, passMaterial(group.pass), group.pass != FramePass::fruitBody};
}

float roughnessOfShininess(float shininess)
{
    // Square roots rather than pow: they are correctly rounded everywhere, so
    // every build of this code gives the same bits.
    return float(std::sqrt(std::sqrt(2.0 / (double(shininess) + 2.0))));
}
