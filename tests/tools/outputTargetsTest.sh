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
mounted=()
reader=""
cleanup() {
    local at
    [ -z "$reader" ] || kill "$reader" 2>/dev/null
    for at in "${mounted[@]}"; do umount "$at" 2>/dev/null; done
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
# owned_by PATH USER:GROUP: PATH belongs to USER and GROUP.
owned_by() {
    [ "$(stat -c %U:%G "$1")" = "$2" ] || fail "$ROW: $1 belongs to $(stat -c %U:%G "$1"), expected $2"
}
# same_inode PATH INODE: PATH is still the file it was (written in place).
same_inode() {
    [ "$(stat -c %i "$1")" = "$2" ] || fail "$ROW: $1 is a new file, it should have been written in place"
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
# report (none from the shot tool, one "wrote" line from the export tool),
# and the line "PROGRAM: $NOTE" when NOTE is set.
# The checks of what the target is afterwards follow each row.
# RUN_AS runs the tool as another user; STDOUT says where its standard
# output goes: "" to a file of its own that must stay empty, "plain" to that
# file (the target is standard output), "group" to a file the shell also
# writes BEFORE and AFTER to, around the tool, "append" to append to that
# file ("$work/stdout" in every case).
RUN_AS=()
STDOUT=""
NOTE=""
row() {
    ROW=$1
    local target=$2 status=$3 message=$4 got lines
    shift 4
    rm -rf "$D" && mkdir "$D" || fail "cannot make $D"
    rm -f "$work/stdout"
    [ "$#" -eq 0 ] || "$@" || fail "$ROW: setup failed"
    case "$STDOUT" in
    group) { echo BEFORE; run_tool "$target"; got=$?; echo AFTER; } >"$work/stdout" ;;
    append) run_tool "$target" >>"$work/stdout"; got=$? ;;
    *) run_tool "$target" >"$work/stdout"; got=$? ;;
    esac
    [ "$got" -eq "$status" ] || fail "$ROW: exit status $got, expected $status; stderr: $(cat "$work/stderr")"
    if [ -n "$message" ]; then
        [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$ROW: expected one line on stderr, got: $(cat "$work/stderr")"
        grep -qxF "$PROGRAM: $message" "$work/stderr" ||
            fail "$ROW: expected '$PROGRAM: $message', got: $(cat "$work/stderr")"
    else
        lines=0
        if [ "$PROGRAM" = zorvel-peel-export ]; then
            lines=1
            grep -q "^$PROGRAM: wrote " "$work/stderr" || fail "$ROW: no 'wrote' line on stderr: $(cat "$work/stderr")"
        fi
        if [ -n "$NOTE" ]; then
            lines=$((lines + 1))
            grep -qxF "$PROGRAM: $NOTE" "$work/stderr" || fail "$ROW: expected the note '$PROGRAM: $NOTE', got: $(cat "$work/stderr")"
        fi
        [ "$(wc -l <"$work/stderr")" -eq "$lines" ] || fail "$ROW: expected $lines lines on stderr, got: $(cat "$work/stderr")"
    fi
    [ "$target" = - ] || [ -n "$STDOUT" ] || [ ! -s "$work/stdout" ] || fail "$ROW: wrote to standard output"
}
run_tool() {
    (cd "$D" && "${RUN_AS[@]}" "$TOOL_RUN" "${ARGS[@]}" "${EXTRA[@]}" --output "$1" 2>"$work/stderr")
}
TOOL_RUN=$TOOL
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

# Names of the stream the tool was given: written where it stands, never
# the file the shell opened for it, whose earlier and later text stays.
for name in /dev/stdout /dev/fd/1 /proc/self/fd/1; do
    STDOUT=group
    row "$name, the shell writing before and after" "$name" 0 ""
    { echo BEFORE; cat "$REF"; echo AFTER; } | cmp -s - "$work/stdout" ||
        fail "$ROW: the file does not hold BEFORE, the tool's output and AFTER"
    left_in "$D"
    done_row "all three kept, in order"
    STDOUT=append
    earlier_log() { printf 'earlier line 1\nearlier line 2\n' >"$work/stdout"; }
    row "$name appended to a log (>>)" "$name" 0 "" earlier_log
    { printf 'earlier line 1\nearlier line 2\n'; cat "$REF"; } | cmp -s - "$work/stdout" ||
        fail "$ROW: the log does not hold its earlier lines and the tool's output"
    left_in "$D"
    done_row "earlier lines kept"
done
STDOUT=group
to_stdout() { ln -s /dev/stdout "$D/link"; }
row "a link to /dev/stdout" link 0 "" to_stdout
{ echo BEFORE; cat "$REF"; echo AFTER; } | cmp -s - "$work/stdout" || fail "$ROW: the file does not hold BEFORE, the output and AFTER"
is_link "$D/link" /dev/stdout
left_in "$D" link
done_row
STDOUT=""
# A descriptor the tool was not given may be one it opened for itself.
row "/dev/fd/N of a descriptor not given" /dev/fd/97 1 "cannot write '/dev/fd/97': Bad file descriptor"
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

# A file with other hard links is written in place, as ">" writes it: every
# name shows the new contents.
hard_linked() {
    echo "an earlier file" >"$D/out" && chmod 640 "$D/out" && ln "$D/out" "$D/other" &&
        stat -c %i "$D/out" >"$work/inode"
}
NOTE="'out' was written in place, not replaced atomically: it has other hard links, which are to show the new contents too"
row "a file with another hard link" out 0 "" hard_linked
is_file "$D/out" 640
is_file "$D/other" 640
same_inode "$D/out" "$(cat "$work/inode")"
same_inode "$D/other" "$(cat "$work/inode")"
left_in "$D" other out
done_row "written in place, both names show it, with the note"
NOTE=""

# Written in place, a file is set aside before it is touched, so that a
# write that fails halfway can be undone. Where it cannot be set aside, the
# run fails with the reason and the file stays as it was, byte for byte:
# here an earlier file of 4 MiB, two hard links to it, a scratch folder too
# small for it (though not for the new contents) or a file-size limit below
# it. (The scratch folder is a small tmpfs: root only.)
big_linked() {
    head -c 4194304 /dev/urandom >"$D/out" && ln "$D/out" "$D/other" && cp "$D/out" "$work/earlier"
}
unchanged_earlier() {
    cmp -s "$work/earlier" "$D/out" && cmp -s "$work/earlier" "$D/other" ||
        fail "$ROW: the earlier file was changed"
    same_inode "$D/other" "$(stat -c %i "$D/out")"
}
RUN_AS=(bash -c 'ulimit -f 2048 && exec "$0" "$@"')
row "an earlier file that a file-size limit keeps from being set aside" out 1 "cannot write 'out': File too large" big_linked
unchanged_earlier
left_in "$D" other out
done_row "refused, unchanged"
# The scratch folder takes the new contents with 64 KiB to spare, and anyone
# may use it.
mkdir "$work/scratch"
if mount -t tmpfs -o size=$(($(stat -c %s "$REF") + 65536)),mode=1777 tmpfs "$work/scratch" 2>/dev/null; then
    mounted+=("$work/scratch")
    RUN_AS=(env TMPDIR="$work/scratch")
    row "an earlier file too large for the scratch folder" out 1 "cannot write 'out': No space left on device" big_linked
    unchanged_earlier
    left_in "$D" other out
    left_in "$work/scratch"
    done_row "refused, unchanged"
else
    skip "an earlier file too large for the scratch folder: cannot mount a small tmpfs here (needs the right to mount)"
fi
RUN_AS=()

# A file system that is full: a tmpfs of one page, filled up.
mkdir "$work/full"
if mount -t tmpfs -o size=4k tmpfs "$work/full" 2>/dev/null; then
    mounted+=("$work/full")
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

# Names as long as a file name may be (255 bytes): the temporary names
# made on the way are never longer.
long=$(printf 'n%.0s' $(seq 250))
row "a new name of 250 bytes" "$long" 0 ""
is_file "$D/$long" 644
left_in "$D" "$long"
done_row
longest=$(printf 'e%.0s' $(seq 255))
existing_long() { echo "an earlier file" >"$D/$longest"; }
row "an existing file of a 255-byte name" "$longest" 0 "" existing_long
is_file "$D/$longest" 644
left_in "$D" "$longest"
done_row "replaced"

# Rights as the shell's ">" honours them. Root may write any file, so the
# cases of a user who may not run as "nobody", with a copy of the tool that
# user can reach.
if [ "$(id -u)" -eq 0 ]; then
    owned() { chown nobody:nogroup "$D/out" && chmod 640 "$D/out"; }
    existing_owned() { echo "an earlier file" >"$D/out" && owned; }
    row "a file of another owner, written by root" out 0 "" existing_owned
    is_file "$D/out" 640
    owned_by "$D/out" nobody:nogroup
    left_in "$D" out
    done_row "owner, group and mode kept"
else
    skip "a file of another owner, written by root: not run as root"
fi

if ! command -v setfacl >/dev/null 2>&1; then
    skip "a file with an access control list: no setfacl (Debian package acl)"
elif ! { touch "$work/probe" && setfacl -m u:nobody:rw "$work/probe" 2>/dev/null; }; then
    skip "a file with an access control list: the file system here keeps none"
else
    listed() { echo "an earlier file" >"$D/out" && setfacl -m u:nobody:rw "$D/out"; }
    row "a file with an access control list" out 0 "" listed
    is_file "$D/out" 664
    acl=$(getfacl -cp "$D/out" 2>/dev/null | tr '\n' ' ')
    [ "$acl" = "user::rw- user:nobody:rw- group::r-- mask::rw- other::r--  " ] ||
        fail "$ROW: its access control list is now: $acl"
    left_in "$D" out
    done_row "the entry for nobody and the mask kept"
fi
rm -f "$work/probe"

if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
    chmod 755 "$work"
    mkdir "$work/bin" && cp "$TOOL" "$work/bin/" && chmod -R a+rX "$work/bin"
    TOOL_RUN=$work/bin/$PROGRAM
    RUN_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups env MESA_SHADER_CACHE_DISABLE=true)
fi
if [ "${#RUN_AS[@]}" -gt 0 ] && "${RUN_AS[@]}" "$TOOL_RUN" --help >/dev/null 2>&1; then
    read_only() { echo "an earlier file" >"$D/out" && chmod 444 "$D/out" && chown -R nobody:nogroup "$D"; }
    row "a read-only file (0444) of the user's own" out 1 "cannot write 'out': Permission denied" read_only
    [ "$(cat "$D/out")" = "an earlier file" ] && [ "$(stat -c %a "$D/out")" = 444 ] ||
        fail "$ROW: out was changed"
    left_in "$D" out
    done_row "refused, unchanged"

    locked_folder() { echo "an earlier file" >"$D/out" && chown -R nobody:nogroup "$D" && chmod 555 "$D"; }
    NOTE="'out' was written in place, not replaced atomically: cannot make a new file in its folder: Permission denied"
    row "a writable file in a folder of mode 0555" out 0 "" locked_folder
    inode=$(stat -c %i "$D/out")
    is_file "$D/out" 644
    same_inode "$D/out" "$inode"
    left_in "$D" out
    chmod 755 "$D"
    done_row "written in place, with the note"
    NOTE=""

    # The same, the earlier file too large for a scratch folder that still
    # takes the new contents: refused, and the file as it was.
    big_locked() {
        head -c 4194304 /dev/urandom >"$D/out" && cp "$D/out" "$work/earlier" &&
            chown -R nobody:nogroup "$D" && chmod 555 "$D"
    }
    if mountpoint -q "$work/scratch"; then
        RUN_AS+=(TMPDIR="$work/scratch")
        row "a large file in a folder of mode 0555, too large for the scratch folder" out 1 \
            "cannot write 'out': No space left on device" big_locked
        cmp -s "$work/earlier" "$D/out" || fail "$ROW: the earlier file was changed"
        left_in "$D" out
        left_in "$work/scratch"
        chmod 755 "$D"
        done_row "refused, unchanged"
        unset 'RUN_AS[-1]'
    else
        skip "a large file in a folder of mode 0555: cannot mount a small tmpfs here (needs the right to mount)"
    fi

    sticky_folder() {
        echo "an earlier file" >"$D/out" && chmod 666 "$D/out" && chmod 1777 "$D" &&
            stat -c %i "$D/out" >"$work/inode"
    }
    NOTE="'out' was written in place, not replaced atomically: its folder is sticky and it is another user's: Operation not permitted"
    row "a writable file of another user in a sticky folder" out 0 "" sticky_folder
    is_file "$D/out" 666
    same_inode "$D/out" "$(cat "$work/inode")"
    owned_by "$D/out" root:root
    left_in "$D" out
    done_row "written in place, with the note"
    NOTE=""
else
    skip "the rows of an unprivileged user: needs root and setpriv, and a user 'nobody' who can run the tool"
fi
RUN_AS=()
TOOL_RUN=$TOOL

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
