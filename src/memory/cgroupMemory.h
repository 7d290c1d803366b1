// What the memory cgroups this process runs in still let it take: the limits
// a container, a systemd service or a user's slice sets, which the kernel
// enforces by killing the process, without a word, once its cgroup's memory
// reaches the limit.
//
// Both versions of the interface are read, as both may be mounted at once:
//   - version 2 (the unified hierarchy): memory.max ("max": no limit) and
//     memory.current in the process's cgroup folder and every folder above
//     it up to the hierarchy's root (the root itself has neither);
//   - version 1, the hierarchy of the memory controller: memory.limit_in_bytes
//     (a figure near 2^63: no limit) and memory.usage_in_bytes, likewise.
// Every level counts its children's memory, so each level's limit less its
// usage is a bound of its own, and the tightest of them wins. A file that is
// missing or cannot be read sets no limit from there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One cgroup folder whose memory files count.
struct CgroupFolder {
    std::string path;
    bool unified;  // version 2 (memory.max, memory.current), else version 1
};

// The folders that bound this process's memory, innermost first, from the
// text of /proc/self/mountinfo (where each hierarchy is mounted, and which
// part of it) and of /proc/self/cgroup (the process's cgroup in each
// hierarchy); the text is passed in so that tests can build a tree of their
// own.
std::vector<CgroupFolder> memoryCgroupFolders(const std::string& mountInfo,
                                              const std::string& ownCgroups);

// The limit and usage files of every folder that has both, opened once and
// read again at each check: a file of the cgroup file system read from its
// start shows the figure of that moment, and a file held open costs one
// system call to read where a file looked up by its path costs three and
// the lookup.
struct CgroupMemoryFiles {
    struct Level {
        int limit;
        int usage;
    };
    std::vector<Level> levels;
};
CgroupMemoryFiles openCgroupMemoryFiles(const std::vector<CgroupFolder>& folders);
void closeCgroupMemoryFiles(CgroupMemoryFiles& files);

// The least of limit - usage over the levels (never below 0), read now; the
// largest std::int64_t when none of them sets a limit.
std::int64_t cgroupMemoryRoom(const CgroupMemoryFiles& files);
