#include "app/reshape.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "app/camera.h"

void reshape(int width, int height)
{
    glViewport(0, 0, width, height);
    // A zero height would divide by zero: it counts as 1. A zero width gives
    // an aspect of 0.0, which is passed on as it is.
    const float aspect = static_cast<float>(width) / static_cast<float>(height == 0 ? 1 : height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The model stands modelDistance away, well inside near and far.
    gluPerspective(viewFieldOfViewY, aspect, viewNear, viewFar);
}
