// A recording stand-in for the GL, GLU and GLUT functions the viewer calls.
//
// Test binaries link this in place of libGL, libGLU and libglut: every call is
// appended to a log that tests read back, and nothing is drawn. Because only
// the functions the viewer is meant to use are defined here, a call to any
// other GL function fails to link.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct GlCall {
    const char* name;             // the function's name, e.g. "glVertex3f"
    std::array<double, 6> args;   // its numeric arguments, in order; arrays flattened
    int argCount;
    double arg(int index) const { return args[static_cast<std::size_t>(index)]; }
};

// Everything recorded since the last clearGlCalls().
const std::vector<GlCall>& glCalls();
void clearGlCalls();

// While false, calls are counted but not stored (for long runs).
void setGlRecording(bool on);
std::size_t glCallCount();

// Names of the recorded calls, in order.
std::vector<std::string> glCallNames();
// How many recorded calls have this name.
std::size_t countGlCalls(const char* name);

// What GLUT was given.
struct GlutRegistrations {
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*special)(int, int, int) = nullptr;
    void (*reshape)(int, int) = nullptr;
    void (*idle)() = nullptr;
    void (*display)() = nullptr;
    std::string windowTitle;
    std::vector<std::string> initArgs;  // argv as glutInit saw it
};
GlutRegistrations& glutRegistrations();
