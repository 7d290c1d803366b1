#include "outputTarget.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

namespace {

// The folder as the system names it, every link and "." resolved; empty
// when it cannot be resolved.
std::string canonicalFolder(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string folder = resolved;
    std::free(resolved);
    return folder;
}

// Descriptor numbers in /proc/self/fd, the one used to read it left out.
std::set<int> openDescriptors()
{
    std::set<int> numbers;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return numbers;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && number != dirfd(folder))
            numbers.insert(static_cast<int>(number));
    }
    closedir(folder);
    return numbers;
}

// One step along a symbolic link: 1 with next set to where the link at
// path leads (a relative link taken from the link's own directory), 0 when
// path is no link (or does not exist), -1 with errno when the link cannot be
// read. next may be path itself.
int linkStep(const std::string& path, std::string& next)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return 0;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0)
        return -1;
    if (length == 0 || static_cast<std::size_t>(length) == target.size()) {
        errno = length == 0 ? ENOENT : ENAMETOOLONG;
        return -1;
    }
    target.resize(static_cast<std::size_t>(length));
    next = target.front() == '/' ? target : directoryOf(path) + "/" + target;
    return 1;
}

// Taken before main, and so before any library opens a file of its own.
const std::set<int> descriptorsAtStart = openDescriptors();

// "N" of a descriptor name: decimal digits only.
int descriptorNumber(const std::string& name)
{
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(name.c_str());
}

}  // namespace

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool followLinks(std::string path, std::string& resolved, int& reason)
{
    for (int links = 0; links <= 40; ++links) {
        const int step = linkStep(path, path);
        if (step < 0) {
            reason = errno;
            return false;
        }
        if (step == 0) {
            resolved = path;
            return true;
        }
    }
    reason = ELOOP;
    return false;
}

int namedDescriptor(const std::string& path)
{
    if (path == "-")
        return STDOUT_FILENO;
    // /dev/stdout is a link to /proc/self/fd/1, /dev/fd a link to
    // /proc/self/fd, and /proc/self a link to /proc/PID: each name ends in
    // the folder of this process's descriptors (or of its thread's).
    static const std::string ownFolders[] = {canonicalFolder("/proc/self/fd"),
                                             canonicalFolder("/proc/thread-self/fd")};
    std::string current = path;
    for (int links = 0; links <= 40; ++links) {
        const int number = descriptorNumber(baseNameOf(current));
        if (number >= 0) {
            const std::string folder = canonicalFolder(directoryOf(current));
            for (const std::string& own : ownFolders)
                if (!folder.empty() && folder == own)
                    return number;
        }
        if (linkStep(current, current) != 1)
            return -1;
    }
    return -1;
}

bool openAtStart(int fd)
{
    return descriptorsAtStart.count(fd) != 0;
}
