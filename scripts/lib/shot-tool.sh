# Sourced by the scripts that draw pictures with the shot tool (gallery.sh,
# animation.sh): finds or builds zorvel-peel-shot.
#
#   shot=$(shot_tool "${1:-}" NAME)
#
# With a path, checks that it is an executable; without one, installs what the
# build needs when missing and builds the tool in build/ with the tests off,
# as the run command builds the viewer. NAME prefixes the error message.
shot_tool() {
    local shot=$1 name=$2
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    if [ -z "$shot" ]; then
        "$root/scripts/install-deps.sh" build-essential cmake pkg-config \
            freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libegl-dev libpng-dev \
            libmimalloc-dev >&2
        cmake -S "$root" -B "$root/build" -DZORVEL_TESTS=OFF >/dev/null
        cmake --build "$root/build" --target zorvel-peel-shot -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
        shot=$root/build/tools/shot/zorvel-peel-shot
    fi
    [ -x "$shot" ] || { echo "$name: no zorvel-peel-shot at '$shot'" >&2; return 1; }
    echo "$shot"
}
