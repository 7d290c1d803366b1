// Keys whose rebuild runs out of memory. The key must be refused as a key
// whose condition fails is: its settings go back, the mesh of before it is
// built again whole, no block is lost, and the next key works as if the
// failure had never happened.
//
// Memory runs out in two ways here: the test allocator fails one chosen
// block of the key's build, and a child process with a low address-space
// limit grows the mesh until the system itself refuses.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "countingAllocator.h"
#include "glRecorder.h"
#include "meshEntries.h"
#include "input/keyReplay.h"
#include "input/keyboard.h"
#include "mesh/peelMesh.h"
#include "render/display.h"
#include "sceneInvariants.h"
#include "sceneStateGuard.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZORVEL_OOM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVEL_OOM_UNDER_ASAN 1
#endif
#endif

namespace {

// Blocks of one grid in allocation order: the table of rows, then per row its
// table of entries and one Vec3 per entry.
long gridBlocks(long rows, long columns)
{
    return 1 + rows * (1 + columns);
}

// Blocks of the four rind grids and of one fruit grid, for bands x slices.
long rindBlocks(long bands, long slices) { return 4 * gridBlocks(2 * bands + 2, slices + 1); }
long fruitBlocks(long bands, long slices) { return gridBlocks(bands + 2, slices + 1); }

void press(const std::string& keys)
{
    for (char key : keys)
        keyboard(static_cast<unsigned char>(key), 0, 0);
}

struct OomCase {
    const char* setup;  // keys pressed first, with memory enough
    char key;           // the key whose build fails
    long block;         // failing block, counted from the first of that build
    const char* where;
};

}  // namespace

TEST(OutOfMemoryKeys, RefusedKeyLeavesTheSettingsAndMeshOfBeforeAndTheNextKeyWorks)
{
    const OomCase cases[] = {
        {"", 'N', 2, "first row table of outerVerts"},
        {"", 'W', gridBlocks(80, 49) + gridBlocks(80, 49) / 2, "middle of outerNormals"},
        {"", 'u', rindBlocks(36, 48) + 1, "table of rows of fruitVerts"},
        {"uuu", 'd', rindBlocks(36, 48) + 2 * fruitBlocks(36, 48), "last entry of fruitNormals"},
        {"uu", 'b', 1, "table of rows of outerVerts"},
        {"u", 'X', 2 * gridBlocks(74, 49) + 1000, "middle of innerVerts"},
        {"W", 'w', rindBlocks(36, 48) + fruitBlocks(36, 48) / 2, "middle of fruitVerts"},
        {"NNu", 'n', rindBlocks(36, 72) + fruitBlocks(36, 72) + 7, "fruitNormals"},
    };
    for (const OomCase& c : cases) {
        SCOPED_TRACE(std::string("keys \"") + c.setup + "\" then '" + c.key + "', failing in " +
                     c.where);
        // Where the key leads with memory enough, and the key once more after it.
        SceneSettings expectedAfterKey{}, expectedAfterTwo{};
        {
            SceneStateGuard guard;
            press(c.setup);
            press(std::string(1, c.key));
            expectedAfterKey = SceneSettings::capture();
            press(std::string(1, c.key));
            expectedAfterTwo = SceneSettings::capture();
        }

        SceneStateGuard guard;
        press(c.setup);
        const SceneSettings before = SceneSettings::capture();
        const Vec3 seamBefore = outerVerts[2 * peeledTurns][sliceCount / 5];
        const long long liveBefore = liveHeapBlocks();
        const std::int64_t failuresBefore = outOfMemoryBuilds;

        failHeapAllocation(c.block);
        press(std::string(1, c.key));
        failHeapAllocation(0);

        EXPECT_EQ(outOfMemoryBuilds, failuresBefore + 1);
        EXPECT_EQ(settingDifferences(before, SceneSettings::capture()), "");
        EXPECT_EQ(meshViolations(), "");
        EXPECT_EQ(liveHeapBlocks(), liveBefore) << "blocks lost or kept";
        EXPECT_EQ(outerVerts[2 * peeledTurns][sliceCount / 5].x, seamBefore.x);
        EXPECT_EQ(outerVerts[2 * peeledTurns][sliceCount / 5].y, seamBefore.y);

        // The frame draws the mesh of before.
        clearGlCalls();
        display();
        EXPECT_GT(countGlCalls("glVertex3f"), 0u);

        // Pressed again, the key does what it would have done the first time.
        press(std::string(1, c.key));
        EXPECT_EQ(settingDifferences(expectedAfterKey, SceneSettings::capture()), "");
        EXPECT_EQ(meshViolations(), "");
        press(std::string(1, c.key));
        EXPECT_EQ(settingDifferences(expectedAfterTwo, SceneSettings::capture()), "");
        EXPECT_EQ(outOfMemoryBuilds, failuresBefore + 1);
    }
}

TEST(OutOfMemoryKeys, WithoutAnyMeshTheFrameDrawsNoVertexAndTheNextRebuildBringsItBack)
{
    // Memory gone even for the mesh of before: no grid is left to draw.
    SceneStateGuard guard;
    failHeapAllocation(1);
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    failHeapAllocation(0);
    ASSERT_FALSE(meshPresent());
    clearGlCalls();
    display();
    EXPECT_EQ(countGlCalls("glVertex3f"), 0u);
    EXPECT_EQ(countGlCalls("glutSwapBuffers"), 1u);

    press("N");
    EXPECT_EQ(sliceCount, 72);
    EXPECT_EQ(meshViolations(), "");
}

// A replay, in slices or of one typed key, whose build fails ends at the
// first key of the run that build was for, with the scene of the keys before
// it: their settings and their mesh, built again.
TEST(OutOfMemoryKeys, AReplayEndsBeforeTheKeysWhoseBuildFailed)
{
    // "u s s" stand; "W p N <Left>" owe a build, made for the "s" after them.
    const std::vector<KeyPress> keys = keysOf("u s s W p N <Left> s s");
    const SceneAfterKeys expected = sceneAfter("u s s");
    struct Case {
        const char* how;
        // Slices of this much work (-1: the key typed); memory fails for the
        // first build after "u s s".
        std::int64_t sliceWork;
        const char* error;
    };
    const Case cases[] = {
        // One slice runs "W p N <Left> s": the build for that "s" fails.
        {"the build owed by the keys", 1, "a mesh of 39 bands x 72 slices does not fit in memory"},
        // One key a slice: the build that brings the grids up to "W" between
        // slices fails.
        {"the build between slices", 0, "a mesh of 39 bands x 48 slices does not fit in memory"},
        // The page's typed "W".
        {"a typed key", -1, "a mesh of 39 bands x 48 slices does not fit in memory"},
    };
    // The allocations of a replay of one key that builds nothing: the blocks
    // a typed key takes before its build.
    long long ownBlocks = 0;
    {
        SceneStateGuard guard;
        std::string error;
        const long long start = heapAllocations();
        ASSERT_EQ(pressKeyWithinLimits({false, 'p'}, error), ReplayOutcome::done);
        ownBlocks = heapAllocations() - start;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SceneStateGuard guard;
        const std::int64_t failuresBefore = outOfMemoryBuilds;
        const long long liveBefore = liveHeapBlocks();
        ReplayOutcome outcome{};
        std::string error;
        if (c.sliceWork < 0) {
            ASSERT_EQ(replayKeys(keysOf("u s s"), error), ReplayOutcome::done) << error;
            failHeapAllocation(ownBlocks + 2);  // the first row of the build's first grid
            outcome = pressKeyWithinLimits({false, 'W'}, error);
        } else {
            KeyReplay replay;
            startKeyReplay(replay, keys);
            while (replay.replayed < 3)
                ASSERT_EQ(continueKeyReplay(replay, c.sliceWork), ReplayOutcome::moreKeys);
            ASSERT_EQ(replay.replayed, 3u);
            failHeapAllocation(2);  // the first row of the next build's first grid
            while ((outcome = continueKeyReplay(replay, c.sliceWork)) == ReplayOutcome::moreKeys) {
            }
            EXPECT_EQ(replay.replayed, 3u);
            error = replay.error;
        }
        failHeapAllocation(0);
        EXPECT_EQ(outcome, ReplayOutcome::outOfMemory);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(outOfMemoryBuilds, failuresBefore + 1);
        EXPECT_EQ(settingDifferences(expected.settings, SceneSettings::capture()), "");
        EXPECT_TRUE(sameEntries(expected.entries, allEntries()));
        std::string().swap(error);
        EXPECT_EQ(liveHeapBlocks(), liveBefore) << "blocks lost or kept";
    }
}

// In a child process whose address space is capped a little above what it
// uses, "N" and "W" in turn grow the mesh until a build fails for real.
TEST(OutOfMemoryKeys, GrowingPastAnAddressSpaceLimitRefusesTheKeyAndKeepsGoing)
{
#if defined(ZORVEL_OOM_UNDER_ASAN)
    GTEST_SKIP() << "AddressSanitizer's shadow memory leaves no room for an address-space limit";
#else
    SceneStateGuard guard;
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Exit codes of the child: 0 all well, 10 + n the n-th check failed.
        setGlRecording(false);  // the frame at the end must not fill a log
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t used = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE);
        const rlimit cap{used + (32u << 20), used + (32u << 20)};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(10);
        const std::int64_t failuresBefore = outOfMemoryBuilds;
        int presses = 0;
        SceneSettings before{};
        long long liveBefore = 0;
        while (outOfMemoryBuilds == failuresBefore && presses < 2000) {
            before = SceneSettings::capture();
            liveBefore = liveHeapBlocks();
            keyboard(presses % 2 == 0 ? 'N' : 'W', 0, 0);
            ++presses;
        }
        if (outOfMemoryBuilds != failuresBefore + 1)
            _exit(11);
        if (!settingDifferences(before, SceneSettings::capture()).empty())
            _exit(12);
        if (!meshViolations().empty())
            _exit(13);
        if (liveHeapBlocks() != liveBefore)
            _exit(14);
        // Smaller again: "n" and "w" build at once, with no failure.
        keyboard('n', 0, 0);
        keyboard('w', 0, 0);
        if (sliceCount != before.sliceCount - 24 || bandCount != before.bandCount - 3)
            _exit(15);
        if (outOfMemoryBuilds != failuresBefore + 1 || !meshViolations().empty())
            _exit(16);
        display();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "check " << WEXITSTATUS(status) - 10
        << " failed (11: no failed build; 12: settings changed; 13: mesh incomplete; "
           "14: blocks lost; 15: next keys; 16: mesh after them)";
#endif
}
