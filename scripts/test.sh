#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests and the end-to-end
# tests of the real viewer and its tools in a virtual X display, the browser
# build against the native pictures in headless Chromium, the Debian package
# checked, installed, used and removed again, the key fuzzer for a bounded
# time in both its configurations, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs what is missing
# first.
#
# Every step runs, even after one has failed, and the output ends with a
# summary: each step with its passed, failed and skipped tests and its time,
# then every skipped test with its reason and every failed one. The exit
# status is 0 only when every step passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh build-essential cmake pkg-config libgtest-dev \
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libegl-dev libpng-dev \
    xvfb xdotool imagemagick x11-utils assimp-utils man-db \
    clang libclang-rt-14-dev valgrind libmimalloc-dev \
    libtinygltf-dev nlohmann-json3-dev nodejs ccache lib3mf-dev glslang-tools \
    libcairo2-dev poppler-utils librsvg2-bin python3-scipy \
    libavcodec-dev libavformat-dev libswscale-dev libavfilter-dev ffmpeg
# The key-table check and the summary at the end.
scripts/install-deps.sh python3
# Test-only npm packages, pinned in their lock file: the glTF validator and
# three.js for the export tool's files. (npm comes with some builds of nodejs.)
command -v npm >/dev/null || scripts/install-deps.sh npm
(cd tests/tools/export && npm ci --no-audit --no-fund --loglevel=error)
# setfacl, for the tools' output tests of files with access control lists
scripts/install-deps.sh acl

jobs=$(nproc 2>/dev/null || echo 2)

# --- Steps and their results -------------------------------------------------------
# step NAME TITLE FUNCTION: runs FUNCTION as one step of the summary, in a
# subshell that stops at the first failing command, and records its time and
# exit status. Inside it, run_ctest runs CTest and keeps its results (JUnit
# XML) for the counts, and run_check counts one command as one test.
results=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-test.XXXXXX")
trap 'rm -rf "$results"' EXIT
steps=0
step_dir=""

# The later steps' packages (a few hundred MB: Chromium, emscripten,
# PrusaSlicer, lintian) come down in the background while the release build
# compiles and its tests run; those steps wait for them (the lock) before
# their own install, by then nothing.
browser_packages=(chromium chromium-driver python3-selenium imagemagick emscripten zbar-tools)
printer_packages=(admesh prusa-slicer)
package_packages=(dpkg-dev lintian desktop-file-utils appstream)
flock "$results/prefetch.lock" scripts/install-deps.sh \
    "${browser_packages[@]}" "${printer_packages[@]}" "${package_packages[@]}" \
    >"$results/prefetch.log" 2>&1 &
prefetched() {
    flock "$results/prefetch.lock" true
    if [ ! -e "$results/prefetch.shown" ]; then
        sed 's/^/(installed in the background) /' "$results/prefetch.log"
        touch "$results/prefetch.shown"
    fi
}

step() {
    local name=$1 title=$2 status=0 start=$SECONDS
    shift 2
    steps=$((steps + 1))
    step_dir="$results/$(printf '%02d' "$steps")"
    mkdir "$step_dir"
    echo "== $title =="
    set +e
    (set -e; "$@")
    status=$?
    set -e
    printf '%s\n%s\n%s\n' "$name" "$((SECONDS - start))" "$status" >"$step_dir/step"
}

ctest_runs=0
run_ctest() {
    ctest_runs=$((ctest_runs + 1))
    ctest "$@" --output-junit "$step_dir/ctest-$ctest_runs.xml"
}

# run_check NAME COMMAND...: passed or failed by the command's status; the
# step goes on either way.
run_check() {
    local name=$1 status=0
    shift
    "$@" || status=$?
    printf '%s\t%s\n' "$([ "$status" -eq 0 ] && echo passed || echo failed)" "$name" >>"$step_dir/checks"
}

# --- The steps -------------------------------------------------------------------------
step_release() {
    # Compiled through ccache, with paths taken relative to the repository:
    # the README's test builds the quick start in a fresh copy inside build/
    # (e2e.runViewerTest), which then finds these objects in the cache and
    # only links, and a later run of this command recompiles little.
    export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true CCACHE_DEPEND=true
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEL_TESTS=ON \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build build -j "$jobs"
    run_ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" -LE 'web|printers'
}

step_browser() {
    prefetched
    scripts/install-deps.sh "${browser_packages[@]}"
    scripts/build-web.sh "$root/build-web" --crash-test
    npm ci --prefix tests/web/browser --no-audit --no-fund >/dev/null
    cmake -S . -B build -DZORVEL_WEB_DIR="$root/build-web" >/dev/null
    run_ctest --test-dir build --output-on-failure --no-tests=error -L web
}

# The files for printing read by the tools printers use (admesh, PrusaSlicer).
step_printers() {
    prefetched
    scripts/install-deps.sh "${printer_packages[@]}"
    run_ctest --test-dir build --output-on-failure --no-tests=error -L printers
}

# The package is made from the release build and the browser build's page,
# so that making it mostly copies; installing it needs root (or sudo).
step_package() {
    prefetched
    scripts/install-deps.sh "${package_packages[@]}"
    local deb
    deb=$(ZORVEL_BUILD_DIR="$root/build" scripts/package.sh "$root/build-package")
    run_check "the package checked by lintian, desktop-file-validate and appstreamcli" \
        bash tests/packaging/checkTest.sh "$deb"
    run_check "the package installed, used and removed again" \
        bash tests/packaging/roundTripTest.sh "$deb" "$root/build"
}

# The two configurations fuzz side by side, one a core.
step_fuzz() {
    run_check "asan, 60 s" scripts/fuzz.sh asan 60 &
    local asan=$!
    run_check "fast, 60 s" scripts/fuzz.sh fast 60
    wait "$asan"
}

step_sanitizer() {
    cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVEL_SANITIZE=ON -DZORVEL_TESTS=ON >/dev/null
    cmake --build build-sanitize -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs"
}

step release "build and test (release)" step_release
step browser "browser build and its tests in headless Chromium" step_browser
step printers "the files for printing in the printers' tools" step_printers
step package "Debian package: checked, installed, used and removed" step_package
step fuzz "key-sequence fuzzer (bounded): AddressSanitizer and the fast configuration side by side" step_fuzz
step sanitizer "build and test (address and undefined-behaviour sanitizers)" step_sanitizer

python3 scripts/lib/test-summary.py "$results"
