// Keys, by code (case matters; only U/u and D/d are the same command):
//
//   Esc  quit, exit status 1
//   0    stop both spins; the next arrows choose directions anew
//   1 2  light 0 / light 1 on or off                      (draws now)
//   u U  peel one more step of turns     while 2*(turns+step)+2 < bands
//   d D  lay a step of turns back        down to 0
//   w W  three bands fewer / more        w: while bands-3 > 2*turns+2
//   n N  24 slices fewer / more          n: not below 24, rebuilds anyway
//   x X  y Y  z Z  semi-axis smaller / larger by 0.05    x: while above 0.05
//   m M  model lower / higher            m: bottom above -4, M: cone apex below 4
//   a    animation on / off
//   s    one animated frame, then stopped
//   r    reset the spin: still, unrotated, directions free  (draws now)
//   b    checker pattern of inverted normals on the rind
//   f    flat / smooth shading                              (draws now)
//   l    lights at the fruit's centre / directional   (draws now unless animating)
//   p    outlines / filled
//   q    triangle strips / quad strips
//
// A key whose condition fails changes nothing and calls nothing. So does a
// key whose mesh would leave too little memory to draw it (memory/meshRoom.h),
// and a key whose rebuild runs out of memory: its change goes back and the
// mesh of before it is built again.
#include "input/keyboard.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <cstdlib>

#include "app/sceneState.h"
#include "mesh/peelMesh.h"
#include "render/display.h"

namespace {

// The mesh for the settings as the key left them. When there is no room for
// it, or its build runs out of memory, the key is refused: the settings go
// back to `before`, whose grids are still there, or, after a failed build,
// are built again in the memory the failed build has just given back.
void rebuild(const SceneSnapshot& before)
{
    if (deferMeshBuilds == 1) {
        meshBuildDue = 1;
        return;
    }
    MeshRoom room{};
    const MeshBuild build = buildMeshForSettings(room);
    if (build == MeshBuild::built)
        return;
    restoreSceneSnapshot(before);
    if (build == MeshBuild::outOfMemory)
        buildPeelMeshFromSettings();
}

void toggleLight(std::int32_t& lightOn, GLenum light)
{
    lightOn = 1 - lightOn;
    if (lightOn == 1)
        glEnable(light);
    else
        glDisable(light);
    display();
}

void growRadius(float& radius, float step, const SceneSnapshot& before)
{
    radius = radius + step;
    rebuild(before);
}

void shrinkRadius(float& radius, float step, const SceneSnapshot& before)
{
    if (!(radius > step))
        return;
    radius = radius - step;
    rebuild(before);
}

}  // namespace

std::int32_t deferMeshBuilds = 0;
std::int32_t meshBuildDue = 0;

MeshBuild buildMeshForSettings(MeshRoom& room)
{
    room = measureMeshRoom(bandCount, sliceCount);
    if (room.needed > room.left)
        return MeshBuild::noRoom;
    const std::int64_t failures = outOfMemoryBuilds;
    buildPeelMeshFromSettings();
    return outOfMemoryBuilds == failures ? MeshBuild::built : MeshBuild::outOfMemory;
}

void keyboard(unsigned char key, int /*x*/, int /*y*/)
{
    const SceneSnapshot before = takeSceneSnapshot();
    switch (key) {
    case 27:
        std::exit(1);
    case '0':
        spinDirFreeX = 1;
        spinDirFreeY = 1;
        spinSpeedX = 0.0f;
        spinSpeedY = 0.0f;
        break;
    case '1':
        toggleLight(light0On, GL_LIGHT0);
        break;
    case '2':
        toggleLight(light1On, GL_LIGHT1);
        break;
    case 'D':
    case 'd':
        if (!(peeledTurns > 0))
            break;
        peeledTurns = peeledTurns - peelStep;
        if (peeledTurns < 0)
            peeledTurns = 0;
        rebuild(before);
        break;
    case 'M':
        if (coneSag + coneBase - lift < 4.0f)
            lift = lift - liftStep;
        break;
    case 'N':
        sliceCount = sliceCount + 24;
        rebuild(before);
        break;
    case 'U':
    case 'u':
        if (!peelFits(peeledTurns + peelStep, bandCount))
            break;
        peeledTurns = peeledTurns + peelStep;
        rebuild(before);
        break;
    case 'W':
        bandCount = bandCount + 3;
        peelStep = bandCount / 12;
        rebuild(before);
        break;
    case 'X':
        growRadius(radiusX, radiusStepX, before);
        break;
    case 'Y':
        growRadius(radiusY, radiusStepY, before);
        break;
    case 'Z':
        growRadius(radiusZ, radiusStepZ, before);
        break;
    case 'a':
        animating = 1 - animating;
        if (animating == 1)
            glutPostRedisplay();
        break;
    case 'b':
        flipPattern = 1 - flipPattern;
        rebuild(before);
        break;
    case 'f':
        flatShading = 1 - flatShading;
        glShadeModel(flatShading == 1 ? GL_FLAT : GL_SMOOTH);
        display();
        break;
    case 'l':
        // The local viewer goes off with the centre light and on without it;
        // at start-up it is GL's default, off, with the directional lights.
        centreLightMode = 1 - centreLightMode;
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, centreLightMode == 1 ? 0 : 1);
        if (animating == 0)
            display();
        break;
    case 'm':
        if (lift + radiusY < 4.0f)
            lift = lift + liftStep;
        break;
    case 'n':
        if (sliceCount > 24)
            sliceCount = sliceCount - 24;
        rebuild(before);
        break;
    case 'p':
        polygonMode = polygonMode == GL_LINE ? GL_FILL : GL_LINE;
        break;
    case 'q':
        stripPrimitive = stripPrimitive == GL_QUAD_STRIP ? GL_TRIANGLE_STRIP : GL_QUAD_STRIP;
        break;
    case 'r':
        animating = 0;
        angleX = 0.0f;
        spinSpeedX = spinStep;
        angleY = 0.0f;
        spinSpeedY = spinStep;
        spinDirFreeX = 1;
        spinDirFreeY = 1;
        spinDirX = +1;
        spinDirY = +1;
        display();
        break;
    case 's':
        animating = 1;
        display();
        animating = 0;
        break;
    case 'w':
        if (!peelFits(peeledTurns, bandCount - 3))
            break;
        if (bandCount > 4)
            bandCount = bandCount - 3;
        peelStep = bandCount / 12;
        rebuild(before);
        break;
    case 'x':
        shrinkRadius(radiusX, radiusStepX, before);
        break;
    case 'y':
        shrinkRadius(radiusY, radiusStepY, before);
        break;
    case 'z':
        shrinkRadius(radiusZ, radiusStepZ, before);
        break;
    default:
        break;
    }
}
