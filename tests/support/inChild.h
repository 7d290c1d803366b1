// A check run in a child process, for tests that set limits or replace
// standard streams that the test binary itself must keep.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

// Runs check in a child process; the child's exit code is its result (0: all
// well). Returns it, or 99 when the child could not be run, or 100 + the
// signal that ended the child.
template <class Check>
int inChild(Check check)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(check());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 99;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}
