#include "memory/heapTuning.h"

#include <cstdlib>  // any C library header: it defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedHeapMemory()
{
#if defined(__GLIBC__)
    // Never trim the top of the heap back, and serve blocks up to the largest
    // mmap threshold glibc accepts (32 MiB on 64-bit) from the heap.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}
