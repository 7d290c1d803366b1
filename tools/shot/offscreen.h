// An offscreen GL context with no window system: EGL on Mesa's surfaceless
// platform, a pbuffer of the picture's size as the framebuffer. The viewer's
// own frame code draws into it as it would into the window, and the pixels are
// read back from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OffscreenLimits {
    int maxWidth;  // the smallest of the viewport, renderbuffer and pbuffer limits
    int maxHeight;
    long long maxPixels;  // pbuffer limit on width * height
};

// Opens the EGL display, picks an 8-bit RGB config with a depth buffer and
// makes a compatibility-profile GL context current on a 1 x 1 pbuffer, so that
// the renderer's limits can be asked before the real surface is made.
// Returns false with a one-line reason in error.
bool openOffscreen(OffscreenLimits& limits, std::string& error);

// Replaces the current surface by a pbuffer of width x height and makes it
// current. The size must be within the limits that openOffscreen gave.
bool resizeOffscreen(int width, int height, std::string& error);

// Reads the current framebuffer as tightly packed 8-bit RGB rows, top row
// first (GL's rows start at the bottom).
bool readFrame(int width, int height, std::vector<std::uint8_t>& rgb, std::string& error);

// Releases the context and the surface. Safe to call at any time.
void closeOffscreen();
