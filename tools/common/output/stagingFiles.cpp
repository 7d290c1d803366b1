#include "stagingFiles.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "fileAttributes.h"
#include "outputFile.h"
#include "outputTarget.h"
#include "pendingFiles.h"

namespace outputFiles {

namespace {

// A stdio stream over a descriptor that keeps the reason of its first failed
// write, which stdio itself would let later calls overwrite in errno.
struct Sink {
    int fd;
    int reason;
};

ssize_t writeToSink(void* cookie, const char* data, std::size_t size)
{
    auto* sink = static_cast<Sink*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(sink->fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (sink->reason == 0)
                sink->reason = written < 0 ? errno : EIO;
            return 0;
        }
        done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

// A socket is written by connecting to it; anything else by opening it.
int openInPlace(const std::string& path, const struct stat& status)
{
    if (!S_ISSOCK(status.st_mode))
        return open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int reason = errno;
        close(fd);
        errno = reason;
        return -1;
    }
    return fd;
}

}  // namespace

bool fill(int fd, const OutputWriter& write, int& reason)
{
    Sink sink{fd, 0};
    std::FILE* stream = fopencookie(&sink, "w", {nullptr, writeToSink, nullptr, nullptr});
    if (stream == nullptr) {
        reason = errno;
        return false;
    }
    const bool written = write(stream);
    const bool flushed = std::fflush(stream) == 0;
    std::fclose(stream);
    if (written && flushed && sink.reason == 0)
        return true;
    reason = sink.reason != 0 ? sink.reason : EIO;
    return false;
}

bool copyContents(int from, int to, int& reason)
{
    std::vector<char> buffer(1 << 20);
    Sink sink{to, 0};
    for (off_t offset = 0;;) {
        const ssize_t got = pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = errno;
            return false;
        }
        if (got == 0)
            return true;
        if (writeToSink(&sink, buffer.data(), static_cast<std::size_t>(got)) == 0) {
            reason = sink.reason;
            return false;
        }
        offset += got;
    }
}

bool writeInPlace(const std::string& path, const struct stat& status, const OutputWriter& write,
                  int& reason)
{
    const int fd = openInPlace(path, status);
    if (fd < 0) {
        reason = errno;
        return false;
    }
    bool written = fill(fd, write, reason);
    if (close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    return written;
}

bool writeToDescriptor(int fd, const OutputWriter& write, int& reason)
{
    if (!openAtStart(fd)) {
        // Not one it was given: a number the program may since use for a
        // file of its own, which must not take the output.
        reason = EBADF;
        return false;
    }
    return fill(fd, write, reason);
}

namespace {

// Where contents are set aside that have no place of their own.
std::string scratchFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// The temporary file of a created or replaced file, in the target's folder:
// unnamed where it can be, named otherwise. Returns the descriptor to write,
// or -1 with the reason; the entry is published in the same breath as the
// file is made, so that no interrupt (in this thread) falls between.
int openTemporary(PendingFile* file, mode_t mode, int& reason)
{
    const std::string folder = directoryOf(file->finalPath);
    const std::string name = baseNameOf(file->finalPath);
    const InterruptsHeld held;
    int fd = -1;
    bool named = !unnamedFilesLinkable || heldDescriptors + descriptorReserve >= descriptorLimit;
    if (!named) {
        fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        // Kernels and file systems without unnamed files refuse the flag.
        named = fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL);
        if (fd >= 0) {
            ++heldDescriptors;
            file->fd = fd;
            file->procPath = strdup(("/proc/self/fd/" + std::to_string(fd)).c_str());
            file->tempPath = strdup(hiddenName(folder, name).c_str());
        }
    }
    if (named) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::free(file->tempPath);
            file->tempPath = strdup(hiddenName(folder, name).c_str());
            fd = open(file->tempPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0 || errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        reason = errno;
        return -1;
    }
    publish(file);
    return fd;
}

// Gives up a temporary file that was not completed.
void dropTemporary(PendingFile* file, int writeFd)
{
    file->state.store(fileSettled);
    if (file->fd >= 0) {
        closeHeld(file->fd);
    } else {
        close(writeFd);
        if (file->tempPath != nullptr)
            unlink(file->tempPath);
    }
}

// Whether the folder's sticky bit keeps this user from renaming over the
// file: only the file's owner, the folder's owner and root may, as in /tmp.
bool stickyFolderForbids(const std::string& finalPath, const struct stat& existing)
{
    struct stat folder {};
    const uid_t user = geteuid();
    return stat(directoryOf(finalPath).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
           user != 0 && existing.st_uid != user && folder.st_uid != user;
}

// The note of a file written in place: why, and the system's reason where
// there is one (0: none).
std::string writtenInPlaceNote(const std::string& name, const std::string& why, int reason)
{
    return outputName(name) + " was written in place, not replaced atomically: " + why +
           (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string());
}

}  // namespace

std::string hiddenName(const std::string& folder, const std::string& name)
{
    static std::mt19937 random{std::random_device{}()};
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t longestName = 255;
    std::string hidden = "." + name.substr(0, longestName - 8) + ".";
    for (int i = 0; i < 6; ++i)
        hidden += letters[random() % (sizeof letters - 1)];
    return folder + "/" + hidden;
}

int openScratch(int& reason)
{
    const std::string folder = scratchFolder();
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        const InterruptsHeld held;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = hiddenName(folder, "zorvel-peel");
            fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                unlink(name.c_str());
                break;
            }
            if (errno != EEXIST)
                break;
        }
    }
    if (fd < 0)
        reason = errno;
    else
        ++heldDescriptors;
    return fd;
}

bool stageFile(const std::string& name, const std::string& finalPath, const struct stat* existing,
               const OutputWriter& write, int& reason)
{
    std::string note;
    if (existing != nullptr) {
        // A file this user may not write is refused, as ">" refuses it,
        // even where the folder would let a new file take its name.
        if (access(finalPath.c_str(), W_OK) != 0) {
            reason = errno;
            return false;
        }
        if (stickyFolderForbids(finalPath, *existing))
            note = writtenInPlaceNote(name, "its folder is sticky and it is another user's", EPERM);
        // A new file would take this name alone and leave the other names
        // with the old contents; ">" writes through every name.
        else if (existing->st_nlink > 1)
            note = writtenInPlaceNote(name, "it has other hard links, which are to show the new contents too", 0);
    }

    PendingFile* file = nullptr;
    int writeFd = -1;
    if (note.empty()) {
        const Placement placement = existing != nullptr ? Placement::replace : Placement::create;
        file = newEntry(name, finalPath, placement);
        // A new name gets 0666 less the umask (or the folder's default
        // access list), as any new file; a replacement starts private and
        // takes the old file's attributes before it is written.
        writeFd = openTemporary(file, existing != nullptr ? 0600 : 0666, reason);
        std::string what;
        int attributeReason = 0;
        if (writeFd < 0) {
            forgetEntry(file);
            if (existing == nullptr || (reason != EACCES && reason != EPERM))
                return false;
            note = writtenInPlaceNote(name, "cannot make a new file in its folder", reason);
            file = nullptr;
        } else if (existing != nullptr &&
                   !copyFileAttributes(finalPath, writeFd, what, attributeReason)) {
            dropTemporary(file, writeFd);
            note = writtenInPlaceNote(name, "a new file cannot keep " + what, attributeReason);
            file = nullptr;
        }
    }
    if (file == nullptr) {
        file = newEntry(name, finalPath, Placement::inPlace);
        file->note = note;
        file->fd = writeFd = openScratch(reason);
        if (writeFd < 0) {
            forgetEntry(file);
            return false;
        }
        // Listed with the others, though no handler needs to clean up after
        // a file that has no name.
        publish(file);
    }

    bool written = fill(writeFd, write, reason);
    // What is linked into place is on the disk first, so that a crash
    // cannot leave the name with an empty file.
    if (written && file->placement != Placement::inPlace && fsync(writeFd) != 0) {
        written = false;
        reason = errno;
    }
    struct stat made {};
    if (existing != nullptr && file->placement == Placement::inPlace)
        made = *existing;
    else
        fstat(writeFd, &made);
    file->device = made.st_dev;
    file->inode = made.st_ino;
    if (file->fd < 0 && close(writeFd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        if (file->fd < 0)
            unlink(file->tempPath);
        file->state.store(fileSettled);
        closeHeld(file->fd);
        return false;
    }
    file->state.store(fileComplete);
    stagedFiles.push_back(file);
    return true;
}

}  // namespace outputFiles
