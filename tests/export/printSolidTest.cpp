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
// thickness away.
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
            int offTheFruit = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const Vec3 &out = part.positions[i], &in = part.positions[i + n];
                const double ox = (out.x - cx) / mm, oy = (out.y - cy) / mm, oz = (out.z - cz) / mm;
                const double ix = (in.x - cx) / mm, iy = (in.y - cy) / mm, iz = (in.z - cz) / mm;
                const double outR = std::sqrt(ox * ox + oy * oy + oz * oz);
                const double inR = std::sqrt(ix * ix + iy * iy + iz * iz);
                // Drawn in toward the centre by the ratio of the radii.
                EXPECT_NEAR(inR / outR, 1.9 / 2.0, 2e-6) << part.name << " " << i;
                EXPECT_NEAR(ox * iy - oy * ix, 0.0, 1e-5);
                if (ribbon) {
                    // Off the cone by a height's step times cos T, at right
                    // angles; the ribbon's end, a 1024th of a step short of
                    // its last point, lies on the chord to the one before.
                    const double off = oz - coneHeight(2.0, std::hypot(ox, oy));
                    const double inOff = iz - coneHeight(2.0 - kThickness, std::hypot(ix, iy));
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

        // The body is drawn in by a 4096th.
        const double body = enclosedVolume(solid.parts.back());
        EXPECT_LE(body, inner);
        EXPECT_GE(body, cut * std::pow(1.0 - 1.0 / 4096, 3) * inner);

        double rind = 0.0;
        for (std::size_t k = 0; k + 1 < solid.parts.size(); ++k)
            rind += enclosedVolume(solid.parts[k]);
        EXPECT_GE(rind, cut * outer - inner) << rind / (outer - inner);
        EXPECT_LE(rind, 1.2 * (outer - cut * inner)) << rind / (outer - inner);
    }
}

TEST_F(PrintSolidTest, ShapesThatCannotBePrintedAreRefusedInWords)
{
    radiusX = 0.1f;  // the rind's own thickness: no fruit body left
    radiusY = radiusZ = 2.0f;
    peeledTurns = 2;
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    PrintSolid solid;
    std::string error;
    EXPECT_FALSE(buildPrintSolid(solid, 80.0f, error));
    EXPECT_NE(error.find("semi-axis at least 0.125"), std::string::npos) << error;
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
