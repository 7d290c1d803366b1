// The fixed-function pipeline of GL 1.x, as much of it as the viewer uses.
//
// The calls keep GL's state. glVertex3f keeps the vertex in object space
// with the normal current at that moment (or, with lighting off, the
// colour), and glEnd hands the strip to the device with the matrices, the
// lighting equation's uniforms and the drawing modes in force then. The
// device transforms, lights (per vertex, in eye space) and shades it
// (device.h); glFlush tells it that the frame is complete.
#include "fixedFunction.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cstdint>
#include <vector>

#include "device.h"
#include "matrixStack.h"
#include "lightingState.h"

namespace {

std::array<Light, lightLimit> defaultLights()
{
    std::array<Light, lightLimit> lights{};
    for (std::int32_t i = 0; i < lightLimit; ++i)
        lights[i] = defaultLight(i);
    return lights;
}

// GL's state, as it starts.

struct FixedFunctionState {
    MatrixStack modelview;
    MatrixStack projection;
    // Kept apart from the projection stack, so glLoadIdentity and gluPerspective leave it alone;
    // glVertex3f applies it last.
    Mat4 picture = identityMatrix();  // after the projection: the page's view
    bool projectionMode = false;  // which stack the matrix calls change
    Mat3 normalMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // False is right at the start, because the identity above already matches the identity
    // modelview.
    bool normalMatrixStale = false;

    std::array<Light, lightLimit> lights = defaultLights();
    LightModel lightModel = defaultLightModel;
    MaterialFace frontMaterial = defaultMaterial;
    MaterialFace backMaterial = defaultMaterial;
    // The lighting equation's uniforms for the lights and materials above,
    // worked out again at the next strip after any of them changes.
    LightingUniforms lightingUniforms{};
    bool lightingStale = true;
    bool lighting = false;
    bool flatShading = false;
    PolygonFill frontFill = PolygonFill::fill;
    PolygonFill backFill = PolygonFill::fill;
    Float4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    Float3 normal{0.0f, 0.0f, 1.0f};

    // Between glBegin and glEnd (of any primitive), and of a strip drawn.
    bool insideBegin = false;
    bool drawing = false;
    StripKind stripKind = StripKind::triangleStrip;
    std::vector<ObjectVertex> strip;
    StripShading shading{};
};

FixedFunctionState state;

MatrixStack& currentStack() { return state.projectionMode ? state.projection : state.modelview; }

// Any change of the modelview matrix: the normal matrix is worked out again
// at the next vertex that needs it.
void modelviewChanged()
{
    // Normals depend on the modelview alone, so a change to the projection stack leaves the flag
    // as it is.
    if (!state.projectionMode)
        state.normalMatrixStale = true;
}

// Between glBegin and glEnd GL takes only vertices and what goes with them
// (colour, normal, material); any other call is an invalid operation, which
// changes nothing.
bool refusedInStrip() { return state.insideBegin; }

Light* lightNamed(GLenum name)
{
    if (name < GL_LIGHT0 || name >= GL_LIGHT0 + lightLimit)
        return nullptr;
    return &state.lights[name - GL_LIGHT0];
}

// Always reads four floats, so params must point to at least four.
Float4 rgba(const GLfloat* params) { return {params[0], params[1], params[2], params[3]}; }

void setCapability(GLenum capability, bool on)
{
    if (capability == GL_DEPTH_TEST)
        deviceSetDepthTest(on);
    else if (capability == GL_LIGHTING)
        state.lighting = on;
    else if (Light* light = lightNamed(capability)) {
        light->on = on;
        state.lightingStale = true;
    }
}

void setMaterial(GLenum face, GLenum pname, const GLfloat* params)
{
    state.lightingStale = true;
    for (MaterialFace* material : {&state.frontMaterial, &state.backMaterial}) {
        const bool isFront = material == &state.frontMaterial;
        if (face != GL_FRONT_AND_BACK && face != (isFront ? GL_FRONT : GL_BACK))
            continue;
        switch (pname) {
        case GL_AMBIENT: material->ambient = rgba(params); break;
        case GL_DIFFUSE: material->diffuse = rgba(params); break;
        case GL_SPECULAR: material->specular = rgba(params); break;
        case GL_EMISSION: material->emission = rgba(params); break;
        case GL_AMBIENT_AND_DIFFUSE: material->ambient = material->diffuse = rgba(params); break;
        case GL_SHININESS: material->shininess = params[0]; break;
        default: break;
        }
    }
}

PolygonFill polygonFill(GLenum mode)
{
    if (mode == GL_LINE)
        return PolygonFill::line;
    if (mode == GL_POINT)
        return PolygonFill::point;
    return PolygonFill::fill;
}

}  // namespace

void resetFixedFunctionState()
{
    // Replacing the whole struct also empties both matrix stacks down to one identity and abandons
    // a strip that was begun but not ended.
    state = FixedFunctionState{};
}

void setPictureMatrix(const float clipToPicture[16])
{
    for (int k = 0; k < 16; ++k)
        state.picture.m[k] = clipToPicture[k];
}

void getPictureMatrix(float clipToPicture[16])
{
    for (int k = 0; k < 16; ++k)
        clipToPicture[k] = state.picture.m[k];
}

// Buffers and the viewport.

void glClear(GLbitfield mask)
{
    if (refusedInStrip())
        return;
    deviceClear((mask & GL_COLOR_BUFFER_BIT) != 0, (mask & GL_DEPTH_BUFFER_BIT) != 0);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (refusedInStrip())
        return;
    deviceViewport(x, y, width, height);
}

void glFlush()
{
    if (refusedInStrip())
        return;
    deviceFlush();
}

// Capabilities and modes.

void glEnable(GLenum capability)
{
    if (refusedInStrip())
        return;
    setCapability(capability, true);
}

void glDisable(GLenum capability)
{
    if (refusedInStrip())
        return;
    setCapability(capability, false);
}

void glShadeModel(GLenum mode)
{
    if (refusedInStrip())
        return;
    state.flatShading = mode == GL_FLAT;
}

void glPolygonMode(GLenum face, GLenum mode)
{
    if (refusedInStrip())
        return;
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK)
        state.frontFill = polygonFill(mode);
    if (face == GL_BACK || face == GL_FRONT_AND_BACK)
        state.backFill = polygonFill(mode);
}

// Seen only on vertices sent with lighting off; lit vertices take their colour from the material
// instead. Alpha is set to 1.
void glColor3f(GLfloat red, GLfloat green, GLfloat blue) { state.colour = {red, green, blue, 1.0f}; }

// Matrices.

void glMatrixMode(GLenum mode)
{
    if (refusedInStrip())
        return;
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION)
        state.projectionMode = mode == GL_PROJECTION;
}

void glLoadIdentity()
{
    if (refusedInStrip())
        return;
    currentMatrix(currentStack()) = identityMatrix();
    modelviewChanged();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    if (refusedInStrip())
        return;
    multiplyCurrentMatrix(currentStack(), translationMatrix(x, y, z));
    modelviewChanged();
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    if (refusedInStrip())
        return;
    multiplyCurrentMatrix(currentStack(), rotationMatrix(angle, x, y, z));
    modelviewChanged();
}

void glPushMatrix()
{
    if (refusedInStrip())
        return;
    pushMatrix(currentStack());
}

void glPopMatrix()
{
    if (refusedInStrip())
        return;
    popMatrix(currentStack());
    modelviewChanged();
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    if (refusedInStrip())
        return;
    Mat4 perspective;
    if (!perspectiveMatrix(fovy, aspect, zNear, zFar, perspective))
        return;
    multiplyCurrentMatrix(currentStack(), perspective);
    modelviewChanged();
}

// Lights and materials.

void glLightfv(GLenum name, GLenum pname, const GLfloat* params)
{
    if (refusedInStrip())
        return;
    Light* light = lightNamed(name);
    if (!light)
        return;
    state.lightingStale = true;
    switch (pname) {
    case GL_AMBIENT: light->ambient = rgba(params); break;
    case GL_DIFFUSE: light->diffuse = rgba(params); break;
    case GL_SPECULAR: light->specular = rgba(params); break;
    // The position is kept in eye space, as the modelview places it now.
    case GL_POSITION: light->eyePosition = transformPoint(currentMatrix(state.modelview), rgba(params)); break;
    default: break;
    }
}

void glLightModelfv(GLenum pname, const GLfloat* params)
{
    if (refusedInStrip())
        return;
    state.lightingStale = true;
    if (pname == GL_LIGHT_MODEL_AMBIENT)
        state.lightModel.ambient = rgba(params);
}

void glLightModeli(GLenum pname, GLint param)
{
    if (refusedInStrip())
        return;
    state.lightingStale = true;
    if (pname == GL_LIGHT_MODEL_LOCAL_VIEWER)
        state.lightModel.localViewer = param != 0;
    else if (pname == GL_LIGHT_MODEL_TWO_SIDE)
        state.lightModel.twoSided = param != 0;
}

void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) { setMaterial(face, pname, params); }

void glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    // The other material parameters are read as four floats, which would run past the single
    // param, so only the shininess is let through.
    if (pname == GL_SHININESS)
        setMaterial(face, pname, &param);
}

// Vertices.

void glBegin(GLenum primitive)
{
    if (refusedInStrip())
        return;
    state.insideBegin = true;
    state.drawing = primitive == GL_TRIANGLE_STRIP || primitive == GL_QUAD_STRIP;
    state.stripKind = primitive == GL_QUAD_STRIP ? StripKind::quadStrip : StripKind::triangleStrip;
    state.strip.clear();
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { state.normal = {x, y, z}; }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (!state.drawing)
        return;
    const float* second = state.lighting ? state.normal.data() : state.colour.data();
    state.strip.push_back({{x, y, z}, {second[0], second[1], second[2]}});
}

void glEnd()
{
    state.insideBegin = false;
    if (!state.drawing)
        return;
    state.drawing = false;
    if (state.strip.empty())
        return;
    StripShading& shading = state.shading;
    if (state.normalMatrixStale) {
        state.normalMatrix = normalMatrix(currentMatrix(state.modelview));
        state.normalMatrixStale = false;
    }
    shading.modelview = currentMatrix(state.modelview);
    shading.projection = multiplyMatrices(state.picture, currentMatrix(state.projection));
    shading.normalMatrix = state.normalMatrix;
    shading.lighting = state.lighting;
    if (state.lighting && state.lightingStale) {
        state.lightingUniforms = prepareLighting(state.lightModel, state.frontMaterial, state.backMaterial,
                                                 state.lights.data(), lightLimit);
        state.lightingStale = false;
    }
    shading.lights = state.lighting ? state.lightingUniforms : LightingUniforms{};
    shading.style = {state.stripKind, state.flatShading, state.frontFill, state.backFill};
    deviceDrawStrip(state.strip.data(), static_cast<std::int32_t>(state.strip.size()), shading);
}
