# shellcheck shell=bash
# The build of the programs for the scripts that run or package them
# (run-viewer.sh, package.sh, the picture scripts): the viewer and its tools
# without the tests, in a folder of their own, so that the test build
# (build/, which scripts/test.sh configures with the tests) is never
# reconfigured behind its back.
#
#   source scripts/lib/build-programs.sh
#   scripts/install-deps.sh "${program_build_packages[@]}"
#   build=$(build_programs TARGET...)
#
# Builds the targets in build-programs/ at the top of the repository, or in
# the folder named by ZORVEL_BUILD_DIR, and prints that folder. A new folder
# is configured with the tests off; a folder that is configured already is
# built as it stands, with its options untouched (so ZORVEL_BUILD_DIR=build
# reuses the test build as it is). The build's own output goes to standard
# error; returns 1 when the build fails.

# The Debian packages that the build of the viewer and both tools needs: the
# viewer's GL, GLU and GLUT; the shot tool's EGL and libpng, and FFmpeg's
# libraries for its films; the export tool's tinygltf and JSON headers;
# mimalloc for all three.
program_build_packages=(build-essential cmake pkg-config freeglut3-dev libglu1-mesa-dev
    libgl1-mesa-dev libegl-dev libpng-dev libtinygltf-dev nlohmann-json3-dev libmimalloc-dev
    libavcodec-dev libavformat-dev libswscale-dev libavfilter-dev)

build_programs() {
    local root build
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    build=${ZORVEL_BUILD_DIR:-$root/build-programs}
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -DZORVEL_TESTS=OFF >/dev/null || return 1
    fi
    cmake --build "$build" --target "$@" -j "$(nproc 2>/dev/null || echo 2)" >&2 || return 1
    (cd "$build" && pwd)
}
