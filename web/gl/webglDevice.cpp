// The drawing device on WebGL 2.
//
// A frame's strips are kept in a vertex store (vertexStore.h), in the order
// the frame draws them; the GPU holds it in one buffer with one vertex
// array. The calls of a frame are held back until glFlush: then the device
// knows all of the frame's vertices, uploads what differs from the frame
// before (nothing while the mesh stays as it is, the spin included; a
// changed mesh once, into a buffer of exactly its size), and makes the
// frame's draws, each strip with the program for its state (shaderSource.h)
// and its uniforms, each set only when it differs from what the program
// holds.
//
// Outlines are drawn from the ends of their edges (outlineVertices.h), in a
// second buffer. Those are made from the store's vertices, so they need no
// copy of their own to be compared with: a strip's ends are made and
// uploaded again only when its vertices, their place, its kind or its
// shading changed (or the buffer's size did), at glFlush, one strip at a
// time.
//
// In the fill store every strip starts at an odd place, after a vertex of
// its own or of the strip before: the attributes of the place before are
// read from the same buffer one vertex back, and a strip drawn from an even
// first vertex keeps its places' parity in gl_VertexID.
//
// Without uploads a frame hands the browser only a few hundred bytes of
// commands, so nothing would hold the page back when the renderer is slower
// than the frame loop: frames would queue up without bound. Each frame ends
// with a fence, and a frame is drawn only once the frame before the last one
// has finished (else it waits, by reading a pixel): at most two in flight.
//
// The WebGL entry points are called by their emscripten_gl* names: the plain
// gl* names belong to the fixed-function layer.
#include "device.h"
#include "webglDevice.h"

#include <emscripten/emscripten.h>
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outlineVertices.h"
#include "shaderSource.h"
#include "stripAssembly.h"
#include "vertexStore.h"

namespace {

double webglMilliseconds = 0.0;
double compareMilliseconds = 0.0;

// Adds the time from its making to its end to a total.
struct Timer {
    double& total;
    double start = emscripten_get_now();
    ~Timer() { total += emscripten_get_now() - start; }
};

bool drawing = true;

// ---- Programs and their uniforms ----

enum Uniform {
    modelviewUniform,
    projectionUniform,
    normalMatrixUniform,
    sideBaseUniform,
    sideAlphaUniform,
    shininessUniform,
    lightPositionUniform,
    lightTowardsUniform,
    lightHalfwayUniform,
    frontDiffuseUniform,
    frontSpecularUniform,
    backDiffuseUniform,
    backSpecularUniform,
    frontLinesUniform,
    backLinesUniform,
    uniformCount
};

enum class UniformKind { matrix4, matrix3, vector4, vector3, scalar, flag };

struct UniformInfo {
    const char* name;
    UniformKind kind;
};

constexpr UniformInfo uniformInfo[uniformCount] = {
    {"modelview", UniformKind::matrix4},
    {"projection", UniformKind::matrix4},
    {"normalMatrix", UniformKind::matrix3},
    {"sideBase", UniformKind::vector3},
    {"sideAlpha", UniformKind::scalar},
    {"shininess", UniformKind::scalar},
    {"lightPosition", UniformKind::vector4},
    {"lightTowards", UniformKind::vector3},
    {"lightHalfway", UniformKind::vector3},
    {"frontDiffuseProduct", UniformKind::vector3},
    {"frontSpecularProduct", UniformKind::vector3},
    {"backDiffuseProduct", UniformKind::vector3},
    {"backSpecularProduct", UniformKind::vector3},
    {"frontLines", UniformKind::flag},
    {"backLines", UniformKind::flag},
};

struct Program {
    ProgramKey key;
    GLuint id;
    std::array<GLint, uniformCount> locations;
    std::array<std::vector<float>, uniformCount> values;  // as last set
};

std::vector<Program> programs;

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

// The program of this shape, made on first use.
Program& programFor(const ProgramKey& key)
{
    for (Program& program : programs)
        if (std::memcmp(&program.key, &key, sizeof key) == 0)
            return program;
    Program program{key, emscripten_glCreateProgram(), {}, {}};
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexShaderSource(key));
    const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentShaderSource(key));
    emscripten_glAttachShader(program.id, vertex);
    emscripten_glAttachShader(program.id, fragment);
    emscripten_glLinkProgram(program.id);
    emscripten_glDeleteShader(vertex);
    emscripten_glDeleteShader(fragment);
    for (int u = 0; u < uniformCount; ++u)
        program.locations[u] = emscripten_glGetUniformLocation(program.id, uniformInfo[u].name);
    programs.push_back(std::move(program));
    return programs.back();
}

// Sets a uniform (an array of count elements) unless it holds these values.
void setUniform(Program& program, Uniform u, const float* values, std::int32_t count)
{
    const GLint location = program.locations[u];
    if (location < 0 || count <= 0)
        return;
    const UniformKind kind = uniformInfo[u].kind;
    const std::size_t perElement = kind == UniformKind::matrix4   ? 16
                                   : kind == UniformKind::matrix3 ? 9
                                   : kind == UniformKind::vector4 ? 4
                                   : kind == UniformKind::vector3 ? 3
                                                                  : 1;
    std::vector<float>& held = program.values[u];
    const std::size_t size = perElement * static_cast<std::size_t>(count);
    if (held.size() == size && std::memcmp(held.data(), values, size * sizeof(float)) == 0)
        return;
    held.assign(values, values + size);
    switch (kind) {
    case UniformKind::matrix4: emscripten_glUniformMatrix4fv(location, count, GL_FALSE, values); break;
    case UniformKind::matrix3: emscripten_glUniformMatrix3fv(location, count, GL_FALSE, values); break;
    case UniformKind::vector4: emscripten_glUniform4fv(location, count, values); break;
    case UniformKind::vector3: emscripten_glUniform3fv(location, count, values); break;
    case UniformKind::scalar: emscripten_glUniform1fv(location, count, values); break;
    case UniformKind::flag: emscripten_glUniform1i(location, values[0] != 0.0f); break;
    }
}

void setShadingUniforms(Program& program, const StripShading& shading)
{
    setUniform(program, modelviewUniform, shading.modelview.m.data(), 1);
    setUniform(program, projectionUniform, shading.projection.m.data(), 1);
    if (!shading.lighting)
        return;
    // Mat3 is row-major; GL's uniforms are column-major.
    const std::array<float, 9>& n = shading.normalMatrix.m;
    const float columns[9] = {n[0], n[3], n[6], n[1], n[4], n[7], n[2], n[5], n[8]};
    setUniform(program, normalMatrixUniform, columns, 1);
    const LightingUniforms& u = shading.lights;
    setUniform(program, sideBaseUniform, u.base[0].data(), 2);
    setUniform(program, sideAlphaUniform, u.alpha.data(), 2);
    setUniform(program, shininessUniform, u.shininess.data(), 2);
    const std::int32_t lights = u.lightCount;
    setUniform(program, lightPositionUniform, u.position[0].data(), lights);
    setUniform(program, lightTowardsUniform, u.towards[0].data(), lights);
    setUniform(program, lightHalfwayUniform, u.halfway[0].data(), lights);
    setUniform(program, frontDiffuseUniform, u.diffuseProduct[0][0].data(), lights);
    setUniform(program, frontSpecularUniform, u.specularProduct[0][0].data(), lights);
    setUniform(program, backDiffuseUniform, u.diffuseProduct[1][0].data(), lights);
    setUniform(program, backSpecularUniform, u.specularProduct[1][0].data(), lights);
}

// ---- The stores on the GPU ----

struct GpuStore {
    GLuint buffer = 0;
    GLuint vertexArray = 0;
};

VertexStore<ObjectVertex> fillStore;
GpuStore fillGpu, outlineGpu;

// What a frame placed for each of its strips, by the strip's place in the
// frame: its vertices in the store and, when outlined, its edge ends in the
// outline buffer, made from those vertices. An outline whose vertices, their
// place, kind, shading and place of its own are all as in the frame before
// is the same as it was, and is not made again.
struct StripRecord {
    bool outlined = false;
    std::int64_t fillAt = 0;
    std::int32_t used = 0;  // vertices in the store
    StripStyle style{};
    std::int64_t outlineAt = 0, outlineSize = 0;
    bool outlineChanged = false;
};

std::vector<StripRecord> lastRecords, records;  // the frame before's, this frame's
std::int64_t outlineUsed = 0;             // this frame's ends
std::int64_t outlineGpuSize = 0;          // ends in the outline buffer
bool outlineGpuStale = false;             // it missed a frame's changes
std::vector<ObjectVertex> stripScratch;
std::vector<OutlineVertex> outlineScratch;

void attribute(GLuint location, GLint size, GLsizei stride, std::size_t offset)
{
    emscripten_glEnableVertexAttribArray(location);
    emscripten_glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offset));
}

void makeGpuStores()
{
    for (GpuStore* gpu : {&fillGpu, &outlineGpu}) {
        emscripten_glGenBuffers(1, &gpu->buffer);
        emscripten_glGenVertexArrays(1, &gpu->vertexArray);
        emscripten_glBindVertexArray(gpu->vertexArray);
        emscripten_glBindBuffer(GL_ARRAY_BUFFER, gpu->buffer);
        if (gpu == &fillGpu) {
            constexpr GLsizei stride = sizeof(ObjectVertex);
            // Drawn from the place before the strip: its own attributes one vertex on.
            attribute(fillPosition, 3, stride, stride + offsetof(ObjectVertex, position));
            attribute(fillNormalOrColour, 3, stride, stride + offsetof(ObjectVertex, normalOrColour));
            attribute(fillPreviousPosition, 3, stride, offsetof(ObjectVertex, position));
            attribute(fillPreviousNormal, 3, stride, offsetof(ObjectVertex, normalOrColour));
        } else {
            constexpr GLsizei stride = sizeof(OutlineVertex);
            for (GLuint c = 0; c < 3; ++c)
                attribute(outlineCorner0 + c, 3, stride, offsetof(OutlineVertex, corners) + c * 3 * sizeof(float));
            attribute(outlineNormalOrColour, 3, stride, offsetof(OutlineVertex, normalOrColour));
            attribute(outlineLitCorner, 1, stride, offsetof(OutlineVertex, litCorner));
        }
    }
    emscripten_glBindVertexArray(0);
}

// Uploads what the fill buffer lacks of the store.
void uploadFill(const StoreUpload& what)
{
    if (!what.whole && !what.ranges)
        return;
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, fillGpu.buffer);
    if (what.whole) {
        emscripten_glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(what.size * sizeof(ObjectVertex)),
                                what.size > 0 ? fillStore.held.data() : nullptr, GL_STATIC_DRAW);
        return;
    }
    for (const ElementRange& range : *what.ranges)
        emscripten_glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(range.first * sizeof(ObjectVertex)),
                                   static_cast<GLsizeiptr>((range.end - range.first) * sizeof(ObjectVertex)),
                                   fillStore.held.data() + range.first);
}

// Makes and uploads the outline ends that the buffer lacks: all of them
// into a buffer of the frame's size when that changed.
void uploadOutlines()
{
    const bool whole = outlineUsed != outlineGpuSize || outlineGpuStale;
    if (!whole && std::none_of(records.begin(), records.end(),
                               [](const StripRecord& strip) { return strip.outlineChanged; }))
        return;
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, outlineGpu.buffer);
    if (whole)
        emscripten_glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(outlineUsed * sizeof(OutlineVertex)),
                                nullptr, GL_STATIC_DRAW);
    for (const StripRecord& strip : records) {
        if (!strip.outlined || (!whole && !strip.outlineChanged))
            continue;
        // The strip's vertices as they came (the store holds a quad strip's pairwise swapped).
        const bool quads = strip.style.kind == StripKind::quadStrip;
        stripScratch.resize(static_cast<std::size_t>(strip.used));
        for (std::size_t k = 0; k < stripScratch.size(); ++k)
            stripScratch[k] = fillStore.held[static_cast<std::size_t>(strip.fillAt) + (quads ? k ^ 1 : k)];
        outlineScratch.resize(static_cast<std::size_t>(strip.outlineSize));
        for (std::size_t k = 0; k < outlineScratch.size(); ++k)
            outlineScratch[k] = outlineVertex(stripScratch.data(), strip.style, static_cast<std::int64_t>(k));
        emscripten_glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(strip.outlineAt * sizeof(OutlineVertex)),
                                   static_cast<GLsizeiptr>(outlineScratch.size() * sizeof(OutlineVertex)),
                                   outlineScratch.data());
    }
    outlineGpuSize = outlineUsed;
    outlineGpuStale = false;
}

// ---- The frame's calls, held until glFlush ----

enum class CommandKind { clear, viewport, depthTest, fill, outline };

struct Command {
    CommandKind kind;
    std::int32_t values[4];  // clear: colour, depth; viewport; depth test: on
    std::int64_t first, count;  // fill, outline: the vertices to draw
    std::size_t shading;        // fill, outline: into shadings
};

std::vector<Command> commands;
std::vector<StripShading> shadings;

const ObjectVertex noVertex{};

void startPlacing()
{
    // The place before the first strip.
    if (fillStore.used == 0)
        placeElements(fillStore, 1, [](std::int64_t) { return noVertex; });
}

bool sameStyle(const StripStyle& a, const StripStyle& b)
{
    return a.kind == b.kind && a.flatShading == b.flatShading;
}

// ---- Drawing the frame ----

struct DrawState {
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLenum frontFace = GL_CCW;
    GLenum culled = 0;  // 0: no face culled
};

DrawState drawState;
// Two frames in flight keep the renderer busy, one drawing while the next
// waits. More would let the page draw frames faster than the browser shows
// them: the renderer, busy with the page's frames, composites the page less
// often, and fewer of the frames drawn reach the screen.
constexpr std::size_t framesInFlight = 2;
std::array<GLsync, framesInFlight> inFlight{};  // the fences of the frames drawn, oldest first
std::size_t inFlightCount = 0;

void bindProgram(const Program& program)
{
    if (drawState.program != program.id) {
        emscripten_glUseProgram(program.id);
        drawState.program = program.id;
    }
}

void bindVertexArray(GLuint vertexArray)
{
    if (drawState.vertexArray != vertexArray) {
        emscripten_glBindVertexArray(vertexArray);
        drawState.vertexArray = vertexArray;
    }
}

void setFaces(GLenum frontFace, GLenum culled)
{
    if (drawState.frontFace != frontFace) {
        emscripten_glFrontFace(frontFace);
        drawState.frontFace = frontFace;
    }
    if (drawState.culled != culled) {
        if (culled == 0) {
            emscripten_glDisable(GL_CULL_FACE);
        } else {
            if (drawState.culled == 0)
                emscripten_glEnable(GL_CULL_FACE);
            emscripten_glCullFace(culled);
        }
        drawState.culled = culled;
    }
}

void drawFill(const Command& command)
{
    const StripShading& shading = shadings[command.shading];
    Program& program = programFor(programKey(shading, false));
    bindProgram(program);
    setShadingUniforms(program, shading);
    const StripStyle& style = shading.style;
    const GLenum culled = style.frontFill != PolygonFill::fill ? GL_FRONT
                          : style.backFill != PolygonFill::fill ? GL_BACK
                                                                : 0;
    setFaces(style.kind == StripKind::quadStrip ? GL_CW : GL_CCW, culled);
    bindVertexArray(fillGpu.vertexArray);
    emscripten_glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(command.first),
                            static_cast<GLsizei>(command.count));
}

void drawOutline(const Command& command)
{
    const StripShading& shading = shadings[command.shading];
    Program& program = programFor(programKey(shading, true));
    bindProgram(program);
    setShadingUniforms(program, shading);
    const float frontLines = shading.style.frontFill == PolygonFill::line ? 1.0f : 0.0f;
    const float backLines = shading.style.backFill == PolygonFill::line ? 1.0f : 0.0f;
    setUniform(program, frontLinesUniform, &frontLines, 1);
    setUniform(program, backLinesUniform, &backLines, 1);
    bindVertexArray(outlineGpu.vertexArray);
    emscripten_glDrawArrays(GL_LINES, static_cast<GLint>(command.first), static_cast<GLsizei>(command.count));
}

// Forgets the frames that have finished, oldest first.
void retireFinishedFrames()
{
    std::size_t done = 0;
    while (done < inFlightCount && emscripten_glClientWaitSync(inFlight[done], 0, 0, 0) != GL_TIMEOUT_EXPIRED)
        emscripten_glDeleteSync(inFlight[done++]);
    for (std::size_t k = done; k < inFlightCount; ++k)
        inFlight[k - done] = inFlight[k];
    inFlightCount -= done;
}

// Whether a frame may be drawn without waiting.
bool roomInFlight()
{
    retireFinishedFrames();
    return inFlightCount < framesInFlight;
}

// Waits until a frame may be drawn.
void waitForRoomInFlight()
{
    if (roomInFlight())
        return;
    // Reading a pixel waits for every draw so far.
    std::uint8_t pixel[4];
    emscripten_glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    for (std::size_t k = 0; k < inFlightCount; ++k)
        emscripten_glDeleteSync(inFlight[k]);
    inFlightCount = 0;
}

void drawFrame()
{
    static bool ready = false;
    if (!ready) {
        makeGpuStores();
        emscripten_glDepthFunc(GL_LESS);
        ready = true;
    }
    const Timer timer{webglMilliseconds};
    waitForRoomInFlight();
    uploadFill(finishPlacing(fillStore, true));
    uploadOutlines();
    for (const Command& command : commands) {
        switch (command.kind) {
        case CommandKind::clear: {
            const GLbitfield mask = (command.values[0] ? GL_COLOR_BUFFER_BIT : 0u) |
                                    (command.values[1] ? GL_DEPTH_BUFFER_BIT : 0u);
            if (mask != 0)
                emscripten_glClear(mask);
            break;
        }
        case CommandKind::viewport:
            emscripten_glViewport(command.values[0], command.values[1], command.values[2], command.values[3]);
            break;
        case CommandKind::depthTest:
            if (command.values[0])
                emscripten_glEnable(GL_DEPTH_TEST);
            else
                emscripten_glDisable(GL_DEPTH_TEST);
            break;
        case CommandKind::fill: drawFill(command); break;
        case CommandKind::outline: drawOutline(command); break;
        }
    }
    inFlight[inFlightCount++] = emscripten_glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sent to the renderer at once, fence and all, rather than whenever the
    // browser next flushes: the renderer starts on the frame now, and the
    // fence can signal.
    emscripten_glFlush();
}

}  // namespace

double deviceWebglMilliseconds() { return webglMilliseconds; }
double deviceCompareMilliseconds() { return compareMilliseconds; }
void resetDeviceMilliseconds()
{
    webglMilliseconds = 0.0;
    compareMilliseconds = 0.0;
}
void setDeviceDrawing(bool on) { drawing = on; }

bool deviceFrameDue()
{
    const Timer timer{webglMilliseconds};
    return roomInFlight();
}

std::int64_t deviceGpuVertexBytes()
{
    return fillStore.gpuSize * std::int64_t{sizeof(ObjectVertex)} +
           outlineGpuSize * std::int64_t{sizeof(OutlineVertex)};
}

std::int64_t deviceComparedBytes()
{
    return static_cast<std::int64_t>(fillStore.held.size() * sizeof(ObjectVertex));
}

void deviceClear(bool colour, bool depth)
{
    commands.push_back({CommandKind::clear, {colour, depth, 0, 0}, 0, 0, 0});
}

void deviceViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    commands.push_back({CommandKind::viewport, {x, y, width, height}, 0, 0, 0});
}

void deviceSetDepthTest(bool on) { commands.push_back({CommandKind::depthTest, {on, 0, 0, 0}, 0, 0, 0}); }

void deviceDrawStrip(const ObjectVertex* vertices, std::int32_t count, const StripShading& shading)
{
    const StripStyle& style = shading.style;
    const std::int32_t polygons = stripPolygonCount(style.kind, count);
    if (polygons == 0)
        return;
    const bool quads = style.kind == StripKind::quadStrip;
    const bool fills = style.frontFill == PolygonFill::fill || style.backFill == PolygonFill::fill;
    const bool outlines = style.frontFill == PolygonFill::line || style.backFill == PolygonFill::line;
    const std::size_t slot = records.size();
    records.emplace_back();
    if (!fills && !outlines)
        return;

    // A quad strip's vertices pairwise swapped; its last unpaired one is unused.
    const std::int32_t used = quads ? 2 * (polygons + 1) : count;
    std::int64_t fillAt;
    {
        const Timer timer{compareMilliseconds};
        startPlacing();
        if (fillStore.used % 2 == 0)
            placeElements(fillStore, 1, [](std::int64_t) { return noVertex; });
        fillAt = placeElements(fillStore, used, [&](std::int64_t k) { return vertices[quads ? k ^ 1 : k]; });
    }
    const bool fillUnchanged = placedUnchanged(fillStore, fillAt);
    shadings.push_back(shading);
    if (fills)
        commands.push_back({CommandKind::fill, {}, fillAt - 1, used, shadings.size() - 1});
    if (outlines) {
        const std::int64_t size = outlineVertexCount(style.kind, count);
        const StripRecord last = slot < lastRecords.size() ? lastRecords[slot] : StripRecord{};
        const bool asBefore = last.outlined && fillUnchanged && last.fillAt == fillAt && last.used == used &&
                              sameStyle(last.style, style) && last.outlineAt == outlineUsed;
        records[slot] = {true, fillAt, used, style, outlineUsed, size, !asBefore};
        commands.push_back({CommandKind::outline, {}, outlineUsed, size, shadings.size() - 1});
        outlineUsed += size;
    }
}

void deviceFlush()
{
    // Nothing since the last flush: there is no frame to finish.
    if (commands.empty() && records.empty())
        return;
    if (drawing) {
        drawFrame();
        commands.clear();
    } else {
        finishPlacing(fillStore, false);
        for (const StripRecord& strip : records)
            outlineGpuStale = outlineGpuStale || strip.outlineChanged;
        outlineGpuStale = outlineGpuStale || outlineUsed != outlineGpuSize;
        // The state the frame set holds for the frames after it.
        commands.erase(std::remove_if(commands.begin(), commands.end(),
                                      [](const Command& c) {
                                          return c.kind != CommandKind::viewport && c.kind != CommandKind::depthTest;
                                      }),
                       commands.end());
    }
    restartPlacing(fillStore);
    outlineUsed = 0;
    shadings.clear();
    lastRecords.swap(records);
    records.clear();
}
