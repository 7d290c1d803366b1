#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs them all:
#   rebuild_bench  mesh rebuild time against a flat-array baseline
#   frame_bench    frame time in a real 620x160 window against a flat-array
#                  baseline, with and without the allocator tuning
# The frame bench gets a virtual X display of its own when DISPLAY is unset.
# Installs what is missing first. Extra arguments go to frame_bench
# (e.g. --frames=100). Results are figures of this machine, not promises.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh build-essential cmake pkg-config libbenchmark-dev libmimalloc-dev \
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri \
    xvfb x11-utils mesa-utils

jobs=$(nproc 2>/dev/null || echo 2)
build=build-bench

echo "== build ($build, Release) =="
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target rebuild_bench frame_bench >/dev/null

echo "== machine =="
echo "cores: $(nproc), $(. /etc/os-release && echo "$PRETTY_NAME"), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if awk '{ exit !($1 > 0.5) }' /proc/loadavg; then
    echo "warning: the machine is busy; timings will be noisy"
fi

xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    number=90
    while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
        number=$((number + 1))
    done
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$number"
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && break
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
    xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not answer" >&2; exit 1; }
fi
if command -v glxinfo >/dev/null 2>&1; then
    glxinfo -B 2>/dev/null | grep -E 'OpenGL renderer|compatibility profile version' || true
fi

echo
echo "== mesh rebuild =="
"$build/bench/rebuild_bench"

echo
echo "== frame =="
"$build/bench/frame_bench" "$@"
