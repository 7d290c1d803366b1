#include "offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glut.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// The frame code ends every frame with a buffer swap and, while animating,
// asks for the next frame. Offscreen there is nothing to swap (the picture is
// read back from the pbuffer) and the caller decides when frames are drawn, so
// both are empty here. They stand in for GLUT's, which this tool does not link.
void glutSwapBuffers() {}
void glutPostRedisplay() {}

namespace {

EGLDisplay eglDisplay = EGL_NO_DISPLAY;
EGLConfig config = nullptr;
EGLContext context = EGL_NO_CONTEXT;
EGLSurface surface = EGL_NO_SURFACE;

std::string eglFailure(const char* what)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

EGLint configAttrib(EGLConfig candidate, EGLint name)
{
    EGLint value = 0;
    eglGetConfigAttrib(eglDisplay, candidate, name, &value);
    return value;
}

// The config that draws like the viewer's window. That window has 8 bits per
// colour channel, no multisampling, and (a GLX visual with the most depth
// bits being preferred) a 32-bit depth buffer on Mesa. EGL lists configs with
// more colour bits first, and drawing into one of them rounds the lit colours
// differently, a step off here and there; it lists smaller depth buffers
// first, and with fewer depth bits the outlines of the rind's coincident
// faces and edges win their depth tests differently. So the config is picked
// by its exact sizes: 8-bit RGB, alpha 0 (else 8), one sample, and of those
// the deepest depth buffer of at least 16 bits.
bool chooseConfig(std::string& error)
{
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_COLOR_BUFFER_TYPE,
                             EGL_RGB_BUFFER,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             16,
                             EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(eglDisplay, wanted, nullptr, 0, &count)) {
        error = eglFailure("eglChooseConfig");
        return false;
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(std::max<EGLint>(count, 0)));
    if (count > 0 && !eglChooseConfig(eglDisplay, wanted, configs.data(), count, &count)) {
        error = eglFailure("eglChooseConfig");
        return false;
    }
    configs.resize(static_cast<std::size_t>(std::max<EGLint>(count, 0)));

    EGLint bestRank = -1;
    for (EGLConfig candidate : configs) {
        const EGLint alpha = configAttrib(candidate, EGL_ALPHA_SIZE);
        const EGLint depth = configAttrib(candidate, EGL_DEPTH_SIZE);
        if (configAttrib(candidate, EGL_RED_SIZE) != 8 ||
            configAttrib(candidate, EGL_GREEN_SIZE) != 8 ||
            configAttrib(candidate, EGL_BLUE_SIZE) != 8 || (alpha != 0 && alpha != 8) ||
            depth < 16 || configAttrib(candidate, EGL_SAMPLES) > 1)
            continue;
        // Depth bits first, then no alpha, then no stencil.
        const EGLint rank = depth * 4 + (alpha == 0 ? 2 : 0) +
                            (configAttrib(candidate, EGL_STENCIL_SIZE) == 0 ? 1 : 0);
        if (rank > bestRank) {
            bestRank = rank;
            config = candidate;
        }
    }
    if (bestRank < 0) {
        error = "no EGL config with exactly 8 bits of red, green and blue and a depth buffer (" +
                std::to_string(configs.size()) + " configs looked at)";
        return false;
    }
    return true;
}

bool makePbuffer(int width, int height, std::string& error)
{
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface next = eglCreatePbufferSurface(eglDisplay, config, size);
    if (next == EGL_NO_SURFACE) {
        error = eglFailure("eglCreatePbufferSurface");
        return false;
    }
    if (!eglMakeCurrent(eglDisplay, next, next, context)) {
        error = eglFailure("eglMakeCurrent");
        eglDestroySurface(eglDisplay, next);
        return false;
    }
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(eglDisplay, surface);
    surface = next;
    return true;
}

}  // namespace

bool openOffscreen(OffscreenLimits& limits, std::string& error)
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    eglDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (eglDisplay == EGL_NO_DISPLAY) {
        error = eglFailure("opening Mesa's surfaceless EGL platform");
        return false;
    }
    if (!eglInitialize(eglDisplay, nullptr, nullptr)) {
        error = eglFailure("eglInitialize");
        eglDisplay = EGL_NO_DISPLAY;
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = eglFailure("eglBindAPI(EGL_OPENGL_API)");
        return false;
    }
    if (!chooseConfig(error))
        return false;

    // The frame code is fixed-function GL: a compatibility profile. Where
    // EGL cannot name a profile, its default context is one as well.
    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, compatibility);
    if (context == EGL_NO_CONTEXT)
        context = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        error = eglFailure("eglCreateContext");
        return false;
    }
    if (!makePbuffer(1, 1, error))
        return false;

    GLint viewport[2] = {0, 0};
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    const EGLint pbufferWidth = configAttrib(config, EGL_MAX_PBUFFER_WIDTH);
    const EGLint pbufferHeight = configAttrib(config, EGL_MAX_PBUFFER_HEIGHT);
    const EGLint pbufferPixels = configAttrib(config, EGL_MAX_PBUFFER_PIXELS);

    // A limit that the implementation leaves at 0 is taken as no limit.
    auto smallest = [](std::initializer_list<long long> values) {
        long long result = 1LL << 30;
        for (long long value : values)
            if (value > 0)
                result = std::min(result, value);
        return result;
    };
    limits.maxWidth = static_cast<int>(smallest({viewport[0], renderbuffer, pbufferWidth}));
    limits.maxHeight = static_cast<int>(smallest({viewport[1], renderbuffer, pbufferHeight}));
    limits.maxPixels = pbufferPixels > 0 ? pbufferPixels
                                         : static_cast<long long>(limits.maxWidth) * limits.maxHeight;
    return true;
}

bool resizeOffscreen(int width, int height, std::string& error)
{
    return makePbuffer(width, height, error);
}

bool readFrame(int width, int height, std::vector<std::uint8_t>& rgb, std::string& error)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height));
    while (glGetError() != GL_NO_ERROR)
        continue;  // errors left by earlier calls are not the read's
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(status));
        error = std::string("reading the frame back failed (GL error ") + code + ")";
        return false;
    }
    rgb.resize(bottomUp.size());
    for (int row = 0; row < height; ++row)
        std::memcpy(&rgb[static_cast<std::size_t>(row) * rowBytes],
                    &bottomUp[static_cast<std::size_t>(height - 1 - row) * rowBytes], rowBytes);
    return true;
}

void closeOffscreen()
{
    if (eglDisplay == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(eglDisplay, surface);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(eglDisplay, context);
    surface = EGL_NO_SURFACE;
    context = EGL_NO_CONTEXT;
    // The display itself is left open for the process's exit to end. Closing
    // it with eglTerminate unloads the driver and leaves a few of the driver's
    // blocks that nothing points to any more, which a leak checker reports.
}
