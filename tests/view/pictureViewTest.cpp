// The picture view: its matrix moves divided coordinates as a zoom about
// the centre and a shift, its values stay within their bounds, and a zoom
// about a point keeps that point where it was.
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

// The picture's point shown at p, (p - shift) / zoom before the zoom, is
// shown at p after it: zoom' q + shift' = p. Clamped at the ceiling the
// point still stays; a fit's zoom under the floor is not raised by a zoom
// out; a shift past its bound is stopped there.
TEST(PictureViewTest, ZoomAboutAPointKeepsThatPointInPlace)
{
    const struct {
        const char* name;
        PictureView view;
        float factor, x, y;
        float zoom;  // expected after
    } cases[] = {
        {"in, off centre", {1.0f, 0.0f, 0.0f}, 1.25f, 0.6f, -0.4f, 1.25f},
        {"out, shifted view", {2.0f, 0.5f, -0.75f}, 0.8f, -0.9f, 0.3f, 1.6f},
        {"at the centre", {1.5f, 0.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 3.0f},
        {"clamped at the ceiling", {8.0f, 1.0f, 2.0f}, 4.0f, 0.25f, 0.5f, maxPictureZoom},
        {"clamped at the floor", {0.3f, -0.2f, 0.1f}, 0.5f, 0.5f, 0.5f, minPictureZoom},
        {"a fit under the floor, out", {0.01f, 0.002f, -0.003f}, 0.5f, -0.7f, 0.2f, 0.01f},
        {"a fit under the floor, in", {0.01f, 0.002f, -0.003f}, 1.25f, -0.7f, 0.2f, 0.0125f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double qx = (c.x - double(c.view.shiftX)) / c.view.zoom;
        const double qy = (c.y - double(c.view.shiftY)) / c.view.zoom;
        PictureView v = c.view;
        ASSERT_TRUE(zoomPictureAbout(v, c.factor, c.x, c.y));
        EXPECT_NEAR(v.zoom, c.zoom, 1e-6 * c.zoom);
        EXPECT_NEAR(v.zoom * qx + v.shiftX, c.x, 1e-5);
        EXPECT_NEAR(v.zoom * qy + v.shiftY, c.y, 1e-5);
    }

    // From zoom 1 about the right edge to 16: the shift would be 1 - 2 * 16
    // = -31, past its bound of -17.
    PictureView v{1.0f, -1.0f, 0.0f};
    ASSERT_TRUE(zoomPictureAbout(v, 16.0f, 1.0f, 0.0f));
    EXPECT_EQ(v.zoom, 16.0f);
    EXPECT_EQ(v.shiftX, -maxPictureShift);
    EXPECT_EQ(v.shiftY, 0.0f);

    // No positive factor, or no point: nothing changes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float factor, x, y;
    } refused[] = {{0.0f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}, {nan, 0.0f, 0.0f},
                   {inf, 0.0f, 0.0f},  {2.0f, nan, 0.0f},   {2.0f, 0.0f, -inf}};
    for (const auto& r : refused) {
        PictureView w{2.0f, 0.5f, -0.5f};
        EXPECT_FALSE(zoomPictureAbout(w, r.factor, r.x, r.y));
        EXPECT_EQ(w.zoom, 2.0f);
        EXPECT_EQ(w.shiftX, 0.5f);
        EXPECT_EQ(w.shiftY, -0.5f);
    }
}

}  // namespace
