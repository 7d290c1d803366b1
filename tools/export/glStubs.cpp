// The GL, GLU and GLUT calls of the viewer's frame and key code, answered by
// nothing. The exporter replays keys through the viewer's own handlers, and a
// few of them draw a frame on the way (keysDrawingNow and
// keysDrawingNowUnlessAnimating in input/viewerKeys.h); here that frame goes
// nowhere, so the tool needs no GL library, no display and no GPU.
//
// Only the functions that zorvel_gl_code calls are defined: a new call in that
// code fails to link here until it is added, instead of going unnoticed.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

// GL
void glClear(GLbitfield) {}
void glColor3f(GLfloat, GLfloat, GLfloat) {}
void glPolygonMode(GLenum, GLenum) {}
void glMatrixMode(GLenum) {}
void glLoadIdentity() {}
void glTranslatef(GLfloat, GLfloat, GLfloat) {}
void glRotatef(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glPushMatrix() {}
void glPopMatrix() {}
void glLightfv(GLenum, GLenum, const GLfloat*) {}
void glLightModelfv(GLenum, const GLfloat*) {}
void glLightModeli(GLenum, GLint) {}
void glMaterialfv(GLenum, GLenum, const GLfloat*) {}
void glMaterialf(GLenum, GLenum, GLfloat) {}
void glShadeModel(GLenum) {}
void glEnable(GLenum) {}
void glDisable(GLenum) {}
void glBegin(GLenum) {}
void glEnd() {}
void glNormal3f(GLfloat, GLfloat, GLfloat) {}
void glVertex3f(GLfloat, GLfloat, GLfloat) {}
void glFlush() {}
void glViewport(GLint, GLint, GLsizei, GLsizei) {}

// GLU
void gluPerspective(GLdouble, GLdouble, GLdouble, GLdouble) {}

// GLUT
void glutPostRedisplay() {}
void glutSwapBuffers() {}
