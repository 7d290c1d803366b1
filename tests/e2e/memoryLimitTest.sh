#!/usr/bin/env bash
# The real viewer, its address space capped a little above its start-up
# size, survives bursts of keys that grow the mesh: a key whose mesh would
# leave the GL driver too little room to draw it is refused, where the driver
# used to die inside a frame (SIGSEGV in Mesa's llvmpipe).
#
# For each headroom (20, 60 and 250 MB above the size after the first frame,
# set on the running viewer with prlimit) and each burst (W, N, and both in
# turn), a few runs: after the burst the viewer is alive, its window still
# shows the fruit, the next key ("p", outlines) changes the picture, and
# Escape ends it with status 1.
#
# Usage: bash memoryLimitTest.sh path/to/zorvel-peel
# E2E_MEMORY_RUNS=n sets the runs of each case (2).

# The measuring helpers of lib.sh assign their results by name.
# shellcheck disable=SC2154
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
command -v prlimit >/dev/null 2>&1 || e2e_fail "required tool 'prlimit' is not installed (util-linux)"
e2e_start_xvfb

runs=${E2E_MEMORY_RUNS:-2}
D=$E2E_DIR

# keys_times KEY... N: the keys in turn, N rounds.
keys_times() {
    local n=${*: -1} i
    local keys=("${@:1:$#-1}")
    for ((i = 0; i < n; i++)); do printf '%s ' "${keys[@]}"; done
}

# expect_alive WHAT: the viewer still runs; else the test fails with the
# status it ended with (139: SIGSEGV).
expect_alive() {
    e2e_viewer_alive && return 0
    e2e_wait_exit 5
    e2e_fail "$1: the viewer ended with status $VIEWER_STATUS"
}

declare -A bursts=(
    [W]="$(keys_times W 100)"
    [N]="$(keys_times N 40)"
    [WN]="$(keys_times W N 40)"
)

for headroom in 20 60 250; do
    for burst in W N WN; do
        for ((run = 1; run <= runs; run++)); do
            what="+$headroom MB, burst $burst, run $run"
            e2e_start_viewer
            size_kb=$(awk '/^VmSize:/ { print $2 }' "/proc/$VIEWER_PID/status")
            [ -n "$size_kb" ] || e2e_fail "$what: cannot read the viewer's size"
            limit=$(((size_kb + headroom * 1024) * 1024))
            prlimit --pid "$VIEWER_PID" --as="$limit:$limit" ||
                e2e_fail "$what: prlimit could not set the address-space limit"

            # Sent without e2e_keys, which would fail on a window gone before
            # the viewer's death is known.
            # shellcheck disable=SC2086  # one key per word
            timeout 120 xdotool key --window "$VIEWER_WIN" --delay 15 ${bursts[$burst]} \
                >>"$D/xdotool.log" 2>&1 || true
            expect_alive "$what: the burst"
            e2e_settled_shot "$D/burst.png"
            e2e_lit lit "$D/burst.png"
            e2e_assert_ge "$what: lit pixels after the burst" "$lit" 1000
            e2e_keys p
            e2e_changed_shot "$D/outlines.png" "$D/burst.png" 200
            expect_alive "$what: 'p' after the burst"
            e2e_diff changed "$D/burst.png" "$D/outlines.png"
            e2e_assert_ge "$what: pixels changed by 'p' after the burst" "$changed" 200
            now_kb=$(awk '/^VmSize:/ { print $2 }' "/proc/$VIEWER_PID/status")
            e2e_log "$what: alive, $lit lit pixels, 'p' changed $changed;" \
                "size $((size_kb / 1024)) -> $((now_kb / 1024)) MB"
            e2e_expect_escape_exits_1
        done
    done
done
e2e_pass
