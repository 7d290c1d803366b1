// Zorvel Peel: a fruit whose rind is peeled in one spiral strip, spinning in
// one GLUT window, driven from the keyboard.
#include <GL/gl.h>
#include <GL/glut.h>

#include <csignal>
#include <cstdio>

#include "memory/heapTuning.h"
#include "app/camera.h"
#include "memory/meshRoom.h"
#include "app/reshape.h"
#include "app/sceneState.h"
#include "app/startup.h"
#include "app/startupStreams.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "mesh/peelMesh.h"
#include "render/display.h"

int main(int argc, char** argv)
{
    // Before any file is opened, so that none takes a standard stream's number.
    openClosedStandardStreams();
    keepFreedHeapMemory();
    // The prompt is all that goes to standard output; if whoever reads it has
    // gone, the prompt is lost and the window stays, as with a closed output.
    std::signal(SIGPIPE, SIG_IGN);
    // The driver starts in glutCreateWindow, and draws the first mesh soon
    // after; with too little room for both the kernel would end the process
    // there without a word.
    const MeshRoom room = measureDriverStartRoom(meshBytesNeeded(bandCount, sliceCount));
    if (room.left < room.needed) {
        std::fprintf(stderr, "zorvel-peel: out of memory: %s\n", driverStartRefusal(room).c_str());
        return 1;
    }
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(windowX, windowY);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("Zorvel Peel");
    // Face culling is never enabled: both faces of the rind are to be seen.
    setUpLightingAndProjection(windowWidth, windowHeight);

    glutKeyboardFunc(keyboard);
    glutSpecialFunc(specialKey);
    glutReshapeFunc(reshape);
    glutIdleFunc(display);  // frames are drawn whenever no events wait
    glutDisplayFunc(display);

    buildPeelMeshFromSettings();
    // Shown at once, also when the output goes to a pipe; a pipe that is full
    // gets it once it is read, while the window goes on. A tenth of a second
    // is far more than any stream that takes it at once needs.
    writeWithoutHoldingUp("\n PRESS 'a' TO START ANIMATION \n", 100);
    glutMainLoop();
    return 0;
}
