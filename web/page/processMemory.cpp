// What the module can still take, for the memory check before a build
// (memory/processMemory.h; the native programs read Linux's figures instead).
//
// The module's memory grows on demand up to the ceiling its link sets
// (-sMAXIMUM_MEMORY): everything above the top of the heap up to that ceiling
// can still be had, and so can the free blocks inside the heap, which malloc
// hands out again (the grids of the last build among them, once released),
// less a margin kept below the ceiling whatever is weighed (a mesh, a
// model): the estimates count what the mesh and the model take, not the
// allocator's own rounding and bookkeeping nor a stray allocation of the
// page's, and a module that reaches its ceiling ends.
#include "memory/processMemory.h"

#include <emscripten/heap.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::int64_t pageMemoryMargin = std::int64_t(64) << 20;

}  // namespace

std::int64_t processMemoryRoom(std::int64_t /*wanted*/)
{
    const auto ceiling = static_cast<std::int64_t>(emscripten_get_heap_max());
    const auto heapTop = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(sbrk(0)));
    const auto freeInHeap = static_cast<std::int64_t>(mallinfo().fordblks);
    return std::max<std::int64_t>(0, ceiling - pageMemoryMargin - heapTop + freeInHeap);
}
