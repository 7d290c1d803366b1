// The WebGL device's shaders: every shape of state the viewer can reach, and
// the corners of the rest, compile as GLSL ES 3.00 (Khronos' reference
// compiler, glslangValidator, from Debian's glslang-tools); and the key of a
// state says what its shader leaves out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "shaderSource.h"

namespace {

StripShading litShading(std::int32_t lights, bool directional, bool localViewer, bool twoSided)
{
    LightModel model{{0.2f, 0.2f, 0.2f, 1.0f}, localViewer, twoSided};
    std::vector<Light> on;
    for (std::int32_t i = 0; i < lights; ++i) {
        Light light = defaultLight(0);
        light.on = true;
        light.eyePosition = directional ? Float4{0, 1, 0, 0} : Float4{0, 0, 0, 1};
        on.push_back(light);
    }
    MaterialFace front = defaultMaterial;
    front.specular = {1, 1, 1, 1};
    front.shininess = 60;
    StripShading s{};
    s.lighting = true;
    s.lights = prepareLighting(model, front, defaultMaterial, on.data(), lights);
    s.style = {StripKind::quadStrip, false, PolygonFill::fill, PolygonFill::fill};
    return s;
}

std::vector<ProgramKey> keysToCompile()
{
    std::vector<ProgramKey> keys;
    for (const bool outline : {false, true})
        for (const StripKind kind : {StripKind::quadStrip, StripKind::triangleStrip})
            for (const bool flat : {false, true}) {
                StripShading unlit{};
                unlit.style = {kind, flat, PolygonFill::fill, PolygonFill::fill};
                keys.push_back(programKey(unlit, outline));
                for (const std::int32_t lights : {0, 1, 2, 8})
                    for (const bool directional : {false, true})
                        for (const bool localViewer : {false, true})
                            for (const bool twoSided : {false, true}) {
                                StripShading s = litShading(lights, directional, localViewer, twoSided);
                                s.style.kind = kind;
                                s.style.flatShading = flat;
                                keys.push_back(programKey(s, outline));
                            }
            }
    // Each shape once.
    std::vector<ProgramKey> distinct;
    for (const ProgramKey& key : keys) {
        bool seen = false;
        for (const ProgramKey& other : distinct)
            seen = seen || std::memcmp(&key, &other, sizeof key) == 0;
        if (!seen)
            distinct.push_back(key);
    }
    return distinct;
}

// glslangValidator's verdict on a shader, from a file named for its stage.
bool compiles(const std::string& source, const char* stage, std::string& log)
{
    const std::string path = ::testing::TempDir() + "zorvel-shader." + stage;
    std::ofstream(path) << source;
    const std::string logPath = path + ".log";
    const std::string command = "glslangValidator '" + path + "' > '" + logPath + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(logPath);
    log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    std::remove(logPath.c_str());
    return status == 0;
}

TEST(WebGlShaders, EveryShapeCompiles)
{
    if (std::system("glslangValidator --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools)";
    for (const ProgramKey& key : keysToCompile()) {
        const std::string vertex = vertexShaderSource(key), fragment = fragmentShaderSource(key);
        std::string log;
        EXPECT_TRUE(compiles(vertex, "vert", log)) << log << vertex;
        EXPECT_TRUE(compiles(fragment, "frag", log)) << log << fragment;
    }
}

// The viewer's start-up state: two directional lights, the viewer at
// infinity, two sides with a highlight on the front only. Its shader
// neither works out L or H nor lights the back's highlight.
TEST(WebGlShaders, TheViewersShaderLeavesOutWhatItsStateMakesConstant)
{
    const ProgramKey key = programKey(litShading(2, true, false, true), false);
    EXPECT_EQ(key.lightCount, 2);
    EXPECT_EQ(key.fixedTowards, 3u);
    EXPECT_EQ(key.fixedHalfway, 3u);
    EXPECT_TRUE(key.frontSpecular);
    EXPECT_FALSE(key.backSpecular);
    const std::string vertex = vertexShaderSource(key);
    EXPECT_EQ(vertex.find("towardsLight(lightPosition"), std::string::npos);
    EXPECT_EQ(vertex.find("halfwayVector(l"), std::string::npos);
    EXPECT_NE(vertex.find("front += lightOnSide(n, l1, h1"), std::string::npos);
    EXPECT_NE(vertex.find("back += diffuseOnSide(-n, l1, backDiffuseProduct[1])"), std::string::npos);
    EXPECT_NE(fragmentShaderSource(key).find("gl_FrontFacing ? frontColour : backColour"), std::string::npos);

    const ProgramKey centre = programKey(litShading(2, false, true, true), false);
    EXPECT_EQ(centre.fixedTowards | centre.fixedHalfway, 0u);
    EXPECT_NE(vertexShaderSource(centre).find("towardsLight(lightPosition[1], litPoint)"), std::string::npos);
}

}  // namespace
