// The printable solids: closed, consistently wound surfaces facing out, one
// part apart from another, the height asked for, the viewer's outer face
// kept and given the rind's thickness, volumes against the ellipsoids'.
// (The files made of them are read back by other makes' tools in
// tests/tools/export.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>

#include "app/sceneState.h"
#include "export/printSolid.h"
#include "export/stlFile.h"
#include "export/threeMfFile.h"
#include "mesh/peelMesh.h"
#include "meshShapes.h"
#include "piConstant.h"
#include "sceneStateGuard.h"

namespace {

constexpr double kThickness = 0.1;

class PrintSolidTest : public ::testing::Test {
protected:
    static PrintSolid solidOf(const MeshShape& s, float heightMm = defaultPrintHeightMm)
    {
        buildShape(s);
        PrintSolid solid;
        std::string error;
        EXPECT_TRUE(buildPrintSolid(solid, heightMm, error)) << error;
        return solid;
    }

    SceneStateGuard guard_;
};

using Edge = std::pair<std::uint32_t, std::uint32_t>;

// Connected pieces of a part, facets joined across shared edges.
int piecesOf(const SolidPart& part)
{
    std::vector<std::uint32_t> root(part.positions.size());
    std::iota(root.begin(), root.end(), 0u);
    const auto find = [&](std::uint32_t v) {
        while (root[v] != v)
            v = root[v] = root[root[v]];
        return v;
    };
    for (const Triangle& t : part.triangles)
        for (int k = 1; k < 3; ++k)
            root[find(t[k])] = find(t[0]);
    std::set<std::uint32_t> roots;
    for (const Triangle& t : part.triangles)
        roots.insert(find(t[0]));
    return int(roots.size());
}

double facetArea(const SolidPart& part, const Triangle& t)
{
    const Vec3 &a = part.positions[t[0]], &b = part.positions[t[1]], &c = part.positions[t[2]];
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

std::tuple<float, float, float> placeOf(const Vec3& p) { return {p.x, p.y, p.z}; }

}  // namespace

TEST_F(PrintSolidTest, EveryPartIsClosedWoundOneWayAndApartFromTheOthers)
{
    for (const MeshShape& s : meshShapes) {
        SCOPED_TRACE(s.what);
        const PrintSolid solid = solidOf(s);
        ASSERT_EQ(solid.parts.size(), s.turns >= 1 ? 3u : 2u);
        std::map<std::tuple<float, float, float>, std::string> placeOwner;
        for (const SolidPart& part : solid.parts) {
            SCOPED_TRACE(part.name);
            // Each edge in one direction in one facet and the other way in
            // one other: closed, two facets to an edge, wound alike.
            std::vector<Edge> directed;
            for (const Triangle& t : part.triangles) {
                EXPECT_GT(facetArea(part, t), 0.0);
                for (int k = 0; k < 3; ++k)
                    directed.push_back({t[k], t[(k + 1) % 3]});
            }
            std::sort(directed.begin(), directed.end());
            std::size_t open = 0, doubled = 0;
            for (std::size_t e = 0; e < directed.size(); ++e) {
                doubled += e > 0 && directed[e] == directed[e - 1];
                const Edge back{directed[e].second, directed[e].first};
                open += !std::binary_search(directed.begin(), directed.end(), back);
            }
            EXPECT_EQ(open, 0u);
            EXPECT_EQ(doubled, 0u);
            // Spheres, no handles: V - E + F = 2 per closed surface; and as
            // many connected pieces as surfaces.
            const long euler = long(part.positions.size()) - long(directed.size() / 2) + long(part.triangles.size());
            EXPECT_EQ(euler, 2L * part.surfaces);
            EXPECT_EQ(piecesOf(part), part.surfaces);
            EXPECT_GT(enclosedVolume(part), 0.0);
            // No point on the place of another, in this part or another.
            for (const Vec3& p : part.positions) {
                const auto [it, fresh] = placeOwner.emplace(placeOf(p), part.name);
                EXPECT_TRUE(fresh) << part.name << " and " << it->second << " share (" << p.x << ", " << p.y
                                   << ", " << p.z << ")";
            }
        }
    }
}

TEST_F(PrintSolidTest, TheWholeIsAsTallAsAskedAndStandsOnTheBed)
{
    for (const float height : {80.0f, 25.5f, 1.0f, 10000.0f}) {
        SCOPED_TRACE(height);
        const PrintSolid solid = solidOf(meshShapes[2], height);
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        for (const SolidPart& part : solid.parts)
            for (const Vec3& p : part.positions) {
                const float c[3] = {p.x, p.y, p.z};
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], c[a]);
                    high[a] = std::max(high[a], c[a]);
                }
            }
        EXPECT_EQ(low[0], 0.0f);
        EXPECT_EQ(low[1], 0.0f);
        EXPECT_EQ(low[2], 0.0f);
        EXPECT_EQ(high[2], height);
        // Eight turns peeled: the cone's apex 2 / cos 40 degrees above the
        // centre, the bottom pole 2 below; the fruit 4 units wide.
        const double unitsTall = 2.0 / std::cos(40.0 * kPi / 180.0) + 2.0;
        EXPECT_NEAR(solid.millimetresPerUnit, height / unitsTall, 1e-5 * height / unitsTall);
        EXPECT_NEAR(high[0], 4.0 * solid.millimetresPerUnit, 1e-3 * high[0]);
    }
}

// On the default sphere, in millimetres: the fruit body's centre is the
// centre of its box. The rind's outside lies on the fruit (radius 2), the
// ribbon's on the cone touching it along the cut ring (apex 2 / cos T above
// the centre, where a point at distance rho from the axis stands
// 2 cos T + 2 sin^2 T / cos T (1 - rho / (2 sin T)) high); the inside of
// each is the outside drawn in toward the centre to radius 1.9, which puts
// the ribbon's inside on the cone touching the inner sphere, the rind's
// thickness away. Only the ribbon's end, outside and inside, is cut back
// along its edges to the plane the seam's gap west of the rind's first step
// (the meridian x = 0), off the cone by less than that gap.
TEST_F(PrintSolidTest, TheOutsideIsTheViewersAndTheInsideTheRindsThicknessIn)
{
    for (const int turns : {1, 8, 16}) {
        SCOPED_TRACE(turns);
        const PrintSolid solid = solidOf({"peeled", 2.0f, 2.0f, 2.0f, 36, 48, turns});
        const SolidPart& body = solid.parts.back();
        Vec3 lo = body.positions[0], hi = body.positions[0];
        for (const Vec3& p : body.positions) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        const double mm = solid.millimetresPerUnit;
        const double cx = (double(lo.x) + hi.x) / 2, cy = (double(lo.y) + hi.y) / 2, cz = (double(lo.z) + hi.z) / 2;
        const double cut = turns * kPi / 36;
        const auto coneHeight = [&](double radius, double rho) {
            const double sag = radius * std::sin(cut) * std::sin(cut) / std::cos(cut);
            return radius * std::cos(cut) + sag * (1.0 - rho / (radius * std::sin(cut)));
        };
        for (std::size_t k = 0; k + 1 < solid.parts.size(); ++k) {
            const SolidPart& part = solid.parts[k];
            const bool ribbon = k == 0;
            const std::size_t n = part.positions.size() / 2;  // outside, then inside
            const double gapMm = solid.heightMm / 8192.0;
            int offTheFruit = 0, endPoints = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const Vec3 &out = part.positions[i], &in = part.positions[i + n];
                const double ox = (out.x - cx) / mm, oy = (out.y - cy) / mm, oz = (out.z - cz) / mm;
                const double ix = (in.x - cx) / mm, iy = (in.y - cy) / mm, iz = (in.z - cz) / mm;
                const double outR = std::sqrt(ox * ox + oy * oy + oz * oz);
                const double inR = std::sqrt(ix * ix + iy * iy + iz * iz);
                const double off = oz - coneHeight(2.0, std::hypot(ox, oy));
                const double inOff = iz - coneHeight(2.0 - kThickness, std::hypot(ix, iy));
                if (ribbon && std::fabs(ox * mm + gapMm) < 0.02 * gapMm) {
                    ++endPoints;
                    EXPECT_NEAR(ix * mm, -gapMm, 0.02 * gapMm) << i;
                    EXPECT_LT(std::fabs(off) * mm, gapMm) << i;
                    EXPECT_LT(std::fabs(inOff) * mm, gapMm) << i;
                    continue;
                }
                // Drawn in toward the centre by the ratio of the radii.
                EXPECT_NEAR(inR / outR, 1.9 / 2.0, 2e-6) << part.name << " " << i;
                EXPECT_NEAR(ox * iy - oy * ix, 0.0, 1e-5);
                if (ribbon) {
                    // Off the cone by a height's step times cos T, at right
                    // angles.
                    EXPECT_NEAR(off * std::cos(cut), 0.0, 2e-5) << i;
                    EXPECT_NEAR(inOff * std::cos(cut), 0.0, 2e-5) << i;
                } else if (std::fabs(outR - 2.0) > 2e-5) {
                    // One point of the rind lies on the cone: the ribbon's
                    // last upper-edge point, where the first turn on the
                    // fruit begins.
                    ++offTheFruit;
                    EXPECT_NEAR(oz, coneHeight(2.0, std::hypot(ox, oy)), 2e-5) << i;
                }
            }
            EXPECT_EQ(offTheFruit, ribbon ? 0 : 1);
            // The end's two points; on one turn the upper edge is the apex
            // alone, which stays.
            EXPECT_EQ(endPoints, !ribbon ? 0 : turns == 1 ? 1 : 2);
        }
    }
}

// The fruit body holds the volume of the inner ellipsoid less what its flat
// facets cut off; the rind on the fruit and the ribbon together about that
// of the shell between the two ellipsoids. A polyhedron whose corners lie on
// an ellipsoid lies inside it, and each facet's plane is at least the cosine
// of half the facet's widest angle (a band by a slice) from the centre, on
// the sphere the ellipsoid is scaled from: so V ≥ cos^3 · the ellipsoid's.
// The ribbon keeps each turn's width on the cone, where its turns are a
// little longer than on the fruit (a per cent more for sixteen turns), and
// its thickness, which on a fruit flatter than round grows toward the apex
// as the inner cone's distance from the outer one does: 15 per cent more
// for sixteen turns of a fruit half as tall as wide.
TEST_F(PrintSolidTest, VolumesAgainstTheEllipsoids)
{
    for (const MeshShape& s : meshShapes) {
        SCOPED_TRACE(s.what);
        const PrintSolid solid = solidOf(s);
        const double cubic = std::pow(solid.millimetresPerUnit, 3);
        const double a = s.rx - kThickness, b = s.ry - kThickness, c = s.rz - kThickness;
        const double inner = 4.0 / 3.0 * kPi * a * b * c * cubic;
        const double outer = 4.0 / 3.0 * kPi * double(s.rx) * s.ry * s.rz * cubic;
        const double widest = std::hypot(kPi / s.bands * (1.0 + 1.0 / s.slices), 2.0 * kPi / s.slices);
        const double cut = std::pow(std::cos(widest / 2.0), 3);

        // The body is drawn in to lie inside the rind's facets, each of which
        // keeps that cosine from the centre on the sphere, with the clearance
        // (the model's height over 4096) measured along the smallest axis.
        const double body = enclosedVolume(solid.parts.back());
        const double tall = solid.heightMm / solid.millimetresPerUnit;
        const double drawnIn = std::cos(widest / 2.0) - tall / 4096 / std::min({a, b, c});
        EXPECT_LE(body, inner);
        EXPECT_GE(body, cut * std::pow(drawnIn, 3) * inner);

        double rind = 0.0;
        for (std::size_t k = 0; k + 1 < solid.parts.size(); ++k)
            rind += enclosedVolume(solid.parts[k]);
        EXPECT_GE(rind, cut * outer - inner) << rind / (outer - inner);
        EXPECT_LE(rind, 1.2 * (outer - cut * inner)) << rind / (outer - inner);
    }
}

TEST_F(PrintSolidTest, ShapesThatCannotBePrintedAreRefusedInWords)
{
    // The rind's own thickness leaves no fruit body; fruits far from round
    // with many turns peeled, whose ribbon given the rind's thickness has
    // each turn through its neighbour (the keys X*60 y*37 u*16, x*37 z*37
    // Y*40 u*16, x*37 u*16, x*36 u*16, x*37 u*3).
    const struct {
        float rx, ry, rz;
        int turns;
        std::vector<const char*> words;
    } cases[] = {
        {0.1f, 2.0f, 2.0f, 2, {"semi-axis at least 0.125"}},
        {5.0f, 0.15f, 2.0f, 16, {"turns cross each other", "16 turns peeled", "'d'", "'y' 'Y'"}},
        {0.15f, 4.0f, 0.15f, 16, {"turns cross each other", "semi-axes 0.15, 4, 0.15"}},
        {0.15f, 2.0f, 2.0f, 16, {"turns cross each other"}},
        {0.2f, 2.0f, 2.0f, 16, {"turns cross each other"}},
        {0.15f, 2.0f, 2.0f, 3, {"turns cross each other", "3 turns peeled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << ", " << c.ry << ", " << c.rz << ", " << c.turns);
        radiusX = c.rx;
        radiusY = c.ry;
        radiusZ = c.rz;
        peeledTurns = c.turns;
        buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
        PrintSolid solid;
        std::string error;
        EXPECT_FALSE(buildPrintSolid(solid, 80.0f, error));
        for (const char* words : c.words)
            EXPECT_NE(error.find(words), std::string::npos) << error;
    }
}

namespace {

struct Point {
    double x, y, z;
};
Point pointOf(const Vec3& v) { return {v.x, v.y, v.z}; }
Point operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point operator*(double s, const Point& a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point cross(const Point& a, const Point& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Facet {
    Point a, b, c;
    Point low, high;
    std::uint32_t part, corners[3];
};

std::vector<Facet> facetsOf(const PrintSolid& solid)
{
    std::vector<Facet> facets;
    for (std::uint32_t k = 0; k < solid.parts.size(); ++k)
        for (const Triangle& t : solid.parts[k].triangles) {
            Facet f{pointOf(solid.parts[k].positions[t[0]]), pointOf(solid.parts[k].positions[t[1]]),
                    pointOf(solid.parts[k].positions[t[2]]), {}, {}, k, {t[0], t[1], t[2]}};
            f.low = {std::min({f.a.x, f.b.x, f.c.x}), std::min({f.a.y, f.b.y, f.c.y}), std::min({f.a.z, f.b.z, f.c.z})};
            f.high = {std::max({f.a.x, f.b.x, f.c.x}), std::max({f.a.y, f.b.y, f.c.y}), std::max({f.a.z, f.b.z, f.c.z})};
            facets.push_back(f);
        }
    return facets;
}

// Where the ray from `from` along `along` meets the facet, in units of
// `along`, strictly inside both (Moller and Trumbore's barycentric solve);
// or a negative number.
double hitAt(const Point& from, const Point& along, const Facet& f)
{
    const Point e1 = f.b - f.a, e2 = f.c - f.a, p = cross(along, e2);
    const double det = dot(e1, p);
    if (std::fabs(det) < 1e-300)
        return -1.0;
    const Point s = from - f.a;
    const double u = dot(s, p) / det;
    const Point q = cross(s, e1);
    const double v = dot(along, q) / det, t = dot(e2, q) / det;
    return u > 1e-9 && v > 1e-9 && u + v < 1.0 - 1e-9 ? t : -1.0;
}

// Two facets pass through each other where an edge of one meets the
// inside of the other.
bool cross(const Facet& f, const Facet& g)
{
    for (const Facet* pair : {&f, &g}) {
        const Facet& edges = *pair;
        const Facet& other = pair == &f ? g : f;
        const Point corners[3] = {edges.a, edges.b, edges.c};
        for (int k = 0; k < 3; ++k) {
            const double t = hitAt(corners[k], corners[(k + 1) % 3] - corners[k], other);
            if (t > 1e-9 && t < 1.0 - 1e-9)
                return true;
        }
    }
    return false;
}

// Distance from p to the facet: inside it over its plane, or to its nearest edge.
double distanceTo(const Point& p, const Facet& f)
{
    const Point n = cross(f.b - f.a, f.c - f.a);
    const double nn = dot(n, n);
    const Point onPlane = p - (dot(p - f.a, n) / nn) * n;
    const auto inside = [&](const Point& x, const Point& y) { return dot(cross(y - x, onPlane - x), n) >= 0.0; };
    if (inside(f.a, f.b) && inside(f.b, f.c) && inside(f.c, f.a))
        return std::fabs(dot(p - f.a, n)) / std::sqrt(nn);
    double best = HUGE_VAL;
    const Point corners[3] = {f.a, f.b, f.c};
    for (int k = 0; k < 3; ++k) {
        const Point x = corners[k], d = corners[(k + 1) % 3] - x;
        const double t = std::clamp(dot(p - x, d) / dot(d, d), 0.0, 1.0);
        const Point gap = p - (x + t * d);
        best = std::min(best, std::sqrt(dot(gap, gap)));
    }
    return best;
}

double boxDistance(const Point& p, const Facet& f)
{
    const double dx = std::max({f.low.x - p.x, 0.0, p.x - f.high.x});
    const double dy = std::max({f.low.y - p.y, 0.0, p.y - f.high.y});
    const double dz = std::max({f.low.z - p.z, 0.0, p.z - f.high.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// No two facets pass through each other, in one part or two (the ribbon's
// end and last turn stand over the rind's edge at the seam), over band counts
// the keys reach from 3 to 36 (with no turn, one and the most turns peeled),
// the states above and far from round ones; the fruit
// body lies outside the rind's solids (a ray from each of its corners
// crosses each rind part an even number of times), at least the stated
// clearance, the model's height over 4096, from every facet of the rind.
TEST_F(PrintSolidTest, PartsNeitherCrossThemselvesNorEachOtherAndTheBodyKeepsItsClearance)
{
    std::vector<MeshShape> table(std::begin(meshShapes), std::end(meshShapes) - 2);  // not the many slices
    for (const int bands : {3, 6, 9, 12, 18, 24, 36}) {
        table.push_back({"bands, none peeled", 2.0f, 2.0f, 2.0f, bands, 48, 0});
        if (bands > 4)
            table.push_back({"bands, most peeled", 2.0f, 2.0f, 2.0f, bands, 48, (bands - 3) / 2});
        if (bands > 6)
            table.push_back({"bands, one peeled", 2.0f, 2.0f, 2.0f, bands, 48, 1});
    }
    table.push_back({"wide and flat", 3.5f, 1.2f, 3.5f, 36, 48, 8});
    table.push_back({"tall", 1.5f, 4.0f, 1.5f, 36, 48, 16});
    table.push_back({"coarse and stretched", 2.5f, 1.7f, 2.0f, 9, 24, 3});
    for (const MeshShape& s : table) {
        SCOPED_TRACE(testing::Message() << s.what << ": " << s.bands << " bands, " << s.turns << " turns");
        const PrintSolid solid = solidOf(s);
        std::vector<Facet> facets = facetsOf(solid);
        const std::uint32_t bodyPart = std::uint32_t(solid.parts.size() - 1);
        std::sort(facets.begin(), facets.end(), [](const Facet& f, const Facet& g) { return f.low.x < g.low.x; });
        int crossings = 0;
        for (std::size_t i = 0; i < facets.size(); ++i)
            for (std::size_t j = i + 1; j < facets.size() && facets[j].low.x <= facets[i].high.x; ++j) {
                const Facet &f = facets[i], &g = facets[j];
                if (g.low.y > f.high.y || f.low.y > g.high.y || g.low.z > f.high.z || f.low.z > g.high.z)
                    continue;
                bool sharedCorner = false;
                for (const std::uint32_t u : f.corners)
                    for (const std::uint32_t v : g.corners)
                        sharedCorner = sharedCorner || (f.part == g.part && u == v);
                if (!sharedCorner && cross(f, g))
                    ++crossings;
            }
        EXPECT_EQ(crossings, 0);

        const double clearance = 0.999 * solid.heightMm / 4096;
        const Point ray{0.31, 0.57, 0.76};
        double nearest = HUGE_VAL;
        int inside = 0;
        const std::vector<Vec3>& body = solid.parts.back().positions;
        for (std::size_t v = 0; v < body.size(); ++v) {
            const Point p = pointOf(body[v]);
            std::vector<int> hits(bodyPart, 0);
            for (const Facet& f : facets) {
                if (f.part == bodyPart)
                    continue;
                if (boxDistance(p, f) < nearest)
                    nearest = std::min(nearest, distanceTo(p, f));
                if (v % 10 == 0 && hitAt(p, ray, f) > 0.0)
                    ++hits[f.part];
            }
            for (const int h : hits)
                inside += h % 2;
        }
        EXPECT_EQ(inside, 0);
        EXPECT_GE(nearest, clearance);
    }
}

// The two files' frames (their contents are read back by other makes' tools
// in tests/tools/export): the STL's 80-byte header, its count and 50 bytes a
// facet; the 3MF a ZIP package whose last record is the end of its central
// directory, listing the three parts of a 3MF package.
TEST_F(PrintSolidTest, TheFilesFramesHoldTheSolid)
{
    const PrintSolid solid = solidOf(meshShapes[2]);
    const std::vector<unsigned char> stl = encodeStl(solid, printDescription(solid));
    ASSERT_EQ(stl.size(), 84 + 50 * solid.triangleCount());
    EXPECT_EQ(std::string(stl.begin(), stl.begin() + 13), "Zorvel Peel: ");
    const std::uint32_t count = stl[80] | stl[81] << 8 | stl[82] << 16 | std::uint32_t(stl[83]) << 24;
    EXPECT_EQ(count, solid.triangleCount());

    const std::vector<unsigned char> package = encode3mf(solid, printDescription(solid));
    ASSERT_GT(package.size(), 22u);
    EXPECT_EQ(std::string(package.begin(), package.begin() + 4), std::string("PK\3\4", 4));
    const std::size_t end = package.size() - 22;
    EXPECT_EQ(std::string(package.begin() + end, package.begin() + end + 4), std::string("PK\5\6", 4));
    EXPECT_EQ(package[end + 10], 3);  // entries
    const std::string text(package.begin(), package.end());
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "3D/3dmodel.model"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(encode3mf(solid, printDescription(solid)), package);
}
