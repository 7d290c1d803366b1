/*
 * Sets the GL state that lasts across frames, leaving light positions to display() and materials
 * to applyMaterial(), which display() calls as passes begin.
 */
#include "render/lighting.h"

#include <GL/gl.h>

#include "app/sceneState.h"

void initLighting()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glShadeModel(initialShadeModel);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, lightModelAmbient.data());
    if (centreLightMode == 1)
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    // Back-facing polygons are lit with their normals reversed, using the back material.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightfv(GL_LIGHT0, GL_AMBIENT, light0Ambient.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0Diffuse.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, light0Specular.data());
    glLightfv(GL_LIGHT1, GL_AMBIENT, light1Ambient.data());
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light1Diffuse.data());
    glLightfv(GL_LIGHT1, GL_SPECULAR, light1Specular.data());
}

void applyMaterial(const Material& material)
{
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, material.ambientAndDiffuse.data());
    glMaterialfv(GL_FRONT, GL_SPECULAR, material.specular.data());
    // GL accepts exponents from 0 to 128; outside that it raises an error and keeps the previous
    // one.
    glMaterialf(GL_FRONT, GL_SHININESS, material.shininess);
}
