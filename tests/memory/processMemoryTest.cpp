// What the system will still give the process, as Linux reports it, checked
// against the kernel's own figures read here from /proc/self/status and
// /proc/meminfo; then the keys of the viewer against a real address-space
// limit: the check refuses the growing key before any allocation fails.
//
// The limits are set in child processes, which report through their exit
// code. Under AddressSanitizer an address-space limit leaves no room for its
// shadow memory, so those cases are skipped there.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "memory/processMemory.h"
#include "glRecorder.h"
#include "inChild.h"
#include "input/keyboard.h"
#include "mesh/peelMesh.h"
#include "render/display.h"
#include "sceneInvariants.h"
#include "sceneStateGuard.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZORVEL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVEL_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr std::int64_t mib = 1 << 20;

// A field of a /proc file in kB ("VmSize:", "MemAvailable:"), in bytes.
std::int64_t procField(const char* file, const std::string& name)
{
    std::ifstream in(file);
    std::string word;
    long long kb = -1;
    while (in >> word)
        if (word == name) {
            in >> kb;
            break;
        }
    return kb < 0 ? -1 : std::int64_t(kb) * 1024;
}

#if !defined(ZORVEL_UNDER_ASAN)
bool limitTo(int resource, std::int64_t bytes)
{
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    return setrlimit(resource, &limit) == 0;
}
#endif

}  // namespace

TEST(ProcessMemory, TheRoomIsWhatTheLimitsLeaveAboveWhatIsMapped)
{
#if defined(ZORVEL_UNDER_ASAN)
    GTEST_SKIP() << "AddressSanitizer's shadow memory leaves no room for an address-space limit";
#else
    const struct {
        const char* limit;
        int resource;
        const char* fields[2];  // what the limit counts, as /proc/self/status names it
    } cases[] = {
        {"address space", RLIMIT_AS, {"VmSize:", nullptr}},
        {"data segment", RLIMIT_DATA, {"VmData:", "VmStk:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // Exit codes: 0 within a page of the kernel's figure, 1 not, 2 no limit set.
        const int result = inChild([&] {
            const auto counted = [&] {
                std::int64_t bytes = 0;
                for (const char* field : c.fields)
                    if (field != nullptr)
                        bytes += procField("/proc/self/status", field);
                return bytes;
            };
            const std::int64_t limit = counted() + 48 * mib;
            if (!limitTo(c.resource, limit))
                return 2;
            const std::int64_t room = processMemoryRoom(std::int64_t(1) << 60);
            const std::int64_t expected = limit - counted();
            return std::llabs(room - expected) <= 4096 ? 0 : 1;
        });
        EXPECT_EQ(result, 0);
    }
#endif
}

TEST(ProcessMemory, WithoutLimitsTheRoomIsTheMemoryTheKernelReportsAvailable)
{
    rlimit address{}, data{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &address), 0);
    ASSERT_EQ(getrlimit(RLIMIT_DATA, &data), 0);
    if (address.rlim_cur != RLIM_INFINITY || data.rlim_cur != RLIM_INFINITY)
        GTEST_SKIP() << "the test runs under a memory limit of its own";
    // More than the machine has: the exact figure, MemAvailable.
    const std::int64_t available = procField("/proc/meminfo", "MemAvailable:");
    ASSERT_GT(available, 0);
    const std::int64_t room = processMemoryRoom(std::int64_t(1) << 60);
    EXPECT_NEAR(double(room), double(available), 0.05 * double(available) + 64.0 * mib);
    // A small need: at least that much.
    EXPECT_GE(processMemoryRoom(mib), mib);
}

// The viewer's own keys in a child capped a little above its size: "N" and
// "W" in turn grow the mesh until one is refused, by the check and not by a
// failed build, and smaller meshes are built again at once.
TEST(ProcessMemory, UnderAnAddressSpaceLimitTheGrowingKeyIsRefusedBeforeAnyBuildFails)
{
#if defined(ZORVEL_UNDER_ASAN)
    GTEST_SKIP() << "AddressSanitizer's shadow memory leaves no room for an address-space limit";
#else
    SceneStateGuard guard;
    // Exit codes: 0 all well, 10 + n the n-th check failed.
    const int result = inChild([] {
        setGlRecording(false);  // the frame at the end must not fill a log
        if (!limitTo(RLIMIT_AS, procField("/proc/self/status", "VmSize:") + 64 * mib))
            return 10;
        const std::int64_t failures = outOfMemoryBuilds;
        SceneSettings before{};
        bool refused = false;
        for (int presses = 0; presses < 2000 && !refused; ++presses) {
            before = SceneSettings::capture();
            keyboard(presses % 2 == 0 ? 'N' : 'W', 0, 0);
            refused = settingDifferences(before, SceneSettings::capture()).empty();
        }
        if (!refused)
            return 11;
        if (outOfMemoryBuilds != failures)
            return 12;
        if (!meshViolations().empty())
            return 13;
        keyboard('n', 0, 0);
        keyboard('w', 0, 0);
        if (sliceCount != before.sliceCount - 24 || bandCount != before.bandCount - 3 ||
            !meshViolations().empty() || outOfMemoryBuilds != failures)
            return 14;
        display();
        return 0;
    });
    EXPECT_EQ(result, 0) << "check " << result - 10
                         << " failed (11: never refused; 12: a build failed; 13: mesh incomplete; "
                            "14: smaller meshes after it); 100 + n: signal n";
#endif
}
