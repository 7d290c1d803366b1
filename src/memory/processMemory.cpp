// processMemoryRoom on Linux: the process's limits from getrlimit, its
// mappings from /proc/self/statm, its memory cgroups' limits and usage
// (memory/cgroupMemory.h), the system's memory from sysinfo and, when that is
// not enough to tell, /proc/meminfo.
#include "memory/processMemory.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "memory/cgroupMemory.h"

namespace {

constexpr std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();

std::int64_t softLimit(int resource)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > static_cast<rlim_t>(noLimit))
        return noLimit;
    return static_cast<std::int64_t>(limit.rlim_cur);
}

// What the process has mapped in all, and of it what counts against the data
// limit: statm's sixth field, the writable private mappings that RLIMIT_DATA
// counts and the stack, which it does not (a few pages to the safe side).
// False when /proc cannot be read.
bool readMappedBytes(std::int64_t& all, std::int64_t& data)
{
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (file == nullptr)
        return false;
    long long pages[6] = {};
    const int fields = std::fscanf(file, "%lld %lld %lld %lld %lld %lld", &pages[0], &pages[1],
                                   &pages[2], &pages[3], &pages[4], &pages[5]);
    std::fclose(file);
    if (fields != 6)
        return false;
    const std::int64_t pageBytes = sysconf(_SC_PAGESIZE);
    all = pages[0] * pageBytes;
    data = pages[5] * pageBytes;
    return true;
}

// The kernel's estimate of the memory that can be handed out without
// swapping, or -1 when it cannot be read.
std::int64_t readAvailableBytes()
{
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (file == nullptr)
        return -1;
    char line[256];
    std::int64_t bytes = -1;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        long long kib = 0;
        if (std::strncmp(line, "MemAvailable:", 13) == 0 &&
            std::sscanf(line + 13, "%lld", &kib) == 1) {
            bytes = kib * 1024;
            break;
        }
    }
    std::fclose(file);
    return bytes;
}

std::string fileText(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process's memory cgroups' files, found and opened once: a process
// stays in the cgroup it was started in unless something moves it.
const CgroupMemoryFiles& ownCgroupFiles()
{
    static const CgroupMemoryFiles files = openCgroupMemoryFiles(
        memoryCgroupFolders(fileText("/proc/self/mountinfo"), fileText("/proc/self/cgroup")));
    return files;
}

}  // namespace

std::int64_t processMemoryRoom(std::int64_t wanted)
{
    std::int64_t room = noLimit;

    const std::int64_t addressLimit = softLimit(RLIMIT_AS);
    const std::int64_t dataLimit = softLimit(RLIMIT_DATA);
    if (addressLimit != noLimit || dataLimit != noLimit) {
        std::int64_t mapped = 0, data = 0;
        if (readMappedBytes(mapped, data)) {
            if (addressLimit != noLimit)
                room = std::min(room, std::max<std::int64_t>(0, addressLimit - mapped));
            if (dataLimit != noLimit)
                room = std::min(room, std::max<std::int64_t>(0, dataLimit - data));
        }
    }

    room = std::min(room, cgroupMemoryRoom(ownCgroupFiles()));

    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return room;
    const std::int64_t unit = info.mem_unit;
    const std::int64_t free = static_cast<std::int64_t>(info.freeram) * unit;
    // Twice as much free memory as wanted settles it without the kernel's
    // finer figure, which may stand a little below the free memory (the
    // kernel keeps a reserve) or far above it (caches it can drop).
    if (free / 2 >= wanted)
        return std::min(room, free);
    std::int64_t available = readAvailableBytes();
    if (available < 0)
        available = free + static_cast<std::int64_t>(info.bufferram) * unit;
    return std::min(room, available);
}
