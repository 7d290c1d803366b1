#!/usr/bin/env bash
# The real viewer under valgrind's memcheck, in a private virtual display,
# through a key session that rebuilds the mesh at several densities and
# shapes and draws frames of each: no invalid read or write, no use of
# uninitialised memory and no definitely lost block may come from the
# viewer's own code, and Escape still ends it with status 1.
#
# Usage: bash valgrindTest.sh path/to/zorvel-peel
#
# Noise from the system's libraries (loader, Mesa, LLVM, GLX, X, freeglut)
# is suppressed by tests/e2e/valgrind.supp. An error that is neither
# suppressed nor the viewer's own is listed as a warning, with a suppression
# for it, but does not fail the test, unless ZORVEL_VALGRIND_STRICT=1.
# An error is the viewer's own when the first frame of its stack below the
# allocator and the C string and memory functions lies in the viewer's
# sources (src/) or binary: a block a library allocates for itself is the
# library's, even when the viewer's code called the library.
#
# Software rendering under valgrind is slow (the first frame takes 15-20 s
# here), so the waits are long; VALGRIND_KEY_PAUSE sets the pause between
# groups of keys (default 2 s). The whole run takes about a minute.

# The measuring helpers of lib.sh assign their results by name.
# shellcheck disable=SC2154
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

e2e_init "${1:-}"
command -v valgrind >/dev/null 2>&1 || e2e_fail "valgrind is not installed"
supp="$here/valgrind.supp"
[ -r "$supp" ] || e2e_fail "suppression file $supp is missing"
pause=${VALGRIND_KEY_PAUSE:-2}
error_status=42   # valgrind's exit status when it reports an unsuppressed error
bin_real=$(readlink -f "$E2E_BIN")
vg_log="$E2E_DIR/valgrind.log"

# analyse_log: split valgrind's log into error reports and judge each by its
# first stack, the faulting access or, for a leak, the allocation. Writes the
# viewer's own errors to own_report and the rest to foreign_report, and sets
# own_count and foreign_count.
own_report="$E2E_DIR/own-errors.txt"
foreign_report="$E2E_DIR/other-errors.txt"
analyse_log() {
    : >"$own_report"
    : >"$foreign_report"
    awk -v src="$root/src/" -v bin="(in $bin_real)" -v own="$own_report" -v foreign="$foreign_report" '
    function frame_is_plumbing(line) {
        # The allocator and the C memory and string functions: the error belongs
        # to whoever called them.
        if (line ~ /vgpreload_|\/libstdc\+\+\.so|\/libc\.so/) return 1
        if (line ~ /: (malloc|calloc|realloc|free|memalign|posix_memalign|aligned_alloc|operator new|operator delete)/) return 1
        if (line ~ /: (mem|str|wmem|wcs)[a-z0-9_]* \(/) return 1
        # Standard-library templates inlined into the caller (unique_ptr,
        # vector, ...): the error belongs to the code they were inlined into.
        if (line ~ /\(\/usr\/include\//) return 1
        return 0
    }
    function flush() {
        if (block == "") return
        if (decided == 1) printf "%s\n\n", block >> own
        else if (is_error) printf "%s\n\n", block >> foreign
        block = ""; is_error = 0; decided = -1; in_stack = 0; stack_done = 0
    }
    {
        line = $0
        if (line !~ /^==[0-9]+==/) next              # generated suppressions and the like
        text = line; sub(/^==[0-9]+== ?/, "", text)
        if (text == "") { flush(); next }
        if (text !~ /^ /) {                         # a heading: a new report begins
            flush(); block = line; decided = -1; next
        }
        if (block == "") next
        block = block "\n" line
        if (text ~ /^   (at|by) 0x/) {
            if (stack_done) next
            in_stack = 1; is_error = 1
            if (decided != -1) next
            if (frame_is_plumbing(text)) next
            decided = (index(text, src) > 0 || index(text, bin) > 0) ? 1 : 0
        } else if (in_stack) {
            stack_done = 1
        }
    }
    END { flush() }
    ' "$vg_log"
    own_count=$(grep -c "^==[0-9]*== [^ ]" "$own_report" 2>/dev/null || true)
    foreign_count=$(grep -c "^==[0-9]*== [^ ]" "$foreign_report" 2>/dev/null || true)
    own_count=${own_count:-0}
    foreign_count=${foreign_count:-0}
}

# viewer_gone WHAT: the viewer ended when it should not have; report what
# valgrind saw in its code, then fail.
viewer_gone() {
    e2e_wait_exit 60
    analyse_log
    [ "$own_count" -eq 0 ] || cat "$own_report" >&2
    e2e_fail "viewer ended $1 (status $VIEWER_STATUS, $own_count error(s) in its own code; log $vg_log)"
}

e2e_start_xvfb

# Start the viewer under valgrind. valgrind runs the program in its own
# process, so VIEWER_PID is the viewer's process and its exit status is the
# viewer's (or error_status).
#   LIBGL_ALWAYS_SOFTWARE  the software rasteriser, the same on every machine
#   LP_NUM_THREADS=0       llvmpipe draws on the calling thread: no helper
#                          threads for valgrind to serialise
#   MESA_SHADER_CACHE_DISABLE  nothing written to the home directory
VIEWER_OUT="$E2E_DIR/viewer.stdout"
VIEWER_ERR="$E2E_DIR/viewer.stderr"
LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true \
    valgrind --tool=memcheck --error-exitcode=$error_status \
    --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite \
    --suppressions="$supp" --gen-suppressions=all \
    --num-callers=40 --keep-debuginfo=yes --fullpath-after= \
    --log-file="$vg_log" \
    "$E2E_BIN" >"$VIEWER_OUT" 2>"$VIEWER_ERR" &
VIEWER_PID=$!

i=0
while [ -z "$VIEWER_WIN" ]; do
    e2e_viewer_alive || viewer_gone "before its window appeared"
    [ "$i" -lt 120 ] || e2e_fail "no visible window titled 'Zorvel Peel' within 60 s"
    VIEWER_WIN=$(timeout 5 xdotool search --onlyvisible --name '^Zorvel Peel$' 2>/dev/null | head -n 1)
    [ -n "$VIEWER_WIN" ] || sleep 0.5
    i=$((i + 1))
done
first="$E2E_DIR/first-frame.png"
i=0
while :; do
    e2e_viewer_alive || viewer_gone "before its first frame"
    e2e_shot "$first"
    e2e_lit n "$first"
    [ "$n" -gt 0 ] && break
    [ "$i" -lt 180 ] || e2e_fail "the window stayed black for 90 s under valgrind"
    sleep 0.5
    i=$((i + 1))
done
e2e_log "first frame under valgrind after about $((i / 2)) s of drawing"

# The session: each group changes the mesh or the way it is drawn, then the
# pause lets the viewer rebuild and draw frames of the new mesh. U, W, N and
# the other capitals are sent as shifted keys by xdotool.
groups=(
    "u u u"           # three turns peeled at 36 bands x 48 slices
    "N"               # 72 slices
    "b"               # checker of inverted normals
    "W"               # 39 bands; a U or D step is now 3 turns
    "U"               # six turns peeled
    "w w w"           # 30 bands, still above 2 x 6 + 2
    "d d"             # the step is 2 at 30 bands: two turns left
    "n n n"           # 24 slices, and one more rebuild at the floor
    "x X y Y z Z"     # each semi-axis down and up again
    "p q f l 1 2"     # outlines, triangle strips, flat, centre lights, both lights
    "a Up Up Left"    # spin, faster about x, choose y's direction
    "s 0 r"           # one animated frame, then still; speeds to 0; spin reset
    "m M"             # model lower and higher
    "W W N b"         # denser again, flip pattern off
)
for group in "${groups[@]}"; do
    e2e_viewer_alive || viewer_gone "before keys '$group'"
    # shellcheck disable=SC2086
    e2e_keys $group
    sleep "$pause"
done

e2e_viewer_alive || viewer_gone "after the last keys"
last="$E2E_DIR/last-frame.png"
e2e_shot "$last"
e2e_diff changed "$first" "$last"
e2e_assert_ge "pixels changed by the key session" "$changed" 100

e2e_key_last Escape
e2e_wait_exit 120   # the leak check at exit takes a while under valgrind
[ "$VIEWER_STATUS" != "timeout" ] || e2e_fail "the viewer did not end within 120 s of Escape"
grep -q "ERROR SUMMARY" "$vg_log" || e2e_fail "valgrind did not finish its report (status $VIEWER_STATUS)"

analyse_log
e2e_log "valgrind: exit status $VIEWER_STATUS, $own_count error(s) in the viewer's code, $foreign_count other unsuppressed"

if [ "$own_count" -gt 0 ]; then
    cat "$own_report" >&2
    e2e_fail "$own_count memory error(s) in the viewer's own code (full log: $vg_log)"
fi
if [ "$foreign_count" -gt 0 ]; then
    e2e_log "unsuppressed errors outside the viewer's code (suppressions for them are in $vg_log):"
    cat "$foreign_report" >&2
    if [ "${ZORVEL_VALGRIND_STRICT:-0}" = "1" ]; then
        e2e_fail "unsuppressed library errors and ZORVEL_VALGRIND_STRICT=1"
    fi
    E2E_KEEP=1   # keep the log for a look
fi

case "$VIEWER_STATUS" in
    1) ;;
    "$error_status")
        [ "$foreign_count" -gt 0 ] ||
            e2e_fail "valgrind reported errors that this script could not attribute (see $vg_log)" ;;
    *) e2e_fail "Escape should end the viewer with status 1 under valgrind, got: $VIEWER_STATUS" ;;
esac
grep -q "PRESS 'a' TO START ANIMATION" "$VIEWER_OUT" || e2e_fail "the prompt was not printed"
e2e_pass
