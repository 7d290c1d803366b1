# shellcheck shell=bash
# A private virtual X display (Xvfb) for the scripts and the end-to-end tests.
#
#   source scripts/lib/xvfb.sh
#   xvfb_start [WxH] [LOG] [N]   # start one; exports DISPLAY, sets XVFB_PID
#   ...
#   xvfb_stop                # end it again (also fine when none was started)
#
# xvfb_start takes display number N when it is given (and fails when that
# one is in use), else the first free display number from :90 upward, with a
# screen of WxH (1280x1024 unless given) and 24-bit colour, and appends the
# server's output to LOG (default: discarded). It returns only once the
# display answers and is known to be this server's own: Xvfb writes its
# process id into the display's lock file, so a server that someone else
# started on the same number at the same moment is never taken. It returns 1
# (with a message on standard error) when no display could be started.
#
# Needs Xvfb (package xvfb) and xdpyinfo (package x11-utils).

XVFB_PID=""

# stop_child PID: end a process that this shell started and collect it, so
# that it leaves no zombie; bounded (about 5 s before it is killed outright).
stop_child() {
    local pid=$1 i state
    kill "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || true)
        if [ -z "$state" ] || [ "$state" = Z ]; then break; fi   # gone, or a zombie
        sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

xvfb_start() {
    local screen=${1:-1280x1024} log=${2:-/dev/null} only=${3:-} n tries
    local tool numbers
    for tool in Xvfb xdpyinfo timeout; do
        command -v "$tool" >/dev/null 2>&1 || {
            echo "xvfb_start: '$tool' is not installed (packages xvfb, x11-utils)" >&2
            return 1
        }
    done
    numbers=$(seq 90 189)
    [ -z "$only" ] || numbers=$only
    for n in $numbers; do
        if [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; then
            [ -z "$only" ] || { echo "xvfb_start: display :$n is in use" >&2; return 1; }
            continue
        fi
        Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp -noreset >>"$log" 2>&1 &
        XVFB_PID=$!
        for ((tries = 0; tries < 100; tries++)); do   # up to about 10 s
            kill -0 "$XVFB_PID" 2>/dev/null || break   # lost a race for this number
            if [ "$(tr -dc 0-9 2>/dev/null <"/tmp/.X${n}-lock")" = "$XVFB_PID" ] &&
               DISPLAY=":$n" timeout 5 xdpyinfo >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        stop_child "$XVFB_PID"
        XVFB_PID=""
    done
    if [ -n "$only" ]; then
        echo "xvfb_start: could not start Xvfb on display :$only" >&2
    else
        echo "xvfb_start: could not start Xvfb on any display from :90 to :189" >&2
    fi
    return 1
}

xvfb_stop() {
    [ -z "$XVFB_PID" ] || stop_child "$XVFB_PID"
    XVFB_PID=""
}
