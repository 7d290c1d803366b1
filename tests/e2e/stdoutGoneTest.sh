#!/usr/bin/env bash
# The viewer's standard streams are none of its business once the prompt is
# out: whatever they are, the window draws, takes keys and Escape ends it
# with status 1.
#   - standard output a pipe whose reader has already exited: the prompt is
#     lost (a write to such a pipe raises SIGPIPE, which would end it);
#   - standard input, output and error closed: they are /dev/null in the
#     viewer, never the X connection (which would take the lowest free
#     number and get the prompt written into it);
#   - standard output a pipe already full: the window does not wait for the
#     prompt, which arrives once the pipe is read; the descriptor, shared
#     with the shell, is not made non-blocking; and with the pipe full again,
#     Escape still ends the viewer.
#
# Usage: bash stdoutGoneTest.sh path/to/zorvel-peel

# The measuring helpers of lib.sh assign their results by name.
# shellcheck disable=SC2154
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_xvfb
D=$E2E_DIR
prompt_text=$'\n PRESS \'a\' TO START ANIMATION \n'

# keys_work WHAT: the viewer is alive, draws, and "p" (outlines) changes the
# picture.
keys_work() {
    e2e_settled_shot "$D/start.png"
    e2e_viewer_alive || e2e_fail "$1: the viewer ended"
    e2e_keys p
    e2e_changed_shot "$D/outlines.png" "$D/start.png" 200
    e2e_diff n "$D/start.png" "$D/outlines.png"
    e2e_assert_ge "$1: pixels changed by 'p'" "$n" 200
}

# fill_pipe FIFO: fills the pipe behind FIFO to the last byte, through a
# descriptor of its own (non-blocking for this only).
fill_pipe() {
    python3 - "$1" <<'EOF' || e2e_fail "cannot fill the pipe"
import os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
for size in (4096, 1):
    try:
        while True:
            os.write(fd, b'x' * size)
    except BlockingIOError:
        pass
EOF
}

# --- A pipe whose reader has gone ----------------------------------------------
# e2e_start_viewer sends standard output to $D/viewer.stdout: made a FIFO, it
# becomes a pipe whose one reader opens it and exits at once, long before
# the viewer has its window and writes the prompt.
mkfifo "$D/viewer.stdout" || e2e_fail "cannot make a FIFO"
true <"$D/viewer.stdout" &
reader=$!
e2e_start_viewer
wait "$reader"
keys_work "reader gone"
e2e_expect_escape_exits_1
e2e_log "reader gone: draws, takes keys, Escape gives 1"

# --- All three closed ---------------------------------------------------------
VIEWER_ERR=/dev/null
"$E2E_BIN" <&- >&- 2>&- &
VIEWER_PID=$!
e2e_await_viewer
for fd in 0 1 2; do
    target=$(readlink "/proc/$VIEWER_PID/fd/$fd")
    [ "$target" = /dev/null ] || e2e_fail "streams closed: descriptor $fd is '$target', not /dev/null"
done
keys_work "streams closed"
e2e_expect_escape_exits_1
e2e_log "streams closed: 0, 1 and 2 are /dev/null; draws, takes keys, Escape gives 1"

# --- A full pipe ----------------------------------------------------------------
# The test holds the pipe open for reading and writing on descriptor 7, so
# that it is never without a reader.
mkfifo "$D/full" || e2e_fail "cannot make a FIFO"
exec 7<>"$D/full"
fill_pipe "$D/full"
VIEWER_ERR="$D/viewer.stderr"
"$E2E_BIN" >"$D/full" 2>"$VIEWER_ERR" &
VIEWER_PID=$!
e2e_await_viewer
flags=$(awk '/^flags:/ { print $2 }' "/proc/$VIEWER_PID/fdinfo/1")
[ -n "$flags" ] && [ $((8#$flags & 8#4000)) -eq 0 ] ||
    e2e_fail "full pipe: standard output's flags are '$flags': O_NONBLOCK (04000) set on a descriptor shared with the shell"
keys_work "full pipe"

# Read: the filler, then the prompt, once and whole.
timeout 20 python3 - <<'EOF' >"$D/after-filler" || e2e_fail "full pipe: the prompt did not arrive once the pipe was read"
import os, sys, time
os.set_blocking(7, False)
data, deadline = b'', time.monotonic() + 15
while not data.rstrip(b'x').endswith(b'ANIMATION \n') and time.monotonic() < deadline:
    try:
        data += os.read(7, 1 << 16)
    except BlockingIOError:
        time.sleep(0.02)
sys.stdout.buffer.write(data.lstrip(b'x'))
EOF
[ "$(cat "$D/after-filler"; echo .)" = "$prompt_text." ] ||
    e2e_fail "full pipe: after the filler came '$(od -c "$D/after-filler" | head -3)', not the prompt"
e2e_viewer_alive || e2e_fail "full pipe: the viewer ended once the pipe was read"

fill_pipe "$D/full"
e2e_expect_escape_exits_1
exec 7>&-
e2e_log "full pipe: draws and takes keys, the prompt arrives once read, Escape gives 1 with the pipe full"
e2e_pass
