// Pinholes in a picture of the viewer, and what shows through each.
//
// A pinhole is a pixel of another colour than the outer rind's whose four
// neighbours all have the outer rind's colour. For each, the ray through the
// pixel's centre is followed through the mesh the keys make (replayed
// natively, as the tools replay them), against the triangles the frame draws
// (render/frameStrips.h, cut as GL fills the strips, render/stripOrder.h):
//
//   tie     the outer rind is the nearest surface on the ray: the pixel lies
//           on an edge of the outer face where a cut edge, drawn afterwards
//           from the same points, won the depth test by the rounding of the
//           depths (a cut edge stands on every row of the outer face)
//   gap     the ray passes the outer rind by where the rind is cut: within
//           a pixel and a half of the edges of the peeled turns (rows 1 to
//           2k), whose gaps open by design, some narrower than a pixel
//   crack   anything else: the ray finds a hole in the outer rind between
//           strips that should meet
//
// Prints "pinholes N ties T gaps G cracks C" and, with --list, each pinhole.
// Exit status 0, or 2 on bad arguments.
//
// Usage: pinhole_count KEYS PICTURE.png [--list]
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/sceneState.h"
#include "glRecorder.h"
#include "input/keyReplay.h"
#include "input/keyText.h"
#include "mesh/peelMesh.h"
#include "piConstant.h"
#include "render/frameStrips.h"
#include "render/stripOrder.h"

namespace {

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(std::uint32_t x, std::uint32_t y) const { return &rgb[3 * (std::size_t(y) * width + x)]; }
};

bool readPicture(const char* path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

// The outer rind's lit colour: a saturated orange (red full, green well below
// it, blue below the green); not the inner rind's white, GL's grey on back
// faces, nor the black background.
bool outerRindColour(const unsigned char* p)
{
    return p[0] >= 200 && p[1] <= 0.85 * p[0] && p[2] <= 0.6 * p[1];
}

struct V {
    double x, y, z;
};
V operator-(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V cross(const V& a, const V& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V of(const Vec3& v) { return {v.x, v.y, v.z}; }

// The distance along the ray to the triangle, or -1 when it misses
// (Moeller and Trumbore, no tolerance: an edge belongs to both sides).
double hit(const V& origin, const V& direction, const V& a, const V& b, const V& c)
{
    const V ab = b - a, ac = c - a, p = cross(direction, ac);
    const double det = dot(ab, p);
    if (det == 0.0)
        return -1.0;
    const V s = origin - a;
    const double u = dot(s, p) / det;
    if (u < 0.0 || u > 1.0)
        return -1.0;
    const V q = cross(s, ab);
    const double v = dot(direction, q) / det;
    if (v < 0.0 || u + v > 1.0)
        return -1.0;
    const double t = dot(ac, q) / det;
    return t > 0.0 ? t : -1.0;
}

struct Triangle3 {
    V a, b, c;
    bool outer;
};

// Every triangle of the frame, as GL fills the strips with the primitive in
// effect.
std::vector<Triangle3> frameTriangles()
{
    std::vector<Triangle3> triangles;
    std::vector<V> strip;
    walkFrameStrips(
        bandCount, sliceCount, [&](FramePass, bool) { strip.clear(); },
        [&](FrameSurface s, std::int32_t i, std::int32_t j) {
            const MeshGrid& grid = s == FrameSurface::outer ? outerVerts
                                   : s == FrameSurface::inner ? innerVerts
                                                              : fruitVerts;
            strip.push_back(of(grid[i][j]));
        },
        [&](FramePass pass) {
            const bool outer = pass == FramePass::outerRind;
            const std::int32_t n = std::int32_t(strip.size());
            if (stripPrimitive == 0x0008) {  // GL_QUAD_STRIP
                for (std::int32_t m = 0; m < quadStripQuadCount(n); ++m)
                    for (const auto& t : quadStripTriangles(m))
                        triangles.push_back({strip[t[0]], strip[t[1]], strip[t[2]], outer});
            } else {
                for (std::int32_t k = 0; k < stripTriangleCount(n); ++k) {
                    const auto t = stripTriangle(k);
                    triangles.push_back({strip[t[0]], strip[t[1]], strip[t[2]], outer});
                }
            }
        });
    return triangles;
}

// The view of the frame: the model turned by angleY about y, then angleX
// about x, moved to (0, -lift, -9); a 60-degree perspective over the picture.
struct View {
    double width, height, aspect, tanHalf;
    double cx, sx, cy, sy;  // cosines and sines of angleX and angleY

    V toModel(const V& eye) const
    {
        const V moved{eye.x, eye.y + lift, eye.z + 9.0};
        // Undo the turn about x, then the one about y.
        const V x{moved.x, cx * moved.y + sx * moved.z, -sx * moved.y + cx * moved.z};
        return {cy * x.x - sy * x.z, x.y, sy * x.x + cy * x.z};
    }
    V directionToModel(const V& d) const
    {
        const V x{d.x, cx * d.y + sx * d.z, -sx * d.y + cx * d.z};
        return {cy * x.x - sy * x.z, x.y, sy * x.x + cy * x.z};
    }
    // The pixel's centre as an eye-space direction.
    V ray(double px, double py) const
    {
        const double nx = 2.0 * (px + 0.5) / width - 1.0, ny = 1.0 - 2.0 * (py + 0.5) / height;
        return {nx * tanHalf * aspect, ny * tanHalf, -1.0};
    }
    // A model point in picture pixels.
    std::array<double, 2> project(const V& p) const
    {
        const V y{cy * p.x + sy * p.z, p.y, -sy * p.x + cy * p.z};
        const V x{y.x, cx * y.y - sx * y.z, sx * y.y + cx * y.z};
        const V eye{x.x, x.y - lift, x.z - 9.0};
        const double nx = eye.x / (-eye.z * tanHalf * aspect), ny = eye.y / (-eye.z * tanHalf);
        return {(nx + 1.0) * width / 2.0 - 0.5, (1.0 - ny) * height / 2.0 - 0.5};
    }
};

double segmentDistance(const std::array<double, 2>& p, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double length2 = dx * dx + dy * dy;
    double t = length2 == 0.0 ? 0.0 : ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<KeyPress> keys;
    std::string error;
    Picture picture;
    const bool list = argc == 4 && std::string(argv[3]) == "--list";
    if ((argc != 3 && !list) || !parseKeySequence(argv[1], keys, error) || !readPicture(argv[2], picture)) {
        std::fprintf(stderr, "usage: pinhole_count KEYS PICTURE.png [--list] %s\n", error.c_str());
        return 2;
    }
    setGlRecording(false);
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    if (replayKeys(keys, error) != ReplayOutcome::done) {
        std::fprintf(stderr, "pinhole_count: %s\n", error.c_str());
        return 2;
    }
    const std::vector<Triangle3> triangles = frameTriangles();
    View view{double(picture.width), double(picture.height), double(picture.width) / picture.height,
              std::tan(30.0 * kPi / 180.0),
              std::cos(angleX * kPi / 180.0), std::sin(angleX * kPi / 180.0),
              std::cos(angleY * kPi / 180.0), std::sin(angleY * kPi / 180.0)};
    // The edges of the peeled turns and the seam, rows 1 to 2k, in pixels.
    std::vector<std::array<std::array<double, 2>, 2>> rims;
    for (std::int32_t i = 1; i <= 2 * peeledTurns; ++i)
        for (std::int32_t j = 0; j < sliceCount; ++j)
            rims.push_back({view.project(of(outerVerts[i][j])), view.project(of(outerVerts[i][j + 1]))});

    int pinholes = 0, ties = 0, gaps = 0, cracks = 0;
    for (std::uint32_t y = 1; y + 1 < picture.height; ++y)
        for (std::uint32_t x = 1; x + 1 < picture.width; ++x) {
            if (outerRindColour(picture.at(x, y)) || !outerRindColour(picture.at(x - 1, y)) ||
                !outerRindColour(picture.at(x + 1, y)) || !outerRindColour(picture.at(x, y - 1)) ||
                !outerRindColour(picture.at(x, y + 1)))
                continue;
            ++pinholes;
            const V origin = view.toModel({0.0, 0.0, 0.0});
            const V direction = view.directionToModel(view.ray(x, y));
            double nearestOuter = HUGE_VAL, nearestOther = HUGE_VAL;
            for (const Triangle3& t : triangles) {
                const double d = hit(origin, direction, t.a, t.b, t.c);
                if (d > 0.0)
                    (t.outer ? nearestOuter : nearestOther) = std::min(t.outer ? nearestOuter : nearestOther, d);
            }
            const char* what = "crack";
            // The outer rind nearest, or level with the nearest (a millionth
            // of the nine units to the model).
            if (nearestOuter <= nearestOther + 1e-5) {
                what = "tie";
                ++ties;
            } else if (std::any_of(rims.begin(), rims.end(), [&](const auto& rim) {
                           return segmentDistance({double(x), double(y)}, rim[0], rim[1]) <= 1.5;
                       })) {
                what = "gap";
                ++gaps;
            } else {
                ++cracks;
            }
            if (list) {
                const unsigned char* p = picture.at(x, y);
                std::printf("%u %u (%d %d %d) %s\n", x, y, p[0], p[1], p[2], what);
            }
        }
    std::printf("pinholes %d ties %d gaps %d cracks %d\n", pinholes, ties, gaps, cracks);
    return 0;
}
