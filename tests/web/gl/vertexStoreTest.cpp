// The vertex store against what a GPU buffer that mirrors it needs: nothing
// for a frame like the one before, the changed ranges for a changed one, and
// the whole, in a buffer of the new size, when the frame's size changes or a
// frame went by without uploading.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vertexStore.h"

namespace {

using Store = VertexStore<std::int32_t>;

// One frame of strips, each a run of values; returns what the GPU needs,
// as (whole, size, ranges).
struct Upload {
    bool whole;
    std::int64_t size;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    bool operator==(const Upload& other) const
    {
        return whole == other.whole && size == other.size && ranges == other.ranges;
    }
};

std::ostream& operator<<(std::ostream& out, const Upload& u)
{
    out << (u.whole ? "whole " : "ranges ") << u.size;
    for (const auto& [first, end] : u.ranges)
        out << " [" << first << "," << end << ")";
    return out;
}

Upload frame(Store& store, const std::vector<std::vector<std::int32_t>>& strips, bool uploading = true)
{
    restartPlacing(store);
    for (const std::vector<std::int32_t>& strip : strips)
        placeElements(store, static_cast<std::int64_t>(strip.size()), [&](std::int64_t k) { return strip[k]; });
    const StoreUpload what = finishPlacing(store, uploading);
    Upload out{what.whole, what.size, {}};
    if (what.ranges)
        for (const ElementRange& r : *what.ranges)
            out.ranges.push_back({r.first, r.end});
    return out;
}

TEST(WebGlVertexStore, AFrameUploadsWhatDiffersFromTheOneBefore)
{
    Store store;
    EXPECT_EQ(frame(store, {{1, 2, 3}, {4, 5}}), (Upload{true, 5, {}})) << "the first frame, whole";
    EXPECT_EQ(frame(store, {{1, 2, 3}, {4, 5}}), (Upload{false, 5, {}})) << "the same again: nothing";
    EXPECT_EQ(frame(store, {{1, 9, 3}, {4, 5}}), (Upload{false, 5, {{1, 2}}}));
    // Changes in two strips, apart; then touching ones join.
    EXPECT_EQ(frame(store, {{7, 9, 3}, {4, 8}}), (Upload{false, 5, {{0, 1}, {4, 5}}}));
    EXPECT_EQ(frame(store, {{7, 9, 6}, {2, 8}}), (Upload{false, 5, {{2, 4}}}));
    // The same values cut into other strips are the same elements.
    EXPECT_EQ(frame(store, {{7, 9}, {6, 2, 8}}), (Upload{false, 5, {}}));
    EXPECT_EQ(store.gpuSize, 5);
}

TEST(WebGlVertexStore, ANewSizeUploadsTheWholeOnceAndAShrunkStoreGivesBackItsMemory)
{
    Store store;
    frame(store, {{1, 2, 3}});
    EXPECT_EQ(frame(store, {{1, 2, 3}, {0, 0}}), (Upload{true, 5, {}})) << "grown, though its end is zeros";
    EXPECT_EQ(frame(store, {{1, 2, 3}, {0, 0}}), (Upload{false, 5, {}}));
    const std::vector<std::int32_t> big(1000, 7);
    EXPECT_EQ(frame(store, {big}), (Upload{true, 1000, {}}));
    EXPECT_EQ(frame(store, {{7}}), (Upload{true, 1, {}}));
    restartPlacing(store);
    EXPECT_EQ(store.held.size(), 1u);
    EXPECT_EQ(store.held.capacity(), 1u);
    EXPECT_EQ(frame(store, {}), (Upload{true, 0, {}})) << "nothing drawn: an empty buffer";
}

// A frame that draws nothing on the GPU still keeps the store; the next
// frame that uploads sends the whole, changed or not.
TEST(WebGlVertexStore, AFrameWithoutUploadsLeavesTheWholeForTheNext)
{
    Store store;
    frame(store, {{1, 2, 3}});
    EXPECT_EQ(frame(store, {{1, 2, 3}}, false), (Upload{false, 3, {}}));
    EXPECT_EQ(frame(store, {{1, 2, 3}}), (Upload{false, 3, {}})) << "nothing was missed";
    frame(store, {{1, 5, 3}}, false);
    frame(store, {{1, 5, 3}}, false);
    EXPECT_EQ(frame(store, {{1, 5, 3}}), (Upload{true, 3, {}}));
    EXPECT_EQ(frame(store, {{1, 5, 3}}), (Upload{false, 3, {}}));
}

// A placement says whether it changed anything, by its first place.
TEST(WebGlVertexStore, PlacementsSayWhetherTheyChanged)
{
    Store store;
    frame(store, {{1, 2}, {3, 4}});
    restartPlacing(store);
    const std::int64_t first = placeElements(store, 2, [](std::int64_t k) { return std::int32_t(1 + k); });
    EXPECT_TRUE(placedUnchanged(store, first));
    const std::int64_t second = placeElements(store, 2, [](std::int64_t k) { return std::int32_t(k == 0 ? 3 : 9); });
    EXPECT_FALSE(placedUnchanged(store, second));
    EXPECT_TRUE(placedUnchanged(store, second + 2)) << "nothing changed from there on";
    const std::int64_t third = placeElements(store, 1, [](std::int64_t) { return 5; });
    EXPECT_EQ(third, 4);
    EXPECT_FALSE(placedUnchanged(store, third)) << "new at the end";
    EXPECT_TRUE(finishPlacing(store, true).whole);
    EXPECT_EQ(store.held, (std::vector<std::int32_t>{1, 2, 3, 9, 5}));
}

}  // namespace
