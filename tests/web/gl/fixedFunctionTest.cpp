// The gl* and glu* calls of the browser's layer, end to end on the recording
// device: what reaches the device, in clip coordinates and final colours.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

#include "fixedFunction.h"
#include "matrix.h"
#include "recordingDevice.h"

namespace {

class WebGlFixedFunction : public testing::Test {
protected:
    void SetUp() override
    {
        resetFixedFunctionState();
        clearDeviceLog();
    }
    void TearDown() override { resetFixedFunctionState(); }

    // The drawn vertices of the only triangle batch.
    static const std::vector<DeviceVertex>& triangles()
    {
        EXPECT_EQ(deviceLog().triangleBatches.size(), 1u);
        static const std::vector<DeviceVertex> none;
        return deviceLog().triangleBatches.empty() ? none : deviceLog().triangleBatches.front();
    }
};

void expectClip(const DeviceVertex& v, const Float4& expected)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(v.clip[k], expected[k], 1e-5) << "clip component " << k;
}

void expectColour(const DeviceVertex& v, float r, float g, float b)
{
    EXPECT_NEAR(v.colour[0], r, 1e-6);
    EXPECT_NEAR(v.colour[1], g, 1e-6);
    EXPECT_NEAR(v.colour[2], b, 1e-6);
}

// Three vertices running counter-clockwise on the screen when drawn under
// identity matrices: (0, 1), (0, 0), (1, 1) at depth z.
void frontTriangle(float z)
{
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(0, 1, z);
    glVertex3f(0, 0, z);
    glVertex3f(1, 1, z);
    glEnd();
}

TEST_F(WebGlFixedFunction, ClearViewportAndDepthTestGoToTheDevice)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    glViewport(1, 2, 620, 160);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glFlush();
    EXPECT_EQ(deviceLog().clears, (std::vector<std::vector<bool>>{{true, true}, {false, true}}));
    EXPECT_EQ(deviceLog().viewports, (std::vector<std::vector<std::int32_t>>{{1, 2, 620, 160}}));
    EXPECT_EQ(deviceLog().depthTests, (std::vector<bool>{true, false}));
    EXPECT_TRUE(deviceLog().triangleBatches.empty());
}

// The viewer's set-up: 60 degrees, aspect 2, near 1, far 30 (cot 30 =
// sqrt(3)), the model 9 units away, turned 90 degrees about y, which takes
// (x, y, z) to (z, y, -x).
TEST_F(WebGlFixedFunction, VerticesReachTheDeviceInClipCoordinates)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 2.0, 1.0, 30.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -9);
    glRotatef(90, 0, 1, 0);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(1, 0, 0);  // eye (0, 0, -10)
    glVertex3f(0, 1, 0);  // eye (0, 1, -9)
    glVertex3f(0, 0, 1);  // eye (1, 0, -9)
    glVertex3f(-1, 0, 0);  // eye (0, 0, -8)
    glEnd();

    const double r3 = std::sqrt(3.0);
    // z_clip = -31/29 z_eye - 60/29, w_clip = -z_eye.
    const Float4 v0{0, 0, 250.0f / 29, 10}, v1{0, float(r3), 219.0f / 29, 9}, v2{float(r3 / 2), 0, 219.0f / 29, 9},
        v3{0, 0, 188.0f / 29, 8};
    const std::vector<DeviceVertex>& drawn = triangles();
    ASSERT_EQ(drawn.size(), 6u);
    expectClip(drawn[0], v0);
    expectClip(drawn[1], v1);
    expectClip(drawn[2], v2);
    expectClip(drawn[3], v2);  // second triangle: (v1, v2, v3), turned back to (v2, v1, v3)
    expectClip(drawn[4], v1);
    expectClip(drawn[5], v3);
}

// Between glBegin and glEnd GL refuses the matrix and light calls (an
// invalid operation): the strip is drawn with the state of before.
TEST_F(WebGlFixedFunction, MatrixAndLightCallsInsideAStripAreRefused)
{
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(0, 1, 0);
    glPushMatrix();
    glTranslatef(0, 0, 1);
    glRotatef(90, 0, 1, 0);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    gluPerspective(60.0, 2.0, 1.0, 30.0);
    const GLfloat position[4] = {0, 0, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 1, 0);
    glEnd();
    const std::vector<DeviceVertex>& drawn = triangles();
    ASSERT_EQ(drawn.size(), 3u);
    expectClip(drawn[0], {0, 1, 0, 1});
    expectClip(drawn[1], {0, 0, 0, 1});
    expectClip(drawn[2], {1, 1, 0, 1});
    ASSERT_EQ(deviceLog().strips.size(), 1u);
    EXPECT_EQ(deviceLog().strips[0].shading.modelview.m, identityMatrix().m);
    EXPECT_EQ(deviceLog().strips[0].shading.projection.m, identityMatrix().m);
    // The modelview is the one after glEnd too, and the mode is still the modelview's.
    glTranslatef(0, 0, 1);
    frontTriangle(0);
    EXPECT_EQ(deviceLog().strips[1].shading.modelview.m, translationMatrix(0, 0, 1).m);
    EXPECT_EQ(deviceLog().strips[1].shading.projection.m, identityMatrix().m);
}

// The picture matrix acts after the projection: magnified 2x about the
// centre and shifted by (0.5, -0.25) in normalised device coordinates, a
// clip point (x, y, z, w) becomes (2x + 0.5w, 2y - 0.25w, z, w).
TEST_F(WebGlFixedFunction, ThePictureMatrixActsOnClipCoordinates)
{
    const float picture[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.5f, -0.25f, 0, 1};
    setPictureMatrix(picture);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 2.0, 1.0, 30.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(0, 0, -10);
    glVertex3f(0, 1, -9);
    glVertex3f(1, 0, -9);
    glEnd();

    const double r3 = std::sqrt(3.0);
    const std::vector<DeviceVertex>& drawn = triangles();
    ASSERT_EQ(drawn.size(), 3u);
    expectClip(drawn[0], {5.0f, -2.5f, 250.0f / 29, 10});
    expectClip(drawn[1], {4.5f, float(2 * r3 - 2.25), 219.0f / 29, 9});
    expectClip(drawn[2], {float(r3 + 4.5), -2.25f, 219.0f / 29, 9});
}

// Unlit, each vertex takes the colour current when it was sent.
TEST_F(WebGlFixedFunction, UnlitVerticesTakeTheCurrentColour)
{
    glColor3f(0.25f, 0.5f, 0.75f);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(0, 1, 0);
    glColor3f(1, 0, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 1, 0);
    glEnd();
    const std::vector<DeviceVertex>& drawn = triangles();
    ASSERT_EQ(drawn.size(), 3u);
    expectColour(drawn[0], 0.25f, 0.5f, 0.75f);
    expectColour(drawn[1], 1, 0, 0);
    expectColour(drawn[2], 1, 0, 0);
    EXPECT_EQ(drawn[0].colour[3], 1.0f);
}

// A white light with no ambient, no global ambient, a grey material with no
// specular: a vertex's colour is 0.5 * max(n.L, 0), and glColor has no effect.
void greyScene()
{
    const GLfloat black[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1}, grey[] = {0.5f, 0.5f, 0.5f, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, grey);
    glColor3f(0.1f, 0.2f, 0.3f);
}

// The light's position is taken through the modelview of the moment it is
// set; later changes of the modelview do not move it.
TEST_F(WebGlFixedFunction, LightPositionIsFixedWhenSet)
{
    greyScene();
    // A light along +z, turned 90 degrees about y, shines from +x.
    const GLfloat alongZ[] = {0, 0, 1, 0};
    glRotatef(90, 0, 1, 0);
    glLightfv(GL_LIGHT0, GL_POSITION, alongZ);
    glLoadIdentity();
    glNormal3f(1, 0, 0);
    frontTriangle(-5);
    for (const DeviceVertex& v : triangles())
        expectColour(v, 0.5f, 0.5f, 0.5f);

    // A point light at the origin, moved 9 away: it lights (0, 0, -5) along -z.
    clearDeviceLog();
    const GLfloat origin[] = {0, 0, 0, 1};
    glTranslatef(0, 0, -9);
    glLightfv(GL_LIGHT0, GL_POSITION, origin);
    glLoadIdentity();
    glNormal3f(0, 0, -1);
    frontTriangle(-5);
    const std::vector<DeviceVertex>& drawn = triangles();
    ASSERT_EQ(drawn.size(), 3u);
    // From (0, 1, -5) the light lies along (0, -1, -4)/sqrt(17).
    expectColour(drawn[0], float(0.5 * 4 / std::sqrt(17.0)), float(0.5 * 4 / std::sqrt(17.0)),
                 float(0.5 * 4 / std::sqrt(17.0)));
    expectColour(drawn[1], 0.5f, 0.5f, 0.5f);
}

// The normal is turned by the modelview in force at the vertex.
TEST_F(WebGlFixedFunction, NormalsTurnWithTheModelview)
{
    greyScene();
    const GLfloat fromX[] = {1, 0, 0, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, fromX);
    glRotatef(90, 0, 1, 0);  // (x, y, z) -> (z, y, -x)
    glNormal3f(0, 0, 1);     // eye (1, 0, 0): facing the light
    // Model points that land on the front triangle at depth -5.
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(5, 1, 0);
    glVertex3f(5, 0, 0);
    glVertex3f(5, 1, 1);
    glEnd();
    for (const DeviceVertex& v : triangles())
        expectColour(v, 0.5f, 0.5f, 0.5f);
}

// With two-sided lighting a polygon showing its back is lit with the
// reversed normal and the back material, which keeps GL's default (ambient
// 0.2, diffuse 0.8, no specular) when only the front is set. Without it the
// back shows the front colour.
TEST_F(WebGlFixedFunction, BackFacesUseTheBackMaterialWhenTwoSided)
{
    const GLfloat white[] = {1, 1, 1, 1}, black[] = {0, 0, 0, 1}, orange[] = {1, 0.2f, 0, 1};
    const GLfloat light[] = {0, 3, 4, 0};  // towards (0, 0.6, 0.8)
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, orange);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialf(GL_FRONT, GL_SHININESS, 60);
    glNormal3f(0, 0, -1);  // the front faces away from the light

    const auto drawBack = [] {
        glBegin(GL_QUAD_STRIP);  // mirrored: clockwise on the screen
        glVertex3f(0, 1, -5);
        glVertex3f(0, 0, -5);
        glVertex3f(-1, 1, -5);
        glVertex3f(-1, 0, -5);
        glEnd();
    };
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    drawBack();
    // Back: ambient 0.2 * 1, diffuse 0.8 * 0.8 for the reversed normal.
    for (const DeviceVertex& v : triangles())
        expectColour(v, 0.84f, 0.84f, 0.84f);

    clearDeviceLog();
    frontTriangle(-5);
    for (const DeviceVertex& v : triangles())
        expectColour(v, 1.0f, 0.2f, 0.0f);  // front: ambient only, no light on it

    clearDeviceLog();
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    drawBack();
    for (const DeviceVertex& v : triangles())
        expectColour(v, 1.0f, 0.2f, 0.0f);
}

// Shade model and polygon mode act at glEnd; one strip is one device call.
TEST_F(WebGlFixedFunction, ShadeModelAndPolygonModeShapeTheStrip)
{
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k < 6; ++k) {
        glColor3f(float(k) / 8, 0, 0);
        glVertex3f(float(k / 2), float(1 - k % 2), 0);
    }
    glEnd();
    EXPECT_TRUE(deviceLog().triangleBatches.empty());
    ASSERT_EQ(deviceLog().lineBatches.size(), 1u);
    const std::vector<DeviceVertex>& lines = deviceLog().lineBatches.front();
    ASSERT_EQ(lines.size(), 16u);
    for (int k = 0; k < 16; ++k)
        expectColour(lines[k], k < 8 ? 3.0f / 8 : 5.0f / 8, 0, 0);

    clearDeviceLog();
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    frontTriangle(0);
    EXPECT_TRUE(deviceLog().lineBatches.empty());
    EXPECT_EQ(triangles().size(), 3u);
}

}  // namespace
