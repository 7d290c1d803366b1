#!/usr/bin/env bash
# Signals in the middle of a run.
#
# SIGINT, SIGTERM, SIGHUP and SIGQUIT, once the tool is writing: it ends as
# the signal would end it (status 128 + the signal's number) and its folder
# holds nothing new but whole files: the frames of a long shot that were
# complete, no temporary file, and an earlier mesh still as it was when a
# large export is cut short.
#
# SIGKILL and SIGQUIT at random moments of a run, again and again: whatever
# the moment, the folder holds only the files that were there before, each
# as it was or replaced by a complete output, and complete outputs; never a
# temporary file, named or hidden.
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

# start ARG...: the tool with ARG... in $D, in the background ($pid). It
# starts with the default action of every signal sent here (a background
# job of a script would otherwise inherit SIGINT ignored), and dumps no core
# on SIGQUIT, whose core file would be left in $D.
start() {
    (cd "$D" && ulimit -c 0 && exec env --default-signal=INT,QUIT "$TOOL" "$@" >/dev/null 2>"$work/stderr") &
    pid=$!
}

# staged: how many unnamed files the tool holds open in $D (the system
# names them "$D/#INODE (deleted)"): its outputs written so far.
staged() { find "/proc/$pid/fd" -lname "$D/#*" 2>/dev/null | wc -l; }

# finish SIGNAL: sends SIGNAL to $pid and waits for the tool's end; gives
# its exit status in $status.
finish() {
    local signal=$1 i=0
    # (bash's own note of the job's signal, wherever it falls, is not the
    # tool's output)
    {
        kill -s "$signal" "$pid"
        while kill -0 "$pid" && [ "$(awk '{print $3}' "/proc/$pid/stat")" != Z ] && [ "$i" -lt 400 ]; do
            sleep 0.05
            i=$((i + 1))
        done
        wait "$pid"
    } 2>/dev/null
    status=$?
    [ "$i" -lt 400 ] || fail "$signal: the tool still runs 20 s after the signal"
    pid=""
}

# interrupt SIGNAL COUNT ARG...: runs the tool with ARG..., waits until it
# has COUNT outputs under way, sends SIGNAL and checks that the tool ends
# with 128 + its number.
interrupt() {
    local signal=$1 count=$2 i=0
    shift 2
    start "$@"
    while [ "$(staged)" -lt "$count" ]; do
        kill -0 "$pid" 2>/dev/null || fail "$signal: the tool ended before it was interrupted: $(cat "$work/stderr")"
        [ "$i" -lt 6000 ] || fail "$signal: no $count outputs under way within 120 s"
        sleep 0.02
        i=$((i + 1))
    done
    finish "$signal"
    expected=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$expected" ] ||
        fail "$signal: exit status $status, expected $expected; stderr: $(cat "$work/stderr")"
}

# at_random SIGNAL DURATION ARG...: runs the tool with ARG... and sends
# SIGNAL at a random moment from its start to a little past DURATION
# milliseconds (a run's usual length); the tool either ended before the
# signal (status 0) or ends by it.
at_random() {
    local signal=$1 duration=$2 delay
    shift 2
    delay=$(( (RANDOM * 32768 + RANDOM) % (duration * 6 / 5 + 1) ))
    start "$@"
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    finish "$signal"
    [ "$status" -eq 0 ] || [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
        fail "$signal after $delay ms: exit status $status; stderr: $(cat "$work/stderr")"
}

# milliseconds COMMAND...: how long COMMAND takes.
milliseconds() {
    local begin end
    begin=$(date +%s%N)
    "$@" >/dev/null 2>&1 || fail "the timed run failed: $*"
    end=$(date +%s%N)
    echo $(( (end - begin) / 1000000 ))
}

hidden_files() { find "$D" -mindepth 1 -name '.*' -printf '%P '; }

RUNS=4   # runs for each signal at random moments

case "$PROGRAM" in
zorvel-peel-shot)
    # A spin of 9999 frames, stopped once two are complete (the third has
    # begun): every frame left is whole and numbered from 1 on, with no gap.
    for signal in INT TERM HUP QUIT; do
        rm -rf "$D" && mkdir "$D"
        interrupt "$signal" 3 --keys 'u*4 a' --size 160x120 --frames 9999 --output spin.png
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

    # 100 frames, all alike (no spin), over three earlier files of the
    # same names. Each file afterwards is either the earlier one or a whole
    # frame; the whole frames come first, from frame 1 on.
    args=(--keys u --size 40x30 --frames 100 --output spin.png)
    mkdir -p "$work/ref" && (cd "$work/ref" && "$TOOL" --keys u --size 40x30 --output frame.png) ||
        fail "the reference frame failed"
    frame_sum=$(md5sum <"$work/ref/frame.png" | cut -d' ' -f1)
    earlier_sum=()
    for n in 1 2 3; do earlier_sum[n]=$(echo "earlier frame $n" | md5sum | cut -d' ' -f1); done
    rm -rf "$D" && mkdir "$D"
    duration=$(cd "$D" && milliseconds "$TOOL" "${args[@]}")
    for signal in KILL QUIT; do
        for run in $(seq "$RUNS"); do
            rm -rf "$D" && mkdir "$D"
            for n in 1 2 3; do echo "earlier frame $n" >"$D/spin-000$n.png"; done
            at_random "$signal" "$duration" "${args[@]}"
            [ -z "$(hidden_files)" ] || fail "$signal, run $run: temporary files left: $(hidden_files)"
            # (one checksum of every file, compared in the shell: a command
            # per frame would take longer than the runs)
            declare -A sum=()
            while read -r hash name; do sum[$name]=$hash; done < <(cd "$D" && md5sum -- * 2>/dev/null)
            whole=0
            for n in $(seq 100); do
                printf -v frame 'spin-%04d.png' "$n"
                if [ "$whole" -eq $((n - 1)) ] && [ "${sum[$frame]:-}" = "$frame_sum" ]; then
                    whole=$n
                elif [ "$n" -le 3 ]; then
                    [ "${sum[$frame]:-}" = "${earlier_sum[$n]}" ] ||
                        fail "$signal, run $run: $frame is neither the earlier file nor a whole frame"
                else
                    [ -z "${sum[$frame]:-}" ] || fail "$signal, run $run: $frame is there, but frame $((whole + 1)) is not new"
                fi
            done
            unset sum
            left=$(find "$D" -mindepth 1 | wc -l)
            [ "$left" -eq "$((whole > 3 ? whole : 3))" ] || fail "$signal, run $run: other files left: $(ls -A "$D")"
            ok "$signal at a random moment of a 100-frame shot (status $status): $whole whole frames, the rest as before"
        done
    done
    ;;
zorvel-peel-export)
    # A mesh of tens of megabytes, stopped while it is being made (the
    # material file staged, the OBJ's tens of megabytes still being written
    # in memory, then staged): the earlier file of that name stays as it was
    # and nothing else is left, not even the material file, complete before
    # the mesh was begun.
    for signal in INT TERM HUP QUIT; do
        rm -rf "$D" && mkdir "$D" && echo "an earlier mesh" >"$D/big.obj"
        interrupt "$signal" 1 --keys 'N*60' --output big.obj
        left=$(find "$D" -mindepth 1 -printf '%P ')
        [ "$left" = "big.obj " ] || fail "$signal: the folder holds: $left"
        [ "$(cat "$D/big.obj")" = "an earlier mesh" ] || fail "$signal: the earlier big.obj was changed"
        ok "$signal during a large export: status $((128 + $(kill -l "$signal"))), the earlier file kept, nothing else"
    done

    # An export over an earlier file, cut short at random moments: the file
    # is the earlier one, or the whole new mesh beside its whole material
    # file. (Only SIGKILL, in the moment between the two files going in
    # place, can leave the new material file beside the earlier mesh: the
    # material file goes first, so that a new mesh never lacks it.)
    args=(--keys 'N*30' --output big.obj)
    mkdir -p "$work/ref" && (cd "$work/ref" && "$TOOL" "${args[@]}" 2>/dev/null) || fail "the reference export failed"
    rm -rf "$D" && mkdir "$D"
    duration=$(cd "$D" && milliseconds "$TOOL" "${args[@]}")
    for signal in KILL QUIT; do
        for run in $(seq "$RUNS"); do
            rm -rf "$D" && mkdir "$D" && echo "an earlier mesh" >"$D/big.obj"
            at_random "$signal" "$duration" "${args[@]}"
            left=$(find "$D" -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
            if [ "$(head -c 100 "$D/big.obj")" = "an earlier mesh" ]; then
                [ "$left" = "big.obj " ] || { [ "$signal" = KILL ] && [ "$left" = "big.mtl big.obj " ]; } ||
                    fail "$signal, run $run: beside the earlier mesh the folder holds: $left"
                kept="the earlier file"
            else
                [ "$left" = "big.mtl big.obj " ] || fail "$signal, run $run: the folder holds: $left"
                cmp -s "$work/ref/big.obj" "$D/big.obj" ||
                    fail "$signal, run $run: big.obj is neither the earlier file nor the whole mesh"
                kept="the whole new mesh"
            fi
            [ ! -e "$D/big.mtl" ] || cmp -s "$work/ref/big.mtl" "$D/big.mtl" ||
                fail "$signal, run $run: big.mtl is not the whole material file"
            ok "$signal at a random moment of a large export (status $status): $kept, nothing else"
        done
    done
    ;;
*) fail "unknown tool $PROGRAM" ;;
esac

echo "[interruptTest] PASS ($PROGRAM)" >&2
