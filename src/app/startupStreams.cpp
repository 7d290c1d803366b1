#include "app/startupStreams.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// A write on its way. Shared by the caller and the writer until both are
// done with it; the last one frees it. Guarded by writesLock, a plain C
// object with no destructor, so that exit() (Escape) leaves it as it is
// under a writer still blocked in write().
struct PendingWrite {
    std::string text;
    bool finished = false;
    int owners = 2;
};
pthread_mutex_t writesLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t writeFinished = PTHREAD_COND_INITIALIZER;

// The caller or the writer is done with pending.
void release(PendingWrite* pending)
{
    if (--pending->owners == 0)
        delete pending;
}

// Everything of text to descriptor 1, or as much as it takes before an error.
void writeAll(const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(STDOUT_FILENO, text, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

void* writeInBackground(void* argument)
{
    auto* pending = static_cast<PendingWrite*>(argument);
    writeAll(pending->text.data(), pending->text.size());
    pthread_mutex_lock(&writesLock);
    pending->finished = true;
    pthread_cond_broadcast(&writeFinished);
    release(pending);
    pthread_mutex_unlock(&writesLock);
    return nullptr;
}

}  // namespace

void openClosedStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: fd itself, the ones below being open.
        const int opened = open("/dev/null", O_RDWR | O_NOCTTY);
        if (opened >= 0 && opened != fd)
            close(opened);
    }
}

bool writeWithoutHoldingUp(const char* text, int waitMilliseconds)
{
    // A regular file takes the text at once, whoever reads it or not.
    struct stat output {};
    if (fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode)) {
        writeAll(text, std::strlen(text));
        return true;
    }
    auto* pending = new PendingWrite{text};
    // A small stack: the thread does one write, and may live as long as the
    // process while the pipe stays full.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t writer;
    const bool started = pthread_create(&writer, &attributes, writeInBackground, pending) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        writeAll(pending->text.data(), pending->text.size());
        delete pending;
        return true;
    }

    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    const long nanoseconds = deadline.tv_nsec + (waitMilliseconds % 1000) * 1000000L;
    deadline.tv_sec += waitMilliseconds / 1000 + nanoseconds / 1000000000L;
    deadline.tv_nsec = nanoseconds % 1000000000L;
    pthread_mutex_lock(&writesLock);
    int waited = 0;
    while (!pending->finished && waited == 0)
        waited = pthread_cond_timedwait(&writeFinished, &writesLock, &deadline);
    const bool finished = pending->finished;
    release(pending);
    pthread_mutex_unlock(&writesLock);
    return finished;
}
