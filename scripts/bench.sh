#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs them all:
#   rebuild_bench  mesh rebuild time against a flat-array baseline, with
#                  glibc's allocator and then with mimalloc behind new and
#                  delete (rebuild_bench_mimalloc), and the two side by side
#   frame_bench    frame time in a real 620x160 window against a flat-array
#                  baseline, with and without the allocator tuning
#   film_memory    the shot tool's films: peak memory against the number of
#                  frames (when FFmpeg's libraries are installed)
# The frame bench gets a virtual X display of its own when DISPLAY is unset.
# Installs what is missing first. Extra arguments go to frame_bench
# (e.g. --frames=100). Results are figures of this machine, not promises.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh build-essential cmake pkg-config libbenchmark-dev libmimalloc-dev \
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri \
    xvfb x11-utils mesa-utils libegl-dev libpng-dev \
    libavcodec-dev libavformat-dev libswscale-dev libavfilter-dev

jobs=$(nproc 2>/dev/null || echo 2)
build="build-bench"

echo "== build ($build, Release) =="
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORVEL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target rebuild_bench rebuild_bench_mimalloc frame_bench >/dev/null
film_bench=false
if cmake --build "$build" -j "$jobs" --target film_memory >/dev/null 2>&1; then
    film_bench=true
fi

echo "== machine =="
echo "cores: $(nproc), $(. /etc/os-release && echo "$PRETTY_NAME"), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if awk '{ exit !($1 > 0.5) }' /proc/loadavg; then
    echo "warning: the machine is busy; timings will be noisy"
fi

# shellcheck source=SCRIPTDIR/lib/xvfb.sh
source scripts/lib/xvfb.sh
trap xvfb_stop EXIT
if [ -z "${DISPLAY:-}" ]; then
    xvfb_start 1280x1024 || exit 1
fi
if command -v glxinfo >/dev/null 2>&1; then
    glxinfo -B 2>/dev/null | grep -E 'OpenGL renderer|compatibility profile version' || true
fi

echo
echo "== mesh rebuild =="
# On a busy machine (load above the number of cores) real time mostly counts
# waiting for a core: the summary then reads CPU time, and says so.
rebuild_args=(--benchmark_repetitions=3)
if awk -v cores="$(nproc)" '{ exit !($1 > cores) }' /proc/loadavg; then
    rebuild_args+=(--summary-time=cpu)
fi
summary=$(mktemp)
"$build/bench/rebuild_bench" "${rebuild_args[@]}" 2>>"$summary"
"$build/bench/rebuild_bench_mimalloc" "${rebuild_args[@]}" 2>>"$summary"
echo
echo "Rebuild, glibc against mimalloc (ms per build, ns per grid entry, ratio to the flat-array baseline)"
awk '$1 == "summary" {
        key = $3 " " $4; if (!(key in seen)) { seen[key] = 1; order[++n] = key }
        ms[$2, key] = $5; ns[$2, key] = $6; base[key] = $7; ratio[$2, key] = $8
     }
     END {
        printf "%-9s %6s %10s %8s %10s %8s %11s %8s %8s %9s\n", "grid", "peeled", "glibc ms", "ns", \
               "mimalloc", "ns", "baseline ms", "glibc x", "mimal. x", "glibc/mi"
        for (i = 1; i <= n; ++i) {
            k = order[i]; split(k, part, " ")
            printf "%-9s %6s %10.3f %8.2f %10.3f %8.2f %11.3f %7.2fx %7.2fx %8.2fx\n", part[1], part[2], \
                   ms["glibc", k], ns["glibc", k], ms["mimalloc", k], ns["mimalloc", k], base[k], \
                   ratio["glibc", k], ratio["mimalloc", k], ms["glibc", k] / ms["mimalloc", k]
        }
     }' "$summary"
grep -v '^summary ' "$summary" >&2 || true
rm -f "$summary"

echo
echo "== frame =="
"$build/bench/frame_bench" "$@"

if $film_bench; then
    echo
    echo "== film memory =="
    "$build/bench/film_memory"
fi
