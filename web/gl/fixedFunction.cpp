// The fixed-function pipeline of GL 1.x, as much of it as the viewer uses.
//
// The calls keep GL's state; glVertex3f keeps the vertex in object space
// with the normal (and colour) current at that moment, and glEnd hands the
// strip to the device with the matrices, lights, materials and modes in
// force then. The device transforms, lights (per vertex, in eye space) and
// shades it (device.h). The viewer draws the same strips every frame and
// changes its mesh only on a key, so glEnd compares the strip's vertices
// with those of its place in the frame before, and tells the device whether
// they changed: unchanged, they need not reach the GPU again.
#include "fixedFunction.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "device.h"
#include "matrixStack.h"
#include "vertexLighting.h"

namespace {

constexpr std::int32_t lightCount = 8;

std::array<Light, lightCount> defaultLights()
{
    std::array<Light, lightCount> lights{};
    for (std::int32_t i = 0; i < lightCount; ++i)
        lights[i] = defaultLight(i);
    return lights;
}

// A strip's vertices as last drawn in its place in the frame; colours only
// when they varied along it.
struct StripSlot {
    std::vector<ObjectVertex> vertices;
    std::vector<Float4> colours;
};

const std::vector<Float4> noColours;

// Makes kept hold the same values as latest; returns whether it did not
// already. kept gives back what it holds beyond twice its size (a shrunk
// mesh's memory).
template <typename T>
bool keepStrip(std::vector<T>& kept, const std::vector<T>& latest)
{
    if (kept.size() == latest.size() &&
        (latest.empty() || std::memcmp(kept.data(), latest.data(), latest.size() * sizeof(T)) == 0))
        return false;
    kept.assign(latest.begin(), latest.end());
    if (kept.capacity() > 2 * kept.size())
        kept.shrink_to_fit();
    return true;
}

// GL's state, as it starts.

struct FixedFunctionState {
    MatrixStack modelview;
    MatrixStack projection;
    Mat4 picture = identityMatrix();  // after the projection: the page's view
    bool projectionMode = false;  // which stack the matrix calls change
    Mat3 normalMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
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
    StripKind stripKind = StripKind::triangleStrip;
    std::vector<ObjectVertex> strip;
    std::vector<Float4> stripColours;
    bool coloursVary = false;

    // The strips of this frame so far, and of the last one after them.
    std::vector<StripSlot> slots;
    std::int32_t slotsUsed = 0;
    StripShading shading{};
};

FixedFunctionState state;

MatrixStack& currentStack() { return state.projectionMode ? state.projection : state.modelview; }

// Any change of the modelview matrix: the normal matrix is worked out again
// at the next vertex that needs it.
void modelviewChanged()
{
    if (!state.projectionMode)
        state.normalMatrixStale = true;
}

Light* lightNamed(GLenum name)
{
    if (name < GL_LIGHT0 || name >= GL_LIGHT0 + lightCount)
        return nullptr;
    return &state.lights[name - GL_LIGHT0];
}

Float4 rgba(const GLfloat* params) { return {params[0], params[1], params[2], params[3]}; }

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

// Between glBegin and glEnd GL takes vertices, normals, colours and
// materials only; other calls are errors, which change nothing. (The
// strip is drawn with the matrices, lights and modes in force at glEnd.)
bool refusedInStrip() { return state.drawing; }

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
    state = FixedFunctionState{};
}

std::int64_t keptStripBytes()
{
    std::int64_t bytes = 0;
    for (const StripSlot& slot : state.slots)
        bytes += std::int64_t(slot.vertices.size() * sizeof(ObjectVertex) + slot.colours.size() * sizeof(Float4));
    return bytes;
}

void setPictureMatrix(const float clipToPicture[16])
{
    for (int k = 0; k < 16; ++k)
        state.picture.m[k] = clipToPicture[k];
}

// Buffers and the viewport.

// A clear starts a frame: its strips take their slots from 0 again; the
// last frame's slots beyond those this one has filled are let go.
void glClear(GLbitfield mask)
{
    if (state.slotsUsed < static_cast<std::int32_t>(state.slots.size())) {
        state.slots.resize(static_cast<std::size_t>(state.slotsUsed));
        deviceReleaseStrips(state.slotsUsed);
    }
    state.slotsUsed = 0;
    deviceClear((mask & GL_COLOR_BUFFER_BIT) != 0, (mask & GL_DEPTH_BUFFER_BIT) != 0);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) { deviceViewport(x, y, width, height); }

void glFlush() {}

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
    if (pname == GL_LIGHT_MODEL_AMBIENT)
        state.lightModel.ambient = rgba(params);
}

void glLightModeli(GLenum pname, GLint param)
{
    if (refusedInStrip())
        return;
    if (pname == GL_LIGHT_MODEL_LOCAL_VIEWER)
        state.lightModel.localViewer = param != 0;
    else if (pname == GL_LIGHT_MODEL_TWO_SIDE)
        state.lightModel.twoSided = param != 0;
}

void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) { setMaterial(face, pname, params); }

void glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    if (pname == GL_SHININESS)
        setMaterial(face, pname, &param);
}

// Vertices.

void glBegin(GLenum primitive)
{
    state.drawing = primitive == GL_TRIANGLE_STRIP || primitive == GL_QUAD_STRIP;
    state.stripKind = primitive == GL_QUAD_STRIP ? StripKind::quadStrip : StripKind::triangleStrip;
    state.strip.clear();
    state.stripColours.clear();
    state.coloursVary = false;
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { state.normal = {x, y, z}; }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (!state.drawing)
        return;
    const Float3& n = state.normal;
    state.strip.push_back({{x, y, z}, {n[0], n[1], n[2]}});
    // Colours are kept for every vertex, but sent only when they vary.
    if (!state.stripColours.empty() && state.colour != state.stripColours.front())
        state.coloursVary = true;
    state.stripColours.push_back(state.colour);
}

void glEnd()
{
    if (!state.drawing)
        return;
    state.drawing = false;
    if (state.strip.empty())
        return;

    // The strip's vertices against those of its slot in the last frame.
    if (state.slotsUsed == static_cast<std::int32_t>(state.slots.size()))
        state.slots.emplace_back();
    StripSlot& slot = state.slots[static_cast<std::size_t>(state.slotsUsed)];
    const bool changed = keepStrip(slot.vertices, state.strip) |
                         keepStrip(slot.colours, state.coloursVary ? state.stripColours : noColours);

    if (state.normalMatrixStale) {
        state.normalMatrix = normalMatrix(currentMatrix(state.modelview));
        state.normalMatrixStale = false;
    }
    StripShading& shading = state.shading;
    shading.modelview = currentMatrix(state.modelview);
    shading.projection = multiplyMatrices(state.picture, currentMatrix(state.projection));
    shading.normalMatrix = state.normalMatrix;
    shading.lighting = state.lighting;
    shading.lights = lightingSetUp(state.lightModel, state.frontMaterial, state.backMaterial,
                                   state.lights.data(), lightCount);
    shading.colour = state.stripColours.front();
    shading.style = {state.stripKind, state.flatShading, state.frontFill, state.backFill};
    const StripDraw draw{state.slotsUsed,
                         changed,
                         slot.vertices.data(),
                         slot.colours.empty() ? nullptr : slot.colours.data(),
                         static_cast<std::int32_t>(slot.vertices.size()),
                         &shading};
    ++state.slotsUsed;
    deviceDrawStrip(draw);
}
