// The peel's figures and its cone's outline against closed forms: a sphere
// of radius R touched at colatitude t has its cone's tip at R / cos t, a slant
// of R tan t and a half-angle of 90 degrees - t; for any ellipsoid the tip is
// where the meridian's tangent at the cut meets the axis.
#include "meshTestSupport.h"
#include "mesh/partialPeel.h"
#include "mesh/peelFigures.h"

namespace {

constexpr double degreesPerRadian = 180.0 / kPi;

// The share of a sphere's surface above the cut after K turns and j columns:
// the boundary is curve K (theta = (K + phi/2pi) dLat) up to the cut's
// longitude and curve K-1 after it, and a cap down to theta has the share
// (1 - cos theta) / 2 per unit of longitude over 2 pi, so the share is
// (1/4pi) Int (1 - cos(a + b phi)) dphi with b = dLat / 2pi.
double sphereShare(int bands, int slices, int turns, int column)
{
    const double dLat = kPi / bands, b = dLat / (2.0 * kPi), pc = 2.0 * kPi * column / slices;
    const auto part = [&](double a, double from, double to) {
        // Only where the boundary is below the pole: a + b phi > 0.
        from = std::max(from, -a / b);
        if (to <= from)
            return 0.0;
        return (to - std::sin(a + b * to) / b) - (from - std::sin(a + b * from) / b);
    };
    return (part(turns * dLat, 0.0, pc) + part((turns - 1) * dLat, pc, 2.0 * kPi)) / (4.0 * kPi);
}

// The lifted strip's lower edge on the cone, by fine steps along the curve
// itself: at spiral parameter u of turn t the fruit point (theta, phi) keeps
// its reach rho = R sin theta and stands on the generator from the tip.
double sphereRibbonLength(double r, int bands, int slices, int turns, int column)
{
    const double dLat = kPi / bands, tc = dLat * (turns + double(column) / slices);
    const double tip = r / std::cos(tc), ringY = r * std::cos(tc), ringReach = r * std::sin(tc);
    const auto at = [&](double s) {  // s counts turns along the spiral
        const double theta = s * dLat, phi = 2.0 * kPi * s;
        const double rho = r * std::sin(theta);
        return Vec3{static_cast<float>(rho * std::sin(phi)), static_cast<float>(tip - (tip - ringY) * rho / ringReach),
                    static_cast<float>(rho * std::cos(phi))};
    };
    const double end = turns + double(column) / slices;
    const int steps = 20000;
    double length = 0.0;
    for (int i = 0; i < steps; ++i)
        length += distance(at(end * i / steps), at(end * (i + 1) / steps));
    return length;
}

}  // namespace

using PeelFiguresTest = MeshTest;

TEST_F(PeelFiguresTest, SphereFiguresAreTheClosedForms)
{
    const double r = 2.0;
    const int bands = 36, slices = 48;
    const struct {
        int turns, column;
    } positions[] = {{0, 5}, {1, 0}, {4, 17}, {9, 0}, {15, 47}, {16, 0}};
    for (const auto& p : positions) {
        SCOPED_TRACE(testing::Message() << p.turns << " + " << p.column);
        const std::int64_t columns = std::int64_t(p.turns) * slices + p.column;
        ASSERT_TRUE(buildPeelMeshAt(2, 2, 2, slices, bands, columns));
        const PeelFigures f = peelFigures(2, 2, 2, slices, bands, columns);
        const double t = kPi / bands * (p.turns + double(p.column) / slices);
        ASSERT_TRUE(f.peeled);
        EXPECT_NEAR(f.cutLatitudeDegrees, t * degreesPerRadian, 1e-4);
        EXPECT_NEAR(f.tipHeight, r / std::cos(t), 1e-5);
        EXPECT_NEAR(f.slantZ, r * std::tan(t), 1e-5);
        EXPECT_NEAR(f.slantX, r * std::tan(t), 1e-5);
        EXPECT_NEAR(f.halfAngleDegreesZ, 90.0 - t * degreesPerRadian, 1e-3);
        EXPECT_NEAR(f.halfAngleDegreesX, 90.0 - t * degreesPerRadian, 1e-3);
        EXPECT_NEAR(f.turnWidth, 2.0 * r * std::sin(kPi / bands / 2.0), 1e-6);
        EXPECT_NEAR(f.peeledShare, sphereShare(bands, slices, p.turns, p.column), 1e-6);
        const double ribbon = sphereRibbonLength(r, bands, slices, p.turns, p.column);
        EXPECT_NEAR(f.ribbonLength, ribbon, 5e-3 * ribbon);
        EXPECT_LT(f.ribbonLength, ribbon) << "a polygon in a curve is shorter than the curve";
    }
}

TEST_F(PeelFiguresTest, StretchedEllipsoidsConeMeetsTheAxisWhereTheMeridiansTangentDoes)
{
    // The tangent to the meridian ellipse (rho/R)^2 + (y/b)^2 = 1 at
    // (R sin t, b cos t) meets the axis at y = b^2 / (b cos t).
    const struct {
        float rx, ry, rz;
    } shapes[] = {{1.2f, 3.1f, 1.2f}, {3.0f, 1.5f, 3.0f}, {2.5f, 1.5f, 1.8f}};
    for (const auto& s : shapes) {
        for (std::int64_t columns : {std::int64_t(3), std::int64_t(7 * 48 + 30)}) {
            SCOPED_TRACE(testing::Message() << s.rx << "," << s.ry << "," << s.rz << " at " << columns);
            ASSERT_TRUE(buildPeelMeshAt(s.rx, s.ry, s.rz, 48, 36, columns));
            const PeelFigures f = peelFigures(s.rx, s.ry, s.rz, 48, 36, columns);
            const double t = kPi / 36 * double(columns) / 48;
            const double tipY = s.ry * s.ry / (s.ry * std::cos(t));
            EXPECT_NEAR(f.tipHeight, tipY, 1e-5 * tipY);
            for (const auto& [reachAxis, slant, halfAngle] :
                 {std::tuple{double(s.rz), f.slantZ, f.halfAngleDegreesZ},
                  std::tuple{double(s.rx), f.slantX, f.halfAngleDegreesX}}) {
                const Vec3 ring{static_cast<float>(reachAxis * std::sin(t)), static_cast<float>(s.ry * std::cos(t)), 0};
                const double expectSlant = distance(ring, Vec3{0, static_cast<float>(tipY), 0});
                EXPECT_NEAR(slant, expectSlant, 1e-5 * expectSlant);
                EXPECT_NEAR(halfAngle, std::asin(ring.x / expectSlant) * degreesPerRadian, 1e-3);
            }
            const double pc = 2.0 * kPi * (columns % 48) / 48, next = t + kPi / 36;
            EXPECT_NEAR(f.turnWidth,
                        distance(ellipsoidPoint(s.rx, s.ry, s.rz, t, pc), ellipsoidPoint(s.rx, s.ry, s.rz, next, pc)),
                        1e-5);
            EXPECT_GT(f.peeledShare, 0.0);
            EXPECT_LT(f.peeledShare, (1.0 - std::cos(t)) / 2.0 * 4.0);

            const ConeOutline o = peelConeOutline(s.rx, s.ry, s.rz, 48, 36, columns, 36, 6);
            ASSERT_TRUE(o.present);
            EXPECT_VEC_NEAR(o.tip, (Vec3{0, static_cast<float>(tipY), 0}), 1e-5 * tipY);
            EXPECT_VEC_NEAR(o.cut, ellipsoidPoint(s.rx, s.ry, s.rz, t, pc), 2e-5);
            ASSERT_EQ(o.ring.size(), 36u);
            for (int i = 0; i < 36; ++i)
                EXPECT_VEC_NEAR(o.ring[i], ellipsoidPoint(s.rx, s.ry, s.rz, t, 2.0 * kPi * i / 36), 2e-5) << i;
            ASSERT_EQ(o.generators.size(), 6u);
            for (const auto& g : o.generators) {
                EXPECT_VEC_EQ(g[0], o.tip);
                EXPECT_VEC_NEAR(g[1], ellipsoidPoint(s.rx, s.ry, s.rz, t, std::atan2(g[1].x / s.rx, g[1].z / s.rz)), 2e-5);
            }
        }
    }
}

TEST_F(PeelFiguresTest, TextAndOutlineInWordsAndJson)
{
    // 9 of 36 bands on the default sphere: the cut at 45 degrees.
    build(9);
    const std::string text = peelFiguresText(peelFigures(2, 2, 2, 48, 36, 9 * 48));
    EXPECT_NE(text.find("Cut's latitude\t45.00 degrees from the top pole\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Cone's half-angle\t45.00 degrees\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tip's height above the centre\t2.828 units\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Slant from the touching circle to the tip\t2.000 units\n"), std::string::npos) << text;
    // Unequal sides give the range.
    buildPeelMeshAt(2.5f, 2, 1.5f, 48, 36, 9 * 48);
    EXPECT_NE(peelFiguresText(peelFigures(2.5f, 2, 1.5f, 48, 36, 9 * 48)).find(" to "), std::string::npos);

    build(0);
    const std::string none = peelFiguresText(peelFigures(2, 2, 2, 48, 36, 0));
    EXPECT_NE(none.find("Rind peeled\t0.0 % of its outer face\n"), std::string::npos) << none;
    EXPECT_EQ(none.find("half-angle"), std::string::npos) << none;
    EXPECT_EQ(coneOutlineJson(peelConeOutline(2, 2, 2, 48, 36, 0)),
              "{\"tip\":null,\"ring\":[],\"cut\":null,\"generators\":[]}");

    build(1);
    const std::string json = coneOutlineJson(peelConeOutline(2, 2, 2, 48, 36, 48, 4, 2));
    EXPECT_EQ(json.rfind("{\"tip\":[0,2.00", 0), 0u) << json;
    EXPECT_NE(json.find("],\"generators\":[[[0,"), std::string::npos) << json;
    EXPECT_EQ(std::count(json.begin(), json.end(), '['), 1 + 1 + 4 + 1 + 1 + 2 * 3) << json;  // tip, ring and its 4, cut, generators and their 2 pairs
}
