#include "outputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Pending temporary files, readable from a signal handler.
//
// The handler may run at any moment, in any thread (the shot tool's renderer
// has threads of its own), so it reads only what is published whole: a list
// linked through atomics, newest first, whose entries are never freed while
// the process lives, and a state per entry that both sides change with one
// atomic operation. Paths are plain C strings made before the entry is
// published. The list grows by one entry per file written (a few thousand
// at most), so keeping settled entries costs little.

enum : int { fileWriting, fileComplete, fileSettled };

struct PendingFile {
    char* tempPath;    // hidden name beside finalPath
    char* finalPath;   // the target, links followed
    std::string name;  // the path as given, for messages (not read by the handler)
    std::atomic<int> state{fileWriting};
    PendingFile* next = nullptr;
};

std::atomic<PendingFile*> pendingFiles{nullptr};
// This run's files not yet settled, oldest first: the order of commit.
std::vector<PendingFile*> stagedFiles;

constexpr int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Temporary files of unfinished files go; finished ones are put in place, as
// the run would have; then the signal ends the process with its usual status.
void onInterrupt(int signalNumber)
{
    for (PendingFile* file = pendingFiles.load(); file != nullptr; file = file->next) {
        const int state = file->state.exchange(fileSettled);
        if (state == fileWriting)
            unlink(file->tempPath);
        else if (state == fileComplete)
            rename(file->tempPath, file->finalPath);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signalNumber, &standard, nullptr);
    // Blocked until this handler returns, then delivered with the default
    // action.
    raise(signalNumber);
}

sigset_t interruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : interruptSignals)
        sigaddset(&set, signalNumber);
    return set;
}

// Once, before the first file: the interrupt handler (not for a signal the
// process was started with ignored, as under nohup or in a background job),
// and errors in place of SIGPIPE and SIGXFSZ.
void guardSignals()
{
    static bool guarded = false;
    if (guarded)
        return;
    guarded = true;
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_mask = interruptSet();
    for (const int signalNumber : interruptSignals) {
        struct sigaction previous {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signalNumber, &action, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Paths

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

// Follows path while it is a symbolic link, as the system would (40 links at
// most), and gives the name it ends on, which may not exist. A relative link
// is taken from the link's own directory.
bool followLinks(std::string path, std::string& resolved, int& reason)
{
    for (int links = 0; links <= 40; ++links) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            resolved = path;
            return true;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            reason = errno;
            return false;
        }
        if (static_cast<std::size_t>(length) == target.size()) {
            reason = ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
    }
    reason = ELOOP;
    return false;
}

// ---------------------------------------------------------------------------
// Writing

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

// Runs write() on a stream over fd and flushes it; the descriptor stays open.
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

// Writes a complete temporary file beside finalPath and leaves it pending.
bool writePending(const std::string& name, const std::string& finalPath, mode_t mode,
                  const OutputWriter& write, int& reason)
{
    const std::string pattern = directoryOf(finalPath) + "/." + baseNameOf(finalPath) + ".XXXXXX";
    auto* file = new PendingFile;
    file->tempPath = strdup(pattern.c_str());
    file->finalPath = strdup(finalPath.c_str());
    file->name = name;

    // The file is published in the same breath as it is made, so that no
    // interrupt (in this thread) can fall between the two.
    sigset_t interrupts = interruptSet();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
    const int fd = mkostemp(file->tempPath, O_CLOEXEC);
    reason = errno;
    if (fd >= 0) {
        file->next = pendingFiles.load();
        pendingFiles.store(file);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) {
        std::free(file->tempPath);
        std::free(file->finalPath);
        delete file;
        return false;
    }

    // mkstemp makes the file private. Some file systems cannot keep modes;
    // the file is written all the same.
    fchmod(fd, mode);
    bool written = fill(fd, write, reason);
    if (written && fsync(fd) != 0) {
        written = false;
        reason = errno;
    }
    if (close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        unlink(file->tempPath);
        file->state.store(fileSettled);
        return false;
    }
    file->state.store(fileComplete);
    stagedFiles.push_back(file);
    return true;
}

mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool isStreamOutput(const std::string& path)
{
    struct stat status {};
    return path == "-" ||
           (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode));
}

bool checkOutputTarget(const std::string& path, std::string& error)
{
    struct stat status {};
    if (path == "-" || stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return true;
    error = "cannot write " + outputName(path) + ": " + std::strerror(EISDIR);
    return false;
}

std::string outputName(const std::string& path)
{
    return path == "-" ? "standard output" : "'" + path + "'";
}

bool stageOutput(const std::string& path, const OutputWriter& write, std::string& error)
{
    guardSignals();
    int reason = 0;
    bool written = false;
    struct stat target {};
    std::string finalPath;
    if (path == "-") {
        // Standard output stays open: it is not this program's to close.
        written = fill(STDOUT_FILENO, write, reason);
    } else if (stat(path.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) {
            reason = EISDIR;
        } else if (!S_ISREG(target.st_mode)) {
            written = writeInPlace(path, target, write, reason);
        } else if (followLinks(path, finalPath, reason)) {
            // A link the system makes up (under /proc) may name no file that
            // could be replaced: such a file is written through the link.
            struct stat end {};
            if (lstat(finalPath.c_str(), &end) == 0 && end.st_dev == target.st_dev &&
                end.st_ino == target.st_ino)
                written = writePending(path, finalPath, target.st_mode & 0777, write, reason);
            else
                written = writeInPlace(path, target, write, reason);
        }
    } else if (errno != ENOENT) {
        reason = errno;
    } else if (followLinks(path, finalPath, reason)) {
        // A new name, or a link to one: the link's target is made.
        written = writePending(path, finalPath, newFileMode(), write, reason);
    }
    if (!written)
        error = "cannot write " + outputName(path) + ": " + std::strerror(reason);
    return written;
}

bool commitOutputs(std::string& error)
{
    for (std::size_t i = 0; i < stagedFiles.size(); ++i) {
        PendingFile* file = stagedFiles[i];
        if (rename(file->tempPath, file->finalPath) != 0) {
            error = "cannot write " + outputName(file->name) + ": " + std::strerror(errno);
            // All or nothing: this run's files already in place go too.
            for (std::size_t done = 0; done < i; ++done)
                unlink(stagedFiles[done]->finalPath);
            stagedFiles.erase(stagedFiles.begin(), stagedFiles.begin() + std::ptrdiff_t(i));
            discardOutputs();
            return false;
        }
        file->state.store(fileSettled);
    }
    stagedFiles.clear();
    return true;
}

void discardOutputs()
{
    for (PendingFile* file : stagedFiles)
        if (file->state.exchange(fileSettled) != fileSettled)
            unlink(file->tempPath);
    stagedFiles.clear();
}

bool writeOutput(const std::string& path, const OutputWriter& write, std::string& error)
{
    return stageOutput(path, write, error) && commitOutputs(error);
}
