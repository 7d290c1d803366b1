/*
 * Defines the GL, GLU and GLUT functions themselves, each turning its call into an entry of one
 * shared log. Plain arguments go through record, arrays through recordVector. The GLUT callback
 * setters also keep the function pointer in registrations, from where a test can invoke it.
 * clearGlCalls resets the log and the counter but neither the recording flag nor the
 * registrations, so those two carry over until something sets them again.
 */
#include "glRecorder.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include <cstring>
#include <initializer_list>

namespace {

std::vector<GlCall> calls;
std::size_t callCount = 0;
bool recording = true;
GlutRegistrations registrations;

void record(const char* name, std::initializer_list<double> args)
{
    ++callCount;
    if (!recording)
        return;
    // argCount starts at 0 and doubles as the write index, so it ends as the number of arguments.
    // args has six slots; the longest list passed here has four.
    GlCall call{name, {}, 0};
    for (double a : args)
        call.args[static_cast<std::size_t>(call.argCount++)] = a;
    calls.push_back(call);
}

void recordVector(const char* name, double first, double second, const GLfloat* values,
                  int count)
{
    ++callCount;
    if (!recording)
        return;
    // The two leading values take slots 0 and 1 and the array follows from slot 2. With a count of
    // 4, argCount is 6 and args is exactly full.
    GlCall call{name, {first, second}, 2 + count};
    for (int i = 0; i < count; ++i)
        call.args[static_cast<std::size_t>(2 + i)] = values[i];
    calls.push_back(call);
}

}  // namespace

// This is the live log, not a copy: later calls appear in it, and clearing empties it under
// whoever still holds the reference.
const std::vector<GlCall>& glCalls() { return calls; }
void clearGlCalls()
{
    calls.clear();
    callCount = 0;
}
void setGlRecording(bool on) { recording = on; }
std::size_t glCallCount() { return callCount; }

std::vector<std::string> glCallNames()
{
    std::vector<std::string> names;
    for (const GlCall& call : calls)
        names.emplace_back(call.name);
    return names;
}

std::size_t countGlCalls(const char* name)
{
    std::size_t n = 0;
    // Compared by content, since == on two char pointers would compare addresses.
    for (const GlCall& call : calls)
        n += std::strcmp(call.name, name) == 0 ? 1 : 0;
    return n;
}

GlutRegistrations& glutRegistrations() { return registrations; }

// GL
void glClear(GLbitfield mask) { record("glClear", {double(mask)}); }
// GLfloat widens to double by itself; integer arguments need an explicit double(...), because
// braces reject that conversion as narrowing.
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { record("glColor3f", {r, g, b}); }
void glPolygonMode(GLenum face, GLenum mode) { record("glPolygonMode", {double(face), double(mode)}); }
void glMatrixMode(GLenum mode) { record("glMatrixMode", {double(mode)}); }
void glLoadIdentity() { record("glLoadIdentity", {}); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { record("glTranslatef", {x, y, z}); }
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { record("glRotatef", {angle, x, y, z}); }
void glPushMatrix() { record("glPushMatrix", {}); }
void glPopMatrix() { record("glPopMatrix", {}); }
void glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    recordVector("glLightfv", double(light), double(pname), params, 4);
}
void glLightModelfv(GLenum pname, const GLfloat* params)
{
    // There is no second enumerant here, so 0.0 fills its slot and the values start at argument 2,
    // as they do for glLightfv.
    recordVector("glLightModelfv", double(pname), 0.0, params, 4);
}
void glLightModeli(GLenum pname, GLint param) { record("glLightModeli", {double(pname), double(param)}); }
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    // Four floats are read whatever pname is, so params must point to at least four.
    recordVector("glMaterialfv", double(face), double(pname), params, 4);
}
void glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    record("glMaterialf", {double(face), double(pname), param});
}
void glShadeModel(GLenum mode) { record("glShadeModel", {double(mode)}); }
void glEnable(GLenum cap) { record("glEnable", {double(cap)}); }
void glDisable(GLenum cap) { record("glDisable", {double(cap)}); }
void glCullFace(GLenum mode) { record("glCullFace", {double(mode)}); }
void glBegin(GLenum mode) { record("glBegin", {double(mode)}); }
void glEnd() { record("glEnd", {}); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { record("glNormal3f", {x, y, z}); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { record("glVertex3f", {x, y, z}); }
void glFlush() { record("glFlush", {}); }
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    record("glViewport", {double(x), double(y), double(width), double(height)});
}

// GLU
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    record("gluPerspective", {fovy, aspect, zNear, zFar});
}

// GLUT
void glutInit(int* argc, char** argv)
{
    // The strings are copied, so they outlive argv. argc and argv stay as they came, whereas the
    // real glutInit removes the options it recognises.
    registrations.initArgs.assign(argv, argv + *argc);
    record("glutInit", {double(*argc)});
}
void glutInitDisplayMode(unsigned int mode) { record("glutInitDisplayMode", {double(mode)}); }
void glutInitWindowPosition(int x, int y) { record("glutInitWindowPosition", {double(x), double(y)}); }
void glutInitWindowSize(int width, int height)
{
    record("glutInitWindowSize", {double(width), double(height)});
}
int glutCreateWindow(const char* title)
{
    // The log holds only numbers, so the title is kept here and the entry has no arguments.
    registrations.windowTitle = title;
    record("glutCreateWindow", {});
    return 1;
}
void glutKeyboardFunc(void (*callback)(unsigned char, int, int))
{
    // Stored but not called; a later registration replaces this one.
    registrations.keyboard = callback;
    record("glutKeyboardFunc", {});
}
void glutSpecialFunc(void (*callback)(int, int, int))
{
    registrations.special = callback;
    record("glutSpecialFunc", {});
}
void glutReshapeFunc(void (*callback)(int, int))
{
    registrations.reshape = callback;
    record("glutReshapeFunc", {});
}
void glutIdleFunc(void (*callback)())
{
    registrations.idle = callback;
    record("glutIdleFunc", {});
}
void glutDisplayFunc(void (*callback)())
{
    registrations.display = callback;
    record("glutDisplayFunc", {});
}
// The real loop never returns; this one does, so main can be run to its end.
void glutMainLoop() { record("glutMainLoop", {}); }
// Only logged: the display callback does not run, so a test that wants a frame must call it
// itself.
void glutPostRedisplay() { record("glutPostRedisplay", {}); }
void glutSwapBuffers() { record("glutSwapBuffers", {}); }
