// How long one mesh rebuild takes, and what the grid storage costs.
//
// buildPeelMesh is timed at three densities, with nothing peeled and with the
// most turns the keys allow, (bands - 3) / 2. Beside it, in the same binary, a
// flat-array baseline does the same trigonometry for every grid entry (the
// rind as intact spiral turns, outer and inner points and normals, plus the
// fruit body) into one preallocated std::vector<float>, with no allocation and
// no indirection. Build time over baseline time is then the price of the
// per-entry heap blocks and the row tables (plus, with turns peeled, the
// heavier cone geometry of the lifted ribbon).
//
// Run as scripts/bench.sh does, or directly with Google Benchmark's flags
// (e.g. --benchmark_filter=36x48). By default keepFreedHeapMemory() is called
// first, as the viewer does; --heap=default leaves glibc's allocator
// thresholds alone, and --heap=mallopt sets the same thresholds with mallopt()
// here, to show what the viewer's call is meant to achieve.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)  // defined by any C++ library header above
#include <malloc.h>
#endif

#include "memory/heapTuning.h"
#include "app/sceneState.h"
#include "memory/meshRoom.h"
#include "mesh/partialPeel.h"
#include "mesh/peelMesh.h"

namespace {

constexpr double pi = 3.14159265358979323846;

struct Density {
    std::int32_t bands;
    std::int32_t slices;
};

constexpr Density densities[] = {{36, 48}, {72, 96}, {360, 480}};

std::string label(const Density& d)
{
    return std::to_string(d.bands) + "x" + std::to_string(d.slices);
}

std::int32_t mostPeeledTurns(std::int32_t bands)
{
    return (bands - 3) / 2;
}

std::int64_t gridEntries(const Density& d)
{
    return ::gridEntries(d.bands, d.slices);
}

// ---------------------------------------------------------------------------
// The flat-array baseline.
//
// Layout: six grids one after the other (outer points, outer normals, inner
// points, inner normals, fruit points, fruit normals), each row-major with
// three floats per entry. The angles are running sums of their steps, as in
// the mesh build, so both do the same sin/cos/sqrt work per entry.

struct FlatLayout {
    std::int32_t columns;
    std::int32_t rindRows;
    std::int32_t fruitRows;
    std::size_t rindGridFloats;
    std::size_t fruitGridFloats;

    explicit FlatLayout(const Density& d)
        : columns(d.slices + 1),
          rindRows(2 * d.bands + 2),
          fruitRows(d.bands + 2),
          rindGridFloats(std::size_t(rindRows) * columns * 3),
          fruitGridFloats(std::size_t(fruitRows) * columns * 3)
    {
    }
    std::size_t totalFloats() const { return 4 * rindGridFloats + 2 * fruitGridFloats; }
};

inline void put(float* grid, std::int32_t columns, std::int32_t row, std::int32_t column,
                float x, float y, float z)
{
    float* p = grid + (std::size_t(row) * columns + column) * 3;
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

void flatRebuild(float rx, float ry, float rz, float h, const Density& d, float* out)
{
    const FlatLayout L(d);
    const std::int32_t cols = L.columns;
    float* outerV = out;
    float* outerN = outerV + L.rindGridFloats;
    float* innerV = outerN + L.rindGridFloats;
    float* innerN = innerV + L.rindGridFloats;
    float* fruitV = innerN + L.rindGridFloats;
    float* fruitN = fruitV + L.fruitGridFloats;

    const float dLat = static_cast<float>(pi / d.bands);
    const float dLon = static_cast<float>(2.0 * pi / d.slices);
    const float dSpiral = dLat / static_cast<float>(d.slices);
    const float ax = rx - h, ay = ry - h, az = rz - h;

    // Rind poles.
    const std::int32_t bottom = 2 * d.bands + 1;
    for (std::int32_t j = 0; j < cols; ++j) {
        put(outerV, cols, 0, j, 0.0f, ry, 0.0f);
        put(outerN, cols, 0, j, 0.0f, 1.0f, 0.0f);
        put(innerV, cols, 0, j, 0.0f, ay, 0.0f);
        put(innerN, cols, 0, j, 0.0f, -1.0f, 0.0f);
        put(outerV, cols, bottom, j, 0.0f, -ry, 0.0f);
        put(outerN, cols, bottom, j, 0.0f, -1.0f, 0.0f);
        put(innerV, cols, bottom, j, 0.0f, -ay, 0.0f);
        put(innerN, cols, bottom, j, 0.0f, 1.0f, 0.0f);
    }

    // Spiral curves: curve t is the lower edge of turn t (row 2t+1) and the
    // upper edge of turn t+1 (row 2t+2).
    float lat = 0.0f;
    for (std::int32_t t = 0; t < d.bands; ++t) {
        float lon = 0.0f, spiral = 0.0f;
        for (std::int32_t j = 0; j < cols; ++j) {
            const double theta = double(lat) + double(spiral);
            const double phi = lon;
            const float sinT = static_cast<float>(std::sin(theta));
            const float ux = static_cast<float>(sinT * std::sin(phi));
            const float uy = static_cast<float>(std::cos(theta));
            const float uz = static_cast<float>(sinT * std::cos(phi));
            float nx = 0.0f, ny = 1.0f, nz = 0.0f;
            if (t != 0 || j != 0) {
                // Ellipsoid gradient times rx*ry*rz*sin(theta), made unit.
                const float gx = static_cast<float>(double(rz) * ry * sinT * ux);
                const float gy = static_cast<float>(double(rz) * rx * sinT * uy);
                const float gz = static_cast<float>(double(rx) * ry * sinT * uz);
                const float length = static_cast<float>(
                    std::sqrt(double(gx) * gx + double(gy) * gy + double(gz) * gz));
                nx = gx / length;
                ny = gy / length;
                nz = gz / length;
            }
            for (std::int32_t row = 2 * t + 1; row <= 2 * t + 2; ++row) {
                put(outerV, cols, row, j, rx * ux, ry * uy, rz * uz);
                put(innerV, cols, row, j, ax * ux, ay * uy, az * uz);
                put(outerN, cols, row, j, nx, ny, nz);
                put(innerN, cols, row, j, -nx, -ny, -nz);
            }
            lon += dLon;
            spiral += dSpiral;
        }
        lat += dLat;
    }

    // Fruit body: poles, then parallels with eight inverted meridians.
    for (std::int32_t j = 0; j < cols; ++j) {
        put(fruitV, cols, 0, j, 0.0f, ay, 0.0f);
        put(fruitN, cols, 0, j, 0.0f, 1.0f, 0.0f);
        put(fruitV, cols, d.bands + 1, j, 0.0f, -ay, 0.0f);
        put(fruitN, cols, d.bands + 1, j, 0.0f, -1.0f, 0.0f);
    }
    const std::int32_t segment = d.slices / 8;
    lat = 0.0f;
    for (std::int32_t i = 1; i <= d.bands; ++i) {
        const float sinT = static_cast<float>(std::sin(double(lat)));
        const float cosT = static_cast<float>(std::cos(double(lat)));
        float lon = 0.0f;
        for (std::int32_t j = 0; j < cols; ++j) {
            const float ux = static_cast<float>(sinT * std::sin(double(lon)));
            const float uz = static_cast<float>(sinT * std::cos(double(lon)));
            put(fruitV, cols, i, j, ax * ux, ay * cosT, az * uz);
            const float s = (j % segment == 0) ? -1.0f : 1.0f;
            put(fruitN, cols, i, j, s * ux, s * cosT, s * uz);
            lon += dLon;
        }
        lat += dLat;
    }
}

// Largest difference between the baseline's floats and the six grids of the
// last build (nothing peeled), so the summary can show both compute the same.
float largestDifference(const Density& d, const std::vector<float>& flat)
{
    const FlatLayout L(d);
    const MeshGrid* grids[] = {&outerVerts, &outerNormals, &innerVerts,
                               &innerNormals, &fruitVerts, &fruitNormals};
    const float* p = flat.data();
    float worst = 0.0f;
    for (const MeshGrid* g : grids) {
        for (std::int32_t i = 0; i < g->rowCount; ++i)
            for (std::int32_t j = 0; j < g->columnCount; ++j, p += 3) {
                const Vec3& v = (*g)[i][j];
                worst = std::max({worst, std::fabs(v.x - p[0]), std::fabs(v.y - p[1]),
                                  std::fabs(v.z - p[2])});
            }
    }
    return worst;
}

// ---------------------------------------------------------------------------
// Benchmarks.

void setPerEntryCounter(benchmark::State& state, const Density& d)
{
    // Seconds per entry; the console shows it with an SI prefix (n = ns).
    state.counters["per_entry"] =
        benchmark::Counter(double(gridEntries(d)),
                           benchmark::Counter::kIsIterationInvariantRate |
                               benchmark::Counter::kInvert);
}

void benchRebuild(benchmark::State& state, Density d, std::int32_t turns)
{
    const std::int32_t savedTurns = peeledTurns;
    peeledTurns = turns;
    bandCount = d.bands;
    sliceCount = d.slices;
    for (auto _ : state) {
        buildPeelMesh(radiusX, radiusY, radiusZ, d.slices, d.bands);
        benchmark::DoNotOptimize(outerVerts.rows.get());
        benchmark::ClobberMemory();
    }
    peeledTurns = savedTurns;
    releaseMesh();
    setPerEntryCounter(state, d);
}

// The continuous peel stopped inside a turn, as the page's timeline and the
// shot tool's films build it at every step: the whole-turn build and the
// rows around the cut laid again.
void benchPeelInsideATurn(benchmark::State& state, Density d, std::int64_t columns)
{
    bandCount = d.bands;
    sliceCount = d.slices;
    for (auto _ : state) {
        buildPeelMeshAt(radiusX, radiusY, radiusZ, d.slices, d.bands, columns);
        benchmark::DoNotOptimize(outerVerts.rows.get());
        benchmark::ClobberMemory();
    }
    releaseMesh();
    setPerEntryCounter(state, d);
}

void benchFlat(benchmark::State& state, Density d)
{
    std::vector<float> flat(FlatLayout(d).totalFloats());
    for (auto _ : state) {
        flatRebuild(radiusX, radiusY, radiusZ, peelThickness, d, flat.data());
        benchmark::DoNotOptimize(flat.data());
        benchmark::ClobberMemory();
    }
    setPerEntryCounter(state, d);
}

// The memory check a key makes before its build (memory/meshRoom.h), from the
// default mesh, in the cases that cost differently: a key that grows the mesh
// ("N") with plenty of room asks the system (three system calls); one that
// does not ("u") asks nothing; under an address-space limit the check reads
// /proc/self/statm as well; a mesh past half the free memory makes it read
// /proc/meminfo.
enum class CheckCase { grows, sameSize, underLimit, pastFreeMemory };

struct CheckCaseName {
    CheckCase c;
    const char* name;
};

constexpr CheckCaseName checkCases[] = {
    {CheckCase::grows, "memoryCheck/N"},
    {CheckCase::sameSize, "memoryCheck/u"},
    {CheckCase::underLimit, "memoryCheck/N_under_address_limit"},
    {CheckCase::pastFreeMemory, "memoryCheck/past_free_memory"},
};

void benchMemoryCheck(benchmark::State& state, CheckCase c)
{
    bandCount = 36;
    sliceCount = 48;
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    if (c == CheckCase::underLimit) {
        // Far above what the process maps: the same answer, by another road.
        rlimit limit = saved;
        limit.rlim_cur = rlim_t(1) << 46;
        if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit.rlim_cur)
            limit.rlim_cur = saved.rlim_max;
        setrlimit(RLIMIT_AS, &limit);
    }
    const std::int32_t slices = c == CheckCase::sameSize         ? 48
                                : c == CheckCase::pastFreeMemory ? 24 * 80000000
                                                                 : 72;
    for (auto _ : state) {
        const MeshRoom room = measureMeshRoom(36, slices);
        benchmark::DoNotOptimize(room);
    }
    setrlimit(RLIMIT_AS, &saved);
    releaseMesh();
}

std::string rebuildName(const Density& d, std::int32_t turns)
{
    return "buildPeelMesh/" + label(d) + "/peeled:" + std::to_string(turns);
}

std::string flatName(const Density& d)
{
    return "flatBaseline/" + label(d);
}

// With --summary-time=cpu the summary reads the process's CPU time instead of
// the real time: on a machine shared with other work the real time counts the
// waits for a core as well.
bool cpuTime = false;

// Console output as usual, keeping each benchmark's real (or CPU) time per
// iteration (the median over repetitions, if any) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            // The registered name, without the "/real_time" the library appends.
            std::string name = run.benchmark_name();
            const std::string suffix = "/real_time";
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name.erase(name.size() - suffix.size());
            const double accumulated =
                cpuTime ? run.cpu_accumulated_time : run.real_accumulated_time;
            seconds_[name].push_back(accumulated / double(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration, or a negative value if the benchmark did not run.
    double seconds(const std::string& name) const
    {
        const auto it = seconds_.find(name);
        if (it == seconds_.end() || it->second.empty())
            return -1.0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> seconds_;
};

void printSummary(const SummaryReporter& reporter)
{
    // One "summary" line per row as well, for scripts/bench.sh to set the
    // two allocators side by side.
    std::printf("\nRebuild summary, allocator %s (%s time; ratio = build / flat-array baseline)\n",
                ZORVEL_BENCH_ALLOCATOR, cpuTime ? "CPU" : "real");
    std::printf("%-9s %9s %7s %12s %10s %12s %10s %7s\n", "grid", "entries", "peeled",
                "build ms", "ns/entry", "baseline ms", "ns/entry", "ratio");
    for (const Density& d : densities) {
        const double base = reporter.seconds(flatName(d));
        const double entries = double(gridEntries(d));
        for (std::int32_t turns : {0, mostPeeledTurns(d.bands)}) {
            const double build = reporter.seconds(rebuildName(d, turns));
            if (build < 0.0)
                continue;
            std::printf("%-9s %9.0f %7d %12.3f %10.2f", label(d).c_str(), entries, turns,
                        build * 1e3, build * 1e9 / entries);
            std::fprintf(stderr, "summary %s %s %d %.4f %.2f %.4f %.2f\n", ZORVEL_BENCH_ALLOCATOR,
                         label(d).c_str(), turns, build * 1e3, build * 1e9 / entries,
                         base * 1e3, base > 0.0 ? build / base : 0.0);
            if (base > 0.0)
                std::printf(" %12.3f %10.2f %6.2fx\n", base * 1e3, base * 1e9 / entries,
                            build / base);
            else
                std::printf(" %12s %10s %7s\n", "-", "-", "-");
        }
    }

    const double rebuild = reporter.seconds(rebuildName(densities[0], 0));
    std::printf("\nMemory check before a key's build, from the default mesh (rebuild at %s: "
                "%.1f us)\n",
                label(densities[0]).c_str(), rebuild * 1e6);
    for (const CheckCaseName& c : checkCases) {
        const double check = reporter.seconds(c.name);
        if (check < 0.0)
            continue;
        std::printf("%-36s %9.3f us  %6.2f%% of the rebuild\n", c.name, check * 1e6,
                    rebuild > 0.0 ? 100.0 * check / rebuild : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string heap = "kept";
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--heap=", 7) == 0)
            heap = argv[i] + 7;
        else if (std::strcmp(argv[i], "--summary-time=cpu") == 0)
            cpuTime = true;
        else
            args.push_back(argv[i]);
    }
    if (heap == "kept") {
        keepFreedHeapMemory();  // as the viewer does before anything else
    } else if (heap == "mallopt") {
#if defined(__GLIBC__)
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
    } else if (heap != "default") {
        std::fprintf(stderr, "--heap= takes kept, default or mallopt\n");
        return 1;
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    // The baseline must compute what the build computes: compare once.
    {
        const Density d = densities[0];
        const std::int32_t savedTurns = peeledTurns;
        peeledTurns = 0;
        buildPeelMesh(radiusX, radiusY, radiusZ, d.slices, d.bands);
        std::vector<float> flat(FlatLayout(d).totalFloats());
        flatRebuild(radiusX, radiusY, radiusZ, peelThickness, d, flat.data());
        std::printf("heap: %s; baseline vs buildPeelMesh at %s, nothing peeled: "
                    "largest difference %.3g\n",
                    heap == "kept"      ? "keepFreedHeapMemory()"
                    : heap == "mallopt" ? "thresholds raised by mallopt() here"
                                        : "glibc defaults",
                    label(d).c_str(), double(largestDifference(d, flat)));
        releaseMesh();
        peeledTurns = savedTurns;
    }

    for (const Density& d : densities) {
        const benchmark::TimeUnit unit =
            d.bands >= 360 ? benchmark::kMillisecond : benchmark::kMicrosecond;
        benchmark::RegisterBenchmark(flatName(d).c_str(), benchFlat, d)
            ->Unit(unit)
            ->UseRealTime();
        for (std::int32_t turns : {0, mostPeeledTurns(d.bands)})
            benchmark::RegisterBenchmark(rebuildName(d, turns).c_str(), benchRebuild, d, turns)
                ->Unit(unit)
                ->UseRealTime();
    }

    for (const Density& d : densities)
        if (d.bands == 36 && d.slices == 48)
            for (std::int64_t columns : {std::int64_t(24), std::int64_t(8 * 48 + 24), std::int64_t(15 * 48 + 47)})
                benchmark::RegisterBenchmark(
                    ("buildPeelMeshAt/" + label(d) + "/columns:" + std::to_string(columns)).c_str(),
                    benchPeelInsideATurn, d, columns)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();

    for (const CheckCaseName& c : checkCases)
        benchmark::RegisterBenchmark(c.name, benchMemoryCheck, c.c)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
