// Shared helpers of the mesh tests: closed-form geometry and their fixture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/sceneState.h"
#include "mesh/peelMesh.h"
#include "piConstant.h"
#include "sceneStateGuard.h"

// The point of an ellipsoid at latitude theta (from +y) and longitude phi (from +z toward +x).
inline Vec3 ellipsoidPoint(double a, double b, double c, double theta, double phi)
{
    return {static_cast<float>(a * std::sin(theta) * std::sin(phi)),
            static_cast<float>(b * std::cos(theta)),
            static_cast<float>(c * std::sin(theta) * std::cos(phi))};
}

// Unit outward normal of the ellipsoid at one of its points: the normalised gradient.
inline Vec3 ellipsoidNormal(double a, double b, double c, const Vec3& p)
{
    const double gx = p.x / (a * a), gy = p.y / (b * b), gz = p.z / (c * c);
    const double len = std::sqrt(gx * gx + gy * gy + gz * gz);
    return {static_cast<float>(gx / len), static_cast<float>(gy / len), static_cast<float>(gz / len)};
}

inline double distance(const Vec3& a, const Vec3& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline bool sameVec(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The same bits, sign of zero included: equal floats are not enough where two
// computations must round every operation alike.
inline bool sameBits(const Vec3& a, const Vec3& b)
{
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

inline Vec3 negatedVec(const Vec3& v)
{
    return {-v.x, -v.y, -v.z};
}

inline std::string describe(const Vec3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

inline testing::AssertionResult vecNear(const Vec3& actual, const Vec3& expected, double tolerance)
{
    if (std::fabs(double(actual.x) - expected.x) <= tolerance &&
        std::fabs(double(actual.y) - expected.y) <= tolerance &&
        std::fabs(double(actual.z) - expected.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << describe(actual) << " is not within " << tolerance << " of "
                                       << describe(expected);
}

inline testing::AssertionResult vecEqual(const Vec3& actual, const Vec3& expected)
{
    if (sameVec(actual, expected))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << describe(actual) << " != " << describe(expected);
}

// Both take further messages with <<.
#define EXPECT_VEC_NEAR(actual, expected, tolerance) EXPECT_TRUE(vecNear((actual), (expected), (tolerance)))
#define EXPECT_VEC_EQ(actual, expected) EXPECT_TRUE(vecEqual((actual), (expected)))

// Every mesh test starts from the default scene and leaves the scene as it
// found it.
class MeshTest : public ::testing::Test {
protected:
    // Builds with the given turns peeled and the given shape and counts.
    static void build(int turns, float rx = 2.0f, float ry = 2.0f, float rz = 2.0f,
                      int slices = 48, int bands = 36)
    {
        peeledTurns = turns;
        buildPeelMesh(rx, ry, rz, slices, bands);
    }

    SceneStateGuard guard_;
};
