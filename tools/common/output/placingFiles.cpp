#include "placingFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "outputTarget.h"
#include "pendingFiles.h"
#include "stagingFiles.h"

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

namespace {

// Renames the complete temporary file over what finalPath holds, keeping
// the file that was there open to put it back.
bool replaceFile(PendingFile* file, int& reason)
{
    file->previousFd = keepPrevious(file->finalPath);
    if (file->fd < 0) {
        if (rename(file->tempPath, file->finalPath) != 0) {
            reason = errno;
            return false;
        }
        return true;
    }
    // An unnamed file cannot be linked over a name: it gets a hidden one
    // first, for as long as the rename takes.
    const std::string folder = directoryOf(file->finalPath);
    const std::string name = baseNameOf(file->finalPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = hiddenName(folder, name);
        if (linkat(AT_FDCWD, file->procPath, AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (rename(hidden.c_str(), file->finalPath) == 0)
            return true;
        reason = errno;
        unlink(hidden.c_str());
        return false;
    }
    reason = errno;
    return false;
}

// Copies the new contents into the existing file, once a copy of what it
// holds is set aside in a scratch file: a write that fails halfway can then
// be undone. Where that copy cannot be made (no room for it, a file this
// user may write but not read, no descriptor left), the file is not touched
// and the reason is the copy's.
bool copyIntoPlace(PendingFile* file, int& reason)
{
    int previous = keepPrevious(file->finalPath);
    if (previous < 0) {
        reason = errno;
        return false;
    }
    file->previousFd = openScratch(reason);
    const bool setAside = file->previousFd >= 0 && copyContents(previous, file->previousFd, reason);
    closeHeld(previous);
    if (!setAside) {
        closeHeld(file->previousFd);
        return false;
    }
    const int target = open(file->finalPath, O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (target < 0) {
        reason = errno;
        return false;
    }
    file->placed = true;
    bool written = copyContents(file->fd, target, reason);
    if (written && fsync(target) != 0) {
        written = false;
        reason = errno;
    }
    if (close(target) != 0 && written) {
        written = false;
        reason = errno;
    }
    return written;
}

}  // namespace

bool placeFile(PendingFile* file, int& reason)
{
    if (file->placement == Placement::inPlace)
        return copyIntoPlace(file, reason);
    bool created = false;
    if (file->placement == Placement::create) {
        // Linked or renamed only where the name is still free; taken
        // meanwhile, it is replaced like any existing file.
        if (file->fd >= 0) {
            created = linkat(AT_FDCWD, file->procPath, AT_FDCWD, file->finalPath, AT_SYMLINK_FOLLOW) == 0;
        } else {
            created = renameat2(AT_FDCWD, file->tempPath, AT_FDCWD, file->finalPath, RENAME_NOREPLACE) == 0;
            if (!created && (errno == EINVAL || errno == ENOSYS))  // no such flag here
                created = rename(file->tempPath, file->finalPath) == 0;
        }
        if (!created && errno != EEXIST) {
            reason = errno;
            return false;
        }
    }
    if (!created && !replaceFile(file, reason))
        return false;
    file->placed = true;
    file->created = created;
    closeHeld(file->fd);
    return true;
}

}  // namespace outputFiles
