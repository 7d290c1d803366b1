#!/usr/bin/env bash
# scripts/run-viewer.sh, pointed (ZORVEL_BUILD_DIR) at the build this viewer
# comes from, where it is built already:
#   - with a display, and without one (the script then starts its own Xvfb),
#     Escape ends the viewer with its status 1, which the script reports in
#     words, and the script exits 0;
#   - a viewer that cannot open its display is no Escape: the script passes
#     its status 1 on, with GLUT's reason;
#   - after all three the build's configuration (CMakeCache.txt) is what it
#     was: the script builds in a configured folder as it stands.
#
# Usage: bash runViewerTest.sh path/to/zorvel-peel

source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/run-viewer.sh"
build=$(cd "$(dirname "$E2E_BIN")" && pwd)
[ -f "$build/CMakeCache.txt" ] || e2e_fail "no CMakeCache.txt in $build, the viewer's build"
configuration=$(sha256sum <"$build/CMakeCache.txt")
export ZORVEL_BUILD_DIR=$build

# start_script NAME [DISPLAY]: the script in the background, its output in
# $E2E_DIR/NAME.out and NAME.err; no DISPLAY at all when none is given. The
# clean-up of lib.sh stops it (it takes VIEWER_PID), and the script then
# stops the viewer and the Xvfb it started.
start_script() {
    local name=$1 display=${2:-}
    SCRIPT_ERR="$E2E_DIR/$name.err"
    if [ -n "$display" ]; then
        DISPLAY=$display bash "$script" >"$E2E_DIR/$name.out" 2>"$SCRIPT_ERR" &
    else
        env -u DISPLAY bash "$script" >"$E2E_DIR/$name.out" 2>"$SCRIPT_ERR" &
    fi
    VIEWER_PID=$!
}

# end_script SECONDS: wait for the script; its status in SCRIPT_STATUS.
end_script() {
    e2e_wait_pid_gone "$VIEWER_PID" "$1" || e2e_fail "run-viewer.sh still runs after $1 s: $(tail -n 5 "$SCRIPT_ERR")"
    SCRIPT_STATUS=0
    wait "$VIEWER_PID" 2>/dev/null || SCRIPT_STATUS=$?
    VIEWER_PID=""
}

# escape_on DISPLAY: find the viewer's window there (up to about 60 s, the
# script checks its build first) and press Escape in it.
escape_on() {
    local i win=""
    for ((i = 0; i < 600; i++)); do
        kill -0 "$VIEWER_PID" 2>/dev/null || e2e_fail "run-viewer.sh ended early: $(tail -n 5 "$SCRIPT_ERR")"
        win=$(DISPLAY=$1 timeout 5 xdotool search --onlyvisible --name '^Zorvel Peel$' 2>/dev/null | head -n 1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || e2e_fail "no viewer window on $1: $(tail -n 5 "$SCRIPT_ERR")"
    DISPLAY=$1 timeout 20 xdotool key --window "$win" Escape >>"$E2E_DIR/xdotool.log" 2>&1 || true
}

expect_closed_with_escape() {
    end_script 20
    [ "$SCRIPT_STATUS" = 0 ] || e2e_fail "$1: run-viewer.sh should exit 0 after Escape, got $SCRIPT_STATUS: $(tail -n 5 "$SCRIPT_ERR")"
    grep -q 'closed with Escape (exit status 1' "$SCRIPT_ERR" ||
        e2e_fail "$1: run-viewer.sh does not say that Escape closed the viewer: $(tail -n 3 "$SCRIPT_ERR")"
}

# A display nobody serves: the viewer ends with 1 at once, and so does the script.
n=4321
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
start_script unserved ":$n"
end_script 60
[ "$SCRIPT_STATUS" = 1 ] || e2e_fail "with no X server on :$n run-viewer.sh should exit 1, got $SCRIPT_STATUS"
grep -q 'closed with Escape' "$SCRIPT_ERR" && e2e_fail "a viewer that could not open :$n is reported as closed with Escape"
grep -q 'display' "$SCRIPT_ERR" || e2e_fail "GLUT's reason is not shown: $(tail -n 3 "$SCRIPT_ERR")"
e2e_log "no X server: the script ends with status 1 and GLUT's reason"

# A display that is there.
e2e_start_xvfb
start_script display "$DISPLAY"
escape_on "$DISPLAY"
expect_closed_with_escape "with a display"
e2e_log "with a display: Escape, status 0"

# No display: the script's own Xvfb, which it names; Escape once the window
# has drawn and the script has said how to reach it.
start_script headless
for ((i = 0; i < 600; i++)); do
    grep -q '^The viewer runs on the virtual display' "$SCRIPT_ERR" && break
    kill -0 "$VIEWER_PID" 2>/dev/null || e2e_fail "run-viewer.sh ended early: $(tail -n 5 "$SCRIPT_ERR")"
    sleep 0.1
done
read -r own xvfb < <(sed -n 's/^run-viewer: virtual display \(:[0-9]*\) (Xvfb pid \([0-9]*\))$/\1 \2/p' "$SCRIPT_ERR")
[ -n "${xvfb:-}" ] || e2e_fail "run-viewer.sh did not name its virtual display: $(tail -n 5 "$SCRIPT_ERR")"
escape_on "$own"
expect_closed_with_escape "without a display"
kill -0 "$xvfb" 2>/dev/null && e2e_fail "run-viewer.sh left its Xvfb (pid $xvfb) running"
e2e_log "without a display: its own Xvfb on $own, Escape, status 0"

[ "$(sha256sum <"$build/CMakeCache.txt")" = "$configuration" ] ||
    e2e_fail "run-viewer.sh changed the configuration of $build"
e2e_pass
