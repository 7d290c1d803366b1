// The viewer's standard streams at start-up: closed ones are filled with
// /dev/null before anything else can take their numbers, and the prompt
// reaches a pipe that is full once it is read, without holding up the caller
// and without changing the descriptor's flags. Each case runs in a child
// process, whose standard streams it may close or replace; the child's exit
// code is its result (0: all well, 10 + n: check n failed).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "app/startupStreams.h"
#include "inChild.h"

namespace {

std::string linkOf(int fd)
{
    char target[256] = {};
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, std::size_t(length)) : "";
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Fills the pipe through its own descriptor, made non-blocking for that
// only; the bytes written, or 0 when it cannot.
std::size_t fillPipe(int writeEnd)
{
    const int flags = fcntl(writeEnd, F_GETFL);
    if (flags < 0 || fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK) != 0)
        return 0;
    // Whole pages while they fit, then byte by byte into the last one.
    const std::string block(4096, 'x');
    std::size_t filled = 0;
    for (ssize_t written; (written = write(writeEnd, block.data(), block.size())) > 0;)
        filled += std::size_t(written);
    for (; write(writeEnd, block.data(), 1) == 1; ++filled) {
    }
    const bool full = errno == EAGAIN;
    return fcntl(writeEnd, F_SETFL, flags) == 0 && full ? filled : 0;
}

const char* const prompt = "\n PRESS 'a' TO START ANIMATION \n";

}  // namespace

TEST(StartupStreams, ClosedStreamsGetDevNullAndOpenOnesStayAsTheyWere)
{
    const struct {
        const char* what;
        bool closed[3];
    } cases[] = {
        {"all three closed", {true, true, true}},
        {"standard output closed", {false, true, false}},
        {"standard input and error closed", {true, false, true}},
        {"none closed", {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int result = inChild([&] {
            struct stat before[3] {};
            for (int fd = 0; fd <= 2; ++fd) {
                if (c.closed[fd])
                    close(fd);
                else if (fstat(fd, &before[fd]) != 0)
                    return 10;
            }
            openClosedStandardStreams();
            for (int fd = 0; fd <= 2; ++fd) {
                struct stat now {};
                if (fstat(fd, &now) != 0)
                    return 11;
                if (c.closed[fd] ? linkOf(fd) != "/dev/null" : !sameFile(now, before[fd]))
                    return 12;
            }
            // The next file opened gets a number of its own.
            const int next = open("/dev/zero", O_RDONLY);
            return next > 2 ? 0 : 13;
        });
        EXPECT_EQ(result, 0) << "10: no stream to compare; 11: a stream is closed; 12: a stream is "
                                "not what it should be; 13: a new file took a stream's number";
    }
}

// The reader of the pipe reads nothing yet: the caller goes on, the prompt
// arrives behind what filled the pipe once the reader reads, and the
// descriptor's flags (shared with whoever started the program) are those it
// had.
TEST(StartupStreams, AFullPipeDoesNotHoldUpTheCallerAndGetsThePromptOnceRead)
{
    const int result = inChild([] {
        alarm(120);  // whatever happens, the child ends
        int ends[2];
        std::size_t filled = 0;
        if (pipe(ends) != 0 || (filled = fillPipe(ends[1])) == 0 || dup2(ends[1], STDOUT_FILENO) < 0)
            return 10;
        close(ends[1]);
        const int flags = fcntl(STDOUT_FILENO, F_GETFL);
        if (writeWithoutHoldingUp(prompt, 100))
            return 11;  // finished: the pipe was not full
        if (fcntl(STDOUT_FILENO, F_GETFL) != flags)
            return 12;
        // Read: the filler, then the prompt, once the writer gets to it.
        const std::size_t expected = filled + std::string(prompt).size();
        std::string read;
        char buffer[65536];
        for (ssize_t got; read.size() < expected && (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            read.append(buffer, std::size_t(got));
        return read == std::string(filled, 'x') + prompt ? 0 : 13;
    });
    EXPECT_EQ(result, 0) << "10: no full pipe; 11: the call waited for the write; 12: flags "
                            "changed; 13: not the filler and then the prompt";
}

TEST(StartupStreams, StreamsThatTakeThePromptAtOnceHaveItWhenTheCallReturns)
{
    const struct {
        const char* what;
        bool readerGone;
    } cases[] = {{"a pipe with room", false}, {"a pipe whose reader has gone", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int result = inChild([&] {
            std::signal(SIGPIPE, SIG_IGN);  // as the viewer does
            int ends[2];
            if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0)
                return 10;
            close(ends[1]);
            if (c.readerGone)
                close(ends[0]);
            // However long the machine takes: the result says whether the
            // write finished within the wait.
            if (!writeWithoutHoldingUp(prompt, 60000))
                return 11;
            if (c.readerGone)
                return 0;
            char buffer[256] = {};
            const ssize_t got = read(ends[0], buffer, sizeof buffer);
            return got > 0 && std::string(buffer, std::size_t(got)) == prompt ? 0 : 12;
        });
        EXPECT_EQ(result, 0) << "10: no pipe; 11: not written within the wait; 12: not the prompt";
    }
}
