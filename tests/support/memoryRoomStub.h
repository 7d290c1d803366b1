// A stand-in for processMemoryRoom (memory/processMemory.h), for test binaries
// that link memoryRoomStub.cpp: the room is whatever the test sets, and the
// requests are recorded. Linked ahead of the real one, which is then never
// pulled from its library.
#pragma once

#include <cstdint>

// The bytes processMemoryRoom reports; plenty (2^62) until a test sets it.
void setMemoryRoom(std::int64_t bytes);

// How often processMemoryRoom was asked, and what it was last asked for.
std::int64_t memoryRoomQueries();
std::int64_t lastMemoryWanted();
