#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests and the end-to-end
# tests of the real viewer and its tools in a virtual X display, the browser
# build against the native pictures in headless Chromium, the key fuzzer for
# a bounded time in both its configurations, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs what is missing
# first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh build-essential cmake pkg-config libgtest-dev \
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libegl-dev libpng-dev \
    xvfb xdotool imagemagick x11-utils assimp-utils man-db \
    clang libclang-rt-14-dev valgrind libmimalloc-dev

jobs=$(nproc 2>/dev/null || echo 2)

echo "== build and test (release) =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEL_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" -LE web

echo "== browser build and its tests in headless Chromium =="
scripts/install-deps.sh chromium chromium-driver python3-selenium imagemagick
command -v npm >/dev/null || scripts/install-deps.sh npm  # Node.js may bring its own
scripts/build-web.sh "$root/build-web" --crash-test
npm ci --prefix tests/web/browser --no-audit --no-fund >/dev/null
cmake -S . -B build -DZORVEL_WEB_DIR="$root/build-web" >/dev/null
ctest --test-dir build --output-on-failure --no-tests=error -L web

echo "== key-sequence fuzzer (bounded): AddressSanitizer, then the fast configuration =="
scripts/fuzz.sh asan 60
scripts/fuzz.sh fast 60

echo "== build and test (address and undefined-behaviour sanitizers) =="
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVEL_SANITIZE=ON -DZORVEL_TESTS=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs"
