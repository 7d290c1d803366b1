// The drawing device on WebGL 2.
//
// The layer above has already transformed and lit every vertex, so the one
// shader program only passes clip coordinates and colours through. Vertices
// go into two vertex buffers used in turn, one per frame: within a frame each
// draw appends behind the previous one, so no draw overwrites data that an
// earlier draw of the same frame still reads, and the buffer the browser may
// still be reading from the last frame is not touched. A buffer only grows
// (to the largest frame seen); nothing else is allocated per frame.
//
// The WebGL entry points are called by their emscripten_gl* names: the plain
// gl* names belong to the fixed-function layer.
#include "device.h"
#include "webglDevice.h"

#include <emscripten/emscripten.h>
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>

#include <cstddef>
#include <cstdio>

namespace {

constexpr const char* vertexShaderSource =
    "#version 300 es\n"
    "layout(location = 0) in vec4 clipPosition;\n"
    "layout(location = 1) in vec4 vertexColour;\n"
    "out vec4 colour;\n"
    "void main() {\n"
    "    gl_Position = clipPosition;\n"
    "    colour = vertexColour;\n"
    "}\n";

constexpr const char* fragmentShaderSource =
    "#version 300 es\n"
    "precision highp float;\n"
    "in vec4 colour;\n"
    "out vec4 fragmentColour;\n"
    "void main() {\n"
    "    fragmentColour = colour;\n"
    "}\n";

struct FrameBuffer {
    GLuint buffer = 0;
    GLuint vertexArray = 0;
    std::int32_t capacity = 0;  // in vertices
};

double webglMilliseconds = 0.0;

// Adds the time from its making to its end to the WebGL time.
struct WebglTimer {
    double start = emscripten_get_now();
    ~WebglTimer() { webglMilliseconds += emscripten_get_now() - start; }
};

bool drawing = true;
bool ready = false;
FrameBuffer buffers[2];
int current = 0;            // the buffer this frame writes into
std::int32_t used = 0;      // vertices written into it so far this frame

GLuint compileShader(GLenum type, const char* source)
{
    const GLuint shader = emscripten_glCreateShader(type);
    emscripten_glShaderSource(shader, 1, &source, nullptr);
    emscripten_glCompileShader(shader);
    GLint ok = 0;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        emscripten_glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "WebGL shader: %s\n", log);
    }
    return shader;
}

void attachVertexLayout(FrameBuffer& frame)
{
    emscripten_glGenBuffers(1, &frame.buffer);
    emscripten_glGenVertexArrays(1, &frame.vertexArray);
    emscripten_glBindVertexArray(frame.vertexArray);
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, frame.buffer);
    constexpr GLsizei stride = sizeof(DeviceVertex);
    emscripten_glEnableVertexAttribArray(0);
    emscripten_glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offsetof(DeviceVertex, clip)));
    emscripten_glEnableVertexAttribArray(1);
    emscripten_glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offsetof(DeviceVertex, colour)));
}

// Made on first use, once the context exists (glutCreateWindow made it).
void setUp()
{
    if (ready)
        return;
    const GLuint program = emscripten_glCreateProgram();
    emscripten_glAttachShader(program, compileShader(GL_VERTEX_SHADER, vertexShaderSource));
    emscripten_glAttachShader(program, compileShader(GL_FRAGMENT_SHADER, fragmentShaderSource));
    emscripten_glLinkProgram(program);
    emscripten_glUseProgram(program);
    for (FrameBuffer& frame : buffers)
        attachVertexLayout(frame);
    emscripten_glDepthFunc(GL_LESS);
    ready = true;
}

void draw(GLenum mode, const DeviceVertex* vertices, std::int32_t count)
{
    if (count <= 0 || !drawing)
        return;
    setUp();
    const WebglTimer timer;
    FrameBuffer& frame = buffers[current];
    emscripten_glBindVertexArray(frame.vertexArray);
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, frame.buffer);
    if (used + count > frame.capacity) {
        // Grow to twice what this frame needs so far. The draws already
        // issued keep the storage they were given; this frame's earlier
        // vertices are not needed again, so the new storage starts empty.
        frame.capacity = 2 * (used + count);
        emscripten_glBufferData(GL_ARRAY_BUFFER,
                                static_cast<GLsizeiptr>(frame.capacity) * sizeof(DeviceVertex),
                                nullptr, GL_DYNAMIC_DRAW);
        used = 0;
    }
    emscripten_glBufferSubData(GL_ARRAY_BUFFER,
                               static_cast<GLintptr>(used) * sizeof(DeviceVertex),
                               static_cast<GLsizeiptr>(count) * sizeof(DeviceVertex), vertices);
    emscripten_glDrawArrays(mode, used, count);
    used += count;
}

}  // namespace

double deviceWebglMilliseconds() { return webglMilliseconds; }
void resetDeviceWebglMilliseconds() { webglMilliseconds = 0.0; }
void setDeviceDrawing(bool on) { drawing = on; }

void deviceClear(bool colour, bool depth)
{
    setUp();
    const WebglTimer timer;
    // A clear starts a frame: switch to the other buffer.
    current = 1 - current;
    used = 0;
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

void deviceDrawTriangles(const DeviceVertex* vertices, std::int32_t count)
{
    draw(GL_TRIANGLES, vertices, count);
}

void deviceDrawLines(const DeviceVertex* vertices, std::int32_t count)
{
    draw(GL_LINES, vertices, count);
}
