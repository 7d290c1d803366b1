// Fit: the turning model's extent against the geometry of a sphere seen
// from the eye, every vertex at a table of angle pairs inside the fitted
// picture, the models no fit can hold, and the zoom's ceiling.
//
// The view's figures, as the window shows the model: a 60 degree vertical
// field of view (a scale of 1 / tan 30 deg = sqrt 3 on heights over depths)
// and the model's origin 9 units ahead of the eye, lowered by the lift.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/sceneState.h"
#include "mesh/peelMesh.h"
#include "view/fitView.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double scaleY = std::sqrt(3.0);
constexpr double eyeDistance = 9.0;
// The fitted model keeps 5 % of the picture free on each side: it reaches
// at most 0.9 of the half-picture from the centre.
constexpr double reach = 0.9;

// Builds a mesh of the given shape, as the keys would leave it, and puts
// the start-up scene and mesh back afterwards.
class FitViewTest : public ::testing::Test {
protected:
    void build(float rx, float ry, float rz, int turns, int slices = 48, int bands = 36)
    {
        radiusX = rx;
        radiusY = ry;
        radiusZ = rz;
        peeledTurns = turns;
        sliceCount = slices;
        bandCount = bands;
        buildPeelMesh(rx, ry, rz, slices, bands);
        ASSERT_TRUE(meshPresent());
    }
    void TearDown() override
    {
        restoreSceneSnapshot(saved);
        buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    }
    const SceneSnapshot saved = takeSceneSnapshot();
};

// A sphere of radius R whose centre lies 9 ahead and lift below the eye.
// Heights: in the vertical plane through the eye, the lines of sight that
// touch the sphere make angles beta +- alpha with the horizontal, where
// beta points at the centre and sin alpha = R / (distance to the centre).
// Widths: the planes through the eye's vertical axis that touch the sphere
// have x / depth = R / sqrt(81 - R^2), whatever the lift.
TEST_F(FitViewTest, SphereBoundsAreItsTangentCone)
{
    build(2.0f, 2.0f, 2.0f, 0);
    const double radius = 2.0;
    // The rind's outer face lies on the fruit: its points 2 from the centre.
    EXPECT_NEAR(turningRadius(), radius, 1e-6);
    const struct {
        double aspect;
        float lift;
    } cases[] = {{3.875, 0.0f}, {0.5, 0.0f}, {4.0 / 3.0, 2.5f}, {1.0, -3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "aspect " << c.aspect << ", lift " << c.lift);
        const double centreDistance = std::hypot(eyeDistance, double(c.lift));
        const double alpha = std::asin(radius / centreDistance);
        const double beta = std::atan2(-double(c.lift), eyeDistance);
        const double top = scaleY * std::tan(beta + alpha);
        const double bottom = scaleY * std::tan(beta - alpha);
        const double right = scaleY / c.aspect * radius / std::sqrt(81.0 - radius * radius);

        const PictureBounds b = turningModelBounds(c.lift, c.aspect);
        ASSERT_FALSE(b.empty);
        EXPECT_TRUE(b.holds);
        const double tolerance = 1e-5;
        EXPECT_NEAR(b.top, top, tolerance);
        EXPECT_NEAR(b.bottom, bottom, tolerance);
        EXPECT_NEAR(b.right, right, tolerance);
        EXPECT_EQ(b.left, -b.right);

        // The fit: the larger span fills 1.8 of the picture's 2, centred.
        const double zoom = 2.0 * reach / std::max(top - bottom, 2.0 * right);
        const PictureView v = fitPictureView(c.lift, c.aspect).view;
        EXPECT_NEAR(v.zoom, zoom, 1e-4 * zoom);
        EXPECT_NEAR(v.shiftY, -zoom * (top + bottom) / 2.0, 1e-4);
        EXPECT_EQ(v.shiftX, 0.0f);
    }
}

// The start-up fruit at the window's size fills 90 % of the picture's height.
TEST_F(FitViewTest, StartUpFruitFillsTheHeightLessTheMargins)
{
    build(2.0f, 2.0f, 2.0f, 0);
    const PictureView v = fitPictureView(0.0f, 620.0 / 160.0).view;
    const double sphereHeight = 2.0 * scaleY * 2.0 / std::sqrt(77.0);  // 2 sqrt3 tan(asin(2/9))
    EXPECT_NEAR(v.zoom * sphereHeight / 2.0, reach, 1e-5);
}

// Every vertex of the three surfaces, turned as the frame turns it (about
// y by angleY, then about x by angleX) to every pair of a table of angles,
// placed 9 ahead and lift lower and projected by hand, lies beyond the near
// plane and inside the fitted picture less its margins, for ordinary and
// extreme shapes and pictures (the tallest and widest sizes need far less
// than the zoom's floor). The fit is the same whatever the scene's angles.
TEST_F(FitViewTest, FittedPictureHoldsEveryVertexAtEveryPairOfAngles)
{
    const struct {
        const char* name;
        float rx, ry, rz;
        int turns, slices, bands;
        float lift;
        double aspect;
    } cases[] = {
        {"start-up, window", 2.0f, 2.0f, 2.0f, 0, 48, 36, 0.0f, 620.0 / 160.0},
        {"u*15, window", 2.0f, 2.0f, 2.0f, 15, 48, 36, 0.0f, 620.0 / 160.0},
        {"u*15, phone", 2.0f, 2.0f, 2.0f, 15, 48, 36, 0.0f, 390.0 / 520.0},
        {"u*15 lowered, square", 2.0f, 2.0f, 2.0f, 15, 48, 36, 1.95f, 1.0},
        {"stretched, raised, dense", 1.6f, 3.5f, 2.4f, 20, 96, 72, -3.0f, 4.0 / 3.0},
        {"wide, tall picture", 3.0f, 1.2f, 2.0f, 5, 48, 36, -1.5f, 0.4},
        {"u*15, 20x4096", 2.0f, 2.0f, 2.0f, 15, 48, 36, 0.0f, 20.0 / 4096.0},
        {"start-up, 4096x20", 2.0f, 2.0f, 2.0f, 0, 48, 36, 0.0f, 4096.0 / 20.0},
        {"tall fruit (Y*110), 300x300", 2.0f, 7.5f, 2.0f, 0, 48, 36, -3.0f, 1.0},
    };
    const double tilts[] = {0.0, 45.0, 90.0, 135.0, 180.0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.rx, c.ry, c.rz, c.turns, c.slices, c.bands);
        angleX = 0.0f;
        angleY = 0.0f;
        const PictureFit fit = fitPictureView(c.lift, c.aspect);
        ASSERT_TRUE(fit.holds);
        const PictureView v = fit.view;
        angleX = 135.0f;
        angleY = -45.0f;
        const PictureView spun = fitPictureView(c.lift, c.aspect).view;
        EXPECT_EQ(spun.zoom, v.zoom);
        EXPECT_EQ(spun.shiftX, v.shiftX);
        EXPECT_EQ(spun.shiftY, v.shiftY);

        double reachX = 0.0, reachY = 0.0, nearest = 1e9;
        for (const double aboutX : tilts)
            for (const double aboutY : tilts) {
                const double ax = aboutX * kPi / 180.0, ay = aboutY * kPi / 180.0;
                for (const MeshGrid* grid : {&outerVerts, &innerVerts, &fruitVerts})
                    for (int i = 0; i < grid->rowCount; ++i)
                        for (int j = 0; j < grid->columnCount; ++j) {
                            const Vec3& p = (*grid)[i][j];
                            // About y, then about x.
                            const double x1 = p.x * std::cos(ay) + p.z * std::sin(ay);
                            const double z1 = -p.x * std::sin(ay) + p.z * std::cos(ay);
                            const double y2 = p.y * std::cos(ax) - z1 * std::sin(ax);
                            const double z2 = p.y * std::sin(ax) + z1 * std::cos(ax);
                            const double depth = eyeDistance - z2;
                            const double y = y2 - c.lift;
                            const double px = v.zoom * scaleY / c.aspect * x1 / depth + v.shiftX;
                            const double py = v.zoom * scaleY * y / depth + v.shiftY;
                            reachX = std::max(reachX, std::fabs(px));
                            reachY = std::max(reachY, std::fabs(py));
                            nearest = std::min(nearest, depth);
                        }
            }
        EXPECT_LE(reachX, reach + 1e-5);
        EXPECT_LE(reachY, reach + 1e-5);
        EXPECT_GE(nearest, 1.0);
    }
}

// Models that some pair of angles brings nearer to the eye than the near
// plane at 1, which cuts them whatever the picture does: the fit says it
// does not hold. Their farthest point is checked against its closed form:
// the cone's tip above the centre (b / cos of the cut's latitude) or the
// longest semi-axis. At 15 turns the tip, b / cos 75 deg = 7.73, stays 0.27
// beyond the near plane; at 16, b / cos 80 deg = 11.52 reaches past the eye.
// What is fitted then is the sphere that touches the near plane.
TEST_F(FitViewTest, ModelsTurnedNearerThanTheNearPlaneCannotBeHeld)
{
    const struct {
        const char* name;
        float rx, ry, rz;
        int turns;
        double farthest;
        bool holds;
    } cases[] = {
        {"u*15", 2.0f, 2.0f, 2.0f, 15, 2.0 / std::cos(75.0 * kPi / 180.0), true},
        {"u*16", 2.0f, 2.0f, 2.0f, 16, 2.0 / std::cos(80.0 * kPi / 180.0), false},
        {"Y*400", 2.0f, 22.0f, 2.0f, 0, 22.0, false},
        {"X*400 Z*400 u*16", 22.0f, 2.0f, 22.0f, 16, 22.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.rx, c.ry, c.rz, c.turns);
        EXPECT_NEAR(turningRadius(), c.farthest, 1e-3 * c.farthest);
        const float lift = 1.0f;
        const PictureFit fit = fitPictureView(lift, 1.0);
        EXPECT_EQ(fit.holds, c.holds);
        EXPECT_EQ(turningModelBounds(lift, 1.0).holds, c.holds);
        if (c.holds)
            continue;
        // The sphere of radius 8 about the centre, 9 ahead and 1 lower: its
        // tangent cone's top and bottom, by the angles of the lines of sight.
        const double alpha = std::asin(8.0 / std::hypot(eyeDistance, 1.0));
        const double beta = std::atan2(-1.0, eyeDistance);
        const double height = scaleY * (std::tan(beta + alpha) - std::tan(beta - alpha));
        const double width = 2.0 * scaleY * 8.0 / std::sqrt(81.0 - 64.0);
        EXPECT_NEAR(fit.view.zoom, 2.0 * reach / std::max(height, width), 1e-5);
    }
}

// The zoom's ceiling: a model too small for the largest zoom keeps that
// one; no mesh, the window's view.
TEST_F(FitViewTest, ZoomStaysUnderItsCeiling)
{
    build(0.25f, 0.25f, 0.25f, 0);
    EXPECT_EQ(fitPictureView(0.0f, 1.0).view.zoom, maxPictureZoom);

    releaseMesh();
    EXPECT_TRUE(turningModelBounds(0.0f, 1.0).empty);
    const PictureFit fit = fitPictureView(0.0f, 1.0);
    EXPECT_TRUE(fit.holds);
    EXPECT_EQ(fit.view.zoom, 1.0f);
    EXPECT_EQ(fit.view.shiftX, 0.0f);
    EXPECT_EQ(fit.view.shiftY, 0.0f);
}

}  // namespace
