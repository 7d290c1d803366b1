#!/usr/bin/env bash
# The viewer's standard output goes to a pipe whose reader has already
# exited: the prompt is lost, and the viewer keeps running and answering keys
# (a write to such a pipe raises SIGPIPE, which would end it silently).
#
# Usage: bash stdoutGoneTest.sh path/to/zorvel-peel

# The measuring helpers of lib.sh assign their results by name.
# shellcheck disable=SC2154
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_xvfb

# e2e_start_viewer sends standard output to $E2E_DIR/viewer.stdout: made a
# FIFO, it becomes a pipe whose one reader opens it and exits at once, long
# before the viewer has its window and writes the prompt.
mkfifo "$E2E_DIR/viewer.stdout" || e2e_fail "cannot make a FIFO"
true <"$E2E_DIR/viewer.stdout" &
reader=$!
e2e_start_viewer
wait "$reader"
e2e_log "the reader of standard output is gone; the viewer has drawn its first frame"

# Still running once the prompt has been written into the dead pipe, and
# still answering keys: "p" draws outlines, a second "p" fills again.
e2e_settled_shot "$E2E_DIR/start.png"
e2e_viewer_alive || e2e_fail "the viewer ended once its standard output had gone"
e2e_keys p
e2e_settled_shot "$E2E_DIR/outlines.png"
e2e_diff n "$E2E_DIR/start.png" "$E2E_DIR/outlines.png"
e2e_assert_ge "pixels changed by 'p' with standard output gone" "$n" 200
e2e_keys p
e2e_settled_shot "$E2E_DIR/filled.png"
e2e_diff n "$E2E_DIR/start.png" "$E2E_DIR/filled.png"
[ "$n" -eq 0 ] || e2e_fail "'p' pressed twice should give the start-up picture back, $n pixels differ"

e2e_expect_escape_exits_1
e2e_pass
