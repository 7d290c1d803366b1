/*
 * Answers processMemoryRoom with a set number that requests do not use up; changing it leaves the
 * query count and last request as they were.
 */
#include "memoryRoomStub.h"

#include "memory/processMemory.h"

namespace {

std::int64_t room = std::int64_t(1) << 62;
std::int64_t queries = 0;
std::int64_t wanted = 0;

}  // namespace

void setMemoryRoom(std::int64_t bytes) { room = bytes; }
std::int64_t memoryRoomQueries() { return queries; }
std::int64_t lastMemoryWanted() { return wanted; }

std::int64_t processMemoryRoom(std::int64_t bytes)
{
    ++queries;
    wanted = bytes;
    return room;
}
