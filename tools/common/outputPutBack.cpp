#include "outputPutBack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "outputPending.h"
#include "outputStreams.h"

namespace outputFiles {

namespace {

bool sameFile(const std::string& path, dev_t device, ino_t inode)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

}  // namespace

int keepPrevious(const char* finalPath)
{
    if (heldDescriptors + 1 >= descriptorLimit) {
        errno = EMFILE;
        return -1;
    }
    const int fd = open(finalPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        // No longer the regular file it was when it was staged.
        close(fd);
        errno = EINVAL;
        return -1;
    }
    if (fd >= 0)
        ++heldDescriptors;
    return fd;
}

bool putBack(PendingFile* file)
{
    if (!file->placed)
        return true;
    // Only this run's own file is touched: something else that took the
    // name meanwhile is not this run's to change.
    if (!sameFile(file->finalPath, file->device, file->inode))
        return false;
    if (file->created)
        return unlink(file->finalPath) == 0;
    if (file->previousFd < 0)
        return false;
    // Written back into the file now there, which has the previous one's
    // owner, mode and attributes.
    const int target = open(file->finalPath, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (target < 0)
        return false;
    int reason = 0;
    const bool restored = copyContents(file->previousFd, target, reason) && fsync(target) == 0;
    return close(target) == 0 && restored;
}

}  // namespace outputFiles
