// A counting global operator new and delete, for test binaries that link
// countingAllocator.cpp: how many heap blocks were allocated and how many are
// still alive. Under the sanitizers these counts stay exact; only the bytes
// behind them are the sanitizer's business.
#pragma once

// Blocks allocated by operator new since the process started.
long long heapAllocations();
// Blocks allocated and not yet released.
long long liveHeapBlocks();

// Makes the n-th allocation from now (n >= 1) fail as if memory had run out:
// the non-throwing operator new returns null, the others throw
// std::bad_alloc. Only that one fails; 0 cancels a failure still to come.
void failHeapAllocation(long long n);
