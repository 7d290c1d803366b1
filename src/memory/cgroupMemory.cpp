#include "memory/cgroupMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

constexpr std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();
// Version 1 writes "no limit" as the largest figure its page counter holds,
// a little below 2^63; anything from 2^62 up is taken as that.
constexpr std::int64_t unlimitedFrom = std::int64_t(1) << 62;

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// A path as mountinfo writes it, with "\040" for a space (and so on for tab,
// newline and backslash) turned back into the character.
std::string unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            field.substr(i + 1, 3).find_first_not_of("01234567") == std::string::npos) {
            text += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// One cgroup hierarchy as mounted: the part of it the mount shows (its root
// within the hierarchy) and where.
struct CgroupMount {
    std::string root;
    std::string mountPoint;
};

// The mounts of the unified hierarchy (unified) or of version 1's memory
// controller, from mountinfo: "ID PARENT DEV ROOT MOUNTPOINT OPTIONS
// [OPTIONAL...] - TYPE SOURCE SUPEROPTIONS".
std::vector<CgroupMount> cgroupMounts(const std::string& mountInfo, bool unified)
{
    std::vector<CgroupMount> mounts;
    for (const std::string& line : split(mountInfo, '\n')) {
        const std::vector<std::string> fields = split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4 ||
            dash - fields.begin() < 6)
            continue;
        const std::string& type = dash[1];
        const std::vector<std::string> options = split(dash[3], ',');
        const bool memory = std::find(options.begin(), options.end(), "memory") != options.end();
        if (unified ? type == "cgroup2" : type == "cgroup" && memory)
            mounts.push_back({unescaped(fields[3]), unescaped(fields[4])});
    }
    return mounts;
}

// The process's cgroup in the unified hierarchy ("0::PATH") or in version
// 1's memory hierarchy ("N:...,memory,...:PATH"); empty when it has none.
std::string ownCgroup(const std::string& ownCgroups, bool unified)
{
    for (const std::string& line : split(ownCgroups, '\n')) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::vector<std::string> names = split(controllers, ',');
        const bool memory = std::find(names.begin(), names.end(), "memory") != names.end();
        if (unified ? line.compare(0, first, "0") == 0 && controllers.empty() : memory)
            return line.substr(second + 1);
    }
    return {};
}

// The folders of cgroup and of every cgroup above it that a mount shows,
// innermost first.
void addFolders(const std::vector<CgroupMount>& mounts, const std::string& cgroup, bool unified,
                std::vector<CgroupFolder>& folders)
{
    if (cgroup.empty() || cgroup[0] != '/')
        return;
    for (const CgroupMount& mount : mounts) {
        const std::string root = mount.root == "/" ? "" : mount.root;
        if (cgroup.compare(0, root.size(), root) != 0 ||
            (cgroup.size() > root.size() && cgroup[root.size()] != '/'))
            continue;
        std::string below = cgroup.substr(root.size());
        while (!below.empty() && below.back() == '/')
            below.pop_back();
        for (;;) {
            folders.push_back({mount.mountPoint + below, unified});
            if (below.empty())
                return;
            below.erase(below.rfind('/'));
        }
    }
}

// The figure a cgroup file holds, read from its start: false when it cannot
// be read, or says "max", or holds no number that fits.
bool readFigure(int fd, std::int64_t& figure)
{
    char text[32] = {};
    ssize_t length;
    do
        length = pread(fd, text, sizeof text - 1, 0);
    while (length < 0 && errno == EINTR);
    if (length <= 0)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || errno != 0 || value < 0 || (*end != '\n' && *end != '\0'))
        return false;
    figure = value;
    return true;
}

}  // namespace

std::vector<CgroupFolder> memoryCgroupFolders(const std::string& mountInfo,
                                              const std::string& ownCgroups)
{
    std::vector<CgroupFolder> folders;
    for (const bool unified : {true, false})
        addFolders(cgroupMounts(mountInfo, unified), ownCgroup(ownCgroups, unified), unified, folders);
    return folders;
}

CgroupMemoryFiles openCgroupMemoryFiles(const std::vector<CgroupFolder>& folders)
{
    CgroupMemoryFiles files;
    for (const CgroupFolder& folder : folders) {
        const std::string limit = folder.path + (folder.unified ? "/memory.max" : "/memory.limit_in_bytes");
        const std::string usage = folder.path + (folder.unified ? "/memory.current" : "/memory.usage_in_bytes");
        const int limitFd = open(limit.c_str(), O_RDONLY | O_CLOEXEC);
        const int usageFd = limitFd < 0 ? -1 : open(usage.c_str(), O_RDONLY | O_CLOEXEC);
        if (usageFd >= 0)
            files.levels.push_back({limitFd, usageFd});
        else if (limitFd >= 0)
            close(limitFd);
    }
    return files;
}

void closeCgroupMemoryFiles(CgroupMemoryFiles& files)
{
    for (const CgroupMemoryFiles::Level& level : files.levels) {
        close(level.limit);
        close(level.usage);
    }
    files.levels.clear();
}

std::int64_t cgroupMemoryRoom(const CgroupMemoryFiles& files)
{
    std::int64_t room = noLimit;
    for (const CgroupMemoryFiles::Level& level : files.levels) {
        std::int64_t limit = 0, usage = 0;
        if (readFigure(level.limit, limit) && limit < unlimitedFrom && readFigure(level.usage, usage))
            room = std::min(room, std::max<std::int64_t>(0, limit - usage));
    }
    return room;
}
