// The allocator keeps freed memory once the viewer has asked it to: blocks of a
// few megabytes come from the heap instead of mmap, and freeing a lot at the
// top of the heap does not hand it back to the system. glibc only; this binary
// is not built with the sanitizers, whose allocator replaces glibc's.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <vector>

#include "memory/heapTuning.h"

TEST(HeapTuningTest, FreedMemoryStaysInTheProcess)
{
    keepFreedHeapMemory();

    // A 4 MiB block is above glibc's default mmap threshold of 128 KiB.
    const std::size_t mappedBefore = mallinfo2().hblks;
    void* large = std::malloc(4u << 20);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore);
    std::free(large);

    // 64 MiB in 64 KiB blocks grows the heap; freeing them all would trim its
    // top back with the default trim threshold of 128 KiB.
    std::vector<void*> blocks;
    for (int i = 0; i < 1024; ++i)
        blocks.push_back(std::malloc(64u << 10));
    const std::size_t heapGrown = mallinfo2().arena;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    EXPECT_EQ(mallinfo2().arena, heapGrown);
}
