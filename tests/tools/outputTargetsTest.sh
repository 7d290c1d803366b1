#!/usr/bin/env bash
# What --output does to each kind of target, for either tool (both write
# through the same routine): a file is replaced whole, a link is followed,
# a device, a FIFO, a socket and standard output are written in place and
# stay what they are, a directory or a full disk is refused with the
# system's reason. Every row checks the exit status, the message, what the
# target is afterwards (type, contents, mode) and that its folder holds
# nothing else, not even a hidden temporary file.
#
# Usage: bash outputTargetsTest.sh path/to/zorvel-peel-shot|path/to/zorvel-peel-export

TOOL=${1:-}
fail() { echo "[outputTargetsTest] FAIL: $*" >&2; exit 1; }
ok() { echo "[outputTargetsTest] ok: $*" >&2; }
skip() { echo "[outputTargetsTest] skipped: $*" >&2; }
[ -x "$TOOL" ] || fail "usage: $0 path/to/zorvel-peel-shot|path/to/zorvel-peel-export"
TOOL=$(cd "$(dirname "$TOOL")" && pwd)/$(basename "$TOOL")
PROGRAM=$(basename "$TOOL")

# A small, quick file of each kind; the format is named so that names
# without an extension ("-", /dev/null) need no guess. (The export is PLY, a
# file on its own: an OBJ has its material file beside it, which
# export/badInputTest.sh and exportFilesTest.cpp follow.)
case "$PROGRAM" in
zorvel-peel-shot) ARGS=(--keys u --size 40x30) ;;
zorvel-peel-export) ARGS=(--keys u --format ply) ;;
*) fail "unknown tool $PROGRAM" ;;
esac

umask 022
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-output-targets.XXXXXX") || fail "no work directory"
D=$work/case
mounted=""
reader=""
cleanup() {
    [ -z "$reader" ] || kill "$reader" 2>/dev/null
    [ -z "$mounted" ] || umount "$mounted" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The file every successful row must produce, from a plain run.
mkdir "$work/ref" && (cd "$work/ref" && "$TOOL" "${ARGS[@]}" --output ref 2>/dev/null) ||
    fail "the reference run failed"
REF=$work/ref/ref
[ -s "$REF" ] || fail "the reference run wrote nothing"

# --- Checks on what a target is afterwards

# is_file PATH MODE: a regular file (not a link) of mode MODE holding the
# reference contents.
is_file() {
    [ -f "$1" ] && [ ! -L "$1" ] || fail "$ROW: $1 should be a regular file, it is $(stat -c %F "$1" 2>&1)"
    cmp -s "$REF" "$1" || fail "$ROW: $1 does not hold the tool's output"
    [ "$(stat -c %a "$1")" = "$2" ] || fail "$ROW: $1 has mode $(stat -c %a "$1"), expected $2"
}
# is_link PATH TARGET: still a symbolic link, still pointing at TARGET.
is_link() {
    [ -L "$1" ] || fail "$ROW: $1 should still be a symbolic link, it is $(stat -c %F "$1")"
    [ "$(readlink "$1")" = "$2" ] || fail "$ROW: $1 now points at $(readlink "$1"), expected $2"
}
# is_device PATH MAJOR,MINOR: still that character device, mode 666.
is_device() {
    local what
    what=$(stat -c '%F %t,%T %a' "$1")
    [ "$what" = "character special file $2 666" ] ||
        fail "$ROW: $1 should still be the character device $2 of mode 666, it is: $what"
}
# left_in DIR NAME...: DIR holds exactly NAME... (hidden names included).
left_in() {
    local dir=$1 found expected
    shift
    found=$(cd "$dir" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
    expected=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
    [ "$found" = "$expected" ] || fail "$ROW: $dir holds '$found', expected '$expected'"
}
# no_temporary_in_dev NAME: /dev holds no hidden temporary file made for NAME.
no_temporary_in_dev() {
    local stray
    stray=$(find /dev -maxdepth 1 -name ".$1.*" 2>/dev/null)
    [ -z "$stray" ] || fail "$ROW: temporary files left in /dev: $stray"
}

# --- row NAME TARGET STATUS MESSAGE [SETUP...]: in a fresh folder $D, after
# SETUP (run in this shell), the tool with --output TARGET ends with STATUS.
# A failure gives one line "PROGRAM: MESSAGE"; a success the tool's usual
# report (none from the shot tool, one "wrote" line from the export tool).
# The checks of what the target is afterwards follow each row.
row() {
    ROW=$1
    local target=$2 status=$3 message=$4 got
    shift 4
    rm -rf "$D" && mkdir "$D" || fail "cannot make $D"
    [ "$#" -eq 0 ] || "$@" || fail "$ROW: setup failed"
    (cd "$D" && "$TOOL" "${ARGS[@]}" "${EXTRA[@]}" --output "$target" >"$work/stdout" 2>"$work/stderr")
    got=$?
    [ "$got" -eq "$status" ] || fail "$ROW: exit status $got, expected $status; stderr: $(cat "$work/stderr")"
    if [ -n "$message" ]; then
        [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$ROW: expected one line on stderr, got: $(cat "$work/stderr")"
        grep -qxF "$PROGRAM: $message" "$work/stderr" ||
            fail "$ROW: expected '$PROGRAM: $message', got: $(cat "$work/stderr")"
    elif [ "$PROGRAM" = zorvel-peel-shot ]; then
        [ ! -s "$work/stderr" ] || fail "$ROW: stderr: $(cat "$work/stderr")"
    else
        [ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q "^$PROGRAM: wrote " "$work/stderr" ||
            fail "$ROW: expected one 'wrote' line on stderr, got: $(cat "$work/stderr")"
    fi
    [ "$target" = - ] || [ ! -s "$work/stdout" ] || fail "$ROW: wrote to standard output"
}
done_row() { ok "$ROW${1:+: $1}"; }

# --- The table
EXTRA=()   # more options for the rows that need them

row "a new name" out 0 ""
is_file "$D/out" 644
left_in "$D" out
done_row

existing() { echo "an earlier file" >"$D/out" && chmod 600 "$D/out"; }
row "an existing file of mode 0600" out 0 "" existing
is_file "$D/out" 600
left_in "$D" out
done_row "replaced, mode kept"

linked() { echo "an earlier file" >"$D/real" && chmod 640 "$D/real" && ln -s real "$D/link"; }
row "a symbolic link" link 0 "" linked
is_link "$D/link" real
is_file "$D/real" 640
left_in "$D" link real
done_row "the link stays, its target is written"

dangling() { mkdir "$D/sub" && ln -s sub/made "$D/link"; }
row "a dangling symbolic link" link 0 "" dangling
is_link "$D/link" sub/made
is_file "$D/sub/made" 644
left_in "$D" link sub sub/made
done_row "its target is made"

fifo() {
    mkfifo "$D/pipe" || return 1
    timeout 60 cat "$D/pipe" >"$work/fifo.out" &
    reader=$!
}
row "a FIFO with a reader" pipe 0 "" fifo
wait "$reader" || fail "$ROW: the reader ended with status $?"
reader=""
[ -p "$D/pipe" ] || fail "$ROW: pipe is no longer a FIFO: $(stat -c %F "$D/pipe")"
cmp -s "$REF" "$work/fifo.out" || fail "$ROW: the reader did not get the tool's output"
left_in "$D" pipe
done_row "the reader got it all, the FIFO stays"

row "/dev/null" /dev/null 0 ""
is_device /dev/null 1,3
no_temporary_in_dev null
left_in "$D"
done_row

row "standard output (-)" - 0 ""
cmp -s "$REF" "$work/stdout" || fail "$ROW: standard output does not hold the tool's output"
left_in "$D"
done_row

adir() { mkdir "$D/adir" && touch "$D/adir/inside"; }
row "a directory" adir 1 "cannot write 'adir': Is a directory" adir
[ -d "$D/adir" ] && [ ! -L "$D/adir" ] || fail "$ROW: adir is no longer a directory"
left_in "$D" adir adir/inside
done_row

row "/dev/full" /dev/full 1 "cannot write '/dev/full': No space left on device"
is_device /dev/full 1,7
no_temporary_in_dev full
left_in "$D"
done_row

# A device node of the folder itself, as an unprivileged user could not
# make one: the tool writes into it, never over it.
if mknod "$work/probe" c 1 7 2>/dev/null; then
    rm -f "$work/probe"
    node() { mknod "$D/full" c 1 7 && chmod 666 "$D/full"; }
    row "a device node in the folder (full)" full 1 "cannot write 'full': No space left on device" node
    is_device "$D/full" 1,7
    left_in "$D" full
    done_row
else
    skip "a device node in the folder: mknod is not allowed here"
fi

# A file system that is full: a tmpfs of one page, filled up.
mkdir "$work/full"
if mount -t tmpfs -o size=4k tmpfs "$work/full" 2>/dev/null; then
    mounted=$work/full
    filled() { cat /dev/zero >"$work/full/filler" 2>/dev/null; [ -s "$work/full/filler" ]; }
    row "a full file system" "$work/full/out" 1 "cannot write '$work/full/out': No space left on device" filled
    left_in "$work/full" filler
    left_in "$D"
    done_row
else
    skip "a full file system: cannot mount a small tmpfs here (needs the right to mount)"
fi

# A listening Unix socket takes the output through a connection.
if command -v python3 >/dev/null 2>&1; then
    listening() {
        timeout 60 python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(1)
connection, _ = server.accept()
data = b""
while True:
    chunk = connection.recv(65536)
    if not chunk:
        break
    data += chunk
open(sys.argv[2], "wb").write(data)
' "$D/sock" "$work/socket.out" &
        reader=$!
        local i=0
        while [ ! -S "$D/sock" ] && [ "$i" -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
        [ -S "$D/sock" ]
    }
    row "a listening socket" sock 0 "" listening
    wait "$reader" || fail "$ROW: the listener ended with status $?"
    reader=""
    [ -S "$D/sock" ] || fail "$ROW: sock is no longer a socket: $(stat -c %F "$D/sock")"
    cmp -s "$REF" "$work/socket.out" || fail "$ROW: the listener did not get the tool's output"
    left_in "$D" sock
    done_row
else
    skip "a listening socket: no python3 to listen"
fi

# Several frames of a shot to a stream: one PNG after another (the frames
# are alike without the spin), no numbered files beside it.
if [ "$PROGRAM" = zorvel-peel-shot ]; then
    EXTRA=(--frames 3)
    row "three frames to standard output" - 0 ""
    cat "$REF" "$REF" "$REF" | cmp -s - "$work/stdout" || fail "$ROW: standard output does not hold the three pictures"
    left_in "$D"
    done_row
    row "three frames to /dev/null" /dev/null 0 ""
    is_device /dev/null 1,3
    stray=$(find /dev -maxdepth 1 -name 'null-*' -o -maxdepth 1 -name '.null*')
    [ -z "$stray" ] || fail "$ROW: files made in /dev: $stray"
    done_row
    EXTRA=()
fi

echo "[outputTargetsTest] PASS ($PROGRAM)" >&2
