// One frame: the framing calls around the model, the five draw passes with
// their materials and colours, what each pass sends from the grids, and the
// spin step taken while animating.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "frameHelpers.h"
#include "mesh/peelMesh.h"
#include "render/display.h"

namespace {

// The calls between one glBegin and its glEnd.
struct Strip {
    double primitive;
    std::vector<GlCall> body;
};

std::vector<Strip> splitStrips(const std::vector<GlCall>& calls)
{
    std::vector<Strip> strips;
    bool open = false;
    for (const GlCall& call : calls) {
        const std::string name = call.name;
        if (name == "glBegin") {
            strips.push_back({call.arg(0), {}});
            open = true;
        } else if (name == "glEnd") {
            open = false;
        } else if (open) {
            strips.back().body.push_back(call);
        }
    }
    return strips;
}

struct Sent {
    Vec3 normal;
    Vec3 vertex;
};

// The (normal, vertex) pairs of a run of strips, in the order sent; colours
// are skipped. A vertex not preceded by its own normal is a failure.
::testing::AssertionResult sentPairs(const std::vector<Strip>& strips, std::size_t first,
                                     std::size_t last, std::vector<Sent>& out)
{
    for (std::size_t s = first; s <= last; ++s) {
        const std::vector<GlCall>& body = strips[s].body;
        for (std::size_t k = 0; k < body.size(); ++k) {
            const std::string name = body[k].name;
            if (name == "glColor3f")
                continue;
            if (name != "glNormal3f" || k + 1 >= body.size() ||
                std::string(body[k + 1].name) != "glVertex3f")
                return ::testing::AssertionFailure()
                       << "strip " << s << ", call " << k << ": " << name
                       << " where a normal and its vertex were due";
            const GlCall& n = body[k];
            const GlCall& v = body[k + 1];
            out.push_back({{float(n.arg(0)), float(n.arg(1)), float(n.arg(2))},
                           {float(v.arg(0)), float(v.arg(1)), float(v.arg(2))}});
            ++k;
        }
    }
    return ::testing::AssertionSuccess();
}

// Which grid entries a pass sends: for rows first, first+step, .. last and each
// column, entry [i][j] of the first grid pair, then entry [i+offset][j] of the
// second pair.
struct PassLayout {
    const char* label;
    const MeshGrid* firstNormals;
    const MeshGrid* firstVerts;
    const MeshGrid* secondNormals;
    const MeshGrid* secondVerts;
    int secondRowOffset;
    int firstRow;
    int rowStep;
    int lastRow;
};

struct Signs {
    float x, y, z;
};

::testing::AssertionResult sameVec(const Vec3& got, const Vec3& want)
{
    if (got.x == want.x && got.y == want.y && got.z == want.z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sent (" << got.x << ", " << got.y << ", " << got.z
                                         << "), expected (" << want.x << ", " << want.y << ", "
                                         << want.z << ")";
}

::testing::AssertionResult passSendsGrids(const std::vector<Sent>& sent, const PassLayout& pass,
                                          int columns, Signs sign)
{
    std::size_t k = 0;
    const auto check = [&](const MeshGrid& normals, const MeshGrid& verts, int i,
                           int j) -> ::testing::AssertionResult {
        if (k >= sent.size())
            return ::testing::AssertionFailure() << "pass ends early at row " << i << ", column " << j;
        const Vec3& n = normals[i][j];
        const Vec3 wantNormal{sign.x * n.x, sign.y * n.y, sign.z * n.z};
        ::testing::AssertionResult normalOk = sameVec(sent[k].normal, wantNormal);
        if (!normalOk)
            return normalOk << " as the normal of row " << i << ", column " << j << " (send " << k << ")";
        ::testing::AssertionResult vertexOk = sameVec(sent[k].vertex, verts[i][j]);
        if (!vertexOk)
            return vertexOk << " as the vertex of row " << i << ", column " << j << " (send " << k << ")";
        ++k;
        return ::testing::AssertionSuccess();
    };
    for (int i = pass.firstRow; i <= pass.lastRow; i += pass.rowStep)
        for (int j = 0; j < columns; ++j) {
            ::testing::AssertionResult first = check(*pass.firstNormals, *pass.firstVerts, i, j);
            if (!first)
                return first << " [" << pass.label << "]";
            ::testing::AssertionResult second =
                check(*pass.secondNormals, *pass.secondVerts, i + pass.secondRowOffset, j);
            if (!second)
                return second << " [" << pass.label << "]";
        }
    if (k != sent.size())
        return ::testing::AssertionFailure()
               << pass.label << ": " << sent.size() - k << " sends more than the grid rows";
    return ::testing::AssertionSuccess();
}

class Frame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildPeelMesh(2.0f, 2.0f, 2.0f, 48, 36); }
    void SetUp() override { clearGlCalls(); }

    static std::vector<GlCall> drawFrame()
    {
        clearGlCalls();
        display();
        return glCalls();
    }

    static std::vector<GlCall> withoutVertexData(const std::vector<GlCall>& calls)
    {
        std::vector<GlCall> kept;
        for (const GlCall& call : calls) {
            const std::string name = call.name;
            if (name != "glNormal3f" && name != "glVertex3f")
                kept.push_back(call);
        }
        return kept;
    }

    static std::vector<ExpectedCall> material(double r, double g, double b, double a, double shine)
    {
        using namespace glValue;
        return {{"glMaterialfv", {front, ambientAndDiffuse, r, g, b, a}},
                {"glMaterialfv", {front, specular, 1.0f, 1.0f, 1.0f, 1.0f}},
                {"glMaterialf", {front, shininess, shine}}};
    }

    static void append(std::vector<ExpectedCall>& to, const std::vector<ExpectedCall>& more)
    {
        to.insert(to.end(), more.begin(), more.end());
    }

    // Rows 0..2e step 2 for the faces, the odd and even rows between the
    // poles for the cut edges, and every fruit row pair.
    static std::vector<PassLayout> passLayouts()
    {
        return {
            {"pass 1", &outerNormals, &outerVerts, &outerNormals, &outerVerts, 1, 0, 2, 72},
            {"pass 2", &innerNormals, &innerVerts, &innerNormals, &innerVerts, 1, 0, 2, 72},
            {"pass 3", &innerNormals, &innerVerts, &outerNormals, &outerVerts, 0, 1, 2, 71},
            {"pass 4", &innerNormals, &innerVerts, &outerNormals, &outerVerts, 0, 2, 2, 72},
            {"pass 5", &fruitNormals, &fruitVerts, &fruitNormals, &fruitVerts, 1, 0, 1, 36},
        };
    }

    // Checks every pass against the grids; passes 1 to 4 with the rind's
    // normal signs, pass 5 always unchanged.
    static void expectPassesSendGrids(const std::vector<GlCall>& calls, Signs rindSigns)
    {
        const std::vector<Strip> strips = splitStrips(calls);
        ASSERT_EQ(strips.size(), 4u + 37u);
        const std::vector<PassLayout> layouts = passLayouts();
        for (std::size_t p = 0; p < layouts.size(); ++p) {
            std::vector<Sent> sent;
            const std::size_t first = p;
            const std::size_t last = p < 4 ? p : strips.size() - 1;
            ASSERT_TRUE(sentPairs(strips, first, last, sent)) << layouts[p].label;
            const Signs sign = p < 4 ? rindSigns : Signs{1.0f, 1.0f, 1.0f};
            EXPECT_TRUE(passSendsGrids(sent, layouts[p], 49, sign));
        }
    }

    SceneStateGuard saved_;
};

// The frame around the passes, with the vertex data left out: clear, place the
// model and the lights, turn it, draw under the three materials, finish. A
// still model keeps its angles and asks for no further redraw.
TEST_F(Frame, FramingStepsAndMaterialsRunInOrder)
{
    using namespace glValue;
    lift = 0.3f;
    angleX = 30.0f;
    angleY = -45.0f;

    const std::vector<GlCall> calls = drawFrame();

    std::vector<ExpectedCall> expected{
        {"glClear", {colourAndDepthBufferBits}},
        {"glColor3f", {1.0f, 0.65f, 0.0f}},
        {"glPolygonMode", {frontAndBack, fill}},
        {"glMatrixMode", {modelview}},
        {"glLoadIdentity", {}},
        {"glTranslatef", {0.0f, -0.3f, -9.0f}},
        {"glLightfv", {light0, position, 1.0f, 0.0f, 0.0f, 0.0f}},
        {"glLightfv", {light1, position, 0.0f, 1.0f, 0.0f, 0.0f}},
        {"glPushMatrix", {}},
        {"glRotatef", {30.0f, 1.0f, 0.0f, 0.0f}},
        {"glRotatef", {-45.0f, 0.0f, 1.0f, 0.0f}},
    };
    const std::vector<ExpectedCall> orange{{"glColor3f", {1.0f, 0.65f, 0.0f}}};
    const std::vector<ExpectedCall> white{{"glColor3f", {1.0f, 1.0f, 1.0f}}};
    const ExpectedCall begin{"glBegin", {quadStrip}};
    const ExpectedCall end{"glEnd", {}};

    append(expected, material(1.0f, 0.2f, 0.0f, 1.0f, 60.0f));  // outer rind
    append(expected, {begin, orange[0], end});                  // pass 1
    append(expected, material(1.0f, 1.0f, 1.0f, 1.0f, 5.0f));   // inner rind
    append(expected, {begin, orange[0], end});                  // pass 2
    append(expected, {begin, white[0], end});                   // pass 3, same material
    append(expected, {begin, white[0], end});                   // pass 4, same material
    append(expected, material(1.0f, 0.23f, 0.0f, 0.8f, 10.0f)); // fruit body
    for (int row = 0; row < 37; ++row)                          // pass 5, no colour
        append(expected, {begin, end});
    append(expected, {{"glPopMatrix", {}}, {"glFlush", {}}, {"glutSwapBuffers", {}}});

    expectCalls(withoutVertexData(calls), expected);
    EXPECT_EQ(angleX, 30.0f);
    EXPECT_EQ(angleY, -45.0f);
    EXPECT_EQ(countGlCalls("glutPostRedisplay"), 0u);
}

// Passes 1, 2 and 5 cover e+1 row pairs, passes 3 and 4 the e rows between
// the poles; each column gives two vertices. The rind passes set their colour
// before anything else, the fruit rows start straight with a normal.
TEST_F(Frame, EachPassSendsItsVertexCountAfterItsColour)
{
    const std::vector<Strip> strips = splitStrips(drawFrame());
    ASSERT_EQ(strips.size(), 4u + 37u);

    const std::size_t rindPassVertices[4] = {37 * 49 * 2, 37 * 49 * 2, 36 * 49 * 2, 36 * 49 * 2};
    for (std::size_t p = 0; p < strips.size(); ++p) {
        SCOPED_TRACE("strip " + std::to_string(p));
        const std::vector<GlCall>& body = strips[p].body;
        ASSERT_FALSE(body.empty());
        std::size_t vertices = 0;
        std::size_t normals = 0;
        std::size_t colours = 0;
        for (const GlCall& call : body) {
            const std::string name = call.name;
            vertices += name == "glVertex3f";
            normals += name == "glNormal3f";
            colours += name == "glColor3f";
        }
        if (p < 4) {
            EXPECT_STREQ(body.front().name, "glColor3f");
            EXPECT_EQ(colours, 1u);
            EXPECT_EQ(vertices, rindPassVertices[p]);
        } else {
            EXPECT_STREQ(body.front().name, "glNormal3f");
            EXPECT_EQ(colours, 0u);
            EXPECT_EQ(vertices, 98u);
        }
        EXPECT_EQ(normals, vertices);
    }
}

TEST_F(Frame, PassesSendTheGridEntriesInTheirOrder)
{
    const std::vector<GlCall> calls = drawFrame();
    expectPassesSendGrids(calls, {1.0f, 1.0f, 1.0f});

    // The same, read off directly for the first sends of the outer face and of
    // the odd cut edge: pass 1 starts at row 0 then row 1 of the outer face;
    // pass 3 starts with row 1 of the inner face, then row 1 of the outer.
    const std::vector<Strip> strips = splitStrips(calls);
    std::vector<Sent> pass1;
    std::vector<Sent> pass3;
    ASSERT_TRUE(sentPairs(strips, 0, 0, pass1));
    ASSERT_TRUE(sentPairs(strips, 2, 2, pass3));
    ASSERT_GE(pass1.size(), 3u);
    ASSERT_GE(pass3.size(), 2u);
    EXPECT_TRUE(sameVec(pass1[0].vertex, outerVerts[0][0]));
    EXPECT_TRUE(sameVec(pass1[1].vertex, outerVerts[1][0]));
    EXPECT_TRUE(sameVec(pass1[2].vertex, outerVerts[0][1]));
    EXPECT_TRUE(sameVec(pass3[0].vertex, innerVerts[1][0]));
    EXPECT_TRUE(sameVec(pass3[1].vertex, outerVerts[1][0]));
}

// A mirrored semi-axis mirrors the rind's normals with it; the fruit body's
// normals are sent as stored. A semi-axis of exactly zero is not negative.
// The grids are left as built: only the sign used for drawing changes.
TEST_F(Frame, NegativeSemiAxisMirrorsRindNormalsOnly)
{
    radiusX = -2.0f;
    radiusY = 0.0f;
    expectPassesSendGrids(drawFrame(), {-1.0f, 1.0f, 1.0f});
}

TEST_F(Frame, LightPositionsFollowTheLightMode)
{
    using namespace glValue;
    struct Case {
        int centre;
        std::vector<ExpectedCall> lights;
    };
    const Case cases[] = {
        // Two directional lights, from the right and from above.
        {0,
         {{"glLightfv", {light0, position, 1.0f, 0.0f, 0.0f, 0.0f}},
          {"glLightfv", {light1, position, 0.0f, 1.0f, 0.0f, 0.0f}}}},
        // Both lights as points at the fruit's centre.
        {1,
         {{"glLightfv", {light0, position, 0.0f, 0.0f, 0.0f, 1.0f}},
          {"glLightfv", {light1, position, 0.0f, 0.0f, 0.0f, 1.0f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("centreLightMode " + std::to_string(c.centre));
        centreLightMode = c.centre;
        std::vector<GlCall> lights;
        for (const GlCall& call : drawFrame())
            if (std::string(call.name) == "glLightfv")
                lights.push_back(call);
        expectCalls(lights, c.lights);
    }
}

// Triangle strips read the very same sequence of normals and vertices.
TEST_F(Frame, TriangleStripsSendTheSameSequence)
{
    const std::vector<GlCall> quads = drawFrame();
    stripPrimitive = 0x0005;
    const std::vector<GlCall> triangles = drawFrame();

    ASSERT_EQ(triangles.size(), quads.size());
    std::size_t begins = 0;
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        const GlCall& t = triangles[k];
        const GlCall& q = quads[k];
        ASSERT_STREQ(t.name, q.name) << "call " << k;
        if (std::string(t.name) == "glBegin") {
            ++begins;
            EXPECT_EQ(t.arg(0), glValue::triangleStrip) << "call " << k;
        } else if (std::string(t.name) == "glNormal3f" || std::string(t.name) == "glVertex3f") {
            for (int a = 0; a < 3; ++a)
                ASSERT_EQ(t.arg(a), q.arg(a)) << "call " << k;
        }
    }
    EXPECT_EQ(begins, 41u);
}

TEST_F(Frame, OutlineModeIsPassedForBothFaces)
{
    polygonMode = 0x1B01;
    std::vector<GlCall> modes;
    for (const GlCall& call : drawFrame())
        if (std::string(call.name) == "glPolygonMode")
            modes.push_back(call);
    expectCalls(modes, {{"glPolygonMode", {glValue::frontAndBack, glValue::line}}});
}

// One spin step per animated frame, for x and then y, wrapped back by whole
// turns only when the angle passes beyond ±360.
struct SpinCase {
    const char* label;
    float startX;
    int dirX;
    float speedX;
    float endX;
    float startY;
    int dirY;
    float speedY;
    float endY;
};

// How ctest and gtest name a case's value: start, signed step and end per axis.
void PrintTo(const SpinCase& c, std::ostream* out)
{
    *out << "x " << c.startX << (c.dirX > 0 ? " +" : " -") << c.speedX << " -> " << c.endX
         << ", y " << c.startY << (c.dirY > 0 ? " +" : " -") << c.speedY << " -> " << c.endY;
}

class SpinStep : public ::testing::TestWithParam<SpinCase> {
protected:
    static void SetUpTestSuite() { buildPeelMesh(2.0f, 2.0f, 2.0f, 48, 36); }
    SceneStateGuard saved_;
};

TEST_P(SpinStep, AdvancesBothAnglesThenDrawsAndPostsOneRedisplay)
{
    const SpinCase& c = GetParam();
    animating = 1;
    angleX = c.startX;
    spinDirX = c.dirX;
    spinSpeedX = c.speedX;
    angleY = c.startY;
    spinDirY = c.dirY;
    spinSpeedY = c.speedY;

    clearGlCalls();
    display();

    EXPECT_FLOAT_EQ(angleX, c.endX);
    EXPECT_FLOAT_EQ(angleY, c.endY);
    // The frame is drawn at the new angles.
    std::vector<GlCall> rotations;
    for (const GlCall& call : glCalls())
        if (std::string(call.name) == "glRotatef")
            rotations.push_back(call);
    ASSERT_EQ(rotations.size(), 2u);
    EXPECT_FLOAT_EQ(float(rotations[0].arg(0)), c.endX);
    EXPECT_FLOAT_EQ(float(rotations[1].arg(0)), c.endY);

    EXPECT_EQ(countGlCalls("glutPostRedisplay"), 1u);
    ASSERT_FALSE(glCalls().empty());
    EXPECT_STREQ(glCalls().back().name, "glutPostRedisplay");
}

INSTANTIATE_TEST_SUITE_P(
    Angles, SpinStep,
    ::testing::Values(
        // 355 + 10 = 365 wraps to 5; -355 - 10 = -365 wraps to -5.
        SpinCase{"WrapUpAndDown", 355.0f, +1, 10.0f, 5.0f, -355.0f, -1, 10.0f, -5.0f},
        SpinCase{"WrapDownAndUp", -355.0f, -1, 10.0f, -5.0f, 355.0f, +1, 10.0f, 5.0f},
        // Landing on a whole turn exactly keeps it.
        SpinCase{"ExactTurnsKept", 350.0f, +1, 10.0f, 360.0f, -350.0f, -1, 10.0f, -360.0f},
        SpinCase{"ExactNegativeTurnAndSmallStep", -350.0f, -1, 10.0f, -360.0f, 0.0f, +1, 0.2f, 0.2f},
        SpinCase{"SmallStepAndExactTurn", 0.0f, +1, 0.2f, 0.2f, 350.0f, +1, 10.0f, 360.0f},
        // Through zero needs no wrap.
        SpinCase{"AcrossZero", 5.0f, -1, 10.0f, -5.0f, -5.0f, +1, 10.0f, 5.0f}),
    [](const ::testing::TestParamInfo<SpinCase>& info) { return std::string(info.param.label); });

}  // namespace
