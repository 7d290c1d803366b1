/*
 * Writes the GLSL ES 3.00 source of the strip shaders as text, one variant per ProgramKey.
 * programKey reduces a strip's shading to the choices that change the text. vertexShaderSource and
 * fragmentShaderSource must be given the same key, since the varyings they declare have to match
 * when the program is linked. Colours, light positions and matrices stay uniforms or attributes
 * and are not part of the text. Outlines and filled polygons have separate vertex shaders that
 * share the lighting steps.
 */
#include "shaderSource.h"

#include "lightingEquationText.h"

namespace {

std::string number(std::int64_t n) { return std::to_string(n); }

bool fixedBit(std::uint32_t bits, std::int32_t i) { return (bits >> i & 1u) != 0; }

// The uniforms the lighting reads; arrays of lights only when there are any.
std::string lightingUniforms(const ProgramKey& key)
{
    std::string text = "uniform mat3 normalMatrix;\n"
                       "uniform vec3 sideBase[2];\n"
                       "uniform float sideAlpha[2];\n"
                       "uniform float shininess[2];\n";
    // GLSL ES has no arrays of length zero, hence the test. With two lights the first line reads
    // "uniform vec4 lightPosition[2];".
    if (key.lightCount > 0) {
        const std::string n = "[" + number(key.lightCount) + "];\n";
        text += "uniform vec4 lightPosition" + n + "uniform vec3 lightTowards" + n + "uniform vec3 lightHalfway" + n +
                "uniform vec3 frontDiffuseProduct" + n + "uniform vec3 frontSpecularProduct" + n +
                "uniform vec3 backDiffuseProduct" + n + "uniform vec3 backSpecularProduct" + n;
    }
    return text;
}

// The lighting of the vertex at litPoint (eye space) with the object-space
// normal litNormal, light by light, into the sums front and back: the same
// steps as litSideColours (lightingState.cpp), without what the state
// makes constant.
std::string lightingSteps(const ProgramKey& key)
{
    // H is needed only for a highlight, and the back's flag counts only where the back is lit
    // separately.
    const bool anyHighlight = key.frontSpecular || (key.twoSided && key.backSpecular);
    std::string text = "    vec3 n = normalMatrix * litNormal;\n";
    text += std::string("    vec3 towardsEye = ") +
            (key.localViewer ? "unitOrZero(-litPoint);\n" : "vec3(0.0, 0.0, 1.0);\n");
    text += "    vec3 front = sideBase[0];\n";
    if (key.twoSided)
        text += "    vec3 back = sideBase[1];\n";
    // The loop is unrolled into the text, so each light gets its own variables and its own choice:
    // a directional light 0 becomes "vec3 l0 = lightTowards[0];", while a point light calls
    // towardsLight at each vertex.
    for (std::int32_t i = 0; i < key.lightCount; ++i) {
        const std::string k = number(i), at = "[" + k + "]";
        const std::string l = "l" + k, h = "h" + k;
        text += "    vec3 " + l + " = " +
                (fixedBit(key.fixedTowards, i) ? "lightTowards" + at : "towardsLight(lightPosition" + at + ", litPoint)") +
                ";\n";
        if (anyHighlight)
            text += "    vec3 " + h + " = " +
                    (fixedBit(key.fixedHalfway, i) ? "lightHalfway" + at : "halfwayVector(" + l + ", towardsEye)") +
                    ";\n";
        // For light 0 without a highlight the front's line is "front += diffuseOnSide(n, l0,
        // frontDiffuseProduct[0]);". The name also picks the shininess index.
        const auto side = [&](const char* sum, const char* normal, const char* name, bool specular) {
            const std::string s(name);
            return std::string("    ") + sum + " += " +
                   (specular ? "lightOnSide(" + std::string(normal) + ", " + l + ", " + h + ", " + s +
                                   "DiffuseProduct" + at + ", " + s + "SpecularProduct" + at + ", shininess[" +
                                   (s == "front" ? "0" : "1") + "]);\n"
                             : "diffuseOnSide(" + std::string(normal) + ", " + l + ", " + s + "DiffuseProduct" + at +
                                   ");\n");
        };
        text += side("front", "n", "front", key.frontSpecular != 0);
        if (key.twoSided)
            text += side("back", "-n", "back", key.backSpecular != 0);
    }
    return text;
}

std::string location(std::uint32_t n) { return "layout(location = " + number(n) + ") in "; }

std::string fillVertexShader(const ProgramKey& key)
{
    // The fragment shader must declare the same flat qualifier, or the program does not link.
    const std::string varying = key.flat ? "flat out vec4 " : "out vec4 ";
    std::string text = "#version 300 es\n";
    text += location(fillPosition) + "vec3 position;\n";
    text += location(fillNormalOrColour) + "vec3 normalOrColour;\n";
    if (key.flatQuads) {
        text += location(fillPreviousPosition) + "vec3 previousPosition;\n";
        text += location(fillPreviousNormal) + "vec3 previousNormal;\n";
    }
    text += "uniform mat4 modelview;\nuniform mat4 projection;\n";
    text += varying + "frontColour;\n";
    // Without lighting the attribute is the colour itself, drawn with alpha 1, and previousNormal
    // is then read as a colour too.
    if (!key.lighting) {
        return text + "void main() {\n"
                      "    gl_Position = projection * (modelview * vec4(position, 1.0));\n" +
               (key.flatQuads ? "    frontColour = vec4((gl_VertexID & 1) == 1 ? previousNormal : normalOrColour, 1.0);\n"
                              : "    frontColour = vec4(normalOrColour, 1.0);\n") +
               "}\n";
    }
    if (key.twoSided)
        text += varying + "backColour;\n";
    text += lightingUniforms(key) + lightingEquationText;
    text += "void main() {\n"
            "    vec4 eye = modelview * vec4(position, 1.0);\n"
            "    gl_Position = projection * eye;\n"
            "    vec3 litPoint = vec3(eye);\n"
            "    vec3 litNormal = normalOrColour;\n";
    // Only the point and normal used for lighting change; gl_Position keeps the vertex's own
    // place. WebGL takes a flat varying from a triangle's last vertex, so triangles ending at
    // vertices 2 and 3 show one colour when vertex 3 carries vertex 2's data as its previous one.
    if (key.flatQuads)
        text += "    if ((gl_VertexID & 1) == 1) {\n"
                "        litPoint = vec3(modelview * vec4(previousPosition, 1.0));\n"
                "        litNormal = previousNormal;\n"
                "    }\n";
    text += lightingSteps(key);
    text += "    frontColour = sideColour(front, sideAlpha[0]);\n";
    if (key.twoSided)
        text += "    backColour = sideColour(back, sideAlpha[1]);\n";
    return text + "}\n";
}

std::string outlineVertexShader(const ProgramKey& key)
{
    std::string text = "#version 300 es\n";
    text += location(outlineCorner0) + "vec3 corner0;\n";
    text += location(outlineCorner1) + "vec3 corner1;\n";
    text += location(outlineCorner2) + "vec3 corner2;\n";
    text += location(outlineNormalOrColour) + "vec3 normalOrColour;\n";
    text += location(outlineLitCorner) + "float litCorner;\n";
    // An end whose side is not to be drawn is moved to (2, 2, 2), outside the clip volume; both
    // ends of an edge carry the same triangle, so the whole line goes. Projected corners (0, 0),
    // (1, 0), (0, 1) give 1, which is a front.
    text += "uniform mat4 modelview;\nuniform mat4 projection;\n"
            "uniform bool frontLines;\nuniform bool backLines;\n"
            "out vec4 colour;\n";
    if (key.lighting)
        text += lightingUniforms(key) + lightingEquationText;
    // The facing: twice the triangle's signed area after the divide.
    text += "void main() {\n"
            "    vec4 clip0 = projection * (modelview * vec4(corner0, 1.0));\n"
            "    vec4 clip1 = projection * (modelview * vec4(corner1, 1.0));\n"
            "    vec4 clip2 = projection * (modelview * vec4(corner2, 1.0));\n"
            "    vec2 p0 = vec2(clip0) / clip0.w;\n"
            "    vec2 p1 = vec2(clip1) / clip1.w;\n"
            "    vec2 p2 = vec2(clip2) / clip2.w;\n"
            "    bool facesFront = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y) > 0.0;\n"
            "    gl_Position = (facesFront ? frontLines : backLines) ? clip0 : vec4(2.0, 2.0, 2.0, 1.0);\n";
    if (!key.lighting)
        return text + "    colour = vec4(normalOrColour, 1.0);\n}\n";
    // litCorner holds 0, 1 or 2, which a float stores exactly, so comparing with == works.
    text += "    vec3 litCornerPoint = litCorner == 0.0 ? corner0 : (litCorner == 1.0 ? corner1 : corner2);\n"
            "    vec3 litPoint = vec3(modelview * vec4(litCornerPoint, 1.0));\n"
            "    vec3 litNormal = normalOrColour;\n";
    text += lightingSteps(key);
    // A line has no gl_FrontFacing to choose by, so the side is settled here, in the vertex
    // shader.
    if (key.twoSided)
        text += "    colour = facesFront ? sideColour(front, sideAlpha[0]) : sideColour(back, sideAlpha[1]);\n";
    else
        text += "    colour = sideColour(front, sideAlpha[0]);\n";
    return text + "}\n";
}

}  // namespace

ProgramKey programKey(const StripShading& shading, bool outline)
{
    // The lighting fields stay zero for an unlit strip, so unlit strips get the same key whatever
    // lights are set.
    ProgramKey key{};
    key.outline = outline;
    key.lighting = shading.lighting;
    // Outline ends already carry the normal or colour of the vertex they are lit at, so flat
    // shading needs no flat varying there.
    key.flat = !outline && shading.style.flatShading;
    key.flatQuads = key.flat && shading.style.kind == StripKind::quadStrip;
    if (shading.lighting) {
        const LightingUniforms& u = shading.lights;
        key.twoSided = u.twoSided;
        key.localViewer = u.localViewer;
        key.frontSpecular = u.specular[0];
        key.backSpecular = u.specular[1];
        key.lightCount = u.lightCount;
        for (std::int32_t i = 0; i < u.lightCount; ++i) {
            // One bit per light slot: slots 0 and 2 fixed give 1 | 4 = 5, which fixedBit reads
            // back.
            key.fixedTowards |= std::uint32_t{u.fixedTowards[i]} << i;
            key.fixedHalfway |= std::uint32_t{u.fixedHalfway[i]} << i;
        }
    }
    return key;
}

std::string vertexShaderSource(const ProgramKey& key)
{
    return key.outline ? outlineVertexShader(key) : fillVertexShader(key);
}

std::string fragmentShaderSource(const ProgramKey& key)
{
    // GLSL ES gives fragment shaders no default float precision, so it has to be stated.
    std::string text = "#version 300 es\nprecision highp float;\nout vec4 fragmentColour;\n";
    if (key.outline)
        return text + "in vec4 colour;\nvoid main() {\n    fragmentColour = colour;\n}\n";
    const std::string varying = key.flat ? "flat in vec4 " : "in vec4 ";
    text += varying + "frontColour;\n";
    // This mirrors the condition in fillVertexShader: backColour can be read only where that
    // shader writes it.
    if (key.lighting && key.twoSided)
        return text + varying +
               "backColour;\n"
               "void main() {\n    fragmentColour = gl_FrontFacing ? frontColour : backColour;\n}\n";
    return text + "void main() {\n    fragmentColour = frontColour;\n}\n";
}
