// The executables' operator new and delete: mimalloc's.
//
// Every grid entry is a 12-byte heap block of its own, allocated with new and
// released with delete, hundreds of thousands of them per rebuild at higher
// densities. mimalloc hands such blocks out from per-size pages with free
// lists, and its cost per block stays flat as the mesh outgrows the caches,
// where glibc's rises by half again and more (bench/RESULTS.md).
//
// Only C++'s allocation moves: malloc and free stay glibc's, for the GL
// driver's buffers and with the thresholds of heapTuning.cpp. libmimalloc.so
// also exports malloc and free, so the build links libc before it (see
// CMakeLists.txt) and glibc's come first in symbol lookup.
//
// The forms that may throw are written here rather than taken from mimalloc's
// header: Debian builds mimalloc as C, whose mi_new aborts the process when
// memory runs out. Here the non-throwing forms return null, as the grids
// expect, and the others throw std::bad_alloc, as the standard says.
//
// Linked into the viewer and the tools only: the tests keep their counting
// allocator, and the sanitizer builds the sanitizers' own.
#include <mimalloc.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace {

// Freed memory stays committed in the process, as keepFreedHeapMemory() has
// glibc do. By default mimalloc hands the pages of emptied segments back to
// the system, and the next build, which needs as many blocks as the last,
// faults every page in again: at 360 x 480 that made a rebuild cost more than
// with glibc, most of it page faults. A segment takes the setting when it is
// made, so it is set before the first block of the process, from the first
// call of operator new (the GL driver's threads allocate too: atomic).
std::atomic<bool> freedMemoryKept{false};

void keepFreedMemory()
{
    if (!freedMemoryKept.load(std::memory_order_relaxed)) {
        mi_option_disable(mi_option_allow_decommit);
        freedMemoryKept.store(true, std::memory_order_relaxed);
    }
}

void* allocateOrThrow(std::size_t size)
{
    keepFreedMemory();
    void* p = mi_new_nothrow(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    keepFreedMemory();
    void* p = mi_new_aligned_nothrow(size, static_cast<std::size_t>(alignment));
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    keepFreedMemory();
    return mi_new_nothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    keepFreedMemory();
    return mi_new_nothrow(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    keepFreedMemory();
    return mi_new_aligned_nothrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    keepFreedMemory();
    return mi_new_aligned_nothrow(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept { mi_free(p); }
void operator delete[](void* p) noexcept { mi_free(p); }
void operator delete(void* p, std::size_t size) noexcept { mi_free_size(p, size); }
void operator delete[](void* p, std::size_t size) noexcept { mi_free_size(p, size); }
void operator delete(void* p, const std::nothrow_t&) noexcept { mi_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { mi_free(p); }
void operator delete(void* p, std::align_val_t alignment) noexcept
{
    mi_free_aligned(p, static_cast<std::size_t>(alignment));
}
void operator delete[](void* p, std::align_val_t alignment) noexcept
{
    mi_free_aligned(p, static_cast<std::size_t>(alignment));
}
void operator delete(void* p, std::size_t size, std::align_val_t alignment) noexcept
{
    mi_free_size_aligned(p, size, static_cast<std::size_t>(alignment));
}
void operator delete[](void* p, std::size_t size, std::align_val_t alignment) noexcept
{
    mi_free_size_aligned(p, size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    mi_free_aligned(p, static_cast<std::size_t>(alignment));
}
void operator delete[](void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    mi_free_aligned(p, static_cast<std::size_t>(alignment));
}
