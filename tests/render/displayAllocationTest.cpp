// The frame allocates nothing: display() only reads the grids and the scene
// state and hands numbers to GL, so that frames drawn continually from the
// idle callback never touch the heap. Only the mesh rebuild allocates.
//
// This binary counts heap blocks with the test allocator (countingAllocator.h). The recording GL stand-in stores calls in a vector, which would
// allocate, so recording is switched off around the frames: the stand-in
// then only counts the calls.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "app/sceneState.h"
#include "countingAllocator.h"
#include "glRecorder.h"
#include "mesh/peelMesh.h"
#include "render/display.h"
#include "sceneStateGuard.h"

namespace {

constexpr std::uint32_t kTriangleStrip = 0x0005;
constexpr std::uint32_t kLine = 0x1B01;

// Allocations made by `frames` calls of display(), recording off; also how
// many GL calls they made, to show that the frames drew something.
struct FrameCost {
    long long allocations;
    std::size_t glCalls;
};

FrameCost drawFrames(int frames)
{
    setGlRecording(false);
    clearGlCalls();
    const long long before = heapAllocations();
    for (int i = 0; i < frames; ++i)
        display();
    const FrameCost cost{heapAllocations() - before, glCallCount()};
    setGlRecording(true);
    return cost;
}

// The counter must see the library's allocations, or every check below
// would pass for nothing: a rebuild allocates the grids.
TEST(DisplayAllocation, RebuildAllocationsAreCounted)
{
    SceneStateGuard guard;
    const long long before = heapAllocations();
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    EXPECT_GT(heapAllocations() - before, 0);
}

// A scene set up through the settings before the mesh is built.
struct Scene {
    const char* name;
    std::int32_t bands, slices, turns, flip;
    std::int32_t animating, centreLights;
    std::uint32_t primitive, mode;
    float angle, speed;
};

std::string sceneName(const ::testing::TestParamInfo<Scene>& info) { return info.param.name; }
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

class DisplayAllocationScenes : public ::testing::TestWithParam<Scene> {};

TEST_P(DisplayAllocationScenes, FramesAllocateNothing)
{
    SceneStateGuard guard;
    const Scene& s = GetParam();
    bandCount = s.bands;
    sliceCount = s.slices;
    peeledTurns = s.turns;
    flipPattern = s.flip;
    animating = s.animating;
    centreLightMode = s.centreLights;
    stripPrimitive = s.primitive;
    polygonMode = s.mode;
    angleX = angleY = s.angle;
    spinSpeedX = spinSpeedY = s.speed;
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);

    const FrameCost cost = drawFrames(5);
    EXPECT_EQ(cost.allocations, 0);
    // Five frames of at least one vertex per grid entry drawn.
    EXPECT_GT(cost.glCalls, static_cast<std::size_t>(5 * (2 * s.bands + 2) * (s.slices + 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DisplayAllocationScenes,
    ::testing::Values(
        // name                    bands slices turns flip anim centre primitive  mode    angle  speed
        Scene{"StartUp",               36,  48,    0,   0,   0,   0,  0x0008,        0x1B02, 0.0f,   0.2f},
        Scene{"AnimatingAcrossTheWrap", 36, 48,    0,   0,   1,   0,  0x0008,        0x1B02, 355.0f, 20.0f},
        Scene{"PeeledFlippedOutlines",  36, 72,   16,   1,   0,   1,  kTriangleStrip, kLine, 0.0f,   0.2f},
        Scene{"SmallestMesh",            3, 24,    0,   0,   1,   1,  0x0008,        0x1B02, 0.0f,   1.0f},
        Scene{"DenseAnimatingPeeled",   60, 144,   7,   1,   1,   0,  kTriangleStrip, 0x1B02, 90.0f, 5.0f}),
    sceneName);

}  // namespace
