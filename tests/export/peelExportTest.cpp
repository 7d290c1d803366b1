// The gathered mesh's test for triangles without area (the files it makes are
// checked through the export tool, tests/tools/export).
#include <gtest/gtest.h>

#include "export/peelExport.h"

namespace {

// The test for "no area": the height over the longest side against a bound.
TEST(ExportDegenerateTriangle, HeightOverTheLongestSide)
{
    const struct {
        Vec3 a, b, c;
        double tolerance;
        bool degenerate;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0, true},          // one point
        {{1, 2, 3}, {1, 2, 3}, {0, 0, 1}, 0.0, true},          // two corners at one place
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0.0, true},          // on one line
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 1e-7f, 0}, 1e-6, true},  // a sliver below the bound
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 1e-5f, 0}, 1e-6, false}, // above it
        {{0, 0, 0}, {1e-4f, 0, 0}, {0, 1e-4f, 0}, 1e-6, false}, // small but well shaped
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDegenerateTriangle(c.a, c.b, c.c, c.tolerance), c.degenerate)
            << "(" << c.c.x << ", " << c.c.y << ", " << c.c.z << ") tolerance " << c.tolerance;
}

}  // namespace
