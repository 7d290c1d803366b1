# shellcheck shell=bash
# Shared helpers for the end-to-end tests: the real viewer, in a private
# virtual X display, driven by synthetic key presses and checked through
# screenshots of its window.
#
# Usage from a test script:
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$1"            # the viewer binary; sets up the clean-up trap
#   e2e_start_xvfb
#   e2e_start_viewer         # sets VIEWER_PID, VIEWER_WIN, VIEWER_OUT
#   ...
#
# Every wait is bounded, and whatever was started (Xvfb, the viewer) is
# killed by its own process id when the script exits, however it exits.
# On failure (or with E2E_KEEP=1) the work directory with the screenshots is
# kept and named.

set -u

# The private Xvfb (xvfb_start, xvfb_stop) and stop_child, shared with scripts/.
# shellcheck source=SCRIPTDIR/../../scripts/lib/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"

E2E_XVFB_PID=""
VIEWER_PID=""
VIEWER_WIN=""
VIEWER_OUT=""
VIEWER_ERR=""
VIEWER_STATUS=""
E2E_DIR=""
E2E_BIN=""
E2E_FAILED=0

# ImageMagick by absolute path: another program called "convert" may come
# first on PATH.
E2E_CONVERT=/usr/bin/convert
E2E_IMPORT=/usr/bin/import
E2E_COMPARE=/usr/bin/compare

e2e_log() {
    printf '[%s] %s\n' "$(basename "$0" .sh)" "$*" >&2
}

# Print a message and end the test with status 1.
e2e_fail() {
    E2E_FAILED=1
    printf '[%s] FAIL: %s\n' "$(basename "$0" .sh)" "$*" >&2
    exit 1
}

e2e_pass() {
    printf '[%s] PASS\n' "$(basename "$0" .sh)" >&2
    exit 0
}

# e2e_stop_child PID: end a process this script started and collect it, so
# that it leaves no zombie behind; bounded.
e2e_stop_child() {
    stop_child "$1"
}

e2e_cleanup() {
    local status=$?
    [ -z "$VIEWER_PID" ] || e2e_stop_child "$VIEWER_PID"
    xvfb_stop
    if [ -n "$E2E_DIR" ] && [ -d "$E2E_DIR" ]; then
        if [ "$status" -ne 0 ] || [ "$E2E_FAILED" -ne 0 ] || [ -n "${E2E_KEEP:-}" ]; then
            printf '[%s] screenshots and logs kept in %s\n' "$(basename "$0" .sh)" "$E2E_DIR" >&2
        else
            rm -rf "$E2E_DIR"
        fi
    fi
}

# e2e_init VIEWER_BINARY: check the tools, make a work directory, install
# the clean-up trap.
e2e_init() {
    E2E_BIN=${1:-}
    [ -n "$E2E_BIN" ] || e2e_fail "usage: $0 path/to/zorvel-peel"
    [ -x "$E2E_BIN" ] || e2e_fail "viewer binary '$E2E_BIN' is not executable"
    local tool
    for tool in Xvfb xdotool xdpyinfo xwininfo timeout "$E2E_CONVERT" "$E2E_IMPORT" "$E2E_COMPARE"; do
        command -v "$tool" >/dev/null 2>&1 || e2e_fail "required tool '$tool' is not installed"
    done
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-e2e.XXXXXX") || e2e_fail "cannot make a work directory"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # Mesa's software renderer runs far more evenly when glibc does not
    # trim and re-grow the heap around its per-frame buffers.
    export GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=1073741824
}

# e2e_wait_pid_gone PID SECONDS: 0 once PID has ended (or is a zombie),
# 1 if it is still running after SECONDS.
e2e_wait_pid_gone() {
    local pid=$1 limit=$2 waited=0 state
    while [ "$waited" -lt $((limit * 20)) ]; do
        if ! kill -0 "$pid" 2>/dev/null; then return 0; fi
        state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || true)
        if [ "$state" = "Z" ] || [ -z "$state" ]; then return 0; fi
        sleep 0.05
        waited=$((waited + 1))
    done
    return 1
}

# e2e_start_xvfb [WxH]: start a private Xvfb (screen 1280x1024 unless given)
# and wait until it answers (see scripts/lib/xvfb.sh). Sets DISPLAY
# (exported) and E2E_XVFB_PID.
e2e_start_xvfb() {
    local screen=${1:-1280x1024}
    xvfb_start "$screen" "$E2E_DIR/xvfb.log" || e2e_fail "could not start Xvfb (see $E2E_DIR/xvfb.log)"
    E2E_XVFB_PID=$XVFB_PID
    e2e_log "Xvfb $screen on $DISPLAY (pid $E2E_XVFB_PID)"
}

# Start the viewer with its standard output in VIEWER_OUT, find its window
# (VIEWER_WIN) and wait until a first frame shows something.
e2e_start_viewer() {
    VIEWER_OUT="$E2E_DIR/viewer.stdout"
    VIEWER_ERR="$E2E_DIR/viewer.stderr"
    "$E2E_BIN" >"$VIEWER_OUT" 2>"$VIEWER_ERR" &
    VIEWER_PID=$!
    e2e_await_viewer
}

# For a viewer started otherwise (VIEWER_PID set; its standard error in
# VIEWER_ERR, or VIEWER_ERR=/dev/null): find its window and wait until a
# first frame shows something.
e2e_await_viewer() {
    VIEWER_WIN=""
    local i=0 n
    while [ -z "$VIEWER_WIN" ]; do
        e2e_viewer_alive || e2e_fail "viewer ended before its window appeared: $(head -c 2000 "$VIEWER_ERR")"
        [ "$i" -lt 200 ] || e2e_fail "no visible window titled 'Zorvel Peel' within 20 s"
        VIEWER_WIN=$(timeout 5 xdotool search --onlyvisible --name '^Zorvel Peel$' 2>/dev/null | head -n 1)
        [ -n "$VIEWER_WIN" ] || sleep 0.1
        i=$((i + 1))
    done
    i=0
    while [ "$i" -lt 100 ]; do           # up to about 10 s
        e2e_shot "$E2E_DIR/first-frame.png"
        e2e_lit n "$E2E_DIR/first-frame.png"
        [ "$n" -gt 0 ] && return 0
        e2e_viewer_alive || e2e_fail "viewer ended during start-up: $(cat "$VIEWER_ERR")"
        sleep 0.1
        i=$((i + 1))
    done
    e2e_fail "the window stayed black for 10 s after it appeared"
}

e2e_viewer_alive() {
    [ -n "$VIEWER_PID" ] || return 1
    kill -0 "$VIEWER_PID" 2>/dev/null || return 1
    local state
    state=$(awk '{print $3}' "/proc/$VIEWER_PID/stat" 2>/dev/null || true)
    [ -n "$state" ] && [ "$state" != "Z" ]
}

# e2e_keys KEY...: deliver X key names (u, U, Up, Escape, space, ...) to the
# viewer's window. The keys go straight to the window, so no focus or
# pointer position is needed. xdotool's focus warnings go to a log.
e2e_keys() {
    [ "$#" -gt 0 ] || return 0
    e2e_viewer_alive || e2e_fail "viewer is not running (keys: $*)"
    timeout 60 xdotool key --window "$VIEWER_WIN" --delay 15 "$@" >>"$E2E_DIR/xdotool.log" 2>&1 \
        || e2e_fail "xdotool could not send keys: $* (see $E2E_DIR/xdotool.log)"
}

# e2e_key_last KEY: like e2e_keys for a key that ends the viewer; xdotool
# may then complain that the window went away before the key release.
e2e_key_last() {
    timeout 20 xdotool key --window "$VIEWER_WIN" "$1" >>"$E2E_DIR/xdotool.log" 2>&1 || true
}

# e2e_shot FILE: screenshot of the viewer's window.
e2e_shot() {
    timeout 20 "$E2E_IMPORT" -window "$VIEWER_WIN" "$1" 2>>"$E2E_DIR/import.log" \
        || e2e_fail "screenshot of window $VIEWER_WIN failed"
}

# e2e_settled_shot FILE: screenshot once two shots in a row are identical,
# so that keys sent before have been handled and drawn. Use it only while the
# model is not spinning: a window that keeps changing for 10 s fails the test.
e2e_settled_shot() {
    local out=$1 prev="$E2E_DIR/settle-prev.png" i=0 n
    sleep 0.1
    e2e_shot "$prev"
    while [ "$i" -lt 50 ]; do
        sleep 0.1
        e2e_shot "$out"
        e2e_diff n "$prev" "$out"
        [ "$n" -eq 0 ] && return 0
        cp "$out" "$prev"
        i=$((i + 1))
    done
    e2e_fail "the window kept changing for 10 s although nothing should move (last shot $out)"
}

# e2e_changed_shot OUT BEFORE MIN: waits (up to 30 s) until the window
# differs from the screenshot BEFORE in at least MIN pixels, then takes a
# settled shot into OUT. For a key whose frame may come late: a viewer still
# busy with keys sent before it, or drawing a large mesh slowly, shows the
# old picture unchanged for a while, which a settled shot alone would take.
e2e_changed_shot() {
    local out=$1 before=$2 min=$3 i=0 n=0
    while [ "$i" -lt 300 ]; do
        e2e_shot "$out"
        e2e_diff n "$before" "$out"
        [ "$n" -ge "$min" ] && break
        sleep 0.1
        i=$((i + 1))
    done
    e2e_settled_shot "$out"
}

# The measuring helpers store their result in the variable named by their
# first argument, so that a failure inside them ends the test itself rather
# than a command-substitution subshell.

# e2e_mean VAR FILE [GEOMETRY]: mean colour of a region as "R G B", each
# 0..255. GEOMETRY is WxH+X+Y; default the whole image.
e2e_mean() {
    local _geom=${3:-} _out
    local _crop=()
    [ -n "$_geom" ] && _crop=(-crop "$_geom" +repage)
    _out=$("$E2E_CONVERT" "$2" "${_crop[@]}" -resize '1x1!' \
        -format '%[fx:round(255*r)] %[fx:round(255*g)] %[fx:round(255*b)]' info: 2>&1)
    [[ "$_out" =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || e2e_fail "cannot measure $2 ${_geom}: $_out"
    printf -v "$1" '%s' "$_out"
}

# e2e_brightness VAR FILE [GEOMETRY]: mean of R+G+B over a region, 0..765.
e2e_brightness() {
    local _rgb _r _g _b
    e2e_mean _rgb "$2" "${3:-}"
    read -r _r _g _b <<<"$_rgb"
    printf -v "$1" '%d' $((_r + _g + _b))
}

# e2e_lit VAR FILE [GEOMETRY]: number of pixels in a region whose brightest
# channel exceeds 4 % (about 10/255): everything that is not background.
e2e_lit() {
    local _geom=${3:-} _out
    local _crop=()
    [ -n "$_geom" ] && _crop=(-crop "$_geom" +repage)
    _out=$("$E2E_CONVERT" "$2" "${_crop[@]}" -alpha off -separate -evaluate-sequence max \
        -threshold 4% -format '%[fx:round(mean*w*h)]' info: 2>&1)
    [[ "$_out" =~ ^[0-9]+$ ]] || e2e_fail "cannot count lit pixels of $2 ${_geom}: $_out"
    printf -v "$1" '%s' "$_out"
}

# e2e_diff VAR A B: number of pixels of A and B that differ by more than 2 %.
e2e_diff() {
    local _out
    # compare writes the count to stderr and exits 1 when the images differ,
    # 2 on a real error.
    _out=$("$E2E_COMPARE" -metric AE -fuzz 2% "$2" "$3" null: 2>&1)
    _out=${_out%% *}
    [[ "$_out" =~ ^[0-9]+(\.[0-9]+)?(e\+?[0-9]+)?$ ]] || e2e_fail "cannot compare $2 and $3: $_out"
    printf -v "$1" '%.0f' "$_out"
}

# e2e_wait_exit SECONDS: wait for the viewer to end and store its exit
# status in VIEWER_STATUS, or "timeout" if it still runs after SECONDS.
e2e_wait_exit() {
    VIEWER_STATUS=timeout
    e2e_wait_pid_gone "$VIEWER_PID" "$1" || return 0
    VIEWER_STATUS=0
    wait "$VIEWER_PID" 2>/dev/null || VIEWER_STATUS=$?
    VIEWER_PID=""
}

# e2e_expect_escape_exits_1: Escape ends the viewer with status 1.
e2e_expect_escape_exits_1() {
    e2e_key_last Escape
    e2e_wait_exit 10
    [ "$VIEWER_STATUS" = "1" ] || e2e_fail "Escape should end the viewer with status 1, got: $VIEWER_STATUS"
}

# e2e_assert_ge WHAT VALUE MIN / e2e_assert_le WHAT VALUE MAX
e2e_assert_ge() {
    [ "$2" -ge "$3" ] || e2e_fail "$1: expected at least $3, got $2"
}
e2e_assert_le() {
    [ "$2" -le "$3" ] || e2e_fail "$1: expected at most $3, got $2"
}
