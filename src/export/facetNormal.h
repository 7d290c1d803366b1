// A facet's normal from its corners as a file holds them, worked in double
// so that the files and the checks of the solids agree on it.
#pragma once

#include <cmath>

#include "mesh/meshGrid.h"

struct Vec3d {
    double x, y, z;
};

inline Vec3d difference(const Vec3& to, const Vec3& from)
{
    return {double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z};
}

inline double dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3d cross(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// (b - a) x (c - a): along the normal of the facet abc (counter-clockwise
// seen from the side it points to), twice its area long; zero for a facet
// without area.
inline Vec3d facetCross(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return cross(difference(b, a), difference(c, a));
}

// The facet's unit normal, as floats.
inline Vec3 facetNormal(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3d n = facetCross(a, b, c);
    const double length = std::sqrt(dot(n, n));
    return {float(n.x / length), float(n.y / length), float(n.z / length)};
}
