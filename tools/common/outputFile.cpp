#include "outputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "fileAttributes.h"
#include "outputTarget.h"

namespace {

// ---------------------------------------------------------------------------
// Pending files, readable from a signal handler.
//
// A file's new contents are written to a temporary file first. On Linux that
// file has no name at all (O_TMPFILE): it is only linked into place once
// complete, and vanishes with the process if anything, even SIGKILL, ends it
// before. Where a file system cannot make such files, or descriptors run
// short, it is a hidden file beside the target, removed by the interrupt
// handler.
//
// The handler may run at any moment, in any thread (the shot tool's renderer
// has threads of its own), so it reads only what is published whole: a list
// linked through atomics, newest first, whose entries are never freed while
// the process lives, and a state per entry that both sides change with one
// atomic operation. Paths are plain C strings made before the entry is
// published. The list grows by one entry per file written (a few thousand
// at most), so keeping settled entries costs little.

enum : int { fileWriting, fileComplete, fileSettled };

// How a complete file takes its name: linked or renamed to a name that did
// not exist, renamed over an existing file, or copied into the existing file
// (which keeps everything it is but its contents).
enum class Placement { create, replace, inPlace };

struct PendingFile {
    // Read by the handler; fixed before the entry is published.
    Placement placement = Placement::create;
    int fd = -1;               // the unnamed file, open until placed; -1 for a named one
    char* procPath = nullptr;  // "/proc/self/fd/N" of fd: the name it can be linked from
    char* tempPath = nullptr;  // the named temporary file, or the hidden name an
                               // unnamed one is linked at on its way over a file
    char* finalPath = nullptr; // the target, links followed
    std::atomic<int> state{fileWriting};
    PendingFile* next = nullptr;

    // The run's own bookkeeping.
    std::string name;           // the path as given, for messages
    std::string note;           // why it is written in place
    dev_t device = 0;           // the file that holds the new contents at
    ino_t inode = 0;            //   finalPath once placed
    bool placed = false;        // finalPath changed
    bool created = false;       //   from no file at all
    int previousFd = -1;        // what finalPath held before, for putting it back
};

std::atomic<PendingFile*> pendingFiles{nullptr};
// This run's files not yet settled, oldest first: the order of commit.
std::vector<PendingFile*> stagedFiles;
// Notes of the files the last commit wrote in place.
std::vector<std::string> outputNotes;

// Descriptors this routine keeps open (unnamed files, contents set aside),
// and how many it may: the rest of the process's limit stays free for the
// libraries and for the commit's own.
long heldDescriptors = 0;
long descriptorLimit = 1024;
constexpr long descriptorReserve = 64;
bool unnamedFilesLinkable = false;

constexpr int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Set for files that only make sense together: an interrupt places none.
std::atomic<bool> placeNoneOnInterrupt{false};

// A complete file goes in place from the handler as the commit would put it,
// but with nothing kept aside: an interrupted run keeps what it finished.
void placeOnInterrupt(const PendingFile& file)
{
    if (file.placement == Placement::inPlace)
        return;  // its copy lives in a descriptor and goes with the process
    if (file.fd < 0) {
        if (rename(file.tempPath, file.finalPath) != 0)
            unlink(file.tempPath);
        return;
    }
    if (file.placement == Placement::create &&
        linkat(AT_FDCWD, file.procPath, AT_FDCWD, file.finalPath, AT_SYMLINK_FOLLOW) == 0)
        return;
    if (linkat(AT_FDCWD, file.procPath, AT_FDCWD, file.tempPath, AT_SYMLINK_FOLLOW) == 0 &&
        rename(file.tempPath, file.finalPath) != 0)
        unlink(file.tempPath);
}

// Temporary files of unfinished files go; finished ones are put in place, as
// the run would have; then the signal ends the process with its usual status.
void onInterrupt(int signalNumber)
{
    const int savedErrno = errno;
    const bool placeComplete = !placeNoneOnInterrupt.load();
    for (PendingFile* file = pendingFiles.load(); file != nullptr; file = file->next) {
        const int state = file->state.exchange(fileSettled);
        if (state == fileComplete && placeComplete)
            placeOnInterrupt(*file);
        else if (state != fileSettled && file->fd < 0 && file->tempPath != nullptr)
            unlink(file->tempPath);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signalNumber, &standard, nullptr);
    // Blocked until this handler returns, then delivered with the default
    // action.
    raise(signalNumber);
    errno = savedErrno;
}

sigset_t interruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : interruptSignals)
        sigaddset(&set, signalNumber);
    return set;
}

// The interrupts wait while it lives: no handler can fall between the steps
// of making or placing a file.
struct InterruptsHeld {
    sigset_t previous;
    InterruptsHeld()
    {
        const sigset_t interrupts = interruptSet();
        pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
    }
    ~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// Once, before the first file: the interrupt handler (not for a signal the
// process was started with ignored, as under nohup or in a background job),
// errors in place of SIGPIPE and SIGXFSZ, and as many descriptors as the
// process may have, one for each unnamed file of a long run.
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

    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        if (limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                getrlimit(RLIMIT_NOFILE, &limit);
        }
        descriptorLimit = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1u << 30
                              ? 1L << 30
                              : static_cast<long>(limit.rlim_cur);
    }
    // An unnamed file is linked through its name under /proc.
    unnamedFilesLinkable = access("/proc/self/fd", X_OK) == 0;
}

// ---------------------------------------------------------------------------
// Names and scratch files

// A hidden name in folder for a file of the given name: ".NAME.XXXXXX", the
// name shortened where the whole would be longer than a file name may be.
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

// Where contents are set aside that have no place of their own.
std::string scratchFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A private file in the scratch folder that no other name leads to: unnamed
// where the file system allows, or else named and its name removed at once
// (signals held in between).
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

void closeHeld(int& fd)
{
    if (fd < 0)
        return;
    close(fd);
    fd = -1;
    --heldDescriptors;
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

// Copies everything in from (from its start, whatever its position) to the
// position of to.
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

// A descriptor the program was started with, written where it stands.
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

// ---------------------------------------------------------------------------
// Staging

// A new entry for a file written to finalPath, published to the handler at
// once unless it is written in place (its copy needs no handler).
PendingFile* newEntry(const std::string& name, const std::string& finalPath, Placement placement)
{
    auto* file = new PendingFile;
    file->placement = placement;
    file->name = name;
    file->finalPath = strdup(finalPath.c_str());
    return file;
}

void publish(PendingFile* file)
{
    file->next = pendingFiles.load();
    pendingFiles.store(file);
}

// An entry that never got a file, and so was never published.
void forgetEntry(PendingFile* file)
{
    std::free(file->finalPath);
    std::free(file->tempPath);
    std::free(file->procPath);
    delete file;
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

std::string writtenInPlaceNote(const std::string& name, const std::string& why, int reason)
{
    return outputName(name) + " was written in place, not replaced atomically: " + why + ": " +
           std::strerror(reason);
}

// Writes the new contents of the regular file (or new name) finalPath to a
// temporary file and leaves it pending. An existing file is replaced by a
// new one with its owner, mode and attributes where that can be done;
// where it cannot, its new contents wait in a scratch file to be copied into
// it, as the shell's ">" would write it.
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

// ---------------------------------------------------------------------------
// Committing and taking back

bool sameFile(const std::string& path, dev_t device, ino_t inode)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// The file at finalPath, open to be read later, even once another takes
// its name; -1 when it cannot be read (then it cannot be put back).
int keepPrevious(const char* finalPath)
{
    if (heldDescriptors + 1 >= descriptorLimit)
        return -1;
    const int fd = open(finalPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(fd);
        return -1;
    }
    if (fd >= 0)
        ++heldDescriptors;
    return fd;
}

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

// Copies the new contents into the existing file, a copy of what it held
// set aside first.
bool copyIntoPlace(PendingFile* file, int& reason)
{
    int previous = keepPrevious(file->finalPath);
    if (previous >= 0) {
        int scratchReason = 0;
        file->previousFd = openScratch(scratchReason);
        if (file->previousFd >= 0 && !copyContents(previous, file->previousFd, scratchReason))
            closeHeld(file->previousFd);
        closeHeld(previous);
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

// Puts one complete file in place.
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

// Gives finalPath back what it held before this run, where it changed.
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

// Ends a file's part in the run: its descriptors closed, its temporary file
// removed where it was not placed.
void settle(PendingFile* file)
{
    file->state.store(fileSettled);
    if (!file->placed && file->fd < 0 && file->tempPath != nullptr)
        unlink(file->tempPath);
    closeHeld(file->fd);
    closeHeld(file->previousFd);
}

}  // namespace

bool isStreamOutput(const std::string& path)
{
    struct stat status {};
    return namedDescriptor(path) >= 0 ||
           (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode));
}

bool checkOutputTarget(const std::string& path, std::string& error)
{
    struct stat status {};
    if (namedDescriptor(path) >= 0 || stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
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
    if (const int fd = namedDescriptor(path); fd >= 0) {
        // A stream already open is not this program's to close.
        written = writeToDescriptor(fd, write, reason);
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
                written = stageFile(path, finalPath, &target, write, reason);
            else
                written = writeInPlace(path, target, write, reason);
        }
    } else if (errno != ENOENT) {
        reason = errno;
    } else if (followLinks(path, finalPath, reason)) {
        // A new name, or a link to one: the link's target is made.
        written = stageFile(path, finalPath, nullptr, write, reason);
    }
    if (!written)
        error = "cannot write " + outputName(path) + ": " + std::strerror(reason);
    return written;
}

void placeNoOutputOnInterrupt()
{
    placeNoneOnInterrupt.store(true);
}

bool commitOutputs(std::string& error)
{
    const InterruptsHeld held;
    outputNotes.clear();
    std::size_t failed = stagedFiles.size();
    int reason = 0;
    for (std::size_t i = 0; i < stagedFiles.size(); ++i) {
        PendingFile* file = stagedFiles[i];
        // Claimed before it is placed: an interrupt in another thread
        // leaves it to this loop.
        if (file->state.exchange(fileSettled) != fileComplete)
            continue;
        if (!placeFile(file, reason)) {
            failed = i;
            break;
        }
    }
    if (failed == stagedFiles.size()) {
        for (PendingFile* file : stagedFiles) {
            if (!file->note.empty())
                outputNotes.push_back(file->note);
            settle(file);
        }
        stagedFiles.clear();
        return true;
    }

    // All or nothing: what this run changed so far is put back, and the
    // message names every file where that could not be done.
    error = "cannot write " + outputName(stagedFiles[failed]->name) + ": " + std::strerror(reason);
    std::string notPutBack;
    for (std::size_t i = 0; i <= failed; ++i)
        if (!putBack(stagedFiles[i]))
            notPutBack += (notPutBack.empty() ? "" : ", ") + outputName(stagedFiles[i]->name);
    if (!notPutBack.empty())
        error += "; already replaced and not put back: " + notPutBack;
    discardOutputs();
    return false;
}

void discardOutputs()
{
    for (PendingFile* file : stagedFiles)
        settle(file);
    stagedFiles.clear();
}

bool writeOutput(const std::string& path, const OutputWriter& write, std::string& error)
{
    return stageOutput(path, write, error) && commitOutputs(error);
}

std::vector<std::string> takeOutputNotes()
{
    std::vector<std::string> notes;
    notes.swap(outputNotes);
    return notes;
}
