// The values every scene setting holds when the program starts.
//
// This runs in a binary of its own, so the first test reads the settings as
// static initialisation left them: no other test, no scene guard and no mesh
// build has run before it in this process. The expected values are written out
// here from the table of defaults, not taken from the program's constants, so
// a changed default fails this fast test rather than only the golden pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "app/sceneState.h"
#include "sceneStateGuard.h"

namespace {

// Defaults are exact: a float default is the single-precision value nearest
// the decimal in the table, as its initialiser makes it.
void expectDefault(std::ostringstream& out, const char* name, float actual, float expected)
{
    if (actual != expected)
        out << "  " << name << " starts at " << actual << ", should be " << expected << '\n';
}

void expectDefault(std::ostringstream& out, const char* name, std::int32_t actual,
                   std::int32_t expected)
{
    if (actual != expected)
        out << "  " << name << " starts at " << actual << ", should be " << expected << '\n';
}

void expectDefault(std::ostringstream& out, const char* name, std::uint32_t actual,
                   std::uint32_t expected)
{
    if (actual != expected)
        out << "  " << name << " starts at 0x" << std::hex << actual << ", should be 0x"
            << expected << std::dec << '\n';
}

// Every setting that differs from its default, one per line; empty when all agree.
std::string differencesFromDefaults()
{
    std::ostringstream out;
    out.precision(9);

    // Shape of the fruit.
    expectDefault(out, "radiusX", radiusX, 2.0f);
    expectDefault(out, "radiusY", radiusY, 2.0f);
    expectDefault(out, "radiusZ", radiusZ, 2.0f);
    expectDefault(out, "radiusStepX", radiusStepX, 0.05f);
    expectDefault(out, "radiusStepY", radiusStepY, 0.05f);
    expectDefault(out, "radiusStepZ", radiusStepZ, 0.05f);
    expectDefault(out, "peelThickness", peelThickness, 0.1f);

    // Density and peeling.
    expectDefault(out, "bandCount", bandCount, 36);
    expectDefault(out, "sliceCount", sliceCount, 48);
    expectDefault(out, "peeledTurns", peeledTurns, 0);
    expectDefault(out, "peelStep", peelStep, 1);
    expectDefault(out, "flipPattern", flipPattern, 0);

    // Drawing modes, as GL enumerants.
    expectDefault(out, "stripPrimitive", stripPrimitive, 0x0008u);        // GL_QUAD_STRIP
    expectDefault(out, "polygonMode", polygonMode, 0x1B02u);              // GL_FILL
    expectDefault(out, "initialShadeModel", initialShadeModel, 0x1D01u);  // GL_SMOOTH
    expectDefault(out, "flatShading", flatShading, 0);

    // Lights.
    expectDefault(out, "light0On", light0On, 1);
    expectDefault(out, "light1On", light1On, 1);
    expectDefault(out, "centreLightMode", centreLightMode, 0);

    // Spin and animation.
    expectDefault(out, "animating", animating, 0);
    expectDefault(out, "angleX", angleX, 0.0f);
    expectDefault(out, "angleY", angleY, 0.0f);
    expectDefault(out, "spinSpeedX", spinSpeedX, 0.2f);
    expectDefault(out, "spinSpeedY", spinSpeedY, 0.2f);
    expectDefault(out, "spinStep", spinStep, 0.2f);
    expectDefault(out, "spinDirX", spinDirX, +1);
    expectDefault(out, "spinDirY", spinDirY, +1);
    expectDefault(out, "spinDirFreeX", spinDirFreeX, 1);
    expectDefault(out, "spinDirFreeY", spinDirFreeY, 1);

    // Height, and the cone terms before any turn has been peeled.
    expectDefault(out, "lift", lift, 0.0f);
    expectDefault(out, "liftStep", liftStep, 0.1f);
    expectDefault(out, "coneSag", coneSag, 0.0f);
    expectDefault(out, "coneBase", coneBase, 2.0f);

    return out.str();
}

TEST(StartUpDefaults, EverySettingStartsAtItsDefault)
{
    EXPECT_EQ(differencesFromDefaults(), "");
}

// The guard of the other test binaries starts each test from the program's
// own start-up values; whatever a test left behind, those are the defaults.
TEST(StartUpDefaults, TheSceneGuardStartsFromTheDefaults)
{
    SceneStateGuard outer;  // puts this process back as it was afterwards
    radiusY = 3.5f;
    bandCount = 12;
    sliceCount = 72;
    peeledTurns = 4;
    peelStep = 3;
    stripPrimitive = 0x0005u;  // GL_TRIANGLE_STRIP
    light1On = 0;
    animating = 1;
    angleY = 123.0f;
    spinSpeedX = 4.2f;
    spinDirY = -1;
    lift = -0.7f;
    coneSag = 0.5f;
    coneBase = 1.5f;
    {
        SceneStateGuard guard;
        EXPECT_EQ(differencesFromDefaults(), "");
    }
    // and afterwards puts back what the test had.
    EXPECT_EQ(bandCount, 12);
    EXPECT_EQ(peeledTurns, 4);
    EXPECT_EQ(spinDirY, -1);
    EXPECT_FLOAT_EQ(lift, -0.7f);
    EXPECT_FLOAT_EQ(coneSag, 0.5f);
}

}  // namespace
