// Keys, by the key table's rows (case matters; only U/u and D/d are the same
// command); what they do to the frame is noted where they draw it at once or
// post it, the next idle frame shows the change of every other key:
//
// key summary: made by scripts/key-table.py from src/input/keyTable.txt
//   u U    peel one more step of turns (1 turn at start); while 2 x (turns + step) + 2 < bands: 16
//          turns at 36 bands
//   d D    lay a step of turns back; while any turn is peeled; never below 0
//   w      three latitude bands fewer; the peel step becomes bands / 12; while bands - 3 > 2 x
//          turns + 2 (down to 3 bands)
//   W      three latitude bands more; the peel step becomes bands / 12
//   n      24 longitude slices fewer; not below 24 (rebuilds anyway)
//   N      24 longitude slices more
//   x y z  semi-axis along x / y (vertical) / z 0.05 smaller; while the semi-axis is above 0.05
//   X Y Z  semi-axis along x / y (vertical) / z 0.05 larger
//   m      move the model 0.1 down; while the fruit's bottom pole is above height -4 (lift +
//          vertical semi-axis < 4), peeled or tilted alike
//   M      move the model 0.1 up; while the tip of the last peeling cone is below height 4 (the
//          cone of the last build with turns peeled, even once they are laid back; 2 before any
//          peel)
//   a      start or stop the spin (posts one when the spin starts)
//   s      one step of spin, then stopped (draws now)
//   r      reset the spin: still, unrotated, speeds 0.2, directions free (draws now)
//   0      stop both spins; the next arrows choose directions anew
//   b      checker of inverted normals on the rind's outer face, on or off
//   f      flat or smooth shading (draws now)
//   p      outlines or filled surfaces
//   q      triangle strips or quad strips
//   l      both lights at the fruit's centre, or back to two directional lights (draws now unless
//          animating)
//   1 2    light 0 (from the right) / light 1 (from above) on or off (draws now)
//   Esc    quit (exit status 1)
// end of key summary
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
