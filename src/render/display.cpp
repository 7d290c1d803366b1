// display: clear, place the model and the lights, then draw the five passes
// of render/frameStrips.h, each with its material and colour.
#include "render/display.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <cassert>
#include <cmath>

#include "app/camera.h"
#include "app/sceneState.h"
#include "mesh/peelMesh.h"
#include "render/frameStrips.h"
#include "render/lighting.h"

namespace {

// One animation step of an angle in degrees, wrapped back into [-360, 360].
void advanceAngle(float& angle, std::int32_t direction, float speed)
{
    angle = angle + static_cast<float>(direction) * speed;
    constexpr double perTurn = 1.0 / 360.0;  // multiplied, never divided by 360
    if (angle > 360.0f)
        angle = static_cast<float>(angle - 360.0 * std::floor(angle * perTurn));
    else if (angle < -360.0f)
        angle = static_cast<float>(angle + 360.0 * std::floor(-angle * perTurn));
}

struct NormalSigns {
    float x, y, z;
};

// A pass's material, applied as the pass begins by the passes that have one
// of their own.
void applyPassMaterial(FramePass pass)
{
    if (passAppliesMaterial(pass))
        applyMaterial(passMaterial(pass));
}

// The colour set right after each glBegin. The fruit body sets none: the cut
// edges' white stays current.
void setPassColour(FramePass pass)
{
    if (pass == FramePass::outerRind || pass == FramePass::innerRind)
        glColor3f(1.0f, 0.65f, 0.0f);
    else if (pass != FramePass::fruitBody)
        glColor3f(1.0f, 1.0f, 1.0f);
}

// One grid entry: its normal, mirrored as the signs say, then its vertex.
void send(const MeshGrid& normals, const MeshGrid& verts, std::int32_t i, std::int32_t j,
          const NormalSigns& sign)
{
    const Vec3& n = normals[i][j];
    const Vec3& v = verts[i][j];
    glNormal3f(sign.x * n.x, sign.y * n.y, sign.z * n.z);
    glVertex3f(v.x, v.y, v.z);
}

}  // namespace

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1.0f, 0.65f, 0.0f);
    if (animating == 1) {
        advanceAngle(angleX, spinDirX, spinSpeedX);
        advanceAngle(angleY, spinDirY, spinSpeedY);
    }
    glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, -lift, -modelDistance);

    // The lights are placed before the rotations, so they stay with the viewer.
    if (centreLightMode == 1) {
        glLightfv(GL_LIGHT0, GL_POSITION, centreLightPosition.data());
        glLightfv(GL_LIGHT1, GL_POSITION, centreLightPosition.data());
    } else {
        glLightfv(GL_LIGHT0, GL_POSITION, light0Position.data());
        glLightfv(GL_LIGHT1, GL_POSITION, light1Position.data());
    }

    glPushMatrix();
    glRotatef(angleX, 1.0f, 0.0f, 0.0f);
    glRotatef(angleY, 0.0f, 1.0f, 0.0f);

    // The grids are absent only if memory ran out both for a key's build and
    // for the build of the mesh from before it; the next rebuild tries again.
    if (meshPresent()) {
        // Every strip below indexes the grids by the counts as they stand now;
        // the keys and the replay of keys never leave counts without their build.
        assert(gridsMatchCounts(bandCount, sliceCount));
        // A negative semi-axis mirrors the rind; its normals are mirrored to match.
        const NormalSigns rindSign{radiusX >= 0.0f ? 1.0f : -1.0f, radiusY >= 0.0f ? 1.0f : -1.0f,
                                   radiusZ >= 0.0f ? 1.0f : -1.0f};
        constexpr NormalSigns asStored{1.0f, 1.0f, 1.0f};
        walkFrameStrips(
            bandCount, sliceCount,
            [](FramePass pass, bool firstOfPass) {
                if (firstOfPass)
                    applyPassMaterial(pass);
                glBegin(stripPrimitive);
                setPassColour(pass);
            },
            [&](FrameSurface surface, std::int32_t i, std::int32_t j) {
                if (surface == FrameSurface::outer)
                    send(outerNormals, outerVerts, i, j, rindSign);
                else if (surface == FrameSurface::inner)
                    send(innerNormals, innerVerts, i, j, rindSign);
                else
                    send(fruitNormals, fruitVerts, i, j, asStored);
            },
            [](FramePass) { glEnd(); });
    }

    glPopMatrix();
    glFlush();
    glutSwapBuffers();
    if (animating == 1)
        glutPostRedisplay();
}

void displayStill()
{
    const std::int32_t spinning = animating;
    animating = 0;
    display();
    animating = spinning;
}
