#include "pendingFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace outputFiles {

std::atomic<PendingFile*> pendingFiles{nullptr};
std::vector<PendingFile*> stagedFiles;
long heldDescriptors = 0;
long descriptorLimit = 1024;
bool unnamedFilesLinkable = false;

void closeHeld(int& fd)
{
    if (fd < 0)
        return;
    close(fd);
    fd = -1;
    --heldDescriptors;
}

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

void forgetEntry(PendingFile* file)
{
    std::free(file->finalPath);
    std::free(file->tempPath);
    std::free(file->procPath);
    delete file;
}

void settle(PendingFile* file)
{
    file->state.store(fileSettled);
    if (!file->placed && file->fd < 0 && file->tempPath != nullptr)
        unlink(file->tempPath);
    closeHeld(file->fd);
    closeHeld(file->previousFd);
}

namespace {

constexpr int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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

}  // namespace

std::atomic<bool> placeNoneOnInterrupt{false};

sigset_t interruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : interruptSignals)
        sigaddset(&set, signalNumber);
    return set;
}

InterruptsHeld::InterruptsHeld()
{
    const sigset_t interrupts = interruptSet();
    pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
}

InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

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

}  // namespace outputFiles
