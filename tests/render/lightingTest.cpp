// The one-time lighting set-up: what the window's context is given before the
// first frame, in the order it is given.
#include <gtest/gtest.h>

#include "frameHelpers.h"
#include "render/lighting.h"

namespace {

class LightingSetup : public ::testing::Test {
protected:
    void SetUp() override { clearGlCalls(); }
    SceneStateGuard saved_;
};

// At start-up the lights are the two directional ones: the local-viewer
// setting is left at GL's own default, so no call for it may appear.
TEST_F(LightingSetup, DefaultSetupSendsEveryCallInOrderWithoutLocalViewer)
{
    initLighting();
    expectCalls(glCalls(), lightingSetupCalls(false));
    EXPECT_EQ(countGlCalls("glLightModeli"), 1u) << "only two-sided lighting";
}

TEST_F(LightingSetup, CentreLightsAskForTheViewerAtInfinityBeforeTwoSidedLighting)
{
    centreLightMode = 1;
    initLighting();
    expectCalls(glCalls(), lightingSetupCalls(true));
}

// The set-up positions no light and sets no material: those belong to the frame.
TEST_F(LightingSetup, SetsNeitherLightPositionsNorMaterials)
{
    initLighting();
    for (const GlCall& call : glCalls()) {
        if (std::string(call.name) == "glLightfv") {
            EXPECT_NE(call.arg(1), glValue::position);
        }
        EXPECT_NE(std::string(call.name), "glMaterialfv");
        EXPECT_NE(std::string(call.name), "glMaterialf");
    }
}

}  // namespace
