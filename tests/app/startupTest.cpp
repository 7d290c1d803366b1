// Start-up: main opens the window, sets up lights and projection, registers
// the callbacks, builds the first mesh, prints the prompt and enters the loop.
// The recording stand-in's loop returns at once, so main runs to its end here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reshape.h"
#include "frameHelpers.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "mesh/peelMesh.h"
#include "render/display.h"

int viewerMain(int, char**);

namespace {

struct MainRun {
    int status;
    std::string output;
};

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drop any grids left from an earlier run, so that only this run's
        // build can leave them behind.
        for (MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals,
                               &fruitVerts, &fruitNormals})
            *grid = MeshGrid{};
        glutRegistrations() = GlutRegistrations{};
        clearGlCalls();
    }

    static MainRun runMain(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        const int status = viewerMain(static_cast<int>(args.size()), argv.data());
        return {status, ::testing::internal::GetCapturedStdout()};
    }

    static std::vector<ExpectedCall> startupCalls(int argCount)
    {
        std::vector<ExpectedCall> calls{
            {"glutInit", {double(argCount)}},
            {"glutInitDisplayMode", {glValue::rgbDoubleDepth}},
            {"glutInitWindowPosition", {10.0, 60.0}},
            {"glutInitWindowSize", {620.0, 160.0}},
            {"glutCreateWindow", {}},
        };
        for (const ExpectedCall& c : lightingSetupCalls(false))
            calls.push_back(c);
        for (const ExpectedCall& c : reshapeCalls(620, 160, 3.875))
            calls.push_back(c);
        const std::vector<ExpectedCall> rest{
            {"glutKeyboardFunc", {}}, {"glutSpecialFunc", {}}, {"glutReshapeFunc", {}},
            {"glutIdleFunc", {}},     {"glutDisplayFunc", {}}, {"glutMainLoop", {}},
        };
        calls.insert(calls.end(), rest.begin(), rest.end());
        return calls;
    }

    SceneStateGuard saved_;
};

TEST_F(Startup, CallsRunInOrderFromGlutInitToTheMainLoop)
{
    runMain({"zorvel-peel"});
    expectCalls(glCalls(), startupCalls(1));

    const GlutRegistrations& glut = glutRegistrations();
    EXPECT_EQ(glut.windowTitle, "Zorvel Peel");
    EXPECT_EQ(glut.keyboard, &keyboard);
    EXPECT_EQ(glut.special, &specialKey);
    EXPECT_EQ(glut.reshape, &reshape);
    // One frame routine serves both for redraw requests and for idle time.
    EXPECT_EQ(glut.idle, &display);
    EXPECT_EQ(glut.display, &display);
}

TEST_F(Startup, PromptIsWrittenOnceWithNothingAdded)
{
    const MainRun run = runMain({"zorvel-peel"});
    EXPECT_EQ(run.output, "\n PRESS 'a' TO START ANIMATION \n");
}

// The stand-in's loop returns at once and main has nothing after it, so grids
// present when main returns were built on the way to the loop, from the
// default shape: 2*36+2 rind rows and 36+2 fruit rows, 48+1 columns each.
TEST_F(Startup, MeshIsBuiltBeforeTheLoopAndMainReturnsZero)
{
    const MainRun run = runMain({"zorvel-peel"});
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(glCalls().empty());
    EXPECT_STREQ(glCalls().back().name, "glutMainLoop");

    for (const MeshGrid* grid : {&outerVerts, &outerNormals, &innerVerts, &innerNormals}) {
        EXPECT_EQ(grid->rowCount, 74);
        EXPECT_EQ(grid->columnCount, 49);
    }
    for (const MeshGrid* grid : {&fruitVerts, &fruitNormals}) {
        EXPECT_EQ(grid->rowCount, 38);
        EXPECT_EQ(grid->columnCount, 49);
    }
    // The top pole of the default fruit: the grids hold the shape, not zeros.
    ASSERT_EQ(outerVerts.rowCount, 74);
    EXPECT_FLOAT_EQ(outerVerts[0][0].y, 2.0f);
}

// Both faces of the rind are to be seen: culling is never switched on, not at
// start-up and not by the frames and resizes that follow.
TEST_F(Startup, FaceCullingIsNeverEnabled)
{
    runMain({"zorvel-peel"});
    const GlutRegistrations& glut = glutRegistrations();
    ASSERT_NE(glut.display, nullptr);
    ASSERT_NE(glut.idle, nullptr);
    ASSERT_NE(glut.reshape, nullptr);
    ASSERT_EQ(fruitVerts.rowCount, 38) << "no mesh to draw frames from";
    glut.display();
    glut.idle();
    glut.reshape(300, 0);

    for (const GlCall& call : glCalls()) {
        if (std::string(call.name) == "glEnable") {
            EXPECT_NE(call.arg(0), glValue::cullFace) << "glEnable(GL_CULL_FACE)";
        }
    }
}

TEST_F(Startup, ExtraArgumentsGoToGlutInitAndChangeNothingElse)
{
    const std::vector<std::string> args{"zorvel-peel", "--bands", "12", "peeled"};
    const MainRun run = runMain(args);

    EXPECT_EQ(glutRegistrations().initArgs, args);
    expectCalls(glCalls(), startupCalls(4));
    EXPECT_EQ(run.output, "\n PRESS 'a' TO START ANIMATION \n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(outerVerts.rowCount, 74);
    EXPECT_EQ(sliceCount, 48);
    EXPECT_EQ(bandCount, 36);
}

}  // namespace
