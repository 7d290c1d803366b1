#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP in the middle of a run: the tool ends as the
# signal would end it (status 128 + the signal's number) and its folder holds
# nothing new but whole files: the frames of a long shot that were complete,
# no hidden temporary file, and an earlier mesh still as it was when a large
# export is cut short.
#
# Usage: bash interruptTest.sh path/to/zorvel-peel-shot|path/to/zorvel-peel-export

TOOL=${1:-}
fail() { echo "[interruptTest] FAIL: $*" >&2; exit 1; }
ok() { echo "[interruptTest] ok: $*" >&2; }
[ -x "$TOOL" ] || fail "usage: $0 path/to/zorvel-peel-shot|path/to/zorvel-peel-export"
TOOL=$(cd "$(dirname "$TOOL")" && pwd)/$(basename "$TOOL")
PROGRAM=$(basename "$TOOL")

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-interrupt.XXXXXX") || fail "no work directory"
D=$work/case
pid=""
cleanup() {
    [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# interrupt SIGNAL COUNT PATTERN ARG...: runs the tool with ARG... in $D,
# waits until COUNT hidden files matching PATTERN (its temporary files)
# exist, sends SIGNAL and checks that the tool ends with 128 + its number.
# The tool starts with the signal's default action: a background job of a
# script would otherwise inherit SIGINT ignored.
interrupt() {
    local signal=$1 count=$2 pattern=$3 i status expected
    shift 3
    (cd "$D" && exec env --default-signal="$signal" "$TOOL" "$@" >/dev/null 2>"$work/stderr") &
    pid=$!
    i=0
    while [ "$(find "$D" -maxdepth 1 -name "$pattern" | wc -l)" -lt "$count" ]; do
        kill -0 "$pid" 2>/dev/null || fail "$signal: the tool ended before it was interrupted: $(cat "$work/stderr")"
        [ "$i" -lt 6000 ] || fail "$signal: no $count temporary files within 120 s"
        sleep 0.02
        i=$((i + 1))
    done
    kill -s "$signal" "$pid"
    i=0
    while kill -0 "$pid" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do
        [ "$i" -lt 400 ] || fail "$signal: the tool still runs 20 s after the signal"
        sleep 0.05
        i=$((i + 1))
    done
    # (bash's own note of the job's signal is not the tool's output)
    { wait "$pid"; } 2>/dev/null
    status=$?
    pid=""
    expected=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$expected" ] ||
        fail "$signal: exit status $status, expected $expected; stderr: $(cat "$work/stderr")"
}

hidden_files() { find "$D" -mindepth 1 -name '.*' -printf '%P '; }

case "$PROGRAM" in
zorvel-peel-shot)
    # A spin of 9999 frames, stopped once two are complete (the third has
    # begun): every frame left is whole and numbered from 1 on, with no gap.
    for signal in INT TERM HUP; do
        rm -rf "$D" && mkdir "$D"
        interrupt "$signal" 3 '.spin-*' --keys 'u*4 a' --size 160x120 --frames 9999 --output spin.png
        [ -z "$(hidden_files)" ] || fail "$signal: temporary files left: $(hidden_files)"
        frames=$(find "$D" -mindepth 1 -printf '%P\n' | sort)
        n=0
        for frame in $frames; do
            n=$((n + 1))
            [ "$frame" = "$(printf 'spin-%04d.png' "$n")" ] || fail "$signal: unexpected file $frame among: $(echo $frames)"
            # A PNG ends with its IEND chunk; and the whole picture decodes.
            [ "$(tail -c 8 "$D/$frame" | od -An -tx1 | tr -d ' \n')" = 49454e44ae426082 ] ||
                fail "$signal: $frame is cut short"
            [ "$(/usr/bin/convert "$D/$frame" -format '%wx%h' info: 2>&1)" = 160x120 ] ||
                fail "$signal: $frame does not decode as a 160 x 120 picture"
        done
        [ "$n" -ge 2 ] || fail "$signal: only $n frames kept, at least the 2 complete ones expected"
        ok "$signal during a long shot: status $((128 + $(kill -l "$signal"))), $n whole frames kept, nothing else"
    done
    ;;
zorvel-peel-export)
    # A mesh of tens of megabytes, stopped while it is being written: the
    # earlier file of that name stays as it was and nothing else is left.
    for signal in INT TERM HUP; do
        rm -rf "$D" && mkdir "$D" && echo "an earlier mesh" >"$D/big.obj"
        interrupt "$signal" 1 '.big.obj.*' --keys 'N*60' --output big.obj
        left=$(find "$D" -mindepth 1 -printf '%P ')
        [ "$left" = "big.obj " ] || fail "$signal: the folder holds: $left"
        [ "$(cat "$D/big.obj")" = "an earlier mesh" ] || fail "$signal: the earlier big.obj was changed"
        ok "$signal during a large export: status $((128 + $(kill -l "$signal"))), the earlier file kept, nothing else"
    done
    ;;
*) fail "unknown tool $PROGRAM" ;;
esac

echo "[interruptTest] PASS ($PROGRAM)" >&2
