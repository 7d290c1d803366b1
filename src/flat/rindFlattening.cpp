#include "flat/rindFlattening.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

struct Point3 {
    double x, y, z;
};

Point3 operator-(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 operator*(double s, const Point3& a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(const Point3& a) { return std::sqrt(dot(a, a)); }
Point3 unit(const Point3& a) { return (1.0 / norm(a)) * a; }

struct Ellipsoid {
    double rx, ry, rz;
    Point3 at(double theta, double phi) const
    {
        return {rx * std::sin(theta) * std::sin(phi), ry * std::cos(theta), rz * std::sin(theta) * std::cos(phi)};
    }
    Point3 normal(const Point3& p) const { return unit({p.x / (rx * rx), p.y / (ry * ry), p.z / (rz * rz)}); }
};

// The component of v across the surface normal n: v in the tangent plane.
Point3 tangential(const Point3& v, const Point3& n) { return v - dot(v, n) * n; }

}  // namespace

std::vector<FlatPoint> FlatRind::outline() const
{
    std::vector<FlatPoint> points(upper);
    points.insert(points.end(), lower.rbegin(), lower.rend());
    return points;
}

bool flattenRind(FlatRind& flat, double rx, double ry, double rz, std::int32_t bands, std::int32_t slices,
                 std::string& error)
{
    if (bands < 3 || slices < 3 || !(rx > 0.0) || !(ry > 0.0) || !(rz > 0.0)) {
        error = "a rind to lay flat needs 3 bands and 3 slices at least and positive semi-axes";
        return false;
    }
    flat = FlatRind{};
    flat.bands = bands;
    flat.slices = slices;
    const Ellipsoid fruit{rx, ry, rz};
    const double band = pi / bands;
    const std::int64_t stations = std::int64_t(bands - 1) * slices + 1;  // turns 1..e-1

    // The centre curve and the two curves bounding the strip, station by
    // station: u runs over the turns (curve u - 1 is the upper edge).
    const std::size_t count = std::size_t(stations);
    std::vector<Point3> centre(count), across(count), normals(count);
    for (std::int64_t m = 0; m < stations; ++m) {
        const double u = flat.firstTurn + double(m) / slices;
        const double phi = 2.0 * pi * u;
        centre[std::size_t(m)] = fruit.at((u - 0.5) * band, phi);
        across[std::size_t(m)] = fruit.at(u * band, phi) - fruit.at((u - 1.0) * band, phi);
        normals[std::size_t(m)] = fruit.normal(centre[std::size_t(m)]);
    }

    flat.centre.resize(std::size_t(stations));
    flat.upper.resize(std::size_t(stations));
    flat.lower.resize(std::size_t(stations));
    flat.width.resize(std::size_t(stations));
    flat.arcLength.assign(std::size_t(stations), 0.0);
    flat.turning.assign(std::size_t(stations), 0.0);
    // The flat line keeps each chord of the centre curve and turns at each
    // station by the angle the two chords make within the tangent plane:
    // the discrete geodesic curvature, the turn per length of the line.
    double heading = 0.0;  // of the chord from station m to m + 1
    FlatPoint at{0.0, 0.0};
    std::vector<double> headings(std::size_t(stations), 0.0);
    for (std::int64_t m = 0; m < stations; ++m) {
        const std::size_t i = std::size_t(m);
        if (m > 0 && m + 1 < stations) {
            const Point3 before = tangential(centre[i] - centre[i - 1], normals[i]);
            const Point3 after = tangential(centre[i + 1] - centre[i], normals[i]);
            flat.turning[i] = std::atan2(dot(cross(before, after), normals[i]), dot(before, after));
            heading += flat.turning[i];
        }
        headings[i] = heading;
        flat.centre[i] = at;
        if (m + 1 < stations) {
            const double chord = norm(centre[i + 1] - centre[i]);
            at = {at.x + chord * std::cos(heading), at.y + chord * std::sin(heading)};
            flat.arcLength[i + 1] = flat.arcLength[i] + chord;
        }
    }
    for (std::int64_t m = 0; m < stations; ++m) {
        const std::size_t i = std::size_t(m);
        const std::size_t before = m > 0 ? i - 1 : i, after = m + 1 < stations ? i + 1 : i;
        const Point3 along = unit(centre[after] - centre[before]);
        const Point3 gap = across[i];
        const double width = norm(gap - dot(gap, along) * along);
        // Which side of the centre line the lower curve lies on, seen from
        // outside (the normal toward the eye, as the plane's +z).
        const double side = dot(gap, cross(normals[i], along)) >= 0.0 ? 1.0 : -1.0;
        // The flat direction across the line: the mean of the chords' headings.
        const double mean = m == 0 ? headings[i] : m + 1 == stations ? headings[i - 1]
                                                                     : (headings[i - 1] + headings[i]) / 2.0;
        const FlatPoint left{-std::sin(mean), std::cos(mean)};
        const double half = side * width / 2.0;
        flat.width[i] = width;
        flat.lower[i] = {flat.centre[i].x + half * left.x, flat.centre[i].y + half * left.y};
        flat.upper[i] = {flat.centre[i].x - half * left.x, flat.centre[i].y - half * left.y};
    }
    return true;
}
