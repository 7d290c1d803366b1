// The memory a film takes while the shot tool writes it, against the number
// of frames: the encoder, the muxer and, for a GIF, the palette's histogram
// and the mapping, with frames streamed through one at a time. The film's
// bytes go to a scratch file, not memory, so the peak should not grow with
// the frames.
//
// Each case writes one film of N frames at 320 x 400 (the standard film's
// size) to /dev/null, from frames made here (a shaded disc that moves and
// changes colour, so that every frame differs and the encoders work as on
// the tool's pictures). The peak resident memory (VmHWM) is reset before the
// film (/proc/self/clear_refs) and read after it: peak_MiB is the whole
// process's resident peak while it wrote the film, before_MiB what it held
// just before (freed memory of the cases before it included, which the
// allocator keeps). One film of each format is written first, so that the
// libraries' code and tables are in memory before the first case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filmFile.h"

namespace {

constexpr int filmWidth = 320;
constexpr int filmHeight = 400;

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream words(line);
        std::string name;
        long value = 0;
        if (words >> name >> value && name == field)
            return value;
    }
    return 0;
}

bool drawTestFrame(long frame, std::vector<std::uint8_t>& rgb, std::string&)
{
    rgb.resize(std::size_t(filmWidth) * filmHeight * 3);
    const double cx = filmWidth * (0.5 + 0.3 * std::sin(frame * 0.05));
    const double cy = filmHeight * (0.5 + 0.3 * std::cos(frame * 0.03));
    const double radius = 90.0;
    for (int y = 0; y < filmHeight; ++y)
        for (int x = 0; x < filmWidth; ++x) {
            const double d = std::hypot(x - cx, y - cy) / radius;
            std::uint8_t* p = &rgb[(std::size_t(y) * filmWidth + x) * 3];
            const double shade = d < 1.0 ? std::sqrt(1.0 - d * d) : 0.0;
            p[0] = std::uint8_t(255 * shade);
            p[1] = std::uint8_t((165 + frame % 64) * shade);
            p[2] = std::uint8_t(20 * shade);
        }
    return true;
}

bool writeTestFilm(FilmFormat format, long frames)
{
    std::FILE* out = std::fopen("/dev/null", "w");
    if (out == nullptr)
        return false;
    std::string error;
    const FilmShape shape{format, filmWidth, filmHeight, defaultFilmFps, frames};
    const bool written = writeFilm(shape, drawTestFrame, nullptr, out, error);
    std::fclose(out);
    if (!written)
        std::fprintf(stderr, "film_memory: %s\n", error.c_str());
    return written;
}

void filmMemory(benchmark::State& state, FilmFormat format)
{
    static bool warmedUp = false;
    if (!warmedUp) {
        for (FilmFormat f : {FilmFormat::mp4, FilmFormat::webm, FilmFormat::gif})
            writeTestFilm(f, 10);
        warmedUp = true;
    }
    const long frames = long(state.range(0));
    double peakMiB = 0.0;
    double beforeMiB = 0.0;
    for (auto _ : state) {
        beforeMiB = double(statusKiB("VmRSS:")) / 1024.0;
        std::ofstream("/proc/self/clear_refs") << "5";
        if (!writeTestFilm(format, frames)) {
            state.SkipWithError("the film could not be written");
            return;
        }
        peakMiB = std::max(peakMiB, double(statusKiB("VmHWM:")) / 1024.0);
    }
    state.counters["before_MiB"] = beforeMiB;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["frames"] = double(frames);
}

}  // namespace

BENCHMARK_CAPTURE(filmMemory, mp4, FilmFormat::mp4)->Arg(30)->Arg(300)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(filmMemory, webm, FilmFormat::webm)->Arg(30)->Arg(300)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(filmMemory, gif, FilmFormat::gif)->Arg(30)->Arg(300)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
