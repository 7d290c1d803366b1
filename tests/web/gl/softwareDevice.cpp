/*
 * Draws strips on the CPU into one file-scope frame, which holds the picture, its depths, the
 * viewport and the depth-test switch. openSoftwareFrame comes before the other calls, since it
 * sizes the buffers. deviceDrawStrip has shadeStrip turn a strip into triangles and lines, maps
 * them to window coordinates and sends each pixel through plot; softwareFrameRgb reads the result.
 * The recording device defines the same device functions, so a program links one of the two.
 */
#include "softwareDevice.h"

#include <algorithm>
#include <cmath>

#include "stripShading.h"

namespace {

struct Frame {
    int width = 0, height = 0;
    int viewX = 0, viewY = 0, viewWidth = 1, viewHeight = 1;
    bool depthTest = false;
    std::vector<float> colour;  // RGB, bottom row first as GL keeps it
    std::vector<float> depth;
};
Frame frame;

// A vertex in window coordinates, with 1/w for perspective-correct colours.
struct WindowVertex {
    double x, y, z, inverseW;
    // Borrowed from the device vertex, which must outlive this one.
    const float* colour;
};

// Divides by w, so callers pass only vertices with w above 0. Clip x 0 with w 1 lands at 60 in a
// viewport 100 wide starting at 10.
WindowVertex toWindow(const DeviceVertex& v)
{
    const double inverseW = 1.0 / v.clip[3];
    return {(v.clip[0] * inverseW + 1.0) * frame.viewWidth / 2.0 + frame.viewX,
            (v.clip[1] * inverseW + 1.0) * frame.viewHeight / 2.0 + frame.viewY,
            (v.clip[2] * inverseW + 1.0) / 2.0, inverseW, v.colour};
}

void plot(int x, int y, double z, const double colour[3])
{
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height || z < 0.0 || z > 1.0)
        return;
    const std::size_t i = std::size_t(y) * frame.width + x;
    // At equal depth the earlier pixel stays, so with the test on, nothing at depth exactly 1
    // shows over a cleared buffer.
    if (frame.depthTest && !(z < frame.depth[i]))
        return;
    frame.depth[i] = float(z);
    for (int k = 0; k < 3; ++k)
        frame.colour[3 * i + k] = float(colour[k]);
}

// Twice the signed area of (a, b, p).
double edge(const WindowVertex& a, const WindowVertex& b, double x, double y)
{
    // Positive when p lies left of a to b: (0,0), (1,0) and (0,1) give 1.
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

void fillTriangle(WindowVertex a, WindowVertex b, WindowVertex c)
{
    double area = edge(a, b, c.x, c.y);
    if (area == 0.0)
        return;
    // Either winding is filled; the swap makes the inside the side where no weight is negative.
    if (area < 0.0) {
        std::swap(b, c);
        area = -area;
    }
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(frame.width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(frame.height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double wa = edge(b, c, px, py) / area, wb = edge(c, a, px, py) / area,
                         wc = edge(a, b, px, py) / area;
            if (wa < 0.0 || wb < 0.0 || wc < 0.0)
                continue;
            // Weighting by 1/w lets the nearer corner count for more: halfway between corners with
            // w 1 and 3, the shares are 0.75 and 0.25.
            const double qa = wa * a.inverseW, qb = wb * b.inverseW, qc = wc * c.inverseW;
            double colour[3];
            for (int k = 0; k < 3; ++k)
                colour[k] = (qa * a.colour[k] + qb * b.colour[k] + qc * c.colour[k]) / (qa + qb + qc);
            plot(x, y, wa * a.z + wb * b.z + wc * c.z, colour);
        }
}

void drawLine(WindowVertex a, WindowVertex b)
{
    const bool xMajor = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
    if (xMajor ? a.x > b.x : a.y > b.y)
        std::swap(a, b);
    const double from = xMajor ? a.x : a.y, to = xMajor ? b.x : b.y;
    // Takes the pixels whose centres lie in [from, to): 1.2 to 4.5 gives 1, 2 and 3. A line of no
    // length gives none, so t never divides by zero.
    for (int s = int(std::ceil(from - 0.5)); s + 0.5 < to; ++s) {
        const double t = (s + 0.5 - from) / (to - from);
        const int across = int(std::floor(xMajor ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x)));
        double colour[3];
        for (int k = 0; k < 3; ++k)
            colour[k] = a.colour[k] + t * (b.colour[k] - a.colour[k]);
        const double z = a.z + t * (b.z - a.z);
        if (xMajor)
            plot(s, across, z, colour);
        else
            plot(across, s, z, colour);
    }
}

}  // namespace

void openSoftwareFrame(int width, int height)
{
    // The viewport and depth test return to their defaults too, so both are set after opening.
    frame = Frame{};
    frame.width = width;
    frame.height = height;
    frame.colour.assign(std::size_t(3) * width * height, 0.0f);
    frame.depth.assign(std::size_t(width) * height, 1.0f);
}

std::vector<std::uint8_t> softwareFrameRgb()
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(frame.colour.size());
    for (int y = frame.height - 1; y >= 0; --y)
        for (int k = 0; k < 3 * frame.width; ++k) {
            // Colours are stored unclamped, so the range is enforced here; 0.5 becomes 128.
            const float c = std::clamp(frame.colour[std::size_t(y) * 3 * frame.width + k], 0.0f, 1.0f);
            rgb.push_back(std::uint8_t(std::lround(c * 255.0f)));
        }
    return rgb;
}

void deviceClear(bool colour, bool depth)
{
    if (colour)
        std::fill(frame.colour.begin(), frame.colour.end(), 0.0f);
    if (depth)
        std::fill(frame.depth.begin(), frame.depth.end(), 1.0f);
}

void deviceViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    frame.viewX = x;
    frame.viewY = y;
    frame.viewWidth = width;
    frame.viewHeight = height;
}

void deviceSetDepthTest(bool on) { frame.depthTest = on; }

void deviceDrawStrip(const ObjectVertex* vertices, std::int32_t count, const StripShading& shading)
{
    std::vector<DeviceVertex> triangles, lines;
    shadeStrip(vertices, count, shading, triangles, lines);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        if (triangles[t].clip[3] > 0 && triangles[t + 1].clip[3] > 0 && triangles[t + 2].clip[3] > 0)
            fillTriangle(toWindow(triangles[t]), toWindow(triangles[t + 1]), toWindow(triangles[t + 2]));
    for (std::size_t l = 0; l + 1 < lines.size(); l += 2)
        if (lines[l].clip[3] > 0 && lines[l + 1].clip[3] > 0)
            drawLine(toWindow(lines[l]), toWindow(lines[l + 1]));
}

// Nothing is queued: each draw has reached the frame by the time it returns.
void deviceFlush() {}
