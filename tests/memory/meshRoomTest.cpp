// The memory check before a build: a key whose mesh, with the drawing of it,
// would not fit in what the process can still take is refused before anything
// is released or allocated, in the viewer's keys, in a replay of keys and in
// the tools; a mesh no larger than the last is never held back. The room is
// set by the test (memoryRoomStub.h); what the estimate must cover comes from
// measurements of the real driver and tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "memory/meshRoom.h"
#include "countingAllocator.h"
#include "glRecorder.h"
#include "meshEntries.h"
#include "input/keyReplay.h"
#include "input/keyboard.h"
#include "memoryRoomStub.h"
#include "mesh/peelMesh.h"
#include "export/peelExport.h"
#include "render/display.h"
#include "sceneInvariants.h"
#include "sceneStateGuard.h"
#include "commandLine.h"
#include "toolReplay.h"

namespace {

void press(const std::string& keys)
{
    for (char key : keys)
        keyboard(static_cast<unsigned char>(key), 0, 0);
}

// Plenty of room again at the end of every test.
struct RoomGuard {
    RoomGuard() = default;
    RoomGuard(const RoomGuard&) = delete;
    RoomGuard& operator=(const RoomGuard&) = delete;
    ~RoomGuard()
    {
        setMemoryRoom(std::int64_t(1) << 62);
        drawingMemory = glDriverDrawing;
    }
};

constexpr double mib = 1024.0 * 1024.0;

}  // namespace

// What bench/frame_memory and the tools measured (bench/RESULTS.md): the
// estimate from the start-up mesh must exceed each by a tenth at least.
TEST(MeshRoom, TheEstimateCoversWhatWasMeasuredWithAMargin)
{
    SceneStateGuard guard;
    RoomGuard room;
    // The grids measured at most 25.3 bytes per entry beyond those of before.
    constexpr double gridBytes = 25.3;
    const std::int64_t startEntries = gridEntries(36, 48);
    const struct {
        std::int32_t bands, slices;
        double driverMib;  // the frame's peak beyond the grids, the worst drawing mode
    } frames[] = {
        {72, 96, 34.3},      {243, 48, 61.2},      {144, 192, 65.9},  {36, 1200, 89.0},
        {288, 384, 144.8},   {576, 768, 221.8},    {720, 960, 224.6}, {1000, 1200, 111.9},
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(testing::Message() << frame.bands << " x " << frame.slices);
        const std::int64_t newEntries = gridEntries(frame.bands, frame.slices) - startEntries;
        const double measured = frame.driverMib * mib + gridBytes * double(newEntries);
        EXPECT_GE(double(measureMeshRoom(frame.bands, frame.slices).needed), 1.1 * measured);
    }
    // The shot tool's first frame: 22.3 MiB more than later frames.
    EXPECT_GE(double(glDriverFirstDrawing.fixedBytes), 1.1 * 22.3 * mib);
    // The export tool's arrays and file: 164 bytes per grid entry at most
    // (glTF).
    EXPECT_GE(double(exportDrawing.bytesPerEntry), 1.1 * 164.0);
}

// In the viewer's keys: the key is refused as a key whose limit is reached,
// and nothing of its mesh is built; with exactly the room it asks for it is
// accepted.
TEST(MeshRoom, AGrowingKeyWithoutRoomIsRefusedBeforeAnyBlockIsTouched)
{
    const struct {
        const char* setup;
        char key;
    } cases[] = {{"", 'N'}, {"", 'W'}, {"uu", 'W'}, {"WWn", 'N'}, {"b", 'N'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("keys \"") + c.setup + "\" then '" + c.key + "'");
        SceneStateGuard guard;
        RoomGuard room;
        press(c.setup);
        const SceneSettings before = SceneSettings::capture();
        const std::vector<Vec3> entriesBefore = allEntries();
        const GridRow* rowsBefore = outerVerts.rows.get();
        clearGlCalls();
        display();
        const std::size_t verticesBefore = countGlCalls("glVertex3f");

        for (const std::int64_t left : {std::int64_t(0), std::int64_t(-1)}) {
            // 0 first; then one byte short of what the key asked for.
            setMemoryRoom(left == 0 ? 0 : lastMemoryWanted() - 1);
            const long long blocks = heapAllocations();
            const std::int64_t failures = outOfMemoryBuilds;
            press(std::string(1, c.key));
            EXPECT_EQ(settingDifferences(before, SceneSettings::capture()), "");
            EXPECT_EQ(heapAllocations(), blocks) << "a block was allocated";
            EXPECT_EQ(outerVerts.rows.get(), rowsBefore) << "the grids were rebuilt";
            EXPECT_EQ(outOfMemoryBuilds, failures);
            EXPECT_TRUE(sameEntries(entriesBefore, allEntries()));
            clearGlCalls();
            display();
            EXPECT_EQ(countGlCalls("glVertex3f"), verticesBefore);
        }

        // Exactly the room asked for: the key does what it always does.
        setMemoryRoom(lastMemoryWanted());
        press(std::string(1, c.key));
        EXPECT_NE(settingDifferences(before, SceneSettings::capture()), "");
        EXPECT_EQ(meshViolations(), "");
    }
}

TEST(MeshRoom, KeysThatDoNotGrowTheMeshNeedNoRoomAndAskNothing)
{
    SceneStateGuard guard;
    RoomGuard room;
    press("WWWNNuu");
    setMemoryRoom(0);
    const std::int64_t queries = memoryRoomQueries();
    for (const char* keys : {"n", "w", "u", "d", "b", "X", "x", "Y", "y", "Z", "z", "nnnn"}) {
        SCOPED_TRACE(keys);
        const SceneSettings before = SceneSettings::capture();
        press(keys);
        EXPECT_NE(settingDifferences(before, SceneSettings::capture()), "");
        EXPECT_EQ(meshViolations(), "");
    }
    EXPECT_EQ(sliceCount, 24);
    EXPECT_EQ(memoryRoomQueries(), queries);
}

// In a replay, in slices or of one typed key, and in the tools: the replay
// ends at the first key of the run whose mesh finds no room, with the scene
// of the keys before it, as when that build runs out of memory.
TEST(MeshRoom, AReplayEndsBeforeTheKeysWhoseMeshFindsNoRoom)
{
    const std::vector<KeyPress> keys = keysOf("u s s W p N <Left> s s");
    const SceneAfterKeys expected = sceneAfter("u s s");
    const struct {
        const char* how;
        std::int64_t sliceWork;  // -1: the key typed; -2: the tools' replay of all the keys
        const char* mesh;        // the mesh refused
    } cases[] = {
        {"the build owed by the keys", 1, "39 bands x 72 slices"},
        {"the build between slices", 0, "39 bands x 48 slices"},
        {"a typed key", -1, "39 bands x 48 slices"},
        {"the tools", -2, "39 bands x 72 slices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SceneStateGuard guard;
        RoomGuard room;
        ReplayOutcome outcome{};
        std::string error;
        if (c.sliceWork == -2) {
            // From the start-up mesh, which needs nothing more.
            setMemoryRoom(1 << 20);
            EXPECT_EQ(buildMeshAndReplayKeys(keys, error), runFailure);
            EXPECT_EQ(error.rfind("out of memory: ", 0), 0u) << error;
            outcome = ReplayOutcome::outOfMemory;
        } else if (c.sliceWork == -1) {
            ASSERT_EQ(replayKeys(keysOf("u s s"), error), ReplayOutcome::done) << error;
            setMemoryRoom(1 << 20);
            outcome = pressKeyWithinLimits({false, 'W'}, error);
        } else {
            KeyReplay replay;
            startKeyReplay(replay, keys);
            while (replay.replayed < 3)
                ASSERT_EQ(continueKeyReplay(replay, c.sliceWork), ReplayOutcome::moreKeys);
            setMemoryRoom(1 << 20);
            while ((outcome = continueKeyReplay(replay, c.sliceWork)) == ReplayOutcome::moreKeys) {
            }
            EXPECT_EQ(replay.replayed, 3u);
            error = replay.error;
        }
        EXPECT_EQ(outcome, ReplayOutcome::outOfMemory);
        EXPECT_NE(error.find(std::string("a mesh of ") + c.mesh +
                             " would leave too little memory to draw it (it needs "),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(" MiB more and 1 MiB are left)"), std::string::npos) << error;
        EXPECT_EQ(settingDifferences(expected.settings, SceneSettings::capture()), "");
        EXPECT_TRUE(sameEntries(expected.entries, allEntries()));
    }
}
