// Fit: the swept model's extent against the geometry of a sphere seen from
// the eye, every vertex at every spin inside the fitted picture, and the
// zoom's bounds.
//
// The view's figures, as the window shows the model: a 60 degree vertical
// field of view (a scale of 1 / tan 30 deg = sqrt 3 on heights over depths)
// and the model's origin 9 units ahead of the eye, lowered by the lift.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/sceneState.h"
#include "mesh/peelMesh.h"
#include "piConstant.h"
#include "sceneStateGuard.h"
#include "view/fitView.h"

namespace {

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
        buildPeelMeshFromSettings();
        ASSERT_TRUE(meshPresent());
    }
    SceneStateGuard guard_;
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

        const PictureBounds b = sweptModelBounds(c.lift, c.aspect);
        ASSERT_FALSE(b.empty);
        // The grid's points lie on the sphere: inside the cone, and close
        // to it, the spiral meeting every latitude within 1/1728 of a turn.
        const double tolerance = 1e-5;
        EXPECT_NEAR(b.top, top, tolerance);
        EXPECT_NEAR(b.bottom, bottom, tolerance);
        EXPECT_NEAR(b.right, right, tolerance);
        EXPECT_EQ(b.left, -b.right);

        // The fit: the larger span fills 1.8 of the picture's 2, centred.
        const double zoom = 2.0 * reach / std::max(top - bottom, 2.0 * right);
        const PictureView v = fitPictureView(c.lift, c.aspect);
        EXPECT_NEAR(v.zoom, zoom, 1e-4 * zoom);
        EXPECT_NEAR(v.shiftY, -zoom * (top + bottom) / 2.0, 1e-4);
        EXPECT_EQ(v.shiftX, 0.0f);
    }
}

// The start-up fruit at the window's size fills 90 % of the picture's height.
TEST_F(FitViewTest, StartUpFruitFillsTheHeightLessTheMargins)
{
    build(2.0f, 2.0f, 2.0f, 0);
    const PictureView v = fitPictureView(0.0f, 620.0 / 160.0);
    const double sphereHeight = 2.0 * scaleY * 2.0 / std::sqrt(77.0);  // 2 sqrt3 tan(asin(2/9))
    EXPECT_NEAR(v.zoom * sphereHeight / 2.0, reach, 1e-5);
}

// Every vertex of the three surfaces, turned about the fruit's axis to any
// angle (the spin about the horizontal axis at 0) and projected by hand,
// lies inside the fitted picture less its margins; and some reach the
// margin on the axis that limits the zoom, so the fit is tight. The spin
// angles in the scene play no part.
TEST_F(FitViewTest, FittedPictureHoldsEveryVertexAtEverySpin)
{
    const struct {
        const char* name;
        float rx, ry, rz;
        int turns, slices, bands;
        float lift;
        double aspect;
    } cases[] = {
        {"start-up, window", 2.0f, 2.0f, 2.0f, 0, 48, 36, 0.0f, 620.0 / 160.0},
        {"u*16, window", 2.0f, 2.0f, 2.0f, 16, 48, 36, 0.0f, 620.0 / 160.0},
        {"u*16, phone", 2.0f, 2.0f, 2.0f, 16, 48, 36, 0.0f, 390.0 / 520.0},
        {"stretched, lowered, dense", 1.6f, 3.5f, 2.4f, 30, 96, 72, 3.0f, 4.0 / 3.0},
        {"raised, wide, tall picture", 3.0f, 1.2f, 2.0f, 5, 48, 36, -1.5f, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.rx, c.ry, c.rz, c.turns, c.slices, c.bands);
        angleX = 0.0f;
        angleY = 0.0f;
        const PictureView v = fitPictureView(c.lift, c.aspect);
        angleX = 37.0f;
        angleY = -120.0f;
        const PictureView spun = fitPictureView(c.lift, c.aspect);
        EXPECT_EQ(spun.zoom, v.zoom);
        EXPECT_EQ(spun.shiftY, v.shiftY);

        double reachX = 0.0, reachY = 0.0;
        for (int degrees = 0; degrees < 360; ++degrees) {
            const double a = degrees * kPi / 180.0;
            for (const MeshGrid* grid : {&outerVerts, &innerVerts, &fruitVerts})
                for (int i = 0; i < grid->rowCount; ++i)
                    for (int j = 0; j < grid->columnCount; ++j) {
                        const Vec3& p = (*grid)[i][j];
                        // Turned about y, then placed 9 ahead and lift lower.
                        const double x = p.x * std::cos(a) + p.z * std::sin(a);
                        const double z = -p.x * std::sin(a) + p.z * std::cos(a) - eyeDistance;
                        const double y = p.y - c.lift;
                        const double px = v.zoom * scaleY / c.aspect * x / -z + v.shiftX;
                        const double py = v.zoom * scaleY * y / -z + v.shiftY;
                        reachX = std::max(reachX, std::fabs(px));
                        reachY = std::max(reachY, std::fabs(py));
                    }
        }
        EXPECT_LE(reachX, reach + 1e-5);
        EXPECT_LE(reachY, reach + 1e-5);
        EXPECT_GE(std::max(reachX, reachY), reach - 0.01);
    }
}

// 16 turns peeled at the default shape: the cone's tip, 11.5 above the
// centre (2 / cos 80 deg), and the fruit's bottom pole are in the picture.
TEST_F(FitViewTest, PeeledConeTipAndBottomPoleAreInside)
{
    build(2.0f, 2.0f, 2.0f, 16);
    const double tip = 2.0 / std::cos(80.0 * kPi / 180.0);
    ASSERT_NEAR(coneBase + coneSag, tip, 1e-3);
    for (const double aspect : {620.0 / 160.0, 360.0 / 270.0, 390.0 / 520.0}) {
        SCOPED_TRACE(testing::Message() << "aspect " << aspect);
        const PictureView v = fitPictureView(0.0f, aspect);
        const double tipY = v.zoom * scaleY * tip / eyeDistance + v.shiftY;
        const double poleY = v.zoom * scaleY * -2.0 / eyeDistance + v.shiftY;
        EXPECT_LE(tipY, reach + 1e-6);
        EXPECT_GT(poleY, -reach);
        EXPECT_GT(tipY, poleY);
    }
}

// The zoom's bounds: a model too large for the picture at the smallest zoom
// (wider than the eye's distance, cut by the near plane) keeps that zoom; a
// model too small for the largest keeps that one; no mesh, the window's view.
TEST_F(FitViewTest, ZoomStaysWithinItsBounds)
{
    build(12.0f, 2.0f, 12.0f, 0);
    PictureView v = fitPictureView(0.0f, 1.0);
    EXPECT_EQ(v.zoom, minPictureZoom);
    EXPECT_LE(std::fabs(v.shiftY), maxPictureShift);

    build(0.25f, 0.25f, 0.25f, 0);
    v = fitPictureView(0.0f, 1.0);
    EXPECT_EQ(v.zoom, maxPictureZoom);

    releaseMesh();
    EXPECT_TRUE(sweptModelBounds(0.0f, 1.0).empty);
    v = fitPictureView(0.0f, 1.0);
    EXPECT_EQ(v.zoom, 1.0f);
    EXPECT_EQ(v.shiftX, 0.0f);
    EXPECT_EQ(v.shiftY, 0.0f);
}

}  // namespace
