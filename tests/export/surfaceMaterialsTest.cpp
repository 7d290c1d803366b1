// Each exported surface's material, against the colours the viewer draws with,
// and the roughness a shininess becomes.
#include <gtest/gtest.h>

#include <cmath>

#include "export/surfaceMaterials.h"

namespace {

TEST(SurfaceMaterials, EachSurfaceHasTheFramesMaterial)
{
    const struct {
        FramePass pass;
        Rgba diffuse;
        float shininess;
        bool doubleSided;
    } cases[] = {
        {FramePass::outerRind, {1.0f, 0.2f, 0.0f, 1.0f}, 60.0f, true},
        {FramePass::innerRind, {1.0f, 1.0f, 1.0f, 1.0f}, 5.0f, true},
        // The cut edges keep the inner rind's material.
        {FramePass::oddEdges, {1.0f, 1.0f, 1.0f, 1.0f}, 5.0f, true},
        {FramePass::fruitBody, {1.0f, 0.23f, 0.0f, 0.8f}, 10.0f, false},
    };
    for (const auto& c : cases) {
        const FaceGroup group{"group", c.pass, {}};
        const SurfaceMaterial surface = surfaceMaterial(group);
        EXPECT_STREQ(surface.name, "group");
        EXPECT_EQ(surface.material.ambientAndDiffuse, c.diffuse) << int(c.pass);
        EXPECT_EQ(surface.material.specular, (Rgba{1.0f, 1.0f, 1.0f, 1.0f})) << int(c.pass);
        EXPECT_EQ(surface.material.shininess, c.shininess) << int(c.pass);
        EXPECT_EQ(surface.doubleSided, c.doubleSided) << int(c.pass);
    }
}

// (2 / (n + 2))^(1/4): a shininess of 0 is as rough as it gets, and
// 2, 14 and 126 give the fourth roots of 1/2, 1/8 and 1/64.
TEST(SurfaceMaterials, RoughnessFollowsTheShininess)
{
    const struct {
        float shininess;
        double roughness;
    } cases[] = {
        {0.0f, 1.0},
        {2.0f, 0.8408964},  // 2^(-1/4)
        {14.0f, 0.5946036},  // 2^(-3/4)
        {126.0f, 0.3535534},  // 2^(-3/2)
        {60.0f, 0.4237987},  // 31^(-1/4)
    };
    for (const auto& c : cases)
        EXPECT_NEAR(roughnessOfShininess(c.shininess), c.roughness, 1e-6) << c.shininess;
}

}  // namespace
