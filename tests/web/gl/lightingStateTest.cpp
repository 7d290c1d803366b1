// The lighting equation of one vertex against hand-worked figures.
//
// One material and one white light throughout; each case names the diffuse
// factor d = max(n.L, 0) and the specular factor s = (n.H)^shininess that the
// geometry gives, worked out by hand:
//
//   colour = emission + ambient * modelAmbient + ambient * lightAmbient
//          + d * diffuse + s * specular
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lightingState.h"

namespace {

constexpr MaterialFace material{{0.1f, 0.2f, 0.3f, 1.0f},
                                {0.4f, 0.3f, 0.2f, 0.7f},
                                {0.2f, 0.1f, 0.05f, 1.0f},
                                {0.01f, 0.02f, 0.03f, 1.0f},
                                2.0f};
constexpr Float4 modelAmbient{0.5f, 0.5f, 0.5f, 1.0f};

Light whiteLight(const Float4& eyePosition)
{
    return {true, {0.2f, 0.2f, 0.2f, 1.0f}, {1, 1, 1, 1}, {1, 1, 1, 1}, eyePosition};
}

// emission + ambient * (0.5 + 0.2) + d * diffuse + s * specular.
Float4 expectedColour(const MaterialFace& m, double d, double s)
{
    Float4 c{};
    for (int k = 0; k < 3; ++k)
        c[k] = float(m.emission[k] + m.ambient[k] * 0.7 + d * m.diffuse[k] + s * m.specular[k]);
    c[3] = m.diffuse[3];
    return c;
}

void expectColour(const Float4& actual, const Float4& expected)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-6) << "component " << k;
}

// (n.H)^2 for n = (0, 0, 1) and a directional light towards (x, 0, z),
// the viewer at infinity: H is along L + (0, 0, 1).
double grazingHighlight(double x, double z)
{
    const double length = std::sqrt(x * x + z * z);
    const double hx = x / length, hz = z / length + 1.0;
    const double nDotH = hz / std::sqrt(hx * hx + hz * hz);
    return nDotH * nDotH;
}

struct LightingCase {
    std::string what;
    Float3 point, normal;
    Float4 lightPosition;
    bool localViewer;
    float shininess;
    double d, s;
};

TEST(WebGlLighting, OneLightAgainstHandWorkedFactors)
{
    // For L = (0, 0.6, 0.8) and a viewer along +z: H = (0, 0.6, 1.8)/sqrt(3.6),
    // so n.H = 1.8/sqrt(3.6) = 3/sqrt(10) for n = (0, 0, 1), and (n.H)^2 = 0.9.
    const LightingCase cases[] = {
        {"light straight on", {0, 0, -5}, {0, 0, 1}, {0, 0, 1, 0}, false, 2, 1.0, 1.0},
        {"light grazing", {0, 0, -5}, {0, 0, 1}, {1, 0, 0, 0}, false, 2, 0.0, 0.0},
        {"light behind", {0, 0, -5}, {0, 0, 1}, {0, -1, -1, 0}, false, 2, 0.0, 0.0},
        {"directional at an angle", {0, 0, -5}, {0, 0, 1}, {0, 3, 4, 0}, false, 2, 0.8, 0.9},
        {"higher shininess", {0, 0, -5}, {0, 0, 1}, {0, 3, 4, 0}, false, 4, 0.8, 0.81},
        {"point light", {0, 0, -1}, {0, 0, 1}, {0, 3, 3, 1}, false, 2, 0.8, 0.9},
        {"point light, w = 2", {0, 0, -1}, {0, 0, 1}, {0, 6, 6, 2}, false, 2, 0.8, 0.9},
        // From (0, 3, -4) the eye lies along (0, -0.6, 0.8): H as above, mirrored.
        {"local viewer", {0, 3, -4}, {0, 0, 1}, {0, 0, 1, 0}, true, 2, 1.0, 0.9},
        {"distant viewer, same place", {0, 3, -4}, {0, 0, 1}, {0, 0, 1, 0}, false, 2, 1.0, 1.0},
        // Normals are used as given: half length halves n.L and n.H.
        {"short normal", {0, 0, -5}, {0, 0, 0.5f}, {0, 0, 1, 0}, false, 2, 0.5, 0.25},
        // x^0 = 1: the whole highlight wherever the light falls.
        {"shininess 0", {0, 0, -5}, {0, 0, 1}, {0, 3, 4, 0}, false, 0, 0.8, 1.0},
        // Just lit at a grazing angle, the highlight comes at once: L = (4, 0, 0.003)/|L|,
        // n.L = 0.003/sqrt(16.000009); H along (4, 0, 0.003 + |L|), n.H = 0.707...
        {"grazing, just lit", {0, 0, -5}, {0, 0, 1}, {4, 0, 0.003f, 0}, false, 2,
         0.003 / std::sqrt(16.000009), grazingHighlight(4.0, 0.003)},
    };
    const LightModel model{modelAmbient, false, false};
    for (const LightingCase& c : cases) {
        SCOPED_TRACE(c.what);
        MaterialFace m = material;
        m.shininess = c.shininess;
        const Light light = whiteLight(c.lightPosition);
        LightModel viewerModel = model;
        viewerModel.localViewer = c.localViewer;
        expectColour(litColour(c.point, c.normal, m, viewerModel, &light, 1), expectedColour(m, c.d, c.s));
    }
}

// Lights add up; a light that is off adds nothing, not even its ambient.
TEST(WebGlLighting, LightsAddUpAndOffLightsAddNothing)
{
    // Two dimmer lights, diffuse and specular 0.25: d = 1 and 0.8, s = 1 and 0.9.
    Light lights[] = {whiteLight({0, 0, 1, 0}), whiteLight({0, 3, 4, 0})};
    for (Light& light : lights)
        light.diffuse = light.specular = {0.25f, 0.25f, 0.25f, 1.0f};
    const LightModel model{modelAmbient, false, false};
    Float4 both{};
    for (int k = 0; k < 3; ++k)
        both[k] = material.emission[k] + material.ambient[k] * (0.5f + 0.2f + 0.2f) +
                  0.25f * (1.8f * material.diffuse[k] + 1.9f * material.specular[k]);
    both[3] = material.diffuse[3];
    expectColour(litColour({0, 0, -5}, {0, 0, 1}, material, model, lights, 2), both);

    Light offLights[] = {whiteLight({0, 0, 1, 0}), whiteLight({0, 3, 4, 0})};
    offLights[0].on = false;
    offLights[1].on = false;
    Float4 none{};
    for (int k = 0; k < 3; ++k)
        none[k] = material.emission[k] + 0.5f * material.ambient[k];
    none[3] = material.diffuse[3];
    expectColour(litColour({0, 0, -5}, {0, 0, 1}, material, model, offLights, 2), none);
}

// Red, green and blue are clamped to [0, 1] after the sum.
TEST(WebGlLighting, ColourIsClamped)
{
    Light bright = whiteLight({0, 0, 1, 0});
    bright.diffuse = {5, 5, 5, 1};
    const LightModel model{modelAmbient, false, false};
    expectColour(litColour({0, 0, -5}, {0, 0, 1}, material, model, &bright, 1), {1, 1, 1, 0.7f});

    MaterialFace dark = material;
    dark.emission = {-2, -2, -2, 1};
    bright.on = false;
    expectColour(litColour({0, 0, -5}, {0, 0, 1}, dark, model, &bright, 1), {0, 0, 0, 0.7f});
}

// One set-up lights both sides: the back with the back material and the
// reversed normal, as if it were a front of its own; without two-sided
// lighting the back shows the front's colour.
TEST(WebGlLighting, BothSidesComeFromOneSetUp)
{
    MaterialFace back = defaultMaterial;
    back.specular = {0.5f, 0.5f, 0.5f, 1.0f};
    back.shininess = 3.0f;
    const Light lights[] = {whiteLight({0, 0, 1, 0}), whiteLight({0, 3, 4, 0}), whiteLight({1, 2, -3, 1})};
    const Float3 point{0.5f, -0.5f, -4.0f}, normal{0.6f, 0.0f, -0.8f}, reversed{-0.6f, 0.0f, 0.8f};
    for (const bool localViewer : {false, true}) {
        SCOPED_TRACE(localViewer ? "local viewer" : "viewer at infinity");
        const LightModel twoSided{modelAmbient, localViewer, true};
        const SideColours sides =
            litSideColours(prepareLighting(twoSided, material, back, lights, 3), point, normal);
        expectColour(sides.front, litColour(point, normal, material, twoSided, lights, 3));
        expectColour(sides.back, litColour(point, reversed, back, twoSided, lights, 3));
        const LightModel oneSided{modelAmbient, localViewer, false};
        const SideColours same = litSideColours(prepareLighting(oneSided, material, back, lights, 3), point, normal);
        EXPECT_EQ(same.back, same.front);
    }
}

// What does not depend on the vertex is worked out once: a directional
// light's L (and H, with the viewer at infinity), a point's position divided
// by its w, the lights that are on packed first, and whether a side has any
// highlight at all.
TEST(WebGlLighting, TheSetUpHoldsWhatNoVertexChanges)
{
    Light lights[] = {whiteLight({0, 3, 4, 0}), whiteLight({2, 4, 6, 2}), whiteLight({0, 0, 1, 0})};
    lights[0].on = false;
    const LightingUniforms u = prepareLighting({modelAmbient, false, true}, material, defaultMaterial, lights, 3);
    ASSERT_EQ(u.lightCount, 2);
    EXPECT_FALSE(u.fixedTowards[0]);
    EXPECT_EQ(u.position[0], (Float4{1, 2, 3, 1}));
    EXPECT_TRUE(u.fixedTowards[1]);
    EXPECT_TRUE(u.fixedHalfway[1]);
    EXPECT_EQ(u.towards[1], (Float3{0, 0, 1}));
    EXPECT_EQ(u.halfway[1], (Float3{0, 0, 1}));
    EXPECT_TRUE(u.specular[0]);
    EXPECT_FALSE(u.specular[1]) << "GL's default back material has no specular colour";
    // The base: emission + ambient * (model ambient + two light ambients).
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(u.base[0][c], material.emission[c] + material.ambient[c] * 0.9f, 1e-6);
    const LightingUniforms local = prepareLighting({modelAmbient, true, true}, material, material, lights, 3);
    EXPECT_TRUE(local.fixedTowards[1]);
    EXPECT_FALSE(local.fixedHalfway[1]) << "a local viewer's H changes from vertex to vertex";
}

// GL's default back material under the viewer's light set-up: global ambient
// white, one light with ambient, diffuse and specular (1, 1, 1). Ambient
// 0.2 + 0.2 and diffuse 0.8 * d; no specular (the default's is black).
TEST(WebGlLighting, DefaultMaterialIsGreyWithoutHighlights)
{
    const Light light{true, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, {1, 0, 0, 0}};
    const LightModel model{{1, 1, 1, 1}, false, true};
    const double d = std::sqrt(0.5);
    const float grey = float(0.4 + 0.8 * d);
    expectColour(litColour({0, 0, -9}, {float(d), 0, float(d)}, defaultMaterial, model, &light, 1),
                 {grey, grey, grey, 1.0f});
}

}  // namespace
