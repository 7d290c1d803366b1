// What the system will still give this process: platform code, read before a
// mesh is built (memory/meshRoom.h). The native programs read Linux's figures
// (processMemory.cpp); the browser build supplies its own version of this one
// function, from the module's heap (its ceiling less what is in use).
#pragma once

#include <cstdint>

// The bytes this process can still take, the least of:
//   - what its address-space and data-segment limits (RLIMIT_AS, RLIMIT_DATA)
//     leave above what it has mapped now;
//   - what the memory cgroups it runs in leave below their limits, the
//     tightest level of each hierarchy (memory/cgroupMemory.h);
//   - the memory the kernel reports available (MemAvailable: free memory and
//     the caches it can reclaim, without swapping).
// Figures the system does not give count as no limit. The answer is exact
// whenever it is below `wanted`; at or above it, it may be any figure of at
// least `wanted`, so that the plain case (no rlimit set, free memory twice
// what is wanted) costs two system calls and a read of each memory cgroup
// level's limit file, held open (its usage file only where a limit is set).
std::int64_t processMemoryRoom(std::int64_t wanted);
