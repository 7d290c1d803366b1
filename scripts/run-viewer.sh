#!/usr/bin/env bash
# Build the viewer and its two tools, and start the viewer.
#
#   scripts/run-viewer.sh [GLUT options...]
#
# 1. On Debian/Ubuntu, installs the build and run-time packages that are
#    missing (apt-get, as root or through sudo); nothing is installed when
#    everything is already there.
# 2. Builds the viewer, zorvel-peel-shot and zorvel-peel-export in
#    build-programs/ at the top of the repository, without the tests
#    (scripts/lib/build-programs.sh; ZORVEL_BUILD_DIR names another folder,
#    whose configuration is then left as it is), so that the README's
#    examples and `cmake --install build-programs` work from there. The test
#    build in build/ is not touched.
# 3. With a DISPLAY, runs the viewer in it. Without one, starts a private
#    virtual X server (Xvfb) on display number ZORVEL_DISPLAY when that is set
#    (99 or :99; a number in use is refused), else on the first free number
#    from :90 up, and says which; runs the viewer there, saves a screenshot of
#    its first picture to viewer-screenshot.png in the build folder and shows
#    how to send it keys; it then runs until the viewer ends (Escape) or Ctrl-C.
#
# The viewer's only way out is Escape, with its exit status 1: the script
# says so and exits 0. Any other end of the viewer (a failure to open the
# display, say, which GLUT reports on standard error) is passed on as the
# viewer's status. Works from any current directory.

set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

say() { printf 'run-viewer: %s\n' "$*" >&2; }
die() { say "error: $*"; exit 2; }

# The virtual display's number, checked before anything is installed or built.
display_number=""
if [ -n "${ZORVEL_DISPLAY:-}" ]; then
    [[ "$ZORVEL_DISPLAY" =~ ^:?[0-9]{1,5}$ ]] ||
        die "ZORVEL_DISPLAY is '$ZORVEL_DISPLAY': it must be a display number, such as 99 or :99"
    display_number=$((10#${ZORVEL_DISPLAY#:}))
fi

# shellcheck source=SCRIPTDIR/lib/build-programs.sh
source "$repo/scripts/lib/build-programs.sh"

# --- 1. Packages ---------------------------------------------------------------
packages=("${program_build_packages[@]}" libgl1-mesa-dri)
if [ -z "${DISPLAY:-}" ]; then
    packages+=(xvfb xdotool imagemagick x11-utils)
fi

if command -v apt-get >/dev/null 2>&1; then
    "$repo/scripts/install-deps.sh" "${packages[@]}"
else
    say "no apt-get here: make sure a C++17 compiler, CMake, freeglut, GLU and GL, EGL, libpng, tinygltf and nlohmann's JSON (and Xvfb, xdotool, ImageMagick without a display) are installed"
fi

# --- 2. Build --------------------------------------------------------------------
build=$(build_programs zorvel-peel zorvel-peel-shot zorvel-peel-export) ||
    die "the build of the viewer and its tools failed"
viewer="$build/zorvel-peel"
[ -x "$viewer" ] || die "the build did not produce $viewer"

# The viewer's standard error, shown once it has ended: GLUT's reason when it
# could not start, and the sign of an end other than Escape.
errors=$(mktemp "${TMPDIR:-/tmp}/zorvel-viewer.XXXXXX")
viewer_pid=""
cleanup() {
    [ -z "$viewer_pid" ] || stop_child "$viewer_pid"
    command -v xvfb_stop >/dev/null && xvfb_stop
    rm -f "$errors"
}
trap cleanup EXIT
trap 'say "interrupted"; exit 130' INT
trap 'exit 143' TERM

# ended STATUS: report how the viewer ended and exit. Escape ends it with
# status 1 and nothing on standard error; that is its normal end.
ended() {
    cat "$errors" >&2
    if [ "$1" -eq 1 ] && [ ! -s "$errors" ]; then
        say "the viewer was closed with Escape (exit status 1, its normal end)"
        exit 0
    fi
    say "the viewer ended with status $1"
    exit "$1"
}

# --- 3a. A display is there: run the viewer in it ----------------------------------
if [ -n "${DISPLAY:-}" ]; then
    [ -z "$display_number" ] || say "ZORVEL_DISPLAY is not used: DISPLAY is set"
    say "starting the viewer on $DISPLAY (Escape quits)"
    status=0
    "$viewer" "$@" 2>"$errors" || status=$?
    ended "$status"
fi

# --- 3b. No display: a private Xvfb ----------------------------------------------
# shellcheck source=SCRIPTDIR/lib/xvfb.sh
source "$repo/scripts/lib/xvfb.sh"

: >"$build/xvfb.log"
if [ -n "$display_number" ]; then
    xvfb_start 1280x1024 "$build/xvfb.log" "$display_number" ||
        die "could not start Xvfb on :$display_number, the display ZORVEL_DISPLAY names (see $build/xvfb.log)"
    say "virtual display $DISPLAY (Xvfb pid $XVFB_PID), as ZORVEL_DISPLAY asks"
else
    xvfb_start 1280x1024 "$build/xvfb.log" || die "could not start Xvfb (see $build/xvfb.log)"
    say "virtual display $DISPLAY (Xvfb pid $XVFB_PID), the first free from :90 (ZORVEL_DISPLAY picks one)"
fi

"$viewer" "$@" 2>"$errors" &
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
    cat "$errors" >&2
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
ended "$status"
