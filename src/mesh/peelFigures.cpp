// The peel's figures and its cone's outline.
//
// The cone terms come from the build (coneSag, coneBase), the lifted strip's
// length from its grids; the rest follows from the shape and the cut:
//   ring radius at longitude phi   rho = sin(thetaC) sqrt(rx^2 sin^2 phi + rz^2 cos^2 phi)
//   half-angle                     atan(rho / sag)
//   slant, ring to tip             sqrt(rho^2 + sag^2)
// The share of the rind peeled is the outer face's area above the cut over
// the whole face's, both integrated over the ellipsoid's own parameters.
#include "mesh/peelFigures.h"

#include <cmath>
#include <cstdio>

#include "app/sceneState.h"
#include "mesh/partialPeel.h"
#include "mesh/peelMesh.h"

namespace {

constexpr double pi = 3.14159265358979323846;

double degrees(double radians)
{
    return radians * 180.0 / pi;
}

double distance(const Vec3& a, const Vec3& b)
{
    const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Simpson's rule over [from, to] in an even number of steps.
template <typename F>
double simpson(F&& f, double from, double to, int steps)
{
    const double h = (to - from) / steps;
    double sum = f(from) + f(to);
    for (int i = 1; i < steps; ++i)
        sum += f(from + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

// The outer face's area between latitude 0 and bottom(phi), over longitudes
// from..to. The area element of (a sin t sin p, b cos t, c sin t cos p) is
// sin t sqrt(b^2 c^2 sin^2 t sin^2 p + a^2 c^2 cos^2 t + a^2 b^2 sin^2 t cos^2 p).
template <typename Bottom>
double areaAbove(double a, double b, double c, Bottom&& bottom, double from, double to)
{
    const auto element = [&](double t, double p) {
        const double st = std::sin(t), ct = std::cos(t), sp = std::sin(p), cp = std::cos(p);
        return st * std::sqrt(b * b * c * c * st * st * sp * sp + a * a * c * c * ct * ct +
                              a * a * b * b * st * st * cp * cp);
    };
    if (to <= from)
        return 0.0;
    return simpson(
        [&](double p) {
            const double limit = bottom(p);
            return limit <= 0.0 ? 0.0 : simpson([&](double t) { return element(t, p); }, 0.0, limit, 96);
        },
        from, to, 384);
}

std::string number(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string span(double first, double second, int decimals, const char* unit)
{
    const std::string a = number(std::fmin(first, second), decimals);
    const std::string b = number(std::fmax(first, second), decimals);
    return (a == b ? a : a + " to " + b) + " " + unit;
}

void appendVec(std::string& text, const Vec3& v)
{
    char part[96];
    std::snprintf(part, sizeof part, "[%.9g,%.9g,%.9g]", double(v.x), double(v.y), double(v.z));
    text += part;
}

}  // namespace

PeelFigures peelFigures(float rx, float ry, float rz, std::int32_t slices, std::int32_t bands,
                        std::int64_t peelColumns)
{
    PeelFigures f;
    const std::int32_t turns = static_cast<std::int32_t>(peelColumns / slices);
    const std::int32_t column = static_cast<std::int32_t>(peelColumns % slices);
    const double dLat = pi / bands;
    const double cut = peelCutLatitude(slices, bands, peelColumns);
    const double cutLongitude = 2.0 * pi * column / slices;

    // From the cut to one band below, on the fruit at the cut's longitude.
    const double sinA = std::sin(cut), sinB = std::sin(cut + dLat);
    const double ds = sinB - sinA, dc = std::cos(cut + dLat) - std::cos(cut);
    f.turnWidth = std::sqrt(std::pow(rx * std::sin(cutLongitude) * ds, 2) + std::pow(ry * dc, 2) +
                            std::pow(rz * std::cos(cutLongitude) * ds, 2));

    if (peelColumns <= 0)
        return f;
    f.peeled = true;
    f.cutLatitudeDegrees = degrees(cut);
    const double sag = coneSag;
    f.tipHeight = double(coneSag) + coneBase;
    const double rhoZ = std::fabs(rz * std::sin(cut)), rhoX = std::fabs(rx * std::sin(cut));
    f.halfAngleDegreesZ = degrees(std::atan2(rhoZ, sag));
    f.halfAngleDegreesX = degrees(std::atan2(rhoX, sag));
    f.slantZ = std::hypot(rhoZ, sag);
    f.slantX = std::hypot(rhoX, sag);

    if (meshPresent()) {
        for (std::int32_t t = 0; t <= turns; ++t) {
            const std::int32_t last = t < turns ? slices : column;
            for (std::int32_t j = 0; j < last; ++j)
                f.ribbonLength += distance(outerVerts[2 * t + 1][j], outerVerts[2 * t + 1][j + 1]);
        }
    }

    // Above the cut: down to curve K where turn K is lifted (longitudes up
    // to the cut's), down to curve K-1 after it.
    const auto curve = [&](double t, double p) { return (t + p / (2.0 * pi)) * dLat; };
    const double peeled =
        areaAbove(rx, ry, rz, [&](double p) { return curve(turns, p); }, 0.0, cutLongitude) +
        areaAbove(rx, ry, rz, [&](double p) { return curve(turns - 1, p); }, cutLongitude, 2.0 * pi);
    const double whole = areaAbove(rx, ry, rz, [](double) { return pi; }, 0.0, 2.0 * pi);
    f.peeledShare = peeled / whole;
    return f;
}

std::string peelFiguresText(const PeelFigures& f)
{
    std::string text;
    const auto line = [&](const char* label, const std::string& value) {
        text += label;
        text += '\t';
        text += value;
        text += '\n';
    };
    if (f.peeled) {
        line("Cut's latitude", number(f.cutLatitudeDegrees, 2) + " degrees from the top pole");
        line("Cone's half-angle", span(f.halfAngleDegreesZ, f.halfAngleDegreesX, 2, "degrees"));
        line("Tip's height above the centre", number(f.tipHeight, 3) + " units");
        line("Slant from the touching circle to the tip", span(f.slantZ, f.slantX, 3, "units"));
    } else {
        line("Cut's latitude", "nothing is peeled yet, so there is no cone");
    }
    line("A turn's width", number(f.turnWidth, 3) + " units");
    line("Ribbon's length", number(f.ribbonLength, 3) + " units");
    line("Rind peeled", number(100.0 * f.peeledShare, 1) + " % of its outer face");
    return text;
}

ConeOutline peelConeOutline(float rx, float ry, float rz, std::int32_t slices, std::int32_t bands,
                            std::int64_t peelColumns, std::int32_t ringPoints, std::int32_t generatorCount)
{
    ConeOutline o;
    if (peelColumns <= 0 || !meshPresent() || ringPoints < 1)
        return o;
    (void)ry;
    o.present = true;
    const std::int32_t turns = static_cast<std::int32_t>(peelColumns / slices);
    const std::int32_t column = static_cast<std::int32_t>(peelColumns % slices);
    const double sinCut = std::sin(peelCutLatitude(slices, bands, peelColumns));
    o.tip = {0.0f, coneSag + coneBase, 0.0f};
    for (std::int32_t i = 0; i < ringPoints; ++i) {
        const double p = 2.0 * pi * i / ringPoints;
        o.ring.push_back({static_cast<float>(rx * sinCut * std::sin(p)), coneBase,
                          static_cast<float>(rz * sinCut * std::cos(p))});
    }
    o.cut = column > 0 ? outerVerts[2 * turns + 1][column] : outerVerts[2 * turns - 1][slices];
    for (std::int32_t g = 0; g < generatorCount; ++g)
        o.generators.push_back({o.tip, o.ring[std::size_t(g) * o.ring.size() / generatorCount]});
    return o;
}

std::string coneOutlineJson(const ConeOutline& o)
{
    std::string text = "{\"tip\":";
    if (o.present)
        appendVec(text, o.tip);
    else
        text += "null";
    text += ",\"ring\":[";
    for (std::size_t i = 0; i < o.ring.size(); ++i) {
        if (i > 0)
            text += ',';
        appendVec(text, o.ring[i]);
    }
    text += "],\"cut\":";
    if (o.present)
        appendVec(text, o.cut);
    else
        text += "null";
    text += ",\"generators\":[";
    for (std::size_t i = 0; i < o.generators.size(); ++i) {
        if (i > 0)
            text += ',';
        text += '[';
        appendVec(text, o.generators[i][0]);
        text += ',';
        appendVec(text, o.generators[i][1]);
        text += ']';
    }
    text += "]}";
    return text;
}
