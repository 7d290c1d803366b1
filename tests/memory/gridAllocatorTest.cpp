// The executables' allocator: operator new and delete are mimalloc's, malloc
// and free stay glibc's. This binary links src/memory/gridAllocator.cpp the way
// the viewer and the tools do.
#include <gtest/gtest.h>

#include <mimalloc.h>

#include <cstdlib>
#include <new>

#include "app/sceneState.h"
#include "mesh/peelMesh.h"

TEST(GridAllocator, NewAndDeleteAreMimallocsAndMallocIsNot)
{
    Vec3* entry = new Vec3();
    EXPECT_TRUE(mi_is_in_heap_region(entry));
    delete entry;
    // Freed pages stay committed for the next build, from the first block on.
    EXPECT_FALSE(mi_option_is_enabled(mi_option_allow_decommit));

    void* block = std::malloc(64);
    ASSERT_NE(block, nullptr);
    // libmimalloc exports malloc too; the link order keeps glibc's first.
    EXPECT_FALSE(mi_is_in_heap_region(block));
    std::free(block);
}

TEST(GridAllocator, MeshEntriesComeFromMimallocAndAFailedBlockIsNull)
{
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    ASSERT_TRUE(meshPresent());
    EXPECT_TRUE(mi_is_in_heap_region(&outerVerts[3][7]));
    EXPECT_TRUE(mi_is_in_heap_region(&fruitNormals[bandCount][sliceCount]));

    // What a build sees when memory runs out: null, not an exception.
    volatile std::size_t huge = std::size_t(1) << 60;
    char* tooLarge = new (std::nothrow) char[huge];
    EXPECT_EQ(tooLarge, nullptr);
    delete[] tooLarge;

    // The throwing form throws, where mimalloc's own C build would abort.
    bool thrown = false;
    try {
        // Called as a function: a new-expression's allocation may be elided.
        void* never = ::operator new(huge);
        ::operator delete(never);
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
}
