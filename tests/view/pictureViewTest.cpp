// The picture view: its matrix moves divided coordinates as a zoom about
// the centre and a shift, and its values stay within their bounds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "view/pictureView.h"

namespace {

// A clip-space point through a column-major 4 x 4 matrix.
std::array<double, 4> transform(const std::array<float, 16>& m, const std::array<double, 4>& p)
{
    std::array<double, 4> out{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row] += double(m[column * 4 + row]) * p[column];
    return out;
}

TEST(PictureViewTest, WindowViewIsTheIdentity)
{
    const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(pictureMatrix(PictureView{}), identity);
}

TEST(PictureViewTest, MatrixZoomsAboutTheCentreAndShiftsAfterTheDivision)
{
    const struct {
        PictureView view;
        std::array<double, 4> clip;  // x, y, z, w as the projection gives them
    } cases[] = {
        {{2.0f, 0.0f, 0.0f}, {0.3, -0.2, 0.5, 1.0}},
        {{0.5f, 0.25f, -0.75f}, {1.2, 3.0, 2.0, 6.0}},
        {{16.0f, -17.0f, 3.5f}, {-0.4, 0.9, -7.0, 9.0}},
    };
    for (const auto& c : cases) {
        const auto [x, y, z, w] = transform(pictureMatrix(c.view), c.clip);
        // After the division by w: zoom about (0, 0), then the shift; depth and w untouched.
        EXPECT_NEAR(x / w, c.view.zoom * c.clip[0] / c.clip[3] + c.view.shiftX, 1e-6);
        EXPECT_NEAR(y / w, c.view.zoom * c.clip[1] / c.clip[3] + c.view.shiftY, 1e-6);
        EXPECT_DOUBLE_EQ(z, c.clip[2]);
        EXPECT_DOUBLE_EQ(w, c.clip[3]);
    }
}

TEST(PictureViewTest, ValuesAreClampedToTheirBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        PictureView given, expected;
    } cases[] = {
        {{1.5f, 0.25f, -2.0f}, {1.5f, 0.25f, -2.0f}},    // inside: as given
        {{0.25f, 17.0f, -17.0f}, {0.25f, 17.0f, -17.0f}},  // on the bounds
        {{0.1f, 40.0f, -40.0f}, {0.25f, 17.0f, -17.0f}},
        {{100.0f, -inf, inf}, {16.0f, -17.0f, 17.0f}},
        {{-3.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f}},
        {{nan, nan, nan}, {1.0f, 0.0f, 0.0f}},  // no number: the window's
    };
    for (const auto& c : cases) {
        const PictureView v = clampPictureView(c.given);
        EXPECT_EQ(v.zoom, c.expected.zoom);
        EXPECT_EQ(v.shiftX, c.expected.shiftX);
        EXPECT_EQ(v.shiftY, c.expected.shiftY);
    }
}

}  // namespace
