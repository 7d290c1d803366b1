// Degenerate shapes given to the build: each zero divisor the peeled strip can
// meet is reported on standard output with its number, and most end the
// process with status 1. The child's standard output is sent to its standard
// error so that the death test can match the exact text.
#include <unistd.h>

#include <cstdio>

#include "meshTestSupport.h"

namespace {

void buildWithOutputOnStderr(int turns, float rx, float ry, float rz)
{
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    peeledTurns = turns;
    buildPeelMesh(rx, ry, rz, 48, 36);
}

bool allFinite(const MeshGrid& grid)
{
    for (int i = 0; i < grid.rowCount; ++i)
        for (int j = 0; j < grid.columnCount; ++j) {
            const Vec3& v = grid[i][j];
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                return false;
        }
    return true;
}

}  // namespace

using PeeledStripDiagnosticsDeathTest = MeshTest;

TEST_F(PeeledStripDiagnosticsDeathTest, ZeroDivisorsEndTheBuildWithTheirMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A denormal semi-axis on x and z: the cut ring still has a z reach, but the
    // first columns of the spiral round onto the axis at the apex, where the
    // lighting normal has no length left.
    const float tiny = 1e-43f;
    const struct {
        const char* what;
        float rx, ry, rz;
        const char* message;
    } cases[] = {
        {"flat z axis: no cut ring", 2.0f, 2.0f, 0.0f, "^6\\. Division by Zero\n$"},
        {"flat x axis", 0.0f, 2.0f, 2.0f, "^7\\.D by 0 \n$"},
        {"flat y axis: a cone of no height", 2.0f, 0.0f, 2.0f, "^8\\.D by 0 \n$"},
        {"denormal x and z", tiny, 2.0f, tiny, "^3\\.Divivision by Zero\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(buildWithOutputOnStderr(1, c.rx, c.ry, c.rz), testing::ExitedWithCode(1), c.message);
    }
}

TEST_F(PeeledStripDiagnosticsDeathTest, ZeroDivisorsMeanNothingWhileNothingIsPeeled)
{
    // The tests guard the cone only: an unpeeled build of a flat shape goes through.
    build(0, 2.0f, 2.0f, 0.0f);
    EXPECT_TRUE(outerVerts.rows != nullptr);
}

// When the rind's z semi-axis equals its thickness the inner cut ring is flat;
// the inner cone then lifts its points by sin(theta)/sin(cut) as everywhere else.
TEST_F(PeeledStripDiagnosticsDeathTest, FlatInnerCutRingStillGivesFiniteInnerCone)
{
    build(4, 2.0f, 2.0f, 0.1f);
    for (const MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals})
        EXPECT_TRUE(allFinite(*grid));
    const double cut = 4 * kPi / 36;
    const double innerSag = coneSag - 0.1, innerBase = 1.9 * std::cos(cut);
    for (int j = 0; j <= 48; j += 8) {
        const double theta = kPi / 36 * (2 + j / 48.0);
        EXPECT_NEAR(innerVerts[5][j].y, innerBase + innerSag * (1.0 - std::sin(theta) / std::sin(cut)), 1e-5);
        EXPECT_EQ(innerVerts[5][j].z, 0.0f);
    }
}
