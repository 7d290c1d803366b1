// Keeps the C library's allocator from handing freed memory back to the system.
#pragma once

// Under a software GL renderer every frame allocates and frees large buffers;
// with glibc's default thresholds the heap is trimmed and grown again around
// them, frame after frame, which costs page faults and makes frames several
// times slower and uneven. Raising the trim and mmap thresholds keeps that
// memory in the process. Does nothing on other C libraries.
void keepFreedHeapMemory();
