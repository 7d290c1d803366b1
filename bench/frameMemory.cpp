// How much memory the GL driver takes to draw a frame, beyond the grids.
//
// Before every build a key makes, the viewer checks that the new mesh leaves
// the driver room to draw it (src/memory/meshRoom.h). The driver's share is
// measured here, under the real renderer: Mesa's llvmpipe in a GLUT window
// (on Xvfb without a display).
//
// Each density and drawing mode is measured in a process of its own (a
// re-execution of this binary), because the kernel's peak figures only ever
// grow. The child starts up as the viewer does (allocator settings, window,
// lights, reshape, the default mesh), draws its first frames, presses the keys
// of the drawing mode ("p" outlines, "q" quad strips, "f" flat shading, "l"
// the centre light) and draws again: the driver's threads, shaders and
// buffers for the default mesh then exist, as in a viewer that has been
// running. Then it builds the mesh of the density, reads its address space
// (VmSize) and resident memory (VmRSS) from /proc/self/status, clears the
// resident peak (/proc/self/clear_refs) and draws frames of that mesh. Their
// peaks (VmPeak, VmHWM) beyond what the process had after the build are the
// driver's need for such a frame: the grids are already counted in the size
// after the build. The first frame of the process is measured the same way,
// before it.
//
// Options: --density=BxS[,BxS...] (bands x slices), --states=K[,K...] (keys
// of the drawing modes, "-" for none), --size=WxH (of the window, 620x160),
// --frames=N (frames drawn each time, 3). Output: one line per density and
// mode, in MiB.
#include <GL/gl.h>
#include <GL/glut.h>
#include <GL/freeglut_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "memory/heapTuning.h"
#include "app/camera.h"
#include "app/sceneState.h"
#include "app/startup.h"
#include "input/keyboard.h"
#include "mesh/peelMesh.h"
#include "render/display.h"

namespace {

struct Density {
    std::int32_t bands;
    std::int32_t slices;
};

const char* const defaultDensities =
    "72x96,144x192,243x48,36x1200,288x384,576x768,720x960";
// The drawing modes, each reached by its keys from start-up: filled (the
// default), outlines, outlines of quad strips, quad strips, flat shading,
// the centre light.
const char* const defaultStates = "-,p,pq,q,f,l";

struct Status {
    long long size, peak, resident, residentPeak;  // kB, as the kernel reports them
};

Status readStatus()
{
    Status s{};
    std::ifstream in("/proc/self/status");
    std::string name;
    long long value = 0;
    while (in >> name) {
        if (name == "VmSize:" && in >> value)
            s.size = value;
        else if (name == "VmPeak:" && in >> value)
            s.peak = value;
        else if (name == "VmRSS:" && in >> value)
            s.resident = value;
        else if (name == "VmHWM:" && in >> value)
            s.residentPeak = value;
        in.ignore(1 << 16, '\n');
    }
    return s;
}

void clearResidentPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void drawFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        display();
        glFinish();
        glutMainLoopEvent();
    }
}

double mib(long long kb)
{
    return static_cast<double>(kb) / 1024.0;
}

struct Size {
    int width = windowWidth, height = windowHeight;
};

int measure(const Density& d, const std::string& state, const Size& size, int frames, int argc,
            char** argv)
{
    keepFreedHeapMemory();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(windowX, windowY);
    glutInitWindowSize(size.width, size.height);
    glutCreateWindow("Zorvel Peel frame memory");
    setUpLightingAndProjection(size.width, size.height);
    glutDisplayFunc([] {});
    buildPeelMeshFromSettings();
    const Status beforeFirst = readStatus();
    clearResidentPeak();
    drawFrames(1);
    const Status afterFirst = readStatus();
    drawFrames(frames - 1);
    for (char key : state) {
        keyboard(static_cast<unsigned char>(key), 0, 0);
        drawFrames(frames);
    }
    const Status warm = readStatus();

    bandCount = d.bands;
    sliceCount = d.slices;
    buildPeelMeshFromSettings();
    const Status built = readStatus();
    clearResidentPeak();
    drawFrames(frames);
    const Status after = readStatus();
    // A peak from start-up above the size after the build hides the frame's
    // own peak unless the frame goes beyond it: then measure again.
    if (built.peak > built.size && after.peak == built.peak)
        return 3;
    const long long entries = gridEntries(d.bands, d.slices);
    std::printf("density=%dx%d mode=%s entries=%lld grids_mib=%.1f frame_address_mib=%.1f "
                "frame_resident_mib=%.1f bytes_per_entry=%.0f first_frame_address_mib=%.1f "
                "first_frame_resident_mib=%.1f\n",
                d.bands, d.slices, state.empty() ? "-" : state.c_str(), entries,
                mib(built.resident - warm.resident), mib(after.peak - built.size),
                mib(after.residentPeak - built.resident),
                1024.0 * double(after.peak - built.size) / double(entries),
                mib(afterFirst.peak - beforeFirst.size),
                mib(afterFirst.residentPeak - beforeFirst.resident));
    std::fflush(stdout);
    return 0;
}

std::vector<Density> parseDensities(const std::string& text)
{
    std::vector<Density> list;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        Density d{};
        if (std::sscanf(item.c_str(), "%dx%d", &d.bands, &d.slices) == 2 && d.bands >= 3 &&
            d.slices >= 24)
            list.push_back(d);
    }
    return list;
}

std::vector<std::string> parseStates(const std::string& text)
{
    std::vector<std::string> list;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        list.push_back(item == "-" ? "" : item);
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string densities = defaultDensities;
    std::string states = defaultStates;
    int frames = 3;
    Size size;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--density=", 0) == 0)
            densities = a.substr(10);
        else if (a.rfind("--states=", 0) == 0)
            states = a.substr(9);
        else if (a.rfind("--frames=", 0) == 0)
            frames = std::atoi(a.c_str() + 9);
        else if (a.rfind("--size=", 0) == 0)
            std::sscanf(a.c_str() + 7, "%dx%d", &size.width, &size.height);
        else if (a == "--child")
            child = true;
    }
    if (frames < 1)
        frames = 1;
    const std::vector<Density> densityList = parseDensities(densities);
    const std::vector<std::string> stateList = parseStates(states);
    if (child)
        return densityList.size() == 1 && stateList.size() == 1
                   ? measure(densityList[0], stateList[0], size, frames, argc, argv)
                   : 2;

    int status = 0;
    for (const Density& d : densityList)
        for (const std::string& state : stateList) {
          for (int attempt = 0; attempt < 5; ++attempt) {
            std::fflush(stdout);
            const pid_t pid = fork();
            if (pid == 0) {
                const std::string args[] = {
                    "--density=" + std::to_string(d.bands) + "x" + std::to_string(d.slices),
                    "--states=" + (state.empty() ? std::string("-") : state),
                    "--frames=" + std::to_string(frames),
                    "--size=" + std::to_string(size.width) + "x" + std::to_string(size.height)};
                execl("/proc/self/exe", argv[0], "--child", args[0].c_str(), args[1].c_str(),
                      args[2].c_str(), args[3].c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            int childStatus = 0;
            if (pid > 0 && waitpid(pid, &childStatus, 0) == pid && WIFEXITED(childStatus) &&
                WEXITSTATUS(childStatus) == 3)
                continue;  // masked by a start-up peak: once more
            if (pid < 0 || !WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) {
                std::fprintf(stderr, "frame_memory: the measurement of %dx%d (%s) failed\n",
                             d.bands, d.slices, state.c_str());
                status = 1;
            }
            break;
          }
        }
    return status;
}
