#!/usr/bin/env bash
# Build the viewer and start it.
#
#   scripts/run-viewer.sh [GLUT options...]
#
# 1. On Debian/Ubuntu, installs the build and run-time packages that are
#    missing (apt-get, as root or through sudo); nothing is installed when
#    everything is already there.
# 2. Configures and builds the viewer in build/ at the top of the repository.
# 3. With a DISPLAY, runs the viewer in it. Without one, starts a private
#    virtual X server (Xvfb), runs the viewer there, saves a screenshot of its
#    first picture to build/viewer-screenshot.png and shows how to send it
#    keys; it then runs until the viewer ends (Escape) or Ctrl-C.
#
# Works from any current directory.

set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$repo/build"

say() { printf 'run-viewer: %s\n' "$*" >&2; }
die() { say "error: $*"; exit 2; }

# --- 1. Packages ---------------------------------------------------------------
packages=(build-essential cmake freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libmimalloc-dev)
if [ -z "${DISPLAY:-}" ]; then
    packages+=(xvfb xdotool imagemagick x11-utils)
fi

if command -v apt-get >/dev/null 2>&1; then
    "$repo/scripts/install-deps.sh" "${packages[@]}"
else
    say "no apt-get here: make sure a C++17 compiler, CMake, freeglut, GLU and GL (and Xvfb, xdotool, ImageMagick without a display) are installed"
fi

# --- 2. Build --------------------------------------------------------------------
cmake -S "$repo" -B "$build" -DZORVEL_TESTS=OFF >/dev/null
cmake --build "$build" --target zorvel-peel -j "$(nproc 2>/dev/null || echo 2)"
viewer="$build/zorvel-peel"
[ -x "$viewer" ] || die "the build did not produce $viewer"

# --- 3a. A display is there: just run the viewer in it ---------------------------------
if [ -n "${DISPLAY:-}" ]; then
    say "starting the viewer on $DISPLAY (Escape quits)"
    exec "$viewer" "$@"
fi

# --- 3b. No display: a private Xvfb ----------------------------------------------
# shellcheck source=SCRIPTDIR/lib/xvfb.sh
source "$repo/scripts/lib/xvfb.sh"
viewer_pid=""
cleanup() {
    [ -z "$viewer_pid" ] || stop_child "$viewer_pid"
    xvfb_stop
}
trap cleanup EXIT
trap 'say "interrupted"; exit 130' INT
trap 'exit 143' TERM

: >"$build/xvfb.log"
xvfb_start 1280x1024 "$build/xvfb.log" || die "could not start Xvfb (see $build/xvfb.log)"
say "virtual display $DISPLAY (Xvfb pid $XVFB_PID)"

"$viewer" "$@" &
viewer_pid=$!

win=""
for _ in $(seq 200); do                           # up to about 20 s
    kill -0 "$viewer_pid" 2>/dev/null || break
    win=$(timeout 5 xdotool search --onlyvisible --name '^Zorvel Peel$' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.1
done
if [ -z "$win" ]; then
    status=0
    kill -0 "$viewer_pid" 2>/dev/null || { wait "$viewer_pid" || status=$?; viewer_pid=""; }
    die "the viewer's window did not appear (viewer exit status: $status)"
fi

# Wait until the first frame is on screen: something other than black.
shot="$build/viewer-screenshot.png"
for _ in $(seq 100); do                           # up to about 10 s
    if timeout 10 /usr/bin/import -window "$win" "$shot" 2>/dev/null; then
        lit=$(/usr/bin/convert "$shot" -alpha off -separate -evaluate-sequence max \
                  -threshold 4% -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)
        [ "${lit:-0}" -gt 0 ] && break
    fi
    sleep 0.1
done

cat >&2 <<EOF

The viewer runs on the virtual display $DISPLAY.
  Screenshot of its first picture: $shot
  Send keys (see the key table in the README), for example peel a turn:
      DISPLAY=$DISPLAY xdotool search --name '^Zorvel Peel\$' key --window %1 u
  Take another screenshot:
      DISPLAY=$DISPLAY /usr/bin/import -window $win $build/viewer-now.png
  Quit with Escape:
      DISPLAY=$DISPLAY xdotool search --name '^Zorvel Peel\$' key --window %1 Escape
  or press Ctrl-C here.
  (xdotool may warn about XGetInputFocus: there is no window manager; the
  keys arrive all the same.)

EOF

status=0
wait "$viewer_pid" || status=$?
viewer_pid=""
say "the viewer ended with status $status"
exit "$status"
