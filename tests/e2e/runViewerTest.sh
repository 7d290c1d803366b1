#!/usr/bin/env bash
# scripts/run-viewer.sh, pointed (ZORVEL_BUILD_DIR) at the build this viewer
# comes from, where it is built already:
#   - with a display, and without one (the script then starts its own Xvfb),
#     Escape ends the viewer with its status 1, which the script reports in
#     words, and the script exits 0;
#   - a viewer that cannot open its display is no Escape: the script passes
#     its status 1 on, with GLUT's reason;
#   - after all three the build's configuration (CMakeCache.txt) is what it
#     was: the script builds in a configured folder as it stands;
#   - then the quick start as a newcomer runs it, in a fresh copy of the
#     repository (the files git tracks, in BUILD/readme-examples/): the
#     script builds the viewer and both tools in the copy's build-programs/
#     and, without a display, starts the viewer in its own Xvfb; after Escape
#     every block of the README marked as an example after the quick start
#     runs as written from the copy's top, with HOME in the copy, and each
#     file it names with --output is there.
#
# The copy's build compiles through ccache when the viewer's build does,
# with the same base folder (the repository) and settings as scripts/test.sh
# gives the test build: then it takes that build's objects from the cache and
# only links, rather than compiling everything again.
#
# Usage: bash runViewerTest.sh path/to/zorvel-peel

source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
repo=$(cd "$(dirname "$0")/../.." && pwd)
script=$repo/scripts/run-viewer.sh
build=$(cd "$(dirname "$E2E_BIN")" && pwd)
[ -f "$build/CMakeCache.txt" ] || e2e_fail "no CMakeCache.txt in $build, the viewer's build"
configuration=$(sha256sum <"$build/CMakeCache.txt")
export ZORVEL_BUILD_DIR=$build
# The script's own display is chosen here, case by case.
unset ZORVEL_DISPLAY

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

# ZORVEL_DISPLAY, the number of the script's own display: a malformed one is
# refused in words before anything is built, and one in use (this test's
# Xvfb) is refused rather than shared.
for value in abc 9x : ':1:2' 123456 -1; do
    status=0
    ZORVEL_DISPLAY=$value env -u DISPLAY bash "$script" >/dev/null 2>"$E2E_DIR/malformed.err" || status=$?
    [ "$status" = 2 ] || e2e_fail "ZORVEL_DISPLAY=$value: run-viewer.sh should exit 2, got $status"
    grep -qF "ZORVEL_DISPLAY is '$value': it must be a display number" "$E2E_DIR/malformed.err" ||
        e2e_fail "ZORVEL_DISPLAY=$value is not refused in words: $(tail -n 3 "$E2E_DIR/malformed.err")"
done
status=0
ZORVEL_DISPLAY=$DISPLAY env -u DISPLAY bash "$script" >/dev/null 2>"$E2E_DIR/in-use.err" || status=$?
if [ "$status" != 2 ] || ! grep -q "display $DISPLAY is in use" "$E2E_DIR/in-use.err"; then
    e2e_fail "ZORVEL_DISPLAY=$DISPLAY, a display in use, is not refused (status $status): $(tail -n 3 "$E2E_DIR/in-use.err")"
fi
e2e_log "ZORVEL_DISPLAY: malformed values and a display in use refused, status 2"

# No display: the script's own Xvfb on the number ZORVEL_DISPLAY gives (a
# free one well above the range the scripts pick from by themselves), which
# it names; Escape once the window has drawn and the script has said how to
# reach it.
n=400
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
ZORVEL_DISPLAY=$n start_script headless
for ((i = 0; i < 600; i++)); do
    grep -q '^The viewer runs on the virtual display' "$SCRIPT_ERR" && break
    kill -0 "$VIEWER_PID" 2>/dev/null || e2e_fail "run-viewer.sh ended early: $(tail -n 5 "$SCRIPT_ERR")"
    sleep 0.1
done
read -r own xvfb < <(sed -n 's/^run-viewer: virtual display \(:[0-9]*\) (Xvfb pid \([0-9]*\)), as ZORVEL_DISPLAY asks$/\1 \2/p' "$SCRIPT_ERR")
[ -n "${xvfb:-}" ] || e2e_fail "run-viewer.sh did not name its virtual display as ZORVEL_DISPLAY's: $(tail -n 5 "$SCRIPT_ERR")"
[ "$own" = ":$n" ] || e2e_fail "ZORVEL_DISPLAY=$n, but run-viewer.sh started its display on $own"
escape_on "$own"
expect_closed_with_escape "without a display"
kill -0 "$xvfb" 2>/dev/null && e2e_fail "run-viewer.sh left its Xvfb (pid $xvfb) running"
e2e_log "without a display: its own Xvfb on $own as ZORVEL_DISPLAY asks, Escape, status 0"

[ "$(sha256sum <"$build/CMakeCache.txt")" = "$configuration" ] ||
    e2e_fail "run-viewer.sh changed the configuration of $build"

# --- The quick start in a fresh copy, and the README's examples after it.
copy=$build/readme-examples
rm -rf "$copy"
mkdir -p "$copy/clone" "$copy/home" || e2e_fail "cannot make $copy"
git -C "$repo" rev-parse --git-dir >/dev/null 2>&1 ||
    e2e_fail "$repo is not a git checkout: without git there is no telling what a fresh clone holds"
# Files deleted but not yet committed are no part of the copy.
(cd "$repo" && git ls-files -z | tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
    tar -xf - -C "$copy/clone" || e2e_fail "cannot copy the repository's files into $copy/clone"
unset ZORVEL_BUILD_DIR
copy_env=()
if grep -q '^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=ccache$' "$build/CMakeCache.txt" && command -v ccache >/dev/null; then
    copy_env=(CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR="$(ccache --get-config cache_dir)"
              CCACHE_BASEDIR="$repo" CCACHE_NOHASHDIR=true CCACHE_DEPEND=true)
fi

SCRIPT_ERR="$E2E_DIR/quick-start.err"
(cd "$copy/clone" && exec env -u DISPLAY "${copy_env[@]}" bash scripts/run-viewer.sh) \
    >"$E2E_DIR/quick-start.out" 2>"$SCRIPT_ERR" &
VIEWER_PID=$!
# The build comes first: seconds from the cache, minutes without it (at
# most 14, within the test's time limit, so that the clean-up still runs).
started=$SECONDS
while ! grep -q '^The viewer runs on the virtual display' "$SCRIPT_ERR"; do
    kill -0 "$VIEWER_PID" 2>/dev/null || e2e_fail "the quick start ended early: $(tail -n 5 "$SCRIPT_ERR")"
    [ $((SECONDS - started)) -lt 840 ] || e2e_fail "the quick start has not started the viewer after 14 minutes"
    sleep 0.2
done
own=$(sed -n 's/^run-viewer: virtual display \(:[0-9]*\) (Xvfb pid [0-9]*), the first free from :90 .*/\1/p' "$SCRIPT_ERR")
[ -n "$own" ] || e2e_fail "the quick start did not name its virtual display: $(tail -n 5 "$SCRIPT_ERR")"
escape_on "$own"
expect_closed_with_escape "the quick start in a fresh copy"
e2e_log "the quick start in a fresh copy: built in build-programs/, the viewer on $own, Escape, status 0"

# The README's blocks marked as examples after the quick start, each as a
# script of its own: every marked block, and a marker that is not the one
# below or stands anywhere but straight above a block of sh fails the test,
# so that no example drops out of it unnoticed.
marker='<!-- example: tests/e2e/runViewerTest.sh runs this block after the quick start -->'
marks=$(grep -c '^<!-- example' "$repo/README.md" || true)
awk -v marker="$marker" -v out="$E2E_DIR/example-" '
    /^<!-- example/ { if ($0 != marker) { print "line " NR ": not the marker: " $0; exit 1 } want = NR; next }
    want && /^```sh$/ { n++; inside = 1; want = 0; next }
    want { print "line " want ": the marker is not straight above a block of sh"; exit 1 }
    inside && /^```$/ { inside = 0; next }
    inside { print > (out sprintf("%02d", n) ".sh") }' "$repo/README.md" >"$E2E_DIR/examples.err" ||
    e2e_fail "README.md: $(cat "$E2E_DIR/examples.err")"
blocks=("$E2E_DIR"/example-*.sh)
[ -f "${blocks[0]}" ] || e2e_fail "no block of README.md is marked as an example after the quick start"
[ "${#blocks[@]}" = "$marks" ] || e2e_fail "README.md marks $marks examples, ${#blocks[@]} were read"
# The slicer is the one program of the examples that the test command
# installs only for a later step (the printers'): its line is left out,
# saying so, where it is missing, and the block's other lines still run.
skipped=()
for block in "${blocks[@]}"; do
    if ! command -v prusa-slicer >/dev/null && grep -q '^prusa-slicer ' "$block"; then
        skipped+=("$(grep '^prusa-slicer ' "$block")")
        sed -i '/^prusa-slicer /d' "$block"
    fi
    (cd "$copy/clone" && env -u DISPLAY HOME="$copy/home" "${copy_env[@]}" bash -e -o pipefail "$block") \
        >"$block.log" 2>&1 ||
        e2e_fail "this README example failed in the fresh copy:
$(cat "$block")
--- its output:
$(tail -n 20 "$block.log")"
    for output in $(grep -o -- '--output [^ ]*' "$block" | cut -d ' ' -f 2); do
        [ -s "$copy/clone/$output" ] || e2e_fail "the README example did not write $output: $(cat "$block")"
    done
done
for line in "${skipped[@]}"; do
    e2e_log "skipped, as prusa-slicer is not installed (scripts/test.sh installs it for the printers step): $line"
done
# What the examples wrote is ignored by git (.gitignore, a tracked file, is
# in the copy): made a repository, the copy holds no file beyond the tracked.
(cd "$copy/clone" && git init -q . && git add -A && git ls-files) | sort >"$E2E_DIR/copy-files" ||
    e2e_fail "cannot list the files of the copy with git"
(cd "$repo" && git ls-files) | sort >"$E2E_DIR/tracked-files"
left=$(comm -23 "$E2E_DIR/copy-files" "$E2E_DIR/tracked-files")
[ -z "$left" ] || e2e_fail "the README examples leave files that git status lists:
$left"
e2e_log "${#blocks[@]} README examples after the quick start, as written"
rm -rf "$copy"
e2e_pass
