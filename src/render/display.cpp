// display: clear, place the model and the lights, then draw five passes.
//
//   pass 1  outer rind   rows (0,1), (2,3), ... (2e,2e+1)   one strip
//   pass 2  inner rind   the same rows                      one strip
//   pass 3  odd edges    inner/outer along rows 1, 3 .. 2e-1 one strip
//   pass 4  even edges   inner/outer along rows 2, 4 .. 2e   one strip
//   pass 5  fruit body   rows (i, i+1), i = 0..e             one strip each
//
// Passes 1 to 4 do not restart the strip between turns: on the fruit the end
// of one turn is the start of the next, so the join has no area.
#include "render/display.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <cmath>

#include "app/sceneState.h"
#include "mesh/peelMesh.h"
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

void send(const MeshGrid& normals, const MeshGrid& verts, std::int32_t i, std::int32_t j,
          const NormalSigns& sign)
{
    const Vec3& n = normals[i][j];
    const Vec3& v = verts[i][j];
    glNormal3f(sign.x * n.x, sign.y * n.y, sign.z * n.z);
    glVertex3f(v.x, v.y, v.z);
}

// One face of the rind: turn after turn, row 2t above row 2t+1.
void drawRindFace(const MeshGrid& normals, const MeshGrid& verts, const NormalSigns& sign)
{
    glBegin(stripPrimitive);
    glColor3f(1.0f, 0.65f, 0.0f);
    for (std::int32_t i = 0; i <= 2 * bandCount; i += 2)
        for (std::int32_t j = 0; j <= sliceCount; ++j) {
            send(normals, verts, i, j, sign);
            send(normals, verts, i + 1, j, sign);
        }
    glEnd();
}

// The cut faces of the rind along every other row, from the first given.
void drawCutEdges(std::int32_t firstRow, std::int32_t lastRow, const NormalSigns& sign)
{
    glBegin(stripPrimitive);
    glColor3f(1.0f, 1.0f, 1.0f);
    for (std::int32_t i = firstRow; i <= lastRow; i += 2)
        for (std::int32_t j = 0; j <= sliceCount; ++j) {
            send(innerNormals, innerVerts, i, j, sign);
            send(outerNormals, outerVerts, i, j, sign);
        }
    glEnd();
}

void drawFruitBody()
{
    constexpr NormalSigns asStored{1.0f, 1.0f, 1.0f};
    for (std::int32_t i = 0; i <= bandCount; ++i) {
        glBegin(stripPrimitive);
        for (std::int32_t j = 0; j <= sliceCount; ++j) {
            send(fruitNormals, fruitVerts, i, j, asStored);
            send(fruitNormals, fruitVerts, i + 1, j, asStored);
        }
        glEnd();
    }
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
    glTranslatef(0.0f, -lift, -9.0f);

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
        applyMaterial(outerRindMaterial);
        // A negative semi-axis mirrors the rind; its normals are mirrored to match.
        const NormalSigns sign{radiusX >= 0.0f ? 1.0f : -1.0f, radiusY >= 0.0f ? 1.0f : -1.0f,
                               radiusZ >= 0.0f ? 1.0f : -1.0f};
        drawRindFace(outerNormals, outerVerts, sign);
        applyMaterial(innerRindMaterial);
        drawRindFace(innerNormals, innerVerts, sign);
        drawCutEdges(1, 2 * bandCount - 1, sign);
        drawCutEdges(2, 2 * bandCount, sign);
        applyMaterial(fruitBodyMaterial);
        drawFruitBody();
    }

    glPopMatrix();
    glFlush();
    glutSwapBuffers();
    if (animating == 1)
        glutPostRedisplay();
}
