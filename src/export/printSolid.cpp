#include "export/printSolid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "app/sceneState.h"
#include "export/facetNormal.h"
#include "export/meshSummary.h"
#include "mesh/peelMesh.h"

namespace {

// Points of the ribbon's edges and of the rind's first and last curves join
// the apex or the pole they are closer to than this share of the model's
// height.
constexpr double apexClearance = 1.0 / 4096;

// An edge of a sheet's border, directed as the faces run along it. Its wall
// is the quad from the edge to its image on the inside, split along the
// diagonal from the edge's end to the inside of its start, or with
// `otherDiagonal` from its start to the inside of its end.
struct BorderEdge {
    std::uint32_t from, to;
    bool otherDiagonal;
};

// One part as it is built, in the viewer's units: its points, the faces of
// its outside, the border of that outside, and points whose image on the
// inside is placed apart rather than where the scaling puts it.
struct Sheet {
    std::vector<Vec3> points;
    std::vector<Triangle> faces;
    std::vector<BorderEdge> border;
    std::vector<std::pair<std::uint32_t, Vec3>> insidePlaces;

    std::uint32_t add(const Vec3& p)
    {
        points.push_back(p);
        return std::uint32_t(points.size() - 1);
    }
    void addBorder(std::uint32_t from, std::uint32_t to, bool otherDiagonal = false)
    {
        if (from != to)
            border.push_back({from, to, otherDiagonal});
    }
};

void addTriangle(std::vector<Triangle>& faces, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    if (a != b && b != c && a != c)
        faces.push_back({a, b, c});
}

// The strip between two rows of points, the upper one nearer the top (the
// pole or the apex), column after column eastward (longitude growing from +z
// toward +x): each quad is split along its diagonal from its lower-left to
// its upper-right corner, both triangles counter-clockwise seen from
// outside. A quad with two corners on one point gives one triangle, with
// three none.
void stitchRows(std::vector<Triangle>& faces, const std::vector<std::uint32_t>& upper,
         const std::vector<std::uint32_t>& lower)
{
    for (std::size_t s = 0; s + 1 < upper.size(); ++s) {
        addTriangle(faces, upper[s], lower[s], upper[s + 1]);
        addTriangle(faces, upper[s + 1], lower[s], lower[s + 1]);
    }
}

// The point `share` of the way from `from` toward `to`.
Vec3 toward(const Vec3& from, const Vec3& to, double share)
{
    return {float(from.x + share * (double(to.x) - from.x)), float(from.y + share * (double(to.y) - from.y)),
            float(from.z + share * (double(to.z) - from.z))};
}

double distanceOf(const Vec3& a, const Vec3& b)
{
    const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Turns 0..k-1 on the cone as one strip along the spiral: position s = t*d + j
// is column j of turn t, so that column d of a turn is column 0 of the next.
// Its lower edge runs along the curves on the cone (odd rows), its upper edge
// along the placed upper edges (even rows); both start at the apex. At the
// seam it keeps `gap` clear of the rind (printSolid.h says how); `inward`
// is the scaling thicken takes its inside by.
Sheet ribbonSheet(std::int32_t turns, std::int32_t d, double apexClear, double gap,
         const std::array<double, 3>& inward)
{
    const std::int32_t n = turns * d;
    const auto cone = [&](std::int32_t s) -> const Vec3& {
        return s == n ? outerVerts[2 * turns - 1][d] : outerVerts[2 * (s / d) + 1][s % d];
    };
    const auto edge = [&](std::int32_t s) -> const Vec3& {
        return s == n ? outerVerts[2 * turns - 2][d] : outerVerts[2 * (s / d)][s % d];
    };
    Sheet sheet;
    const Vec3 apex = cone(0);
    const std::uint32_t apexIndex = sheet.add(apex);
    std::vector<std::uint32_t> lower(std::size_t(n) + 1, apexIndex), upper(std::size_t(n) + 1, apexIndex);
    for (std::int32_t s = 1; s <= n; ++s)
        if (distanceOf(cone(s), apex) >= apexClear)
            lower[s] = sheet.add(cone(s));
    // The first upper-edge point lies on the segment from the apex to its
    // cone vertex: it always joins the apex, and so do the next ones while
    // they stay that close to it.
    bool leftApex = false;
    for (std::int32_t s = 2; s <= n; ++s) {
        leftApex = leftApex || distanceOf(edge(s), apex) >= apexClear;
        if (leftApex)
            upper[s] = sheet.add(edge(s));
    }
    // Clear of the rind. The last turn's lower edge lies over the rind's
    // edge, the same curve on the fruit, and comes down onto it at the cut
    // ring: it stands `gap` off it toward the turn's upper edge. Its wall is
    // split along the diagonal the rind's edge wall under it takes, so that
    // the ribbon's wall is the rind's lifted facet by facet; with the other
    // diagonal the two would be the two sides of a twisted quad and pass
    // through each other.
    const auto standOff = [&](const Vec3& p, const Vec3& to, double distance) {
        return toward(p, to, std::min(distance / distanceOf(p, to), 0.25));
    };
    for (std::int32_t s = n - d + 1; s < n; ++s)
        if (lower[s] != apexIndex)
            sheet.points[lower[s]] = standOff(sheet.points[lower[s]], sheet.points[upper[s]], gap);
    // The end, the step from the upper edge down to the cut ring, would stand
    // face to face with the rind's first step, which lies in the meridian
    // plane x = 0 where the spiral starts (its points and their images on
    // the inside alike). The end is cut back instead to the plane `gap` west
    // of it, on the ribbon's side: its upper point where the upper edge
    // crosses that plane, its lower one where the last stretch of the lower
    // edge does, then stood off toward the upper one; each on the outside and
    // on the inside, where the same cut is taken along the edges' images.
    // (On a first turn near the apex the upper edge can be the apex alone:
    // then only the lower point moves, and stands off toward the apex.)
    if (lower[n] != apexIndex) {
        const auto inside = [&](const Vec3& p) {
            return Vec3{float(p.x * inward[0]), float(p.y * inward[1]), float(p.z * inward[2])};
        };
        const Vec3 up = sheet.points[upper[n]], low = sheet.points[lower[n]];
        const Vec3 upFrom = sheet.points[upper[n - 1]], lowFrom = sheet.points[lower[n - 1]];
        const bool upMoves = upper[n] != apexIndex;
        // The cut stays within the last slice, inside too: on a mesh of very
        // many slices the gap is a quarter of the slice there.
        const double lowReach = std::fabs(double(lowFrom.x) - low.x) * inward[0];
        const double upReach = std::fabs(double(upFrom.x) - up.x) * inward[0];
        const bool upInPlane = upReach <= gap / 64;
        const double cut = std::min({gap, lowReach / 4, upInPlane ? gap : upReach / 4});
        // Along the edge from its end toward `from`, or straight west where
        // the edge runs within the plane (the ribbon's first turn, whose
        // upper edge can be one stretch from the apex).
        const auto west = [&](const Vec3& end, const Vec3& from) {
            const double reach = std::fabs(double(from.x) - end.x);
            if (reach <= gap / 64)
                return Vec3{float(end.x - cut), end.y, end.z};
            return toward(end, from, cut / reach);
        };
        const Vec3 upEnd = upMoves ? west(up, upFrom) : up;
        const Vec3 upEndInside = upMoves ? west(inside(up), inside(upFrom)) : inside(up);
        sheet.points[lower[n]] = standOff(west(low, lowFrom), upEnd, gap);
        sheet.insidePlaces.push_back(
            {lower[n], standOff(west(inside(low), inside(lowFrom)), upEndInside, gap)});
        if (upMoves) {
            sheet.points[upper[n]] = upEnd;
            sheet.insidePlaces.push_back({upper[n], upEndInside});
        }
    }
    stitchRows(sheet.faces, upper, lower);
    // The border, once round: the lower edge from the apex, the end, the
    // upper edge back to the apex.
    for (std::int32_t s = 0; s < n; ++s)
        sheet.addBorder(lower[s], lower[s + 1], s >= n - d);
    sheet.addBorder(lower[n], upper[n]);
    for (std::int32_t s = n; s > 0; --s)
        sheet.addBorder(upper[s], upper[s - 1]);
    return sheet;
}

// Turns k..e on the fruit as one strip along the spiral, position s = t*d + j
// again, from s = kd (the cut ring, where the ribbon ends) to the bottom pole
// at s = ed and one turn beyond, which closes on the pole. The lower edge runs
// along the curves; the upper edge is the curve one turn above, except over
// the first turn: there it is the seam row (with turns peeled: the ribbon's
// last upper-edge point, then curve k-1 back on the fruit) or the top pole.
// With turns peeled the border is the seam row and the step from its first
// point down to the cut ring; with none the sheet is closed.
Sheet rindSheet(std::int32_t turns, std::int32_t e, std::int32_t d, double poleClear)
{
    const std::int32_t first = turns * d, last = e * d;
    Sheet sheet;
    // The poles, and the points of the first and last curves that come
    // closer to them than poleClear, which join them.
    const Vec3& bottom = outerVerts[2 * e + 1][0];
    const Vec3& top = outerVerts[1][0];
    const std::uint32_t bottomIndex = sheet.add(bottom);
    const std::uint32_t topIndex = turns == 0 ? sheet.add(top) : bottomIndex;
    std::vector<std::uint32_t> curve(std::size_t(last - first) + 1, bottomIndex);
    for (std::int32_t s = first; s < last; ++s) {
        const Vec3& p = outerVerts[2 * (s / d) + 1][s % d];
        if (distanceOf(p, bottom) < poleClear)
            curve[s - first] = bottomIndex;
        else if (turns == 0 && distanceOf(p, top) < poleClear)
            curve[s - first] = topIndex;
        else
            curve[s - first] = sheet.add(p);
    }
    std::vector<std::uint32_t> seam(std::size_t(d) + 1, curve[0]);
    if (turns >= 1)
        for (std::int32_t j = 0; j < d; ++j)
            seam[j] = sheet.add(outerVerts[2 * turns][j]);

    std::vector<std::uint32_t> upper, lower;
    for (std::int32_t s = first; s <= last + d; ++s) {
        lower.push_back(s <= last ? curve[s - first] : curve.back());
        upper.push_back(s <= first + d ? seam[s - first] : curve[s - d - first]);
    }
    stitchRows(sheet.faces, upper, lower);
    if (turns >= 1) {
        sheet.addBorder(upper[0], lower[0]);
        for (std::int32_t j = d; j > 0; --j)
            sheet.addBorder(upper[j], upper[j - 1]);
    }
    return sheet;
}

// The fruit body, closed: the pole, the parallels of rows 2..e (each closing
// on its column 0), the other pole; at the viewer's size, which fitInsideRind
// then draws in.
Sheet fruitSheet(std::int32_t e, std::int32_t d)
{
    Sheet sheet;
    const std::uint32_t top = sheet.add(fruitVerts[0][0]);
    std::vector<std::uint32_t> above(std::size_t(d) + 1, top), below(std::size_t(d) + 1);
    for (std::int32_t i = 2; i <= e + 1; ++i) {
        if (i == e + 1) {
            std::fill(below.begin(), below.end(), sheet.add(fruitVerts[e + 1][0]));
        } else {
            for (std::int32_t j = 0; j < d; ++j)
                below[j] = sheet.add(fruitVerts[i][j]);
            below[d] = below[0];
        }
        stitchRows(sheet.faces, above, below);
        above.swap(below);
    }
    return sheet;
}

struct Point {
    double x, y, z;
};

Point minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Distance from the origin to the triangle abc: to its nearest point, which
// lies inside it, on an edge or on a corner.
double originDistance(const Point& a, const Point& b, const Point& c)
{
    const Point ab = minus(b, a), ac = minus(c, a), ap{-a.x, -a.y, -a.z};
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    const auto length = [](const Point& p) { return std::sqrt(dot(p, p)); };
    const auto along = [&](const Point& from, const Point& step, double t) {
        return length({from.x + t * step.x, from.y + t * step.y, from.z + t * step.z});
    };
    if (d1 <= 0.0 && d2 <= 0.0)
        return length(a);
    const Point bp{-b.x, -b.y, -b.z};
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return length(b);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return along(a, ab, d1 / (d1 - d3));
    const Point cp{-c.x, -c.y, -c.z};
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return length(c);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return along(a, ac, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0)
        return along(b, minus(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denominator = 1.0 / (va + vb + vc);
    const double v = vb * denominator, w = vc * denominator;
    return length({a.x + ab.x * v + ac.x * w, a.y + ab.y * v + ac.y * w, a.z + ab.z * v + ac.z * w});
}

// Draws the fruit body in toward its centre until it keeps `clearance` from
// every facet of the rind's parts. Seen with its ellipsoid scaled to the unit
// sphere (each axis divided by its semi-axis, which keeps facets flat and
// what lies inside what), the body's corners lie on the sphere and so, within
// it, does all of the body; the rind's facets, cut flat between points of
// that sphere or outside it, come no nearer the centre than some rho. A body
// drawn in to rho less the clearance over the smallest semi-axis therefore
// lies inside the rind's inner facets, the clearance away from them in the
// viewer's units at least. False when no room is left.
bool fitInsideRind(Sheet& body, const std::vector<SolidPart>& rind, const std::array<double, 3>& axes,
                   double clearance)
{
    const auto unit = [&](const Vec3& p) { return Point{p.x / axes[0], p.y / axes[1], p.z / axes[2]}; };
    double rho = HUGE_VAL;
    for (const SolidPart& part : rind)
        for (const Triangle& t : part.triangles)
            rho = std::min(rho, originDistance(unit(part.positions[t[0]]), unit(part.positions[t[1]]),
                                               unit(part.positions[t[2]])));
    double reach = 0.0;
    for (const Vec3& p : body.points) {
        const Point u = unit(p);
        reach = std::max(reach, std::sqrt(dot(u, u)));
    }
    const double share = (rho - clearance / std::min({axes[0], axes[1], axes[2]})) / reach;
    if (!(share > 0.0))
        return false;
    for (Vec3& p : body.points)
        p = {float(p.x * share), float(p.y * share), float(p.z * share)};
    return true;
}

// A sheet given its thickness: the outside as it is, the inside (every point
// scaled by `inward`, the faces turned over) and a wall along the border.
SolidPart thicken(const Sheet& sheet, const char* name, const std::array<double, 3>& inward, std::int32_t surfaces)
{
    SolidPart part;
    part.name = name;
    part.material = FramePass::outerRind;
    part.surfaces = surfaces;
    const std::uint32_t n = std::uint32_t(sheet.points.size());
    part.positions = sheet.points;
    for (const Vec3& p : sheet.points)
        part.positions.push_back({float(p.x * inward[0]), float(p.y * inward[1]), float(p.z * inward[2])});
    for (const auto& [point, place] : sheet.insidePlaces)
        part.positions[point + n] = place;
    part.triangles = sheet.faces;
    part.ownFaces = sheet.faces.size();
    for (const Triangle& t : sheet.faces)
        part.triangles.push_back({t[0] + n, t[2] + n, t[1] + n});
    for (const BorderEdge& edge : sheet.border) {
        const std::uint32_t a = edge.from, b = edge.to;
        if (edge.otherDiagonal) {
            part.triangles.push_back({b, a, b + n});
            part.triangles.push_back({a, a + n, b + n});
        } else {
            part.triangles.push_back({b, a, a + n});
            part.triangles.push_back({b, a + n, b + n});
        }
    }
    return part;
}

// The sign of the volume of the tetrahedron abcd: which side of the plane abc
// d lies on, or 0 on it.
int orientation(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const Point ab = minus(b, a), ac = minus(c, a), ad = minus(d, a);
    const double volume = ab.x * (ac.y * ad.z - ac.z * ad.y) - ab.y * (ac.x * ad.z - ac.z * ad.x) +
                          ab.z * (ac.x * ad.y - ac.y * ad.x);
    return (volume > 0.0) - (volume < 0.0);
}

// True when the segment pq passes through the inside of the triangle abc,
// from one side of its plane to the other; touching does not count.
bool piercesTriangle(const Point& p, const Point& q, const Point& a, const Point& b, const Point& c)
{
    const int sp = orientation(a, b, c, p), sq = orientation(a, b, c, q);
    if (sp == 0 || sq == 0 || sp == sq)
        return false;
    const int e1 = orientation(p, q, a, b), e2 = orientation(p, q, b, c), e3 = orientation(p, q, c, a);
    return e1 != 0 && e1 == e2 && e2 == e3;
}

// Two facets of a part that share no corner and pass through each other: two
// triangles that cross meet along a segment whose ends lie on edges, each
// edge of one through the other.
bool facetsCross(const SolidPart& part, const Triangle& s, const Triangle& t)
{
    const auto at = [&](std::uint32_t v) {
        const Vec3& p = part.positions[v];
        return Point{p.x, p.y, p.z};
    };
    const Point a[3] = {at(s[0]), at(s[1]), at(s[2])}, b[3] = {at(t[0]), at(t[1]), at(t[2])};
    for (int k = 0; k < 3; ++k)
        if (piercesTriangle(a[k], a[(k + 1) % 3], b[0], b[1], b[2]) ||
            piercesTriangle(b[k], b[(k + 1) % 3], a[0], a[1], a[2]))
            return true;
    return false;
}

// A facet's plane: the points p with normal . p = offset.
struct Plane {
    Point normal;
    double offset;
};

Plane planeOf(const SolidPart& part, const Triangle& t)
{
    const Vec3 &a = part.positions[t[0]], &b = part.positions[t[1]], &c = part.positions[t[2]];
    const Point pa{a.x, a.y, a.z};
    const Point u = minus({b.x, b.y, b.z}, pa), v = minus({c.x, c.y, c.z}, pa);
    const Point n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return {n, dot(n, pa)};
}

// True when the facet's corners all lie strictly on one side of the plane,
// with a margin for the rounding of the plane's terms.
bool oneSide(const Plane& plane, const SolidPart& part, const Triangle& t)
{
    int above = 0, below = 0;
    const double scale = std::sqrt(dot(plane.normal, plane.normal));
    for (const std::uint32_t v : t) {
        const Vec3& p = part.positions[v];
        const double side = dot(plane.normal, {p.x, p.y, p.z}) - plane.offset;
        const double margin = 1e-12 * scale * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + 1.0);
        above += side > margin;
        below += side < -margin;
    }
    return above == 3 || below == 3;
}

// True when two facets of the part that share no corner pass through each
// other. The facets are filed under the cells of a grid their boxes touch,
// a cell about twice a facet's size, and only facets of one cell are
// compared, each pair once: in the cell where the overlap of their boxes
// begins.
bool crossesItself(const SolidPart& part)
{
    const std::size_t n = part.triangles.size();
    if (n < 2)
        return false;
    struct Box {
        float low[3], high[3];
    };
    std::vector<Box> boxes(n);
    std::vector<Plane> planes(n);
    double sizes = 0.0;
    float low[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
    for (std::size_t k = 0; k < n; ++k) {
        Box& box = boxes[k];
        for (int a = 0; a < 3; ++a) {
            box.low[a] = HUGE_VALF;
            box.high[a] = -HUGE_VALF;
        }
        for (const std::uint32_t v : part.triangles[k]) {
            const float c[3] = {part.positions[v].x, part.positions[v].y, part.positions[v].z};
            for (int a = 0; a < 3; ++a) {
                box.low[a] = std::min(box.low[a], c[a]);
                box.high[a] = std::max(box.high[a], c[a]);
            }
        }
        for (int a = 0; a < 3; ++a)
            low[a] = std::min(low[a], box.low[a]);
        planes[k] = planeOf(part, part.triangles[k]);
        // A facet one slice wide and a band long is sized between the two.
        float extent[3] = {box.high[0] - box.low[0], box.high[1] - box.low[1], box.high[2] - box.low[2]};
        std::sort(extent, extent + 3);
        sizes += std::sqrt(double(extent[1]) * extent[2]);
    }
    const double cell = std::max(2.0 * sizes / double(n), 1e-30);
    const auto cellOf = [&](float c, int a) { return std::int64_t(std::floor((double(c) - low[a]) / cell)); };
    std::vector<std::pair<std::uint64_t, std::uint32_t>> filed;
    const auto key = [](std::int64_t x, std::int64_t y, std::int64_t z) {
        return std::uint64_t(x) << 42 | std::uint64_t(y) << 21 | std::uint64_t(z);
    };
    for (std::size_t k = 0; k < n; ++k) {
        const Box& box = boxes[k];
        for (std::int64_t x = cellOf(box.low[0], 0); x <= cellOf(box.high[0], 0); ++x)
            for (std::int64_t y = cellOf(box.low[1], 1); y <= cellOf(box.high[1], 1); ++y)
                for (std::int64_t z = cellOf(box.low[2], 2); z <= cellOf(box.high[2], 2); ++z)
                    filed.push_back({key(x, y, z), std::uint32_t(k)});
    }
    std::sort(filed.begin(), filed.end());
    for (std::size_t first = 0; first < filed.size();) {
        std::size_t end = first;
        while (end < filed.size() && filed[end].first == filed[first].first)
            ++end;
        for (std::size_t i = first; i < end; ++i)
            for (std::size_t j = i + 1; j < end; ++j) {
                const Box &p = boxes[filed[i].second], &q = boxes[filed[j].second];
                if (p.high[0] < q.low[0] || q.high[0] < p.low[0] || p.high[1] < q.low[1] ||
                    q.high[1] < p.low[1] || p.high[2] < q.low[2] || q.high[2] < p.low[2])
                    continue;
                const Triangle &s = part.triangles[filed[i].second], &t = part.triangles[filed[j].second];
                if (s[0] == t[0] || s[0] == t[1] || s[0] == t[2] || s[1] == t[0] || s[1] == t[1] ||
                    s[1] == t[2] || s[2] == t[0] || s[2] == t[1] || s[2] == t[2])
                    continue;
                if (key(cellOf(std::max(p.low[0], q.low[0]), 0), cellOf(std::max(p.low[1], q.low[1]), 1),
                        cellOf(std::max(p.low[2], q.low[2]), 2)) != filed[first].first)
                    continue;
                // On a part's convex stretches a neighbouring facet lies
                // wholly on one side of the other's plane: no crossing.
                if (oneSide(planes[filed[i].second], part, t) || oneSide(planes[filed[j].second], part, s))
                    continue;
                if (facetsCross(part, s, t))
                    return true;
            }
        first = end;
    }
    return false;
}

// Two points on one place, in one part or two, once in millimetres: the
// names of the parts, or "".
std::string sharedPlace(const std::vector<SolidPart>& parts)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order;  // part, point
    for (std::size_t k = 0; k < parts.size(); ++k)
        for (std::size_t i = 0; i < parts[k].positions.size(); ++i)
            order.push_back({std::uint32_t(k), std::uint32_t(i)});
    const auto less = [&](const auto& a, const auto& b) {
        const Vec3 &p = parts[a.first].positions[a.second], &q = parts[b.first].positions[b.second];
        return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
    };
    std::sort(order.begin(), order.end(), less);
    for (std::size_t i = 1; i < order.size(); ++i)
        if (!less(order[i - 1], order[i])) {
            const std::string a = parts[order[i - 1].first].name, b = parts[order[i].first].name;
            return a == b ? a + " has two points on one place" : a + " and the " + b + " share a point";
        }
    return "";
}

// A facet of no area, once in millimetres: the part's name and the fault, or
// "".
std::string flatFacet(const SolidPart& part)
{
    for (const Triangle& t : part.triangles) {
        const Vec3d n = facetCross(part.positions[t[0]], part.positions[t[1]], part.positions[t[2]]);
        if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0)
            return std::string(part.name) + " has a facet without area";
    }
    return "";
}

std::string shortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::size_t PrintSolid::triangleCount() const
{
    std::size_t count = 0;
    for (const SolidPart& part : parts)
        count += part.triangles.size();
    return count;
}

std::string printDescription(const PrintSolid& solid)
{
    return meshSummary() + ", " + shortNumber(solid.heightMm) + " mm tall";
}

double enclosedVolume(const SolidPart& part)
{
    double sixTimes = 0.0;
    for (const Triangle& t : part.triangles) {
        const Vec3 &a = part.positions[t[0]], &b = part.positions[t[1]], &c = part.positions[t[2]];
        sixTimes += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) +
                    double(a.y) * (double(b.z) * c.x - double(b.x) * c.z) +
                    double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return sixTimes / 6.0;
}

bool buildPrintSolid(PrintSolid& solid, float heightMm, std::string& error)
{
    const std::int32_t e = bandCount, d = sliceCount, k = peeledTurns;
    if (!gridsMatchCounts(e, d)) {
        error = "the grids do not match " + std::to_string(e) + " bands and " + std::to_string(d) + " slices";
        return false;
    }
    const float h = peelThickness;
    for (const float radius : {radiusX, radiusY, radiusZ})
        if (!(radius >= minSemiAxisOverThickness * h)) {
            error = "a printable fruit needs every semi-axis at least " +
                    shortNumber(minSemiAxisOverThickness * h) + " (the rind is " + shortNumber(h) +
                    " thick), and this one has " + shortNumber(radiusX) + ", " + shortNumber(radiusY) + ", " +
                    shortNumber(radiusZ);
            return false;
        }

    // The scaling that takes the fruit's ellipsoid to the inner one.
    const std::array<double, 3> inward{(double(radiusX) - h) / radiusX, (double(radiusY) - h) / radiusY,
                                       (double(radiusZ) - h) / radiusZ};
    const double modelHeight = double(outerVerts[k >= 1 ? 0 : 1][0].y) - outerVerts[2 * e + 1][0].y;

    solid = PrintSolid{};
    solid.heightMm = heightMm;
    if (k >= 1)
        solid.parts.push_back(
            thicken(ribbonSheet(k, d, apexClearance * modelHeight, printSeamGap * modelHeight, inward),
                    "peeled_ribbon", inward, 1));
    solid.parts.push_back(
        thicken(rindSheet(k, e, d, apexClearance * modelHeight), "rind_on_fruit", inward, k >= 1 ? 1 : 2));
    Sheet body = fruitSheet(e, d);
    const std::array<double, 3> bodyAxes{double(radiusX) - h, double(radiusY) - h, double(radiusZ) - h};
    if (!fitInsideRind(body, solid.parts, bodyAxes, printBodyClearance * modelHeight)) {
        error = "no printable solid: the rind's facets leave no room for the fruit body";
        return false;
    }
    SolidPart fruit;
    fruit.name = "fruit_body";
    fruit.material = FramePass::fruitBody;
    fruit.positions = std::move(body.points);
    fruit.triangles = std::move(body.faces);
    fruit.ownFaces = fruit.triangles.size();
    solid.parts.push_back(std::move(fruit));

    // Millimetres, z up, standing on z = 0 at the smallest x and y.
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const SolidPart& part : solid.parts)
        for (const Vec3& p : part.positions) {
            const double upright[3] = {p.x, -double(p.z), p.y};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], upright[a]);
                high[a] = std::max(high[a], upright[a]);
            }
        }
    const double scale = heightMm / (high[2] - low[2]);
    if (!std::isfinite(scale) || !(scale > 0.0)) {
        error = "the model has no height to scale";
        return false;
    }
    solid.millimetresPerUnit = scale;
    for (SolidPart& part : solid.parts) {
        for (Vec3& p : part.positions) {
            p = {float((p.x - low[0]) * scale), float((-double(p.z) - low[1]) * scale),
                 float((p.y - low[2]) * scale)};
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                error = "the model has points at no finite place";
                return false;
            }
        }
        const std::string fault = flatFacet(part);
        if (!fault.empty()) {
            error = "no printable solid at " + shortNumber(heightMm) + " mm: the " + fault +
                    " (a mesh too dense for single precision)";
            return false;
        }
    }
    // The ribbon's turns, each given the rind's thickness inward, can cross
    // their neighbours on a fruit far from round with many turns peeled.
    if (k >= 1 && crossesItself(solid.parts.front())) {
        error = "no printable solid: the peeled ribbon's turns cross each other, given the rind's "
                "thickness, on a fruit this far from round (semi-axes " +
                shortNumber(radiusX) + ", " + shortNumber(radiusY) + ", " + shortNumber(radiusZ) +
                ") with " + std::to_string(k) +
                " turns peeled; 'd' lays turns back, 'x' 'X' 'y' 'Y' 'z' 'Z' bring the semi-axes nearer "
                "each other";
        return false;
    }
    const std::string fault = sharedPlace(solid.parts);
    if (!fault.empty()) {
        error = "no printable solid at " + shortNumber(heightMm) + " mm: the " + fault +
                " (a mesh too dense for single precision)";
        return false;
    }
    return true;
}
