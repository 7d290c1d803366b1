// The peeled ribbon on the cone that touches the fruit along the cut ring.
//
// Expected values come from the closed-form cone: for cut latitude T = k pi/e
// the apex stands at ry / cos T, the cut ring at ry cos T, and a point of the
// fruit at latitude theta is lifted to ry cos T + sag (1 - sin theta / sin T),
// sag = ry sin^2 T / cos T, keeping its x and z.
#include "meshTestSupport.h"

namespace {

struct Shape {
    double rx, ry, rz;
    int bands, slices;
};

constexpr double kThickness = 0.1;

double curveLatitude(const Shape& s, int t, int j)
{
    return kPi / s.bands * (t + double(j) / s.slices);
}
double curveLongitude(const Shape& s, int j)
{
    return 2.0 * kPi * j / s.slices;
}

// The cone of an ellipsoid with semi-axes (a, b, c) cut at latitude T, and the
// inner cone that sits `thickness` lower, as the ribbon's inner face uses.
struct ClosedCone {
    double sag, base, sinCut;
};
ClosedCone outerCone(const Shape& s, int turns)
{
    const double cut = turns * kPi / s.bands;
    return {s.ry * std::sin(cut) * std::sin(cut) / std::cos(cut), s.ry * std::cos(cut), std::sin(cut)};
}
ClosedCone innerCone(const Shape& s, int turns)
{
    const ClosedCone c = outerCone(s, turns);
    return {c.sag - kThickness, (s.ry - kThickness) * std::cos(kPi * turns / s.bands), c.sinCut};
}

// Curve t, column j, lifted onto a cone from the ellipsoid (a, b, c).
Vec3 liftedPoint(const Shape& s, const ClosedCone& cone, double a, double b, double c, int t, int j)
{
    const double theta = curveLatitude(s, t, j);
    const Vec3 onFruit = ellipsoidPoint(a, b, c, theta, curveLongitude(s, j));
    const double y = cone.base + cone.sag * (1.0 - std::sin(theta) / cone.sinCut);
    return {onFruit.x, static_cast<float>(y), onFruit.z};
}

// Chord on the ellipsoid between curves t-1 and t at the longitude of column j
// (for t = 0, between the top pole and curve 0).
double fruitChord(const Shape& s, double a, double b, double c, int t, int j)
{
    const double phi = curveLongitude(s, j);
    const double theta = curveLatitude(s, t, j);
    const double above = t == 0 ? 0.0 : theta - kPi / s.bands;
    return distance(ellipsoidPoint(a, b, c, above, phi), ellipsoidPoint(a, b, c, theta, phi));
}

// Weight of an upper-edge point E placed from C toward P: |E - C| / |P - C|.
double weightOf(const Vec3& edge, const Vec3& from, const Vec3& toward)
{
    return distance(edge, from) / distance(toward, from);
}

const Shape kDefault{2.0, 2.0, 2.0, 36, 48};
const Shape kStretched{2.5, 1.5, 1.8, 36, 48};

class PeeledStripTest : public MeshTest {
protected:
    void buildShape(const Shape& s, int turns)
    {
        build(turns, float(s.rx), float(s.ry), float(s.rz), s.slices, s.bands);
    }
};

}  // namespace

TEST_F(PeeledStripTest, OneTurnPeeledConeAtFiveDegrees)
{
    buildShape(kDefault, 1);
    const double cut = kPi / 36;
    EXPECT_NEAR(coneSag, 2.0 * std::sin(cut) * std::sin(cut) / std::cos(cut), 1e-7);
    EXPECT_LT(coneSag, 0.1f);
    EXPECT_NEAR(coneBase, 2.0 * std::cos(cut), 2e-7);
    const Vec3 apex{0.0f, static_cast<float>(2.0 / std::cos(cut)), 0.0f};
    const double innerBase = 1.9 * std::cos(cut);
    const Vec3 innerApex{0.0f, static_cast<float>(coneSag - 0.1 + innerBase), 0.0f};
    EXPECT_LT(innerApex.y, innerBase);  // the inner apex lies below the inner base plane
    for (int row : {0, 1}) {
        EXPECT_VEC_NEAR(outerVerts[row][0], apex, 1e-6);
        EXPECT_VEC_NEAR(innerVerts[row][0], innerApex, 1e-6);
        EXPECT_VEC_EQ(outerNormals[row][0], (Vec3{0.0f, 1.0f, 0.0f}));
        EXPECT_VEC_EQ(innerNormals[row][0], (Vec3{0.0f, -1.0f, 0.0f}));
    }
    // On so shallow a cone the lighting normals point straight down.
    for (int row : {0, 1})
        for (int j = 1; j <= 48; ++j)
            EXPECT_VEC_NEAR(outerNormals[row][j], (Vec3{0.0f, -1.0f, 0.0f}), 1e-5) << row << "," << j;
}

TEST_F(PeeledStripTest, TenTurnsPeeledConeAtFiftyDegrees)
{
    buildShape(kDefault, 10);
    const double cut = 50.0 * kPi / 180.0;
    EXPECT_NEAR(coneSag, 2.0 * std::sin(cut) * std::sin(cut) / std::cos(cut), 2e-6);
    EXPECT_NEAR(coneBase, 2.0 * std::cos(cut), 1e-6);
    EXPECT_NEAR(outerVerts[0][0].y, 2.0 / std::cos(cut), 2e-6);
    EXPECT_GT(outerVerts[0][0].y, 3.1f);
    EXPECT_LT(outerVerts[0][0].y, 3.12f);
}

TEST_F(PeeledStripTest, LiftedCurvesKeepTheirPlaceAboveTheFruit)
{
    for (const Shape& s : {kDefault, kStretched, Shape{1.6, 2.4, 2.1, 33, 24}})
        for (int turns : {1, 4, 10}) {
            SCOPED_TRACE(testing::Message() << s.rx << " " << s.ry << " " << s.rz << ", k=" << turns);
            buildShape(s, turns);
            const ClosedCone cone = outerCone(s, turns), inner = innerCone(s, turns);
            const double h = kThickness;
            for (int t = 0; t < turns; ++t)
                for (int j = 0; j <= s.slices; ++j) {
                    EXPECT_VEC_NEAR(outerVerts[2 * t + 1][j],
                                    liftedPoint(s, cone, s.rx, s.ry, s.rz, t, j), 5e-5);
                    EXPECT_VEC_NEAR(innerVerts[2 * t + 1][j],
                                    liftedPoint(s, inner, s.rx - h, s.ry - h, s.rz - h, t, j), 5e-5);
                }
        }
}

TEST_F(PeeledStripTest, EveryTurnKeepsItsWidthFromTheFruit)
{
    for (const Shape& s : {kDefault, kStretched})
        for (int turns : {1, 5, 10}) {
            SCOPED_TRACE(testing::Message() << s.rx << ", k=" << turns);
            buildShape(s, turns);
            const double h = kThickness;
            for (int t = 0; t < turns; ++t)
                for (int j = (t == 0 ? 1 : 0); j <= s.slices; ++j) {
                    const Vec3& lower = outerVerts[2 * t + 1][j];
                    const Vec3& upper = outerVerts[2 * t][j];
                    EXPECT_NEAR(distance(upper, lower), fruitChord(s, s.rx, s.ry, s.rz, t, j), 5e-5);
                    EXPECT_NEAR(distance(innerVerts[2 * t][j], innerVerts[2 * t + 1][j]),
                                fruitChord(s, s.rx - h, s.ry - h, s.rz - h, t, j), 5e-5);
                    // The upper edge lies on the segment toward the previous curve
                    // (the apex for the first turn).
                    const Vec3& toward = t == 0 ? outerVerts[0][0] : outerVerts[2 * t - 1][j];
                    EXPECT_NEAR(distance(lower, upper) + distance(upper, toward), distance(lower, toward),
                                5e-5);
                }
        }
}

TEST_F(PeeledStripTest, OuterWeightsStayBetweenZeroAndOne)
{
    const struct {
        int turns;
        double low, high;
    } cases[] = {{1, 0.99, 1.0}, {10, 0.6, 0.96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turns);
        buildShape(kDefault, c.turns);
        double lowest = 1.0, highest = 0.0;
        for (int t = 0; t < c.turns; ++t)
            for (int j = (t == 0 ? 1 : 0); j <= 48; ++j) {
                const Vec3& toward = t == 0 ? outerVerts[0][0] : outerVerts[2 * t - 1][j];
                const double w = weightOf(outerVerts[2 * t][j], outerVerts[2 * t + 1][j], toward);
                lowest = std::min(lowest, w);
                highest = std::max(highest, w);
            }
        EXPECT_GT(lowest, c.low);
        EXPECT_LT(highest, c.high);
    }
    // Ten turns peeled spread the weights from about 0.64 to about 0.95.
    EXPECT_NEAR(weightOf(outerVerts[2][0], outerVerts[3][0], outerVerts[1][0]), 0.64, 0.03);
}

TEST_F(PeeledStripTest, InnerWeightBeyondOneIsUsedUnclamped)
{
    buildShape(kDefault, 5);
    const Vec3& placed = innerVerts[8][48];
    const Vec3& own = innerVerts[9][48];
    const Vec3& previous = innerVerts[7][48];
    const double w = weightOf(placed, own, previous);
    EXPECT_GT(w, 1.0);
    EXPECT_LT(w, 1.05);
    // Beyond the previous vertex, on the same line.
    EXPECT_NEAR(distance(own, previous) + distance(previous, placed), distance(own, placed), 1e-5);
}

TEST_F(PeeledStripTest, ConsecutiveTurnsJoinEndToStart)
{
    for (const Shape& s : {kDefault, kStretched}) {
        buildShape(s, 12);
        for (int t = 0; t + 1 < 12; ++t)
            for (int offset : {0, 1}) {
                EXPECT_LT(distance(outerVerts[2 * t + offset][s.slices], outerVerts[2 * t + 2 + offset][0]), 2e-5)
                    << t;
                EXPECT_LT(distance(innerVerts[2 * t + offset][s.slices], innerVerts[2 * t + 2 + offset][0]), 2e-5)
                    << t;
            }
    }
}

TEST_F(PeeledStripTest, RibbonJoinsTheRindAtTheSeam)
{
    for (const Shape& s : {kDefault, kStretched})
        for (int turns : {1, 3, 16}) {
            SCOPED_TRACE(testing::Message() << s.rx << ", k=" << turns);
            buildShape(s, turns);
            const int seam = 2 * turns;
            const int d = s.slices;
            // The ribbon's last lower vertex is on the cut ring, where the first
            // intact curve starts.
            EXPECT_LT(distance(outerVerts[seam - 1][d], outerVerts[seam + 1][0]), 2e-5);
            EXPECT_LT(distance(innerVerts[seam - 1][d], innerVerts[seam + 1][0]), 2e-5);
            EXPECT_NEAR(outerVerts[seam - 1][d].y, coneBase, 2e-5);
            // Column 0 of the seam row is the ribbon's last upper-edge entry, exactly.
            EXPECT_VEC_EQ(outerVerts[seam][0], outerVerts[seam - 2][d]);
            EXPECT_VEC_EQ(innerVerts[seam][0], innerVerts[seam - 2][d]);
            EXPECT_VEC_EQ(outerNormals[seam][0], outerNormals[seam - 2][d]);
            EXPECT_VEC_EQ(innerNormals[seam][0], negatedVec(outerNormals[seam - 2][d]));
            // The rest of the seam row is curve k-1 back on the fruit.
            for (int j = 1; j <= d; ++j) {
                const double theta = curveLatitude(s, turns - 1, j), phi = curveLongitude(s, j);
                const Vec3 onFruit = ellipsoidPoint(s.rx, s.ry, s.rz, theta, phi);
                EXPECT_VEC_NEAR(outerVerts[seam][j], onFruit, 2e-5);
                EXPECT_VEC_NEAR(innerVerts[seam][j],
                                ellipsoidPoint(s.rx - 0.1, s.ry - 0.1, s.rz - 0.1, theta, phi), 2e-5);
                const Vec3 normal = ellipsoidNormal(s.rx, s.ry, s.rz, onFruit);
                EXPECT_VEC_NEAR(outerNormals[seam][j], normal, 1e-4);
                EXPECT_VEC_EQ(innerNormals[seam][j], negatedVec(outerNormals[seam][j]));
            }
        }
}

TEST_F(PeeledStripTest, NormalsFollowTheLightingFormulaOfTheCone)
{
    // N(p) = (x rz/rx, (sag - y) rx rz / sag^2, z rx/rz), normalised; the inner
    // face takes it negated. It is not the cone's geometric normal.
    buildShape(kStretched, 10);
    const double rx = 2.5, rz = 1.8, sag = coneSag;
    for (int row : {3, 4, 11, 18})
        for (int j : {1, 7, 30, 48}) {
            const Vec3 p = outerVerts[row][j];
            const double nx = p.x * rz / rx, ny = (sag - p.y) * rx * rz / (sag * sag), nz = p.z * rx / rz;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            const Vec3 expected{float(nx / len), float(ny / len), float(nz / len)};
            EXPECT_VEC_NEAR(outerNormals[row][j], expected, 2e-5) << row << "," << j;
            EXPECT_VEC_EQ(innerNormals[row][j], negatedVec(outerNormals[row][j]));
        }
}

TEST_F(PeeledStripTest, ConeTermsOutliveALaterUnpeeledBuild)
{
    buildShape(kDefault, 10);
    const float sag = coneSag, base = coneBase;
    buildShape(kDefault, 0);
    EXPECT_EQ(coneSag, sag);
    EXPECT_EQ(coneBase, base);
    // The top pole row is back.
    EXPECT_VEC_EQ(outerVerts[0][5], (Vec3{0.0f, 2.0f, 0.0f}));
}
