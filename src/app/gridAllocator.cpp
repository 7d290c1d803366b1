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
// Linked into the viewer and the tools only: the tests keep their counting
// allocator, and the sanitizer builds the sanitizers' own.
#include <mimalloc-new-delete.h>
