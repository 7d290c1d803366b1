// The fruit body: a latitude/longitude grid on the inner ellipsoid, with eight
// meridians of inverted normals.
#include <set>

#include "meshTestSupport.h"

using FruitBodyTest = MeshTest;

TEST_F(FruitBodyTest, ParallelsLieOnTheInnerEllipsoidWithSphereNormals)
{
    build(0, 2.5f, 1.5f, 1.8f);
    for (int j = 0; j <= 48; ++j) {
        EXPECT_VEC_EQ(fruitVerts[0][j], (Vec3{0.0f, 1.4f, 0.0f}));
        EXPECT_VEC_EQ(fruitNormals[0][j], (Vec3{0.0f, 1.0f, 0.0f}));
        EXPECT_VEC_EQ(fruitVerts[37][j], (Vec3{0.0f, -1.4f, 0.0f}));
        EXPECT_VEC_EQ(fruitNormals[37][j], (Vec3{0.0f, -1.0f, 0.0f}));
    }
    for (int i = 1; i <= 36; ++i)
        for (int j = 0; j <= 48; ++j) {
            const double theta = (i - 1) * kPi / 36, phi = j * 2.0 * kPi / 48;
            EXPECT_VEC_NEAR(fruitVerts[i][j], ellipsoidPoint(2.4, 1.4, 1.7, theta, phi), 2e-5);
            // The direction of a unit sphere, up to the segment lines' sign.
            const Vec3 u = ellipsoidPoint(1.0, 1.0, 1.0, theta, phi);
            const Vec3 n = fruitNormals[i][j];
            const float sign = (j % 6 == 0) ? -1.0f : 1.0f;
            EXPECT_VEC_NEAR(n, (Vec3{sign * u.x, sign * u.y, sign * u.z}), 1e-5);
        }
}

TEST_F(FruitBodyTest, NineColumnsCarryTheEightSegmentLines)
{
    for (int slices : {24, 48, 72}) {
        SCOPED_TRACE(slices);
        build(0, 2.0f, 2.0f, 2.0f, slices);
        // On the equator an inverted normal points into the fruit.
        std::set<int> inverted;
        for (int j = 0; j <= slices; ++j) {
            const Vec3 p = fruitVerts[19][j], n = fruitNormals[19][j];
            if (p.x * n.x + p.y * n.y + p.z * n.z < 0.0f)
                inverted.insert(j);
        }
        std::set<int> expected;
        for (int m = 0; m <= 8; ++m)
            expected.insert(m * slices / 8);
        EXPECT_EQ(inverted, expected);
    }
}

TEST_F(FruitBodyTest, FirstParallelIsTheTopPole)
{
    build(0, 2.5f, 1.5f, 1.8f);
    for (int j = 0; j <= 48; ++j) {
        const Vec3 p = fruitVerts[1][j];
        EXPECT_TRUE(p.x == 0.0f && p.y == 1.4f && p.z == 0.0f) << j;  // -0.0 counts as 0
    }
    // On a segment line the pole row's normal points down, elsewhere up.
    EXPECT_VEC_EQ(fruitNormals[1][6], (Vec3{-0.0f, -1.0f, -0.0f}));
    EXPECT_VEC_EQ(fruitNormals[1][7], (Vec3{0.0f, 1.0f, 0.0f}));
}

TEST_F(FruitBodyTest, BodyDoesNotDependOnPeeling)
{
    build(0, 2.5f, 1.5f, 1.8f);
    std::vector<Vec3> unpeeled;
    for (int i = 0; i < 38; ++i)
        for (int j = 0; j <= 48; ++j)
            unpeeled.push_back(fruitVerts[i][j]), unpeeled.push_back(fruitNormals[i][j]);
    build(7, 2.5f, 1.5f, 1.8f);
    std::size_t k = 0;
    for (int i = 0; i < 38; ++i)
        for (int j = 0; j <= 48; ++j) {
            EXPECT_VEC_EQ(fruitVerts[i][j], unpeeled[k]);
            EXPECT_VEC_EQ(fruitNormals[i][j], unpeeled[k + 1]);
            k += 2;
        }
}
