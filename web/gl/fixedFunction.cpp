// The fixed-function pipeline of GL 1.x, as much of it as the viewer uses.
//
// Each vertex is transformed, lit and projected when glVertex3f receives it,
// with the matrices, normal, material and lights current at that moment, as
// GL does; glEnd then turns the strip into triangles or outline edges
// (stripAssembly.h) and hands them to the device. Lighting is per vertex in
// eye space; the colours are interpolated across each triangle by the
// device, which is GL's smooth (Gouraud) shading.
#include "fixedFunction.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cstdint>
#include <vector>

#include "device.h"
#include "matrixStack.h"
#include "stripAssembly.h"
#include "vertexLighting.h"

namespace {

constexpr std::int32_t lightCount = 8;

// GL's light 0 starts with different colours from the others, so each default is asked for by its
// index.
std::array<Light, lightCount> defaultLights()
{
    std::array<Light, lightCount> lights{};
    for (std::int32_t i = 0; i < lightCount; ++i)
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

    std::array<Light, lightCount> lights = defaultLights();
    LightModel lightModel = defaultLightModel;
    MaterialFace frontMaterial = defaultMaterial;
    MaterialFace backMaterial = defaultMaterial;
    bool lighting = false;
    bool flatShading = false;
    PolygonFill frontFill = PolygonFill::fill;
    PolygonFill backFill = PolygonFill::fill;
    Float4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    Float3 normal{0.0f, 0.0f, 1.0f};

    // Between glBegin and glEnd.
    bool drawing = false;
    // Only the first lightTermCount entries count. glBegin fills them when lighting is on, and
    // glVertex3f lights with them.
    std::array<LightTerms, lightCount> lightTerms{};  // the lights that are on, prepared
    std::int32_t lightTermCount = 0;
    StripKind stripKind = StripKind::triangleStrip;
    // This list and the two below are emptied rather than rebuilt for each primitive, so their
    // memory is reused from strip to strip.
    std::vector<StripVertex> strip;
    std::vector<DeviceVertex> triangles;
    std::vector<DeviceVertex> lines;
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

// Maps GL_LIGHT0 + i to entry i of state.lights, for i from 0 to 7. Any other name gives null,
// which callers take as a request to ignore.
Light* lightNamed(GLenum name)
{
    if (name < GL_LIGHT0 || name >= GL_LIGHT0 + lightCount)
        return nullptr;
    return &state.lights[name - GL_LIGHT0];
}

// Always reads four floats, so params must point to at least four.
Float4 rgba(const GLfloat* params) { return {params[0], params[1], params[2], params[3]}; }

// The depth test goes straight to the device and is not remembered in state. Lighting and the
// single lights are only flags here, read when glBegin prepares the light terms and when a vertex
// arrives. An unknown capability changes nothing.
void setCapability(GLenum capability, bool on)
{
    if (capability == GL_DEPTH_TEST)
        deviceSetDepthTest(on);
    else if (capability == GL_LIGHTING)
        state.lighting = on;
    else if (Light* light = lightNamed(capability))
        light->on = on;
}

void setMaterial(GLenum face, GLenum pname, const GLfloat* params)
{
    // Both faces are tried in turn, so GL_FRONT_AND_BACK writes both, GL_FRONT or GL_BACK one, and
    // any other value none.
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
        // Reads a single float, unlike the cases above; glMaterialf relies on this when it passes
        // the address of its one parameter.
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

// Buffers and the viewport.

void glClear(GLbitfield mask)
{
    deviceClear((mask & GL_COLOR_BUFFER_BIT) != 0, (mask & GL_DEPTH_BUFFER_BIT) != 0);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) { deviceViewport(x, y, width, height); }

// Nothing waits on this side to be flushed: glEnd hands over its strip before it returns.
void glFlush() {}

// Capabilities and modes.

void glEnable(GLenum capability) { setCapability(capability, true); }

void glDisable(GLenum capability) { setCapability(capability, false); }

void glShadeModel(GLenum mode) { state.flatShading = mode == GL_FLAT; }

void glPolygonMode(GLenum face, GLenum mode)
{
    // Two separate tests, not an else, so that GL_FRONT_AND_BACK sets both fills.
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
    // An unknown mode leaves the present stack selected.
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION)
        state.projectionMode = mode == GL_PROJECTION;
}

void glLoadIdentity()
{
    currentMatrix(currentStack()) = identityMatrix();
    modelviewChanged();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    multiplyCurrentMatrix(currentStack(), translationMatrix(x, y, z));
    modelviewChanged();
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    multiplyCurrentMatrix(currentStack(), rotationMatrix(angle, x, y, z));
    modelviewChanged();
}

// The copy on top equals the matrix below it, so the normal matrix stays valid and needs no
// marking; a pop can bring back a different matrix and does.
void glPushMatrix() { pushMatrix(currentStack()); }

void glPopMatrix()
{
    popMatrix(currentStack());
    modelviewChanged();
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    Mat4 perspective;
    // A refused frustum leaves the current matrix as it was. An accepted one is multiplied in, not
    // loaded, so callers wanting it alone call glLoadIdentity first.
    if (!perspectiveMatrix(fovy, aspect, zNear, zFar, perspective))
        return;
    multiplyCurrentMatrix(currentStack(), perspective);
    modelviewChanged();
}

// Lights and materials.

void glLightfv(GLenum name, GLenum pname, const GLfloat* params)
{
    Light* light = lightNamed(name);
    if (!light)
        return;
    // GL_POSITION reads the modelview stack directly rather than currentStack(), so it works in
    // either matrix mode. Later modelview changes do not move the light; the position must be
    // given again for that.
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
    if (pname == GL_LIGHT_MODEL_AMBIENT)
        state.lightModel.ambient = rgba(params);
}

void glLightModeli(GLenum pname, GLint param)
{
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
    // For any other primitive drawing stays false, and glVertex3f and glEnd then ignore the whole
    // group.
    state.drawing = primitive == GL_TRIANGLE_STRIP || primitive == GL_QUAD_STRIP;
    state.stripKind = primitive == GL_QUAD_STRIP ? StripKind::quadStrip : StripKind::triangleStrip;
    state.strip.clear();
    // The lights are prepared once per strip instead of once per vertex. A light changed after
    // this point is picked up at the next glBegin.
    if (state.drawing && state.lighting)
        state.lightTermCount =
            prepareLightTerms(state.lightModel, state.lights.data(), lightCount, state.lightTerms.data());
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { state.normal = {x, y, z}; }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (!state.drawing)
        return;
    // Eye and clip coordinates are worked out in two steps because lighting needs the eye-space
    // point before projection.
    const Float4 eye = transformPoint(currentMatrix(state.modelview), {x, y, z, 1.0f});
    const Float4 clip = transformPoint(currentMatrix(state.projection), eye);
    // Both sides start with the current colour, which stands when lighting is off.
    StripVertex vertex{transformPoint(state.picture, clip), state.colour, state.colour};
    if (state.lighting) {
        // Worked out lazily: a glTranslatef and a glRotatef followed by ten lit vertices cost one
        // inversion, not two or ten. With lighting off the flag simply stays set until a lit
        // vertex comes.
        if (state.normalMatrixStale) {
            state.normalMatrix = normalMatrix(currentMatrix(state.modelview));
            state.normalMatrixStale = false;
        }
        // Dropping w is exact while it is 1, which holds for a modelview built from the identity,
        // translations and rotations.
        const Float3 point{eye[0], eye[1], eye[2]};
        // The result is not brought to unit length, so the length given to glNormal3f scales the
        // lighting: a normal twice as long doubles the diffuse term before clamping.
        const Float3 n = transformNormal(state.normalMatrix, state.normal);
        // Material and normal are read here for each vertex, so either may change between two
        // vertices of one strip.
        vertex.frontColour = lightVertexPrepared(point, n, state.frontMaterial, state.lightModel,
                                                 state.lightTerms.data(), state.lightTermCount);
        // Without two-sided lighting the back of a polygon shows its front colour.
        vertex.backColour = state.lightModel.twoSided
                                ? lightVertexPrepared(point, {-n[0], -n[1], -n[2]}, state.backMaterial,
                                                      state.lightModel, state.lightTerms.data(),
                                                      state.lightTermCount)
                                : vertex.frontColour;
    }
    // The stored vertex holds final positions and colours, so later matrix or material calls
    // cannot alter it.
    state.strip.push_back(vertex);
}

void glEnd()
{
    if (!state.drawing)
        return;
    // Cleared first, so a second glEnd without a glBegin draws nothing.
    state.drawing = false;
    state.triangles.clear();
    state.lines.clear();
    // Shading and fill modes are taken as they stand at glEnd, not as they stood at glBegin.
    const StripStyle style{state.stripKind, state.flatShading, state.frontFill, state.backFill};
    assembleStrip(state.strip.data(), static_cast<std::int32_t>(state.strip.size()), style, state.triangles,
                  state.lines);
    // Triangles are sent before lines, and an empty list makes no device call.
    if (!state.triangles.empty())
        deviceDrawTriangles(state.triangles.data(), static_cast<std::int32_t>(state.triangles.size()));
    if (!state.lines.empty())
        deviceDrawLines(state.lines.data(), static_cast<std::int32_t>(state.lines.size()));
}
