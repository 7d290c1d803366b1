#include "outputStreams.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "outputTarget.h"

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

}  // namespace outputFiles
