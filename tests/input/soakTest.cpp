// Soak: a long run of random keys, with frames in between, as a user
// hammering the keyboard would produce. After every key the scene state must
// be within its limits and the grids sized for it; and the memory the
// process holds must stay flat, since every rebuild releases the previous
// grids in full before it allocates new ones.
//
// The run is 10,000 keys by default (3,000 under AddressSanitizer). For a
// longer one set ZORVEL_SOAK_KEYS, e.g.
//   ZORVEL_SOAK_KEYS=200000 build/tests/soak_tests
// (a little over a minute in an optimised build on two cores, far longer
// under the sanitizers).
//
// Memory is judged in two ways:
//  - Live heap blocks, counted by the test allocator (countingAllocator.h). The grids are the only thing the keys and
//    frames allocate, and their blocks depend on the mesh size alone, so
//    after warm-up every visit to one (bands, slices) size must find exactly
//    the same number of live blocks. A single block lost per rebuild shows.
//  - Resident memory from /proc/self/statm. Warm-up starts by growing the
//    mesh to the largest size the run allows, which sets the heap's
//    high-water mark; after warm-up resident memory may not rise above the
//    warm-up peak by more than a small margin for allocator slack. Under
//    AddressSanitizer, whose quarantine holds freed blocks back on purpose,
//    only the block count is checked.
#include <gtest/gtest.h>

#include <GL/glut.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "app/sceneState.h"
#include "countingAllocator.h"
#include "glRecorder.h"
#include "input/keyboard.h"
#include "input/specialKey.h"
#include "mesh/peelMesh.h"
#include "render/display.h"
#include "sceneInvariants.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZORVEL_SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVEL_SOAK_UNDER_ASAN 1
#endif
#endif
#ifndef ZORVEL_SOAK_UNDER_ASAN
#define ZORVEL_SOAK_UNDER_ASAN 0
#endif


namespace {

// Growth caps: "N" and "W" raise the counts without limit, and a rebuild
// costs in proportion to bands x slices. Past these sizes they are skipped,
// which also bounds the memory a correct program needs.
constexpr std::int32_t maxSlices = 96;
constexpr std::int32_t maxBands = 48;

constexpr std::uint32_t seed = 20240611u;
// Under AddressSanitizer every grid entry's allocation and every access costs
// many times more (a debug build with it takes minutes for 10,000 keys), so
// the default run there is shorter; ZORVEL_SOAK_KEYS still sets any length.
constexpr long long defaultKeys = ZORVEL_SOAK_UNDER_ASAN ? 3000 : 10000;
constexpr long long warmUpKeys = 2000;

// Allowed rise of resident memory over the warm-up peak: allocator slack and
// stray pages, far below what one lost mesh of the capped size holds.
constexpr long long rssMarginBytes = 512 * 1024;

long long soakKeyCount()
{
    const char* text = std::getenv("ZORVEL_SOAK_KEYS");
    if (text == nullptr || *text == '\0')
        return defaultKeys;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    return (end != nullptr && *end == '\0' && n > 0) ? n : defaultKeys;
}

long long residentBytes()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return -1;
    long long sizePages = 0;
    long long residentPages = -1;
    if (std::fscanf(f, "%lld %lld", &sizePages, &residentPages) != 2)
        residentPages = -1;
    std::fclose(f);
    return residentPages < 0 ? -1 : residentPages * sysconf(_SC_PAGESIZE);
}

// One key of the soak: a character key, or an arrow when `special` is set.
struct Key {
    bool special;
    int code;
};

// Every command key but Escape, the four arrows, and a few keys that do
// nothing; each is as likely as any other.
const Key soakKeys[] = {
    {false, '0'}, {false, '1'}, {false, '2'}, {false, 'u'}, {false, 'U'}, {false, 'd'},
    {false, 'D'}, {false, 'w'}, {false, 'W'}, {false, 'n'}, {false, 'N'}, {false, 'x'},
    {false, 'X'}, {false, 'y'}, {false, 'Y'}, {false, 'z'}, {false, 'Z'}, {false, 'm'},
    {false, 'M'}, {false, 'a'}, {false, 's'}, {false, 'r'}, {false, 'b'}, {false, 'f'},
    {false, 'l'}, {false, 'p'}, {false, 'q'}, {false, '!'}, {false, 'k'}, {false, ' '},
    {true, GLUT_KEY_LEFT},  {true, GLUT_KEY_UP},  {true, GLUT_KEY_RIGHT},
    {true, GLUT_KEY_DOWN},  {true, GLUT_KEY_F1},
};

// Presses the key unless it would grow the mesh past the caps; false when
// it was skipped.
bool press(const Key& key)
{
    if (key.special) {
        specialKey(key.code, 0, 0);
        return true;
    }
    if (key.code == 'N' && sliceCount >= maxSlices)
        return false;
    if (key.code == 'W' && bandCount >= maxBands)
        return false;
    keyboard(static_cast<unsigned char>(key.code), 0, 0);
    return true;
}

std::string describe(const Key& key)
{
    if (key.special)
        return "special " + std::to_string(key.code);
    return std::string("'") + static_cast<char>(key.code) + "'";
}

// The last keys pressed, kept without allocating, for failure messages.
class RecentKeys {
public:
    void add(const Key& key) { keys_[count_++ % capacity] = key; }
    std::string text() const
    {
        std::string out;
        const std::size_t first = count_ > capacity ? count_ - capacity : 0;
        for (std::size_t i = first; i < count_; ++i)
            out += describe(keys_[i % capacity]) + ' ';
        return out;
    }

private:
    static constexpr std::size_t capacity = 40;
    Key keys_[capacity]{};
    std::size_t count_ = 0;
};

// What the grids are built from: while it is unchanged, so are the grids.
struct MeshInputs {
    float rx, ry, rz;
    std::int32_t bands, slices, turns, flip;
    static MeshInputs now()
    {
        return {radiusX, radiusY, radiusZ, bandCount, sliceCount, peeledTurns, flipPattern};
    }
    bool operator==(const MeshInputs& o) const
    {
        return rx == o.rx && ry == o.ry && rz == o.rz && bands == o.bands && slices == o.slices &&
               turns == o.turns && flip == o.flip;
    }
};

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setGlRecording(false);  // calls are counted, not stored
        clearGlCalls();
        buildPeelMeshFromSettings();  // as main does
    }
    void TearDown() override { setGlRecording(true); }
};

TEST_F(SoakTest, RandomKeysKeepTheStateValidAndTheMemoryFlat)
{
    const long long keyCount = soakKeyCount();
    const long long warmUp = keyCount / 5 < warmUpKeys ? keyCount / 5 : warmUpKeys;
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof soakKeys / sizeof soakKeys[0] - 1);

    // Warm-up, first part: the largest mesh the run allows, so that the heap
    // has held the biggest grids before anything is judged. The random keys
    // then take the counts down and up again.
    const Key grow[] = {{false, 'N'}, {false, 'W'}};
    for (const Key& key : grow)
        while (press(key)) {
        }
    display();

    long long warmUpPeakRss = residentBytes();
    long long worstRiseRss = 0;
    long long worstRiseAt = -1;
    // Live blocks per mesh size; the map's own nodes are taken off the count.
    std::map<std::pair<std::int32_t, std::int32_t>, long long> blocksAtSize;
    long long resizesAfterWarmUp = 0;
    RecentKeys recent;

    for (long long k = 0; k < keyCount; ++k) {
        const Key key = soakKeys[pick(random)];
        const MeshInputs before = MeshInputs::now();
        press(key);
        recent.add(key);

        // The viewer draws a frame whenever no event waits. Here one is drawn
        // only where it can differ from the last: after a rebuild, or while
        // animating, when it advances the spin. Scanning every entry costs as
        // much as a frame, so the values are checked after a rebuild too; the
        // sizes after every key.
        const MeshInputs after = MeshInputs::now();
        if (animating == 1 || !(after == before))
            display();
        const std::string broken =
            sceneStateViolations() + (after == before ? meshSizeViolations() : meshViolations());
        ASSERT_TRUE(broken.empty()) << "after key " << k << " (" << describe(key) << ", seed "
                                    << seed << "):\n"
                                    << broken << "recent keys: " << recent.text();

        const long long rss = residentBytes();
        if (k < warmUp) {
            if (rss > warmUpPeakRss)
                warmUpPeakRss = rss;
            continue;
        }
        if (after.bands != before.bands || after.slices != before.slices)
            ++resizesAfterWarmUp;

        const long long blocks = liveHeapBlocks() - static_cast<long long>(blocksAtSize.size());
        const auto seen = blocksAtSize.emplace(std::make_pair(bandCount, sliceCount), blocks);
        ASSERT_EQ(seen.first->second, blocks)
            << "after key " << k << " (" << describe(key) << "): " << bandCount << " bands x "
            << sliceCount << " slices now hold " << blocks << " live heap blocks, "
            << seen.first->second << " the first time after warm-up; recent keys: "
            << recent.text();

        if (rss - warmUpPeakRss > worstRiseRss) {
            worstRiseRss = rss - warmUpPeakRss;
            worstRiseAt = k;
        }
    }

    // The run must have visited the same sizes again and again for the block
    // comparison to mean anything.
    EXPECT_GT(resizesAfterWarmUp, static_cast<long long>(blocksAtSize.size()));
    if (ZORVEL_SOAK_UNDER_ASAN || warmUpPeakRss < 0)
        return;
    EXPECT_LE(worstRiseRss, rssMarginBytes)
        << "resident memory rose " << worstRiseRss << " bytes over the warm-up peak of "
        << warmUpPeakRss << " (worst after key " << worstRiseAt << " of " << keyCount << ")";
}

}  // namespace
