// The drawing device on WebGL 2.
//
// Each strip's vertices live in a vertex buffer of their own, one per slot
// (its place in the frame), in object space: positions and normals, then
// the colours when they vary along the strip. A strip is uploaded only when
// the layer says its vertices changed (or the slot holds nothing yet), into
// storage of exactly its size; while the mesh stays as it is, a frame
// uploads nothing, the spin included. Slots the frame no longer draws are
// deleted. The GPU holds one copy of the mesh's vertices.
//
// The vertex shader does what fixed-function GL does per vertex: the
// modelview and projection (the page's picture matrix folded into it), the
// normal into eye space, and the lighting equation of lightingEquation.h,
// for both sides when the light model is two-sided; the fragment shader
// takes the side the triangle shows (gl_FrontFacing). Flat shading takes
// the colour of each triangle's last vertex, which is GL 1.x's provoking
// vertex for a strip's triangles and, as the quads are split, for its quads.
//
// Quad strips are drawn as indexed triangles from one shared index buffer
// (render/stripOrder.h's split); triangle strips as they are. Outlines are
// drawn one polygon per instance: the polygon's corners come in as
// attributes read from the same vertex buffer, so the shader knows the
// polygon's facing (its signed area on the screen, as GL decides it) and
// its provoking vertex, and draws its edges in that side's colour.
//
// A frame now hands the browser only a few hundred bytes of commands, so
// nothing holds the page back when the renderer is slower than the frame
// loop: frames would queue up in the GPU process without bound, and a read
// of the canvas wait for all of them. Each frame ends with a fence; a frame
// starts only once the frame before the last one has finished on the GPU
// (else it waits for it, by reading a pixel), so at most two frames are in flight.
//
// The state is set as uniforms, each only when it differs from what the
// program has: within a frame only the material changes between passes.
//
// The WebGL entry points are called by their emscripten_gl* names: the plain
// gl* names belong to the fixed-function layer.
#include "device.h"
#include "webglDevice.h"

#include <emscripten/emscripten.h>
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lightingEquation.h"
#include "render/stripOrder.h"

namespace {

// The uniforms of both programs, and the lighting they feed.
constexpr const char* shaderUniforms =
    "uniform mat4 modelview;\n"
    "uniform mat4 projection;\n"
    "uniform mat3 normalMatrix;\n"
    "uniform bool lighting;\n"
    "uniform bool twoSided;\n"
    "uniform bool flatShading;\n"
    "uniform int lightCount;\n"
    "uniform vec4 lightPosition[8];\n"
    "uniform vec4 lightAmbient[8];\n"
    "uniform vec4 lightDiffuse[8];\n"
    "uniform vec4 lightSpecular[8];\n"
    "uniform vec4 materialAmbient[2];\n"
    "uniform vec4 materialDiffuse[2];\n"
    "uniform vec4 materialSpecular[2];\n"
    "uniform vec4 materialEmission[2];\n"
    "uniform float materialShininess[2];\n"
    "uniform vec4 lightModelAmbient;\n"
    "uniform bool localViewer;\n";

constexpr const char* shaderOutputs =
    "out vec4 frontColour;\n"
    "out vec4 backColour;\n"
    "flat out vec4 frontFlat;\n"
    "flat out vec4 backFlat;\n";

// Filled triangles: one vertex, lit for both sides.
constexpr const char* fillShaderMain =
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec3 normal;\n"
    "layout(location = 2) in vec4 colour;\n"
    "void main() {\n"
    "    vec4 eye = modelview * vec4(position, 1.0);\n"
    "    gl_Position = projection * eye;\n"
    "    vec4 front = colour;\n"
    "    vec4 back = colour;\n"
    "    if (lighting) {\n"
    "        vec3 n = normalMatrix * normal;\n"
    "        front = litColour(eye.xyz, n, 0);\n"
    "        back = twoSided ? litColour(eye.xyz, -n, 1) : front;\n"
    "    }\n"
    "    frontColour = front;\n"
    "    backColour = back;\n"
    "    frontFlat = front;\n"
    "    backFlat = back;\n"
    "}\n";

// Outline edges: instance k is polygon k of the strip, its vertices from the
// polygon's first on in the attributes of corners 0 to 3 (3 unused for a
// triangle strip); vertex 2e and 2e + 1 of the instance are the ends of its
// edge e. The corners in order round the polygon, as render/stripOrder.h
// has them: triangle k (k, k+1, k+2), turned back to (k+1, k, k+2) when k
// is odd; quad m (2m, 2m+1, 2m+3, 2m+2). Either way the third corner in
// that order is the provoking vertex.
constexpr const char* lineShaderMain =
    "layout(location = 0) in vec3 position0;\n"
    "layout(location = 1) in vec3 normal0;\n"
    "layout(location = 2) in vec4 colour0;\n"
    "layout(location = 3) in vec3 position1;\n"
    "layout(location = 4) in vec3 normal1;\n"
    "layout(location = 5) in vec4 colour1;\n"
    "layout(location = 6) in vec3 position2;\n"
    "layout(location = 7) in vec3 normal2;\n"
    "layout(location = 8) in vec4 colour2;\n"
    "layout(location = 9) in vec3 position3;\n"
    "layout(location = 10) in vec3 normal3;\n"
    "layout(location = 11) in vec4 colour3;\n"
    "uniform bool quads;\n"
    "uniform bool frontAsLines;\n"
    "uniform bool backAsLines;\n"
    "void main() {\n"
    "    int cornerCount = quads ? 4 : 3;\n"
    "    vec3 p[4];\n"
    "    vec3 n[4];\n"
    "    vec4 c[4];\n"
    "    if (quads) {\n"
    "        p = vec3[4](position0, position1, position3, position2);\n"
    "        n = vec3[4](normal0, normal1, normal3, normal2);\n"
    "        c = vec4[4](colour0, colour1, colour3, colour2);\n"
    "    } else if (gl_InstanceID % 2 == 1) {\n"
    "        p = vec3[4](position1, position0, position2, position2);\n"
    "        n = vec3[4](normal1, normal0, normal2, normal2);\n"
    "        c = vec4[4](colour1, colour0, colour2, colour2);\n"
    "    } else {\n"
    "        p = vec3[4](position0, position1, position2, position2);\n"
    "        n = vec3[4](normal0, normal1, normal2, normal2);\n"
    "        c = vec4[4](colour0, colour1, colour2, colour2);\n"
    "    }\n"
    // The facing: twice the signed area in normalised device coordinates.
    "    vec4 clip[4];\n"
    "    for (int k = 0; k < cornerCount; ++k)\n"
    "        clip[k] = projection * (modelview * vec4(p[k], 1.0));\n"
    "    float area = 0.0;\n"
    "    for (int k = 0; k < cornerCount; ++k) {\n"
    "        vec4 a = clip[k];\n"
    "        vec4 b = clip[(k + 1) % cornerCount];\n"
    "        area += (a.x / a.w) * (b.y / b.w) - (b.x / b.w) * (a.y / a.w);\n"
    "    }\n"
    "    bool front = area > 0.0;\n"
    "    int corner = (gl_VertexID / 2 + gl_VertexID % 2) % cornerCount;\n"
    "    vec4 colour = vec4(0.0);\n"
    "    if (front ? frontAsLines : backAsLines) {\n"
    "        gl_Position = clip[corner];\n"
    "        int source = flatShading ? 2 : corner;\n"
    "        colour = c[source];\n"
    "        if (lighting) {\n"
    "            vec3 eye = (modelview * vec4(p[source], 1.0)).xyz;\n"
    "            vec3 normal = normalMatrix * n[source];\n"
    "            colour = front || !twoSided ? litColour(eye, normal, 0) : litColour(eye, -normal, 1);\n"
    "        }\n"
    "    } else {\n"
    // The polygon is not outlined: both ends of the edge outside the view.
    "        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);\n"
    "    }\n"
    "    frontColour = colour;\n"
    "    backColour = colour;\n"
    "    frontFlat = colour;\n"
    "    backFlat = colour;\n"
    "}\n";

constexpr const char* fragmentShaderSource =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform bool flatShading;\n"
    "in vec4 frontColour;\n"
    "in vec4 backColour;\n"
    "flat in vec4 frontFlat;\n"
    "flat in vec4 backFlat;\n"
    "out vec4 fragmentColour;\n"
    "void main() {\n"
    "    if (flatShading)\n"
    "        fragmentColour = gl_FrontFacing ? frontFlat : backFlat;\n"
    "    else\n"
    "        fragmentColour = gl_FrontFacing ? frontColour : backColour;\n"
    "}\n";

constexpr GLsizei vertexBytes = sizeof(ObjectVertex);
constexpr GLsizei colourBytes = sizeof(Float4);
constexpr GLuint colourLocation = 2;  // of the fill program; corner c's is 3c + 2 for outlines

// A uniform and the value its program holds, as set last.
struct Uniform {
    GLint location = -1;
    std::vector<float> value;
};

struct Program {
    GLuint program = 0;
    Uniform modelview, projection, normalMatrix, lighting, twoSided, flatShading, lightCount, lightPosition,
        lightAmbient, lightDiffuse, lightSpecular, materialAmbient, materialDiffuse, materialSpecular,
        materialEmission, materialShininess, lightModelAmbient, localViewer, quads, frontAsLines, backAsLines;
};

// What the device keeps of one slot.
struct GpuStrip {
    GLuint buffer = 0;
    GLuint fillArray = 0;
    GLuint lineArray = 0;
    bool valid = false;  // the buffer holds the slot's vertices as last drawn
    std::int32_t count = 0;
    bool colours = false;
    std::int64_t bytes = 0;
    bool fillPointed = false;  // fillArray reads count and colours as they are
    int linePointedKind = -1;  // lineArray reads them for this strip kind
};

double webglMilliseconds = 0.0;

// Adds the time from its making to its end to the WebGL time.
struct WebglTimer {
    double start = emscripten_get_now();
    ~WebglTimer() { webglMilliseconds += emscripten_get_now() - start; }
};

bool drawing = true;
bool ready = false;
Program fill, outline;
GLuint quadIndices = 0;
std::int32_t quadIndexCount = 0;  // indices the buffer holds
std::vector<GpuStrip> strips;
GLsync frameFences[2] = {nullptr, nullptr};  // the last frame's, and the one before
GLuint currentProgram = 0;
int cullMode = -1;  // 0 none, else the face culled
float genericColour[12][4];
bool genericColourSet[12] = {};

GLuint compileShader(GLenum type, const std::string& source)
{
    const GLuint shader = emscripten_glCreateShader(type);
    const char* text = source.c_str();
    emscripten_glShaderSource(shader, 1, &text, nullptr);
    emscripten_glCompileShader(shader);
    GLint ok = 0;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        emscripten_glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "WebGL shader: %s\n", log);
    }
    return shader;
}

void makeProgram(Program& p, const char* main)
{
    const std::string vertex = std::string("#version 300 es\nprecision highp float;\nprecision highp int;\n") +
                               shaderUniforms + shaderOutputs + lightingEquationText + "\n" + main;
    p.program = emscripten_glCreateProgram();
    emscripten_glAttachShader(p.program, compileShader(GL_VERTEX_SHADER, vertex));
    emscripten_glAttachShader(p.program, compileShader(GL_FRAGMENT_SHADER, fragmentShaderSource));
    emscripten_glLinkProgram(p.program);
    GLint ok = 0;
    emscripten_glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        emscripten_glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
        std::fprintf(stderr, "WebGL program: %s\n", log);
    }
    const auto locate = [&](Uniform& u, const char* name) {
        u.location = emscripten_glGetUniformLocation(p.program, name);
    };
    locate(p.modelview, "modelview");
    locate(p.projection, "projection");
    locate(p.normalMatrix, "normalMatrix");
    locate(p.lighting, "lighting");
    locate(p.twoSided, "twoSided");
    locate(p.flatShading, "flatShading");
    locate(p.lightCount, "lightCount");
    locate(p.lightPosition, "lightPosition");
    locate(p.lightAmbient, "lightAmbient");
    locate(p.lightDiffuse, "lightDiffuse");
    locate(p.lightSpecular, "lightSpecular");
    locate(p.materialAmbient, "materialAmbient");
    locate(p.materialDiffuse, "materialDiffuse");
    locate(p.materialSpecular, "materialSpecular");
    locate(p.materialEmission, "materialEmission");
    locate(p.materialShininess, "materialShininess");
    locate(p.lightModelAmbient, "lightModelAmbient");
    locate(p.localViewer, "localViewer");
    locate(p.quads, "quads");
    locate(p.frontAsLines, "frontAsLines");
    locate(p.backAsLines, "backAsLines");
}

// Made on first use, once the context exists (glutCreateWindow made it).
void setUp()
{
    if (ready)
        return;
    makeProgram(fill, fillShaderMain);
    makeProgram(outline, lineShaderMain);
    emscripten_glGenBuffers(1, &quadIndices);
    emscripten_glDepthFunc(GL_LESS);
    ready = true;
}

// Notes these values as u's and returns true unless the program holds them
// already (the caller then sets them).
bool changedValue(Uniform& u, const float* values, std::size_t count)
{
    if (u.location < 0)
        return false;
    if (u.value.size() == count && std::memcmp(u.value.data(), values, count * sizeof(float)) == 0)
        return false;
    u.value.assign(values, values + count);
    return true;
}

void setVectors(Uniform& u, const float* values, int size, int count)
{
    if (!changedValue(u, values, static_cast<std::size_t>(size * count)))
        return;
    if (size == 4)
        emscripten_glUniform4fv(u.location, count, values);
    else
        emscripten_glUniform1fv(u.location, count, values);
}

void setInteger(Uniform& u, int value)
{
    const float asFloat = static_cast<float>(value);
    if (changedValue(u, &asFloat, 1))
        emscripten_glUniform1i(u.location, value);
}

void setState(Program& p, const StripShading& s, bool outlines)
{
    if (currentProgram != p.program) {
        emscripten_glUseProgram(p.program);
        currentProgram = p.program;
    }
    if (changedValue(p.modelview, s.modelview.m.data(), 16))
        emscripten_glUniformMatrix4fv(p.modelview.location, 1, GL_FALSE, s.modelview.m.data());
    if (changedValue(p.projection, s.projection.m.data(), 16))
        emscripten_glUniformMatrix4fv(p.projection.location, 1, GL_FALSE, s.projection.m.data());
    setInteger(p.lighting, s.lighting);
    setInteger(p.flatShading, s.style.flatShading);
    if (outlines) {
        setInteger(p.quads, s.style.kind == StripKind::quadStrip);
        setInteger(p.frontAsLines, s.style.frontFill == PolygonFill::line);
        setInteger(p.backAsLines, s.style.backFill == PolygonFill::line);
    }
    if (!s.lighting)
        return;
    // Row-major: handed over transposed.
    if (changedValue(p.normalMatrix, s.normalMatrix.m.data(), 9))
        emscripten_glUniformMatrix3fv(p.normalMatrix.location, 1, GL_TRUE, s.normalMatrix.m.data());
    const LightingSetUp& l = s.lights;
    setInteger(p.twoSided, l.model.twoSided);
    setInteger(p.localViewer, l.model.localViewer);
    setInteger(p.lightCount, l.lightCount);
    setVectors(p.lightModelAmbient, l.model.ambient.data(), 4, 1);
    float position[lightLimit][4] = {}, ambient[lightLimit][4] = {}, diffuse[lightLimit][4] = {},
          specular[lightLimit][4] = {};
    for (std::int32_t i = 0; i < l.lightCount; ++i)
        for (int k = 0; k < 4; ++k) {
            position[i][k] = l.lights[i].eyePosition[k];
            ambient[i][k] = l.lights[i].ambient[k];
            diffuse[i][k] = l.lights[i].diffuse[k];
            specular[i][k] = l.lights[i].specular[k];
        }
    setVectors(p.lightPosition, position[0], 4, lightLimit);
    setVectors(p.lightAmbient, ambient[0], 4, lightLimit);
    setVectors(p.lightDiffuse, diffuse[0], 4, lightLimit);
    setVectors(p.lightSpecular, specular[0], 4, lightLimit);
    float mAmbient[2][4], mDiffuse[2][4], mSpecular[2][4], mEmission[2][4], shininess[2];
    for (int side = 0; side < 2; ++side) {
        const MaterialFace& m = l.materials[side];
        for (int k = 0; k < 4; ++k) {
            mAmbient[side][k] = m.ambient[k];
            mDiffuse[side][k] = m.diffuse[k];
            mSpecular[side][k] = m.specular[k];
            mEmission[side][k] = m.emission[k];
        }
        shininess[side] = m.shininess;
    }
    setVectors(p.materialAmbient, mAmbient[0], 4, 2);
    setVectors(p.materialDiffuse, mDiffuse[0], 4, 2);
    setVectors(p.materialSpecular, mSpecular[0], 4, 2);
    setVectors(p.materialEmission, mEmission[0], 4, 2);
    setVectors(p.materialShininess, shininess, 1, 2);
}

// The colour of every vertex, for a strip that carries none: the value an
// attribute with no array gives.
void setGenericColour(GLuint location, const Float4& colour)
{
    if (genericColourSet[location] && std::memcmp(genericColour[location], colour.data(), sizeof(Float4)) == 0)
        return;
    std::memcpy(genericColour[location], colour.data(), sizeof(Float4));
    genericColourSet[location] = true;
    emscripten_glVertexAttrib4fv(location, colour.data());
}

void pointAttribute(GLuint location, GLint size, GLsizei stride, std::int64_t offset, GLuint divisor)
{
    emscripten_glEnableVertexAttribArray(location);
    emscripten_glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(static_cast<std::intptr_t>(offset)));
    emscripten_glVertexAttribDivisor(location, divisor);
}

// The quad strip's triangles for quads 0 .. quadCount - 1, from one index
// buffer that grows (to twice what is asked) when a longer strip comes.
void ensureQuadIndices(std::int32_t quadCount)
{
    if (6 * quadCount <= quadIndexCount)
        return;
    const std::int32_t quads = 2 * quadCount;
    std::vector<std::uint32_t> indices;
    indices.reserve(static_cast<std::size_t>(6 * quads));
    for (std::int32_t m = 0; m < quads; ++m)
        for (const auto& triangle : quadStripTriangles(m))
            for (const std::int32_t v : triangle)
                indices.push_back(static_cast<std::uint32_t>(v));
    emscripten_glBindVertexArray(0);
    emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
    emscripten_glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                            GL_STATIC_DRAW);
    quadIndexCount = static_cast<std::int32_t>(indices.size());
}

void upload(GpuStrip& g, const StripDraw& draw)
{
    const std::int64_t vertices = std::int64_t(draw.count) * vertexBytes;
    const std::int64_t bytes = vertices + (draw.colours ? std::int64_t(draw.count) * colourBytes : 0);
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, g.buffer);
    // New storage each time: the frame before may still be drawing from the old.
    emscripten_glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    emscripten_glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices), draw.vertices);
    if (draw.colours)
        emscripten_glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertices),
                                   static_cast<GLsizeiptr>(bytes - vertices), draw.colours);
    if (g.count != draw.count || g.colours != (draw.colours != nullptr)) {
        g.fillPointed = false;
        g.linePointedKind = -1;
    }
    g.count = draw.count;
    g.colours = draw.colours != nullptr;
    g.bytes = bytes;
    g.valid = true;
}

void drawFilled(GpuStrip& g, const StripDraw& draw)
{
    const StripShading& s = *draw.shading;
    const bool front = s.style.frontFill == PolygonFill::fill, back = s.style.backFill == PolygonFill::fill;
    if (!front && !back)
        return;
    const bool quads = s.style.kind == StripKind::quadStrip;
    const std::int32_t quadCount = quadStripQuadCount(draw.count);
    if (quads)
        ensureQuadIndices(quadCount);
    setState(fill, s, false);
    emscripten_glBindVertexArray(g.fillArray);
    if (!g.fillPointed) {
        emscripten_glBindBuffer(GL_ARRAY_BUFFER, g.buffer);
        pointAttribute(0, 3, vertexBytes, 0, 0);
        pointAttribute(1, 3, vertexBytes, 12, 0);
        if (g.colours)
            pointAttribute(colourLocation, 4, colourBytes, std::int64_t(g.count) * vertexBytes, 0);
        else
            emscripten_glDisableVertexAttribArray(colourLocation);
        emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
        g.fillPointed = true;
    }
    if (!g.colours)
        setGenericColour(colourLocation, s.colour);
    // Polygons of the side drawn otherwise are culled here.
    const int cull = front && back ? 0 : front ? GL_BACK : GL_FRONT;
    if (cull != cullMode) {
        if (cull == 0) {
            emscripten_glDisable(GL_CULL_FACE);
        } else {
            emscripten_glEnable(GL_CULL_FACE);
            emscripten_glCullFace(static_cast<GLenum>(cull));
        }
        cullMode = cull;
    }
    if (quads)
        emscripten_glDrawElements(GL_TRIANGLES, 6 * quadCount, GL_UNSIGNED_INT, nullptr);
    else
        emscripten_glDrawArrays(GL_TRIANGLE_STRIP, 0, draw.count);
}

void drawOutlines(GpuStrip& g, const StripDraw& draw)
{
    const StripShading& s = *draw.shading;
    if (s.style.frontFill != PolygonFill::line && s.style.backFill != PolygonFill::line)
        return;
    const bool quads = s.style.kind == StripKind::quadStrip;
    const std::int32_t polygons = quads ? quadStripQuadCount(draw.count) : stripTriangleCount(draw.count);
    if (polygons == 0)
        return;
    const int corners = quads ? 4 : 3, step = quads ? 2 : 1;
    setState(outline, s, true);
    emscripten_glBindVertexArray(g.lineArray);
    if (g.linePointedKind != static_cast<int>(s.style.kind)) {
        emscripten_glBindBuffer(GL_ARRAY_BUFFER, g.buffer);
        for (int c = 0; c < 4; ++c) {
            const GLuint base = static_cast<GLuint>(3 * c);
            if (c >= corners) {
                for (GLuint k = 0; k < 3; ++k)
                    emscripten_glDisableVertexAttribArray(base + k);
                continue;
            }
            pointAttribute(base, 3, step * vertexBytes, std::int64_t(c) * vertexBytes, 1);
            pointAttribute(base + 1, 3, step * vertexBytes, std::int64_t(c) * vertexBytes + 12, 1);
            if (g.colours)
                pointAttribute(base + 2, 4, step * colourBytes,
                               std::int64_t(g.count) * vertexBytes + std::int64_t(c) * colourBytes, 1);
            else
                emscripten_glDisableVertexAttribArray(base + 2);
        }
        g.linePointedKind = static_cast<int>(s.style.kind);
    }
    if (!g.colours)
        for (int c = 0; c < corners; ++c)
            setGenericColour(static_cast<GLuint>(3 * c + 2), s.colour);
    emscripten_glDrawArraysInstanced(GL_LINES, 0, 2 * corners, polygons);
}

void deleteStrip(GpuStrip& g)
{
    emscripten_glDeleteBuffers(1, &g.buffer);
    emscripten_glDeleteVertexArrays(1, &g.fillArray);
    emscripten_glDeleteVertexArrays(1, &g.lineArray);
}

}  // namespace

double deviceWebglMilliseconds() { return webglMilliseconds; }
void resetDeviceWebglMilliseconds() { webglMilliseconds = 0.0; }
void setDeviceDrawing(bool on) { drawing = on; }

std::int64_t deviceVertexBytes()
{
    std::int64_t bytes = 0;
    for (const GpuStrip& g : strips)
        bytes += g.bytes;
    return bytes;
}

void deviceClear(bool colour, bool depth)
{
    setUp();
    const WebglTimer timer;
    if (drawing) {
        // The frame before last must be done before this one starts.
        if (GLsync older = frameFences[1]) {
            if (emscripten_glClientWaitSync(older, 0, 0, 0) == GL_TIMEOUT_EXPIRED) {
                // Reading a pixel waits until the drawing so far is done.
                unsigned char pixel[4];
                emscripten_glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            }
            emscripten_glDeleteSync(older);
        }
        frameFences[1] = frameFences[0];
        frameFences[0] = emscripten_glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    GLbitfield mask = 0;
    if (colour)
        mask |= GL_COLOR_BUFFER_BIT;
    if (depth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (mask != 0)
        emscripten_glClear(mask);
}

void deviceViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    setUp();
    emscripten_glViewport(x, y, width, height);
}

void deviceSetDepthTest(bool on)
{
    setUp();
    if (on)
        emscripten_glEnable(GL_DEPTH_TEST);
    else
        emscripten_glDisable(GL_DEPTH_TEST);
}

void deviceDrawStrip(const StripDraw& draw)
{
    if (draw.count <= 0 || draw.slot < 0)
        return;
    if (!drawing) {
        // Dropped: the slot's buffer no longer holds the strip if it changed.
        if (draw.changed && draw.slot < static_cast<std::int32_t>(strips.size()))
            strips[static_cast<std::size_t>(draw.slot)].valid = false;
        return;
    }
    setUp();
    const WebglTimer timer;
    while (static_cast<std::int32_t>(strips.size()) <= draw.slot) {
        GpuStrip g;
        emscripten_glGenBuffers(1, &g.buffer);
        emscripten_glGenVertexArrays(1, &g.fillArray);
        emscripten_glGenVertexArrays(1, &g.lineArray);
        strips.push_back(g);
    }
    GpuStrip& g = strips[static_cast<std::size_t>(draw.slot)];
    if (draw.changed || !g.valid)
        upload(g, draw);
    drawFilled(g, draw);
    drawOutlines(g, draw);
}

void deviceReleaseStrips(std::int32_t first)
{
    if (first < 0 || first >= static_cast<std::int32_t>(strips.size()))
        return;
    const WebglTimer timer;
    for (std::size_t k = static_cast<std::size_t>(first); k < strips.size(); ++k)
        deleteStrip(strips[k]);
    strips.resize(static_cast<std::size_t>(first));
}
