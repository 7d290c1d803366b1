// reshape: the viewport follows the window, and the projection keeps a 60
// degree vertical view from 1 to 30 units, with the window's aspect ratio.
#include <gtest/gtest.h>

#include <ostream>

#include "app/reshape.h"
#include "frameHelpers.h"

namespace {

struct ReshapeCase {
    int width;
    int height;
    double aspect;  // worked out by hand from the window's size
};

// How ctest and gtest name a case's value.
void PrintTo(const ReshapeCase& c, std::ostream* out)
{
    *out << c.width << " x " << c.height << ", aspect " << c.aspect;
}

class ReshapeTable : public ::testing::TestWithParam<ReshapeCase> {};

TEST_P(ReshapeTable, SetsViewportThenProjection)
{
    const ReshapeCase& c = GetParam();
    clearGlCalls();
    reshape(c.width, c.height);
    expectCalls(glCalls(), reshapeCalls(c.width, c.height, c.aspect));
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, ReshapeTable,
    ::testing::Values(
        // The size main asks for: 620 / 160 = 3.875.
        ReshapeCase{620, 160, 3.875},
        // A zero height keeps its zero viewport but divides as if it were 1.
        ReshapeCase{800, 0, 800.0},
        // A zero width is passed on as an aspect of 0.
        ReshapeCase{0, 300, 0.0}),
    [](const ::testing::TestParamInfo<ReshapeCase>& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

}  // namespace
