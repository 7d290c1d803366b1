#!/usr/bin/env bash
# A numbered shot that fails part-way leaves every file that was there
# before byte for byte as it was, and makes none: whether the failing frame
# is refused while the frames are drawn (a file the user may not write, a
# directory in the way) or when they are put in place at the end (a
# directory that appears meanwhile, after earlier frames have replaced their
# files and must be put back). The one-line message names the frame that
# failed and the system's reason.
#
# Usage: bash failedRunTest.sh path/to/zorvel-peel-shot

SHOT=${1:-}
fail() { echo "[failedRunTest] FAIL: $*" >&2; exit 1; }
ok() { echo "[failedRunTest] ok: $*" >&2; }
skip() { echo "[failedRunTest] skipped: $*" >&2; }
[ -x "$SHOT" ] || fail "usage: $0 path/to/zorvel-peel-shot"
SHOT=$(cd "$(dirname "$SHOT")" && pwd)/$(basename "$SHOT")

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-failed-run.XXXXXX") || fail "no work directory"
D=$work/case
pid=""
cleanup() {
    [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# earlier N: frames 1 to N of "f.png" as a user's earlier run left them,
# each with contents of its own, and a copy of each aside.
earlier() {
    rm -rf "$D" "$work/before" && mkdir "$D" "$work/before"
    for n in $(seq "$1"); do
        printf -v frame 'f-%04d.png' "$n"
        echo "earlier frame $n" >"$D/$frame"
        cp -p "$D/$frame" "$work/before/$frame"
    done
}

# unchanged N: frames 1 to N are as they were, contents, mode and owner.
unchanged() {
    for n in $(seq "$1"); do
        printf -v frame 'f-%04d.png' "$n"
        cmp -s "$work/before/$frame" "$D/$frame" || fail "$CASE: $frame was changed"
        [ "$(stat -c '%a %U:%G' "$D/$frame")" = "$(stat -c '%a %U:%G' "$work/before/$frame")" ] ||
            fail "$CASE: $frame now has mode and owner $(stat -c '%a %U:%G' "$D/$frame")"
    done
}

# holds NAME...: $D holds exactly NAME... (hidden names included).
holds() {
    local found expected
    found=$(cd "$D" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort | tr '\n' ' ')
    expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$found" = "$expected" ] || fail "$CASE: the folder holds '$found', expected '$expected'"
}

# failed STATUS MESSAGE: the run ended with STATUS and the one line
# "zorvel-peel-shot: MESSAGE".
failed() {
    [ "$status" -eq "$1" ] || fail "$CASE: exit status $status, expected $1; stderr: $(cat "$work/stderr")"
    [ "$(cat "$work/stderr")" = "zorvel-peel-shot: $2" ] ||
        fail "$CASE: expected the message '$2', got: $(cat "$work/stderr")"
}

frames() { printf 'f-%04d.png\n' $(seq "$1"); }

# --- Frame 3 of 5 is a file the user may not write, in a shared sticky
# folder (as /tmp): refused as the shell would refuse it, before any frame
# is put in place. Run as "nobody" with a copy of the tool that user can
# reach; root may write any file.
CASE="frame 3 of 5 not writable"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
    chmod 755 "$work"
    mkdir "$work/bin" && cp "$SHOT" "$work/bin/" && chmod -R a+rX "$work/bin"
    as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups env MESA_SHADER_CACHE_DISABLE=true)
    if "${as_nobody[@]}" "$work/bin/zorvel-peel-shot" --help >/dev/null 2>&1; then
        earlier 3
        chown nobody:nogroup "$D/f-0001.png" "$D/f-0002.png" "$work/before/f-0001.png" "$work/before/f-0002.png"
        chmod 1777 "$D"
        (cd "$D" && "${as_nobody[@]}" "$work/bin/zorvel-peel-shot" --size 8x8 --frames 5 --output f.png 2>"$work/stderr")
        status=$?
        failed 1 "cannot write 'f-0003.png': Permission denied"
        unchanged 3
        holds $(frames 3)
        ok "$CASE: refused with its reason, frames 1 to 3 as they were, no frame made"
    else
        skip "$CASE: the user nobody cannot run the tool here"
    fi
else
    skip "$CASE: needs root and setpriv, to run as the user nobody"
fi

# --- Frame 50 of 60 is a directory: frames 1 to 49 of an earlier run stay.
CASE="a directory at frame 50"
earlier 49
mkdir "$D/f-0050.png" && touch "$D/f-0050.png/inside"
(cd "$D" && "$SHOT" --size 8x8 --frames 60 --output f.png 2>"$work/stderr")
status=$?
failed 1 "cannot write 'f-0050.png': Is a directory"
unchanged 49
[ -f "$D/f-0050.png/inside" ] || fail "$CASE: the directory was changed"
holds $(frames 50)
ok "$CASE: frames 1 to 49 as they were, no frame made"

# --- The directory appears while the frames are drawn, once frame 50 is
# ready to go in place: the run fails when it puts the frames in place,
# after frames 1 to 49 have replaced the earlier files. They are put back.
CASE="a directory appearing at frame 50"
earlier 49
(cd "$D" && exec "$SHOT" --size 8x8 --frames 200 --output f.png 2>"$work/stderr") &
pid=$!
# Its frames so far are files without a name, open in the tool; the
# system shows them as "$D/#INODE (deleted)".
i=0
while [ "$(find "/proc/$pid/fd" -lname "$D/#*" 2>/dev/null | wc -l)" -lt 60 ]; do
    kill -0 "$pid" 2>/dev/null || fail "$CASE: the tool ended before frame 60: $(cat "$work/stderr")"
    [ "$i" -lt 6000 ] || fail "$CASE: no 60 frames within 120 s"
    sleep 0.02
    i=$((i + 1))
done
mkdir "$D/f-0050.png"
wait "$pid"
status=$?
pid=""
failed 1 "cannot write 'f-0050.png': Is a directory"
unchanged 49
holds $(frames 50)
ok "$CASE: frames 1 to 49 put back as they were, no frame made"

echo "[failedRunTest] PASS" >&2
