// How long one frame takes in a real window, and what the grids and the heap
// cost it.
//
// Run without a --heap option it measures in three child processes, each a
// re-execution of this binary, one after the other: with glibc's allocator
// thresholds left alone (--heap=default), with keepFreedHeapMemory() called
// first as the viewer does (--heap=kept), and with the same thresholds set by
// mallopt() here in the bench (--heap=mallopt), which shows what the viewer's
// call is meant to achieve. Allocator settings cannot be put back reliably
// once heap memory has been handed out, hence one process for each.
//
// Each child opens a 620x160 GLUT window and starts up like the viewer
// (lights, reshape, mesh build, one line printed). Phase 1 then draws with
// display() alone, frame after frame, at the default density and at 4x and
// 16x it (double and quadruple both counts). Phase 2, in the "kept" child
// only, alternates display() frame by frame with a baseline that sends the
// same lit vertices, in the same strips, with the same GL state, from one flat
// array of normals and points in immediate mode, and checks that both draw
// the same pixels. glFinish() after each frame makes the time cover the
// renderer's real work, not just the queuing; the event loop's work runs
// between frames, untimed.
//
// Options: --frames=N (timed frames of each kind and density, 300),
// --warmup=N (30), --density=1x,4x,16x (which to run, all by default),
// --no-baseline (skip phase 2), --heap=default|kept|mallopt (run that one
// measurement in this process and print its raw result lines).
#include <GL/gl.h>
#include <GL/glut.h>
#include <GL/freeglut_ext.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if defined(__GLIBC__)  // defined by any C++ library header above
#include <malloc.h>
#endif

#include "memory/heapTuning.h"
#include "app/camera.h"
#include "app/sceneState.h"
#include "app/startup.h"
#include "mesh/peelMesh.h"
#include "render/display.h"
#include "render/lighting.h"

namespace {

struct Density {
    const char* name;
    std::int32_t bands;
    std::int32_t slices;
};

constexpr Density densities[] = {{"1x", 36, 48}, {"4x", 72, 96}, {"16x", 144, 192}};

struct Options {
    int frames = 300;
    int warmup = 30;
    std::string heap;       // empty: the parent, which runs the three children
    std::string densities;  // comma-separated names to run, empty: all
    bool baseline = true;   // phase 2 as well
    bool wanted(const Density& d) const
    {
        return densities.empty() ||
               ("," + densities + ",").find("," + std::string(d.name) + ",") != std::string::npos;
    }
};

// ---------------------------------------------------------------------------
// The baseline frame: the vertex stream of display(), copied once into flat
// arrays of (nx ny nz x y z), drawn with the same calls around it.

struct FlatStrip {
    std::vector<float> data;
    std::size_t vertexCount() const { return data.size() / 6; }
};

struct FlatFrame {
    FlatStrip outer, inner, oddEdges, evenEdges;
    std::vector<FlatStrip> fruit;
};

struct Signs {
    float x, y, z;
};

void append(FlatStrip& strip, const MeshGrid& normals, const MeshGrid& verts, std::int32_t i,
            std::int32_t j, const Signs& s)
{
    const Vec3& n = normals[i][j];
    const Vec3& v = verts[i][j];
    strip.data.insert(strip.data.end(), {s.x * n.x, s.y * n.y, s.z * n.z, v.x, v.y, v.z});
}

FlatFrame flattenMesh()
{
    const Signs sign{radiusX >= 0.0f ? 1.0f : -1.0f, radiusY >= 0.0f ? 1.0f : -1.0f,
                     radiusZ >= 0.0f ? 1.0f : -1.0f};
    const Signs asStored{1.0f, 1.0f, 1.0f};
    FlatFrame f;
    for (std::int32_t i = 0; i <= 2 * bandCount; i += 2)
        for (std::int32_t j = 0; j <= sliceCount; ++j) {
            append(f.outer, outerNormals, outerVerts, i, j, sign);
            append(f.outer, outerNormals, outerVerts, i + 1, j, sign);
            append(f.inner, innerNormals, innerVerts, i, j, sign);
            append(f.inner, innerNormals, innerVerts, i + 1, j, sign);
        }
    for (std::int32_t first = 1; first <= 2; ++first) {
        FlatStrip& edges = first == 1 ? f.oddEdges : f.evenEdges;
        for (std::int32_t i = first; i <= 2 * bandCount - 2 + first; i += 2)
            for (std::int32_t j = 0; j <= sliceCount; ++j) {
                append(edges, innerNormals, innerVerts, i, j, sign);
                append(edges, outerNormals, outerVerts, i, j, sign);
            }
    }
    for (std::int32_t i = 0; i <= bandCount; ++i) {
        FlatStrip strip;
        for (std::int32_t j = 0; j <= sliceCount; ++j) {
            append(strip, fruitNormals, fruitVerts, i, j, asStored);
            append(strip, fruitNormals, fruitVerts, i + 1, j, asStored);
        }
        f.fruit.push_back(std::move(strip));
    }
    return f;
}

std::size_t vertexCount(const FlatFrame& f)
{
    std::size_t n = f.outer.vertexCount() + f.inner.vertexCount() + f.oddEdges.vertexCount() +
                    f.evenEdges.vertexCount();
    for (const FlatStrip& s : f.fruit)
        n += s.vertexCount();
    return n;
}

void sendStrip(const FlatStrip& strip)
{
    const float* p = strip.data.data();
    const float* end = p + strip.data.size();
    for (; p != end; p += 6) {
        glNormal3fv(p);
        glVertex3fv(p + 3);
    }
}

void baselineFrame(const FlatFrame& f)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1.0f, 0.65f, 0.0f);
    glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, -lift, -9.0f);
    const Position& p0 = centreLightMode == 1 ? centreLightPosition : light0Position;
    const Position& p1 = centreLightMode == 1 ? centreLightPosition : light1Position;
    glLightfv(GL_LIGHT0, GL_POSITION, p0.data());
    glLightfv(GL_LIGHT1, GL_POSITION, p1.data());
    glPushMatrix();
    glRotatef(angleX, 1.0f, 0.0f, 0.0f);
    glRotatef(angleY, 0.0f, 1.0f, 0.0f);

    applyMaterial(outerRindMaterial);
    glBegin(stripPrimitive);
    glColor3f(1.0f, 0.65f, 0.0f);
    sendStrip(f.outer);
    glEnd();
    applyMaterial(innerRindMaterial);
    glBegin(stripPrimitive);
    glColor3f(1.0f, 0.65f, 0.0f);
    sendStrip(f.inner);
    glEnd();
    for (const FlatStrip* edges : {&f.oddEdges, &f.evenEdges}) {
        glBegin(stripPrimitive);
        glColor3f(1.0f, 1.0f, 1.0f);
        sendStrip(*edges);
        glEnd();
    }
    applyMaterial(fruitBodyMaterial);
    for (const FlatStrip& strip : f.fruit) {
        glBegin(stripPrimitive);
        sendStrip(strip);
        glEnd();
    }

    glPopMatrix();
    glFlush();
    glutSwapBuffers();
}

// ---------------------------------------------------------------------------
// Timing.

// What keepFreedHeapMemory() sets, done here directly: a check of the effect
// the viewer's call is meant to have, independent of how that call is built.
void raiseHeapThresholds()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

using Clock = std::chrono::steady_clock;

// Minor page faults and CPU time of the process so far: all its threads, the
// renderer's included. CPU time is what a busy machine disturbs least.
struct Usage {
    long faults;
    double cpuMs;
};

Usage usageNow()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; };
    return {u.ru_minflt, ms(u.ru_utime) + ms(u.ru_stime)};
}

struct Samples {
    std::vector<double> ms;
    long faults = 0;
    double cpuMs = 0.0;

    double mean() const
    {
        double sum = 0.0;
        for (double v : ms)
            sum += v;
        return ms.empty() ? 0.0 : sum / double(ms.size());
    }
    double percentile(double q) const
    {
        if (ms.empty())
            return 0.0;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
    }
};

template <typename Frame>
void timeFrame(Frame&& frame, Samples& into)
{
    const Usage before = usageNow();
    const auto start = Clock::now();
    frame();
    glFinish();
    const auto stop = Clock::now();
    const Usage after = usageNow();
    into.faults += after.faults - before.faults;
    into.cpuMs += after.cpuMs - before.cpuMs;
    into.ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    glutMainLoopEvent();  // let the window see its events between frames, untimed
}

// The front buffer after a finished frame.
std::vector<unsigned char> readFrontBuffer()
{
    std::vector<unsigned char> pixels(std::size_t(windowWidth) * windowHeight * 3);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

long differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    long count = 0;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
            ++count;
    return count;
}

void printFrameLine(const char* kind, const Options& options, const Density& d,
                    const Samples& s)
{
    const double frames = s.ms.empty() ? 1.0 : double(s.ms.size());
    std::printf("%s heap=%s density=%s bands=%d slices=%d frames=%zu mean=%.4f median=%.4f "
                "p90=%.4f cpu=%.4f faults=%.1f\n",
                kind, options.heap.c_str(), d.name, d.bands, d.slices, s.ms.size(), s.mean(),
                s.percentile(0.5), s.percentile(0.9), s.cpuMs / frames,
                double(s.faults) / frames);
}

// Phase 1, the viewer alone: the same start-up as the viewer's main, then
// display() frame after frame with the event loop's work in between, and no
// other allocation in the process that could shape the heap differently. The
// sample storage is reserved before anything else.
void measureViewerAlone(const Options& options)
{
    std::vector<Samples> samples(std::size(densities));
    for (Samples& s : samples)
        s.ms.reserve(std::size_t(options.frames));
    for (std::size_t n = 0; n < std::size(densities); ++n) {
        const Density& d = densities[n];
        if (!options.wanted(d))
            continue;
        bandCount = d.bands;
        sliceCount = d.slices;
        buildPeelMeshFromSettings();
        const auto drawViewer = [] { display(); };
        Samples warm;
        warm.ms.reserve(std::size_t(options.warmup));
        for (int i = 0; i < options.warmup; ++i)
            timeFrame(drawViewer, warm);
        for (int i = 0; i < options.frames; ++i)
            timeFrame(drawViewer, samples[n]);
    }
    for (std::size_t n = 0; n < std::size(densities); ++n)
        if (options.wanted(densities[n]))
            printFrameLine("viewer", options, densities[n], samples[n]);
    std::fflush(stdout);
}

// Phase 2: display() against the flat-array baseline, frames alternating.
void measureAgainstBaseline(const Options& options)
{
    for (const Density& d : densities) {
        if (!options.wanted(d))
            continue;
        bandCount = d.bands;
        sliceCount = d.slices;
        buildPeelMeshFromSettings();
        const FlatFrame flat = flattenMesh();
        const auto drawViewer = [] { display(); };
        const auto drawBaseline = [&flat] { baselineFrame(flat); };

        Samples viewer, baseline;
        for (int i = 0; i < options.warmup; ++i) {
            timeFrame(drawViewer, viewer);
            timeFrame(drawBaseline, baseline);
        }
        // Both must draw the same picture.
        display();
        glFinish();
        const auto viewerImage = readFrontBuffer();
        baselineFrame(flat);
        glFinish();
        const long differing = differingPixels(viewerImage, readFrontBuffer());

        viewer = {};
        baseline = {};
        for (int i = 0; i < options.frames; ++i) {
            if (i % 2 == 0) {
                timeFrame(drawViewer, viewer);
                timeFrame(drawBaseline, baseline);
            } else {
                timeFrame(drawBaseline, baseline);
                timeFrame(drawViewer, viewer);
            }
        }
        printFrameLine("display", options, d, viewer);
        printFrameLine("baseline", options, d, baseline);
        std::printf("image density=%s vertices=%zu differing_pixels=%ld\n", d.name,
                    vertexCount(flat), differing);
        std::fflush(stdout);
    }
}

int runMeasurement(const Options& options, int argc, char** argv)
{
    if (options.heap == "kept")
        keepFreedHeapMemory();  // first thing, as in the viewer's main
    else if (options.heap == "mallopt")
        raiseHeapThresholds();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(windowX, windowY);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("Zorvel Peel frame bench");
    setUpLightingAndProjection(windowWidth, windowHeight);
    glutDisplayFunc([] {});  // frames are drawn by the loops here
    bandCount = densities[0].bands;
    sliceCount = densities[0].slices;
    buildPeelMeshFromSettings();
    // In place of the viewer's prompt, at the same point.
    std::printf("renderer %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::fflush(stdout);

    measureViewerAlone(options);
    if (options.baseline)
        measureAgainstBaseline(options);
    return 0;
}

// ---------------------------------------------------------------------------
// The parent: runs the children one after the other and prints the comparison.

using Fields = std::map<std::string, std::string>;

struct ChildOutput {
    std::string heap;
    std::string renderer;
    std::vector<Fields> lines;  // each with its first word under "kind"
};

ChildOutput runChild(const Options& options, const std::string& heap, bool withBaseline)
{
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<std::string> args = {"frame_bench", "--heap=" + heap,
                                         "--frames=" + std::to_string(options.frames),
                                         "--warmup=" + std::to_string(options.warmup),
                                         "--density=" + options.densities};
        if (!withBaseline)
            args.push_back("--no-baseline");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        std::perror("execv /proc/self/exe");
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "frame_bench: the --heap=%s run failed (status %d); output:\n%s\n",
                     heap.c_str(), status, text.c_str());
        std::exit(1);
    }

    ChildOutput out;
    out.heap = heap;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("renderer ", 0) == 0) {
            out.renderer = line.substr(9);
            continue;
        }
        std::istringstream words(line);
        std::string word;
        Fields fields;
        words >> fields["kind"];
        while (words >> word) {
            const auto eq = word.find('=');
            if (eq != std::string::npos)
                fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
        out.lines.push_back(fields);
    }
    return out;
}

double number(const Fields* f, const char* key)
{
    if (f == nullptr)
        return 0.0;
    const auto it = f->find(key);
    return it == f->end() ? 0.0 : std::atof(it->second.c_str());
}

const Fields* find(const ChildOutput& out, const char* kind, const char* density)
{
    for (const Fields& f : out.lines)
        if (f.at("kind") == kind && f.count("density") && f.at("density") == density)
            return &f;
    return nullptr;
}

int runAll(const Options& options)
{
    if (std::getenv("GLIBC_TUNABLES") != nullptr) {
        std::printf("note: GLIBC_TUNABLES was set; unset for the children so that "
                    "--heap=default means glibc's defaults\n");
        unsetenv("GLIBC_TUNABLES");
    }
    const ChildOutput kept = runChild(options, "kept", options.baseline);
    const ChildOutput plain = runChild(options, "default", false);
    const ChildOutput direct = runChild(options, "mallopt", false);

    std::printf("Frame bench: %dx%d GLUT window, %s\n", windowWidth, windowHeight,
                kept.renderer.c_str());
    std::printf("ms per frame incl. glFinish (mean, median; cpu = CPU time of all threads); "
                "%d timed frames per figure after %d warm-up; flt = minor page faults per frame\n",
                options.frames, options.warmup);

    std::printf("\nThe viewer alone (start-up as in main, then display() frame after frame):\n");
    std::printf("  %-4s %-8s | %-30s | %-30s | %-30s\n", "", "",
                "glibc defaults", "keepFreedHeapMemory()", "mallopt in this bench");
    std::printf("  %-4s %-8s | %7s %7s %7s %6s | %7s %7s %7s %6s | %7s %7s %7s %6s\n",
                "dens", "grid", "mean", "median", "cpu", "flt", "mean", "median", "cpu", "flt",
                "mean", "median", "cpu", "flt");
    for (const Density& d : densities) {
        if (!options.wanted(d))
            continue;
        std::printf("  %-4s %3dx%-4d", d.name, d.bands, d.slices);
        for (const ChildOutput* c : {&plain, &kept, &direct}) {
            const Fields* f = find(*c, "viewer", d.name);
            std::printf(" | %7.2f %7.2f %7.2f %6.0f", number(f, "mean"), number(f, "median"),
                        number(f, "cpu"), number(f, "faults"));
        }
        std::printf("\n");
    }
    std::printf("  speed-up over glibc defaults (mean):");
    for (const Density& d : densities) {
        if (!options.wanted(d))
            continue;
        const double base = number(find(plain, "viewer", d.name), "mean");
        std::printf("  %s kept %.2fx, mallopt %.2fx;", d.name,
                    base / number(find(kept, "viewer", d.name), "mean"),
                    base / number(find(direct, "viewer", d.name), "mean"));
    }
    std::printf("\n");

    if (options.baseline) {
        std::printf("\ndisplay() against the flat-array baseline, frames alternating "
                    "(heap: keepFreedHeapMemory(), as the viewer):\n");
        std::printf("  %-4s %-8s %7s | %7s %7s %7s %5s | %7s %7s %7s %5s | %6s %6s %6s %6s\n",
                    "dens", "grid", "verts", "display", "median", "cpu", "flt", "base", "median",
                    "cpu", "flt", "ratio", "cpu r.", "fps", "pxdiff");
        for (const Density& d : densities) {
            const Fields* v = find(kept, "display", d.name);
            const Fields* b = find(kept, "baseline", d.name);
            const Fields* img = find(kept, "image", d.name);
            if (v == nullptr || b == nullptr)
                continue;
            std::printf("  %-4s %3dx%-4d %7.0f | %7.2f %7.2f %7.2f %5.0f | %7.2f %7.2f %7.2f "
                        "%5.0f | %5.3fx %5.3fx %6.1f %6.0f\n",
                        d.name, d.bands, d.slices, number(img, "vertices"), number(v, "mean"),
                        number(v, "median"), number(v, "cpu"), number(v, "faults"),
                        number(b, "mean"), number(b, "median"), number(b, "cpu"),
                        number(b, "faults"), number(v, "mean") / number(b, "mean"),
                        number(v, "cpu") / number(b, "cpu"), 1000.0 / number(v, "mean"),
                        number(img, "differing_pixels"));
        }
    }

    std::printf("\nTargets (reported, not asserted):\n");
    const Fields* v1 = find(kept, "display", "1x");
    const Fields* b1 = find(kept, "baseline", "1x");
    if (v1 && b1) {
        const double ratio = number(v1, "mean") / number(b1, "mean");
        std::printf("  display() at 36x48 within 1.10x of the baseline:      %.3fx     %s\n",
                    ratio, ratio <= 1.10 ? "met" : "MISSED");
    }
    const Fields* k1 = find(kept, "viewer", "1x");
    const Fields* p1 = find(plain, "viewer", "1x");
    if (k1 && p1) {
        const double speedup = number(p1, "mean") / number(k1, "mean");
        std::printf("  >= 3x faster than with glibc's default allocator:     %.2fx     %s\n",
                    speedup, speedup >= 3.0 ? "met" : "MISSED");
    }
    const Fields* k4 = find(kept, "viewer", "4x");
    if (k4) {
        const double fps = 1000.0 / number(k4, "mean");
        std::printf("  >= 60 fps at 4x density (72x96):                      %.1f fps  %s\n",
                    fps, fps >= 60.0 ? "met" : "MISSED");
    }
    return 0;
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--frames=", 0) == 0)
            o.frames = std::max(1, std::atoi(a.c_str() + 9));
        else if (a.rfind("--warmup=", 0) == 0)
            o.warmup = std::max(0, std::atoi(a.c_str() + 9));
        else if (a == "--no-baseline")
            o.baseline = false;
        else if (a.rfind("--density=", 0) == 0)
            o.densities = a.substr(10);
        else if (a == "--heap=kept" || a == "--heap=default" || a == "--heap=mallopt")
            o.heap = a.substr(7);
    }
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if (options.heap.empty())
        return runAll(options);
    return runMeasurement(options, argc, argv);
}
