#include "outputPlacing.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "outputPending.h"
#include "outputPutBack.h"
#include "outputStaging.h"
#include "outputStreams.h"
#include "outputTarget.h"

namespace outputFiles {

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
