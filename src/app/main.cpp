// Zorvel Peel: a fruit whose rind is peeled in one spiral strip, spinning in
// one GLUT window, driven from the keyboard.
#include <GL/gl.h>
#include <GL/glut.h>

#include <csignal>

#include "memory/heapTuning.h"
#include "app/camera.h"
#include "app/reshape.h"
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
