// The elements (vertices) a frame draws, in the order it draws them, kept on
// the CPU exactly as the GPU buffer holds them, so that a frame uploads only
// what differs from the frame before.
//
// A frame places each strip at the store's cursor, element by element: an
// element equal to the one held at its place is left alone, one that
// differs is written and its place marked. At the frame's end the store
// says what the GPU buffer needs: nothing, the marked ranges, or (when the
// frame's size differs from the buffer's) the whole, in a buffer of exactly
// the new size. The viewer draws the same strips every frame while its mesh
// stays as it is, so a frame then uploads nothing, the spin included; a
// rebuilt mesh is uploaded once, and a smaller one frees what it no longer
// needs. Elements compare by their bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct ElementRange {
    std::int64_t first;
    std::int64_t end;
};

template <typename Element>
struct VertexStore {
    std::vector<Element> held;   // as the GPU holds them after the last frame, then this frame's
    std::int64_t gpuSize = 0;    // elements in the GPU buffer
    bool gpuStale = false;       // the GPU buffer missed a frame's changes: upload it whole
    std::int64_t used = 0;       // elements placed this frame
    std::vector<ElementRange> changed;  // this frame's changed places, in order, not touching
};

// What the GPU buffer needs at the end of a frame.
struct StoreUpload {
    bool whole;                          // a new buffer of size elements, all of them
    std::int64_t size;
    const std::vector<ElementRange>* ranges;  // else these ranges of it (none: nothing)
};

// Whether two elements hold the same bytes. An element is a few floats:
// compared word by word, with no call, it costs a few loads (a frame
// compares every vertex it draws).
template <typename Element>
bool sameBytes(const Element& a, const Element& b)
{
    static_assert(sizeof(Element) % sizeof(std::uint32_t) == 0, "elements of whole words");
    const auto* p = reinterpret_cast<const unsigned char*>(&a);
    const auto* q = reinterpret_cast<const unsigned char*>(&b);
    std::uint32_t difference = 0;
    for (std::size_t i = 0; i < sizeof(Element); i += sizeof(std::uint32_t)) {
        std::uint32_t x, y;
        std::memcpy(&x, p + i, sizeof x);
        std::memcpy(&y, q + i, sizeof y);
        difference |= x ^ y;
    }
    return difference == 0;
}

// Places count elements at the cursor, element k being make(k); returns
// the place of the first.
template <typename Element, typename Make>
std::int64_t placeElements(VertexStore<Element>& store, std::int64_t count, Make make)
{
    const std::int64_t at = store.used;
    if (static_cast<std::int64_t>(store.held.size()) < at + count)
        store.held.resize(static_cast<std::size_t>(at + count));
    std::int64_t first = -1, last = -1;
    for (std::int64_t k = 0; k < count; ++k) {
        const Element element = make(k);
        Element& kept = store.held[static_cast<std::size_t>(at + k)];
        if (!sameBytes(kept, element)) {
            kept = element;
            if (first < 0)
                first = k;
            last = k;
        }
    }
    if (first >= 0) {
        const ElementRange range{at + first, at + last + 1};
        if (!store.changed.empty() && store.changed.back().end >= range.first)
            store.changed.back().end = range.end;
        else
            store.changed.push_back(range);
    }
    store.used = at + count;
    return at;
}

// Whether the last placement left every element as it was.
template <typename Element>
bool placedUnchanged(const VertexStore<Element>& store, std::int64_t at)
{
    return store.changed.empty() || store.changed.back().end <= at;
}

// The frame is placed: what the GPU buffer needs. With uploading false the
// GPU is not told this frame (a frame that draws nothing), so the next
// frame that uploads sends the whole.
template <typename Element>
StoreUpload finishPlacing(VertexStore<Element>& store, bool uploading)
{
    const bool resized = store.used != store.gpuSize;
    if (!uploading) {
        store.gpuStale = store.gpuStale || resized || !store.changed.empty();
        return {false, store.used, nullptr};
    }
    const bool whole = resized || store.gpuStale;
    store.gpuSize = store.used;
    store.gpuStale = false;
    return {whole, store.used, whole || store.changed.empty() ? nullptr : &store.changed};
}

// Starts the next frame: drops what the last one did not place, and gives
// back the room a store has beyond an eighth more than it holds (left by a
// mesh that shrank, or by the growing of one that grew), once.
template <typename Element>
void restartPlacing(VertexStore<Element>& store)
{
    store.held.resize(static_cast<std::size_t>(store.used));
    if (store.held.capacity() > store.held.size() + store.held.size() / 8)
        store.held.shrink_to_fit();
    store.used = 0;
    store.changed.clear();
}
