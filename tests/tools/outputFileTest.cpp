// The tools' output routine where the scripts cannot reach it on purpose: a
// commit that fails after earlier files were replaced, a signal that arrives
// in the middle of a write (raised by the writer itself, so that it falls
// exactly there), named temporary files where descriptors run short, and a
// descriptor name that the program was not given.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "outputFile.h"

namespace {

// A scratch directory, removed with what it holds.
struct ScratchDir {
    std::string path;
    ScratchDir()
    {
        char pattern[] = "/tmp/zorvel-output-file.XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Every name in dir, hidden ones included.
std::set<std::string> namesIn(const std::string& dir)
{
    std::set<std::string> names;
    DIR* stream = opendir(dir.c_str());
    while (dirent* entry = stream ? readdir(stream) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    if (stream)
        closedir(stream);
    return names;
}

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

OutputWriter writing(const char* text)
{
    return [text](std::FILE* file) { return std::fputs(text, file) >= 0; };
}

// Runs body in a child process and gives its wait status. The routine sets
// up its signal handling once per process, so each case starts from a fresh
// one: this test process never writes through the routine itself.
int inChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

mode_t modeOf(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

void writeFile(const std::string& path, const std::string& text, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

TEST(OutputFile, AFailureAtCommitPutsBackWhatTheRunChanged)
{
    ScratchDir dir;
    writeFile(dir / "kept", "earlier", 0640);
    const int status = inChild([&] {
        std::string error;
        if (!stageOutput(dir / "kept", writing("replaced"), error) ||
            !stageOutput(dir / "made", writing("new"), error) ||
            !stageOutput(dir / "blocked", writing("third"), error))
            return 2;
        // Between the writing and the commit, the third name is taken by a
        // directory: "kept" and "made" are in place by the time it fails.
        if (mkdir((dir / "blocked").c_str(), 0755) != 0 || commitOutputs(error))
            return 3;
        return error == "cannot write '" + (dir / "blocked") + "': Is a directory" ? 0 : 4;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"blocked", "kept"}));
    EXPECT_EQ(contentsOf(dir / "kept"), "earlier");
    EXPECT_EQ(modeOf(dir / "kept"), 0640u);
}

TEST(OutputFile, AFileThatCannotBePutBackIsNamedInTheMessage)
{
    ScratchDir dir;
    // Write-only: its owner may replace it but not read what it held, so
    // nothing of it can be set aside (root reads anything: the case runs as
    // an unprivileged user).
    writeFile(dir / "unreadable", "earlier", 0200);
    const uid_t nobody = 65534;
    if (geteuid() == 0 &&
        (chown(dir.path.c_str(), nobody, nobody) != 0 || chown((dir / "unreadable").c_str(), nobody, nobody) != 0))
        GTEST_SKIP() << "cannot give the folder to the user nobody";
    const int status = inChild([&] {
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            return 5;
        std::string error;
        if (!stageOutput(dir / "unreadable", writing("replaced"), error) ||
            !stageOutput(dir / "blocked", writing("second"), error))
            return 2;
        if (mkdir((dir / "blocked").c_str(), 0755) != 0 || commitOutputs(error))
            return 3;
        return error == "cannot write '" + (dir / "blocked") +
                            "': Is a directory; already replaced and not put back: '" +
                            (dir / "unreadable") + "'"
                   ? 0
                   : 4;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"blocked", "unreadable"}));
    EXPECT_EQ(contentsOf(dir / "unreadable"), "replaced");
    EXPECT_EQ(modeOf(dir / "unreadable"), 0200u);
}

TEST(OutputFile, AnInterruptPutsCompleteFilesInPlaceAndRemovesTheUnfinished)
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ScratchDir dir;
        // "done" is staged whole; the signal comes in the middle of "cut".
        const int status = inChild([&] {
            std::signal(signalNumber, SIG_DFL);  // as from a shell's foreground
            const rlimit noCore{0, 0};            // SIGQUIT's core is not wanted
            setrlimit(RLIMIT_CORE, &noCore);
            std::string error;
            if (!stageOutput(dir / "done", writing("complete"), error))
                return 2;
            const OutputWriter cutShort = [signalNumber](std::FILE* file) {
                std::fputs("half", file);
                std::fflush(file);
                raise(signalNumber);
                return true;
            };
            stageOutput(dir / "cut", cutShort, error);
            return 3;  // lived on past the signal
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signalNumber << ": wait status " << status;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(namesIn(dir.path), std::set<std::string>{"done"}) << "signal " << signalNumber;
        EXPECT_EQ(contentsOf(dir / "done"), "complete");
    }
}

TEST(OutputFile, ASignalIgnoredAtStartStaysIgnored)
{
    ScratchDir dir;
    // As under nohup: SIGHUP changes nothing and the run completes.
    const int status = inChild([&] {
        std::signal(SIGHUP, SIG_IGN);
        std::string error;
        const OutputWriter hungUp = [](std::FILE* file) {
            raise(SIGHUP);
            return std::fputs("whole", file) >= 0;
        };
        return writeOutput(dir / "out", hungUp, error) ? 0 : 2;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(namesIn(dir.path), std::set<std::string>{"out"});
    EXPECT_EQ(contentsOf(dir / "out"), "whole");
}

TEST(OutputFile, NamedTemporaryFilesWhereDescriptorsRunShort)
{
    // With few descriptors to spare, the later files of a run are written
    // under hidden names rather than held open unnamed. Committed, or cut
    // short by an interrupt in the middle of a named one, the folder holds
    // the complete files and nothing hidden.
    for (const bool interrupted : {false, true}) {
        ScratchDir dir;
        constexpr int files = 40;
        const int status = inChild([&] {
            std::signal(SIGQUIT, SIG_DFL);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            const rlimit fewDescriptors{90, 90};
            if (setrlimit(RLIMIT_NOFILE, &fewDescriptors) != 0)
                return 5;
            std::string error;
            for (int i = 0; i < files; ++i)
                if (!stageOutput(dir / std::to_string(i), writing("whole"), error))
                    return 2;
            if (!interrupted)
                return commitOutputs(error) ? 0 : 3;
            const OutputWriter cutShort = [&](std::FILE* file) {
                std::fputs("half", file);
                std::fflush(file);
                // Hidden names beside the complete files: the routine did
                // fall back to them.
                int hidden = 0;
                for (const std::string& name : namesIn(dir.path))
                    hidden += name[0] == '.';
                if (hidden == 0)
                    _exit(6);
                raise(SIGQUIT);
                return true;
            };
            stageOutput(dir / "cut", cutShort, error);
            return 4;
        });
        if (interrupted) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
            EXPECT_EQ(WTERMSIG(status), SIGQUIT);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        std::set<std::string> expected;
        for (int i = 0; i < files; ++i)
            expected.insert(std::to_string(i));
        EXPECT_EQ(namesIn(dir.path), expected) << (interrupted ? "interrupted" : "committed");
        EXPECT_EQ(contentsOf(dir / "0"), "whole");
        EXPECT_EQ(contentsOf(dir / std::to_string(files - 1)), "whole");
    }
}

TEST(OutputFile, ADescriptorNameTheProgramWasNotGivenIsRefused)
{
    // A descriptor opened after the start belongs to the program (or a
    // library in it), not to whoever named it: its file is not written.
    ScratchDir dir;
    const int status = inChild([&] {
        const int fd = open((dir / "own").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string path = "/dev/fd/" + std::to_string(fd);
        std::string error;
        if (fd < 0 || writeOutput(path, writing("stray"), error))
            return 2;
        return error == "cannot write '" + path + "': Bad file descriptor" ? 0 : 3;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contentsOf(dir / "own"), "");
    EXPECT_EQ(namesIn(dir.path), std::set<std::string>{"own"});
}

}  // namespace
