/*
 * Replaces global operator new and delete for the whole binary, passing each request on to malloc
 * and free and counting on the way. The forms of new defined here share tryAllocate, which moves
 * the counters and applies the planned failure; the throwing ones differ only in turning its null
 * into std::bad_alloc. The deletes all end in countedRelease.
 */
#include "countingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> allocations{0};
std::atomic<long long> live{0};
std::atomic<long long> untilFailure{0};  // 0: no failure planned

// One block, or null when memory runs out or this is the planned failure.
void* tryAllocate(std::size_t size) noexcept
{
    // With 2 planned, the first call lowers it to 1 and allocates; the second reaches 0 and fails,
    // counting nothing. At 0 the decrement is skipped.
    if (untilFailure.load() > 0 && --untilFailure == 0)
        return nullptr;
    // malloc(0) may return null, which would look like exhausted memory.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) {
        ++allocations;
        ++live;
    }
    return p;
}

void* countedAllocate(std::size_t size)
{
    void* p = tryAllocate(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void countedRelease(void* p) noexcept
{
    if (p == nullptr)
        return;
    --live;
    std::free(p);
}

}  // namespace

long long heapAllocations() { return allocations.load(); }
long long liveHeapBlocks() { return live.load(); }
void failHeapAllocation(long long n) { untilFailure = n; }

void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return tryAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { countedRelease(p); }
void operator delete[](void* p) noexcept { countedRelease(p); }
void operator delete(void* p, std::size_t) noexcept { countedRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { countedRelease(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedRelease(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedRelease(p); }
