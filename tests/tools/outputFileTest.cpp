// The tools' output routine where the scripts cannot reach it on purpose: a
// rename that fails at commit, and a signal that arrives in the middle of a
// write (raised by the writer itself, so that it falls exactly there).
#include <gtest/gtest.h>

#include <dirent.h>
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

TEST(OutputFile, ARenameThatFailsAtCommitTakesBackTheRunsFiles)
{
    ScratchDir dir;
    const int status = inChild([&] {
        std::string error;
        if (!stageOutput(dir / "a", writing("first"), error) ||
            !stageOutput(dir / "b", writing("second"), error))
            return 2;
        // Between the writing and the commit, b's name is taken by a directory.
        if (mkdir((dir / "b").c_str(), 0755) != 0 || commitOutputs(error))
            return 3;
        return error == "cannot write '" + (dir / "b") + "': Is a directory" ? 0 : 4;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(namesIn(dir.path), std::set<std::string>{"b"});
}

TEST(OutputFile, AnInterruptPutsCompleteFilesInPlaceAndRemovesTheUnfinished)
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchDir dir;
        // "done" is staged whole; the signal comes in the middle of "cut".
        const int status = inChild([&] {
            std::signal(signalNumber, SIG_DFL);  // as from a shell's foreground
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

}  // namespace
