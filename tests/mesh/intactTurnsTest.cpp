// The rind while it lies on the fruit: pole rows and the spiral turns.
#include "meshTestSupport.h"

using IntactTurnsTest = MeshTest;

namespace {

// Latitude and longitude of spiral curve t at column j, in exact arithmetic.
double spiralLatitude(int t, int j, int bands, int slices)
{
    // A turn descends by one band, pi / bands, as j goes once round. With 36 bands and 48 slices,
    // curve 1 at column 24 is at 5 * 1.5 = 7.5 degrees. Without the cast, j / slices would be 0
    // for every column before the last.
    return kPi / bands * (t + double(j) / slices);
}
double spiralLongitude(int j, int slices)
{
    return 2.0 * kPi * j / slices;
}

}  // namespace

TEST_F(IntactTurnsTest, PoleRowsHoldThePoles)
{
    build(0, 2.5f, 1.5f, 1.8f);
    // The last of the 2 * 36 + 2 = 74 rows.
    const int bottom = 2 * 36 + 1;
    for (int j = 0; j <= 48; ++j) {
        EXPECT_VEC_EQ(outerVerts[0][j], (Vec3{0.0f, 1.5f, 0.0f}));
        EXPECT_VEC_EQ(outerNormals[0][j], (Vec3{0.0f, 1.0f, 0.0f}));
        EXPECT_VEC_EQ(innerVerts[0][j], (Vec3{0.0f, 1.5f - 0.1f, 0.0f}));
        EXPECT_VEC_EQ(innerNormals[0][j], (Vec3{0.0f, -1.0f, 0.0f}));
        EXPECT_VEC_EQ(outerVerts[bottom][j], (Vec3{0.0f, -1.5f, 0.0f}));
        EXPECT_VEC_EQ(outerNormals[bottom][j], (Vec3{0.0f, -1.0f, 0.0f}));
        EXPECT_VEC_EQ(innerVerts[bottom][j], (Vec3{0.0f, -(1.5f - 0.1f), 0.0f}));
        EXPECT_VEC_EQ(innerNormals[bottom][j], (Vec3{0.0f, 1.0f, 0.0f}));
    }
    // The bottom pole row is written whatever is peeled.
    build(4, 2.5f, 1.5f, 1.8f);
    EXPECT_VEC_EQ(outerVerts[bottom][17], (Vec3{0.0f, -1.5f, 0.0f}));
    EXPECT_VEC_EQ(innerNormals[bottom][17], (Vec3{0.0f, 1.0f, 0.0f}));
}

TEST_F(IntactTurnsTest, CurvesLieOnBothEllipsoidsWithOutwardNormals)
{
    const struct {
        float rx, ry, rz;
        int bands, slices;
    } shapes[] = {{2.0f, 2.0f, 2.0f, 36, 48}, {2.5f, 1.5f, 1.8f, 36, 48}, {1.2f, 3.0f, 2.2f, 33, 24}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.rx << " " << s.ry << " " << s.rz << ", " << s.bands);
        build(0, s.rx, s.ry, s.rz, s.slices, s.bands);
        for (int t = 0; t < s.bands; ++t)
            for (int j = 0; j <= s.slices; ++j) {
                // The closed form is evaluated afresh in double for each point, so the tolerances
                // below have to cover the rounding of the running sums in the build.
                const double theta = spiralLatitude(t, j, s.bands, s.slices);
                const double phi = spiralLongitude(j, s.slices);
                const Vec3 outer = ellipsoidPoint(s.rx, s.ry, s.rz, theta, phi);
                // Only the first copy of each curve, row 2t + 1, is compared here; the test of
                // doubled curves ties row 2t + 2 to it.
                EXPECT_VEC_NEAR(outerVerts[2 * t + 1][j], outer, 2e-5);
                // The inner surface is an ellipsoid with each semi-axis shorter by 0.1, taken at
                // the same two angles, not the outer point moved along its normal.
                EXPECT_VEC_NEAR(innerVerts[2 * t + 1][j],
                                ellipsoidPoint(s.rx - 0.1, s.ry - 0.1, s.rz - 0.1, theta, phi), 2e-5);
                // The two ends of the spiral have tests of their own. At the bottom end the normal
                // may even point up, against the closed form, depending on the band count.
                const bool atPole = (t == 0 && j == 0) || (t == s.bands - 1 && j == s.slices);
                if (!atPole) {
                    EXPECT_VEC_NEAR(outerNormals[2 * t + 1][j],
                                    ellipsoidNormal(s.rx, s.ry, s.rz, outer), 2e-4);
                }
            }
    }
}

TEST_F(IntactTurnsTest, EachCurveIsHeldTwiceAndInnerNormalsAreNegatedCopies)
{
    for (int turns : {0, 6}) {
        build(turns, 2.5f, 1.5f, 1.8f);
        // Only intact curves are compared, so with six turns peeled this starts at row 13. The
        // negation check further down covers all 74 rows, peeled ones included. It relies on
        // flipPattern being 0, since the pattern negates outer normals alone.
        for (int t = turns; t < 36; ++t)
            for (int j = 0; j <= 48; ++j) {
                EXPECT_VEC_EQ(outerVerts[2 * t + 1][j], outerVerts[2 * t + 2][j]);
                EXPECT_VEC_EQ(innerVerts[2 * t + 1][j], innerVerts[2 * t + 2][j]);
                EXPECT_VEC_EQ(outerNormals[2 * t + 1][j], outerNormals[2 * t + 2][j]);
                EXPECT_VEC_EQ(innerNormals[2 * t + 1][j], innerNormals[2 * t + 2][j]);
            }
        for (int i = 0; i < 74; ++i)
            for (int j = 0; j <= 48; ++j)
                EXPECT_VEC_EQ(innerNormals[i][j], negatedVec(outerNormals[i][j]));
    }
}

TEST_F(IntactTurnsTest, EachTurnEndsWhereTheNextBegins)
{
    build(0, 2.5f, 1.5f, 1.8f);
    // Column 48 of curve t and column 0 of curve t + 1 share the latitude (t + 1) * 5 degrees, and
    // their longitudes differ by a full circle. The last curve has no successor, so the loop stops
    // one short.
    for (int t = 0; t + 1 < 36; ++t) {
        EXPECT_LT(distance(outerVerts[2 * t + 1][48], outerVerts[2 * t + 3][0]), 1e-5) << t;
        EXPECT_LT(distance(innerVerts[2 * t + 1][48], innerVerts[2 * t + 3][0]), 1e-5) << t;
    }
}

TEST_F(IntactTurnsTest, SpiralStartsOnTheTopPoleFacingUp)
{
    build(0, 2.5f, 1.5f, 1.8f);
    // Both rows hold curve 0, whose column 0 has latitude 0.
    for (int row : {1, 2}) {
        EXPECT_VEC_EQ(outerVerts[row][0], (Vec3{0.0f, 1.5f, 0.0f}));
        // Neighbouring floats near 1.4 are about 1.2e-7 apart, so this tolerance still demands
        // exactly 1.4f for y and gives room only to x and z.
        EXPECT_VEC_NEAR(innerVerts[row][0], (Vec3{0.0f, 1.4f, 0.0f}), 1e-7);
        EXPECT_VEC_EQ(outerNormals[row][0], (Vec3{0.0f, 1.0f, 0.0f}));
        EXPECT_VEC_EQ(innerNormals[row][0], (Vec3{0.0f, -1.0f, 0.0f}));
    }
}

// The last point of the spiral is the bottom pole up to the rounding of the
// running sums; whether they stop short of pi or overshoot decides which way
// its normal points: 36 bands stop about 3.7e-7 short, 33 overshoot by 8e-7.
TEST_F(IntactTurnsTest, LastSpiralNormalFollowsTheRoundingOfTheSums)
{
    const struct {
        int bands;
        float normalY;
    } cases[] = {{36, -1.0f}, {33, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bands);
        build(0, 2.0f, 2.0f, 2.0f, 48, c.bands);
        // First copy of the last curve: row 71 for 36 bands, row 65 for 33.
        const int last = 2 * c.bands - 1;
        EXPECT_VEC_NEAR(outerVerts[last][48], (Vec3{0.0f, -2.0f, 0.0f}), 1e-5);
        // The sign hangs on the precision and order of the additions in the build. Changing either
        // can turn this normal over while the point itself stays within its tolerance.
        EXPECT_NEAR(outerNormals[last][48].y, c.normalY, 1e-6);
        EXPECT_NEAR(innerNormals[last][48].y, -c.normalY, 1e-6);
    }
}

TEST_F(IntactTurnsTest, UnpeeledBuildLeavesTheConeTermsAlone)
{
    // Neither value is the default that SetUp restores, so a build that reset the terms would be
    // noticed as well as one that computed them. Both are exact in float, which allows the
    // comparison without a tolerance.
    coneSag = 0.25f;
    coneBase = 1.5f;
    build(0);
    EXPECT_EQ(coneSag, 0.25f);
    EXPECT_EQ(coneBase, 1.5f);
}
