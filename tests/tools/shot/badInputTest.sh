#!/usr/bin/env bash
# Wrong options and values, and outputs that cannot be written: each gives one
# line "zorvel-peel-shot: ..." on stderr and its exit status (2 for a wrong
# option or value, 1 when the picture cannot be made or written), and leaves
# no file behind, not even a partial or temporary one.
#
# Usage: bash badInputTest.sh path/to/zorvel-peel-shot

SHOT=${1:-}
fail() { echo "[badInputTest] FAIL: $*" >&2; exit 1; }
[ -x "$SHOT" ] || fail "usage: $0 path/to/zorvel-peel-shot"
SHOT=$(cd "$(dirname "$SHOT")" && pwd)/$(basename "$SHOT")

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-shot-bad.XXXXXX") || fail "no work directory"
full=""
cleanup() {
    [ -n "$full" ] && umount "$full" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/../expectFailure.sh"
TOOL=$SHOT
TOOL_NAME=zorvel-peel-shot

# Every case runs in a fresh directory holding only these: a directory, a
# regular file, an earlier picture that a failed run must not replace, and
# the directory named by $blocker when it is set.
blocker=""
fresh_dir() {
    rm -rf "$work/case"
    mkdir -p "$work/case/adir" ${blocker:+"$work/case/$blocker"}
    echo "not a directory" >"$work/case/afile"
    echo "an earlier picture" >"$work/case/old.png"
    fixtures=$(printf '%s\n' adir afile old.png $blocker | sort)
}
check_fixtures() {
    local left
    left=$(cd "$work/case" && find . -mindepth 1 -printf '%P\n' | sort)
    [ "$left" = "$fixtures" ] || fail "$1: files left behind: $(echo "$left" | tr '\n' ' ')"
    [ "$(cat "$work/case/old.png")" = "an earlier picture" ] || fail "$1: old.png was changed"
}

# Options
expect_failure 2 "unknown option '--bogus'" --bogus
expect_failure 2 "unknown option '-k'" -k u
expect_failure 2 "unexpected argument 'extra.png'" extra.png
expect_failure 2 "--keys needs a value" --keys
expect_failure 2 "--output needs a value" --size 10x10 --output

# Keys: the parser's own message, after "--keys:"
expect_failure 2 "--keys: unknown key name <Foo>" --keys 'u<Foo>'
expect_failure 2 "--keys: unclosed key name" --keys 'u<Up'
expect_failure 2 "--keys: repeat count" --keys 'u*0'
expect_failure 2 "--keys: '*' at position 1 follows no key" --keys '*3'
# Escape would end the viewer; it is no key for a picture.
expect_failure 2 "--keys: key code 27" --keys $'uu\e'

# The picture's view and the spin angles: words, numbers out of range, half
# a pair, and a fit given a zoom or shift of its own
expect_failure 2 "--view wants fit or window, not 'sideways'" --view sideways
expect_failure 2 "--view wants fit or window, not 'Fit'" --view Fit
for zoom in 0.1 16.5 -2 abc '' ' 2' 2x 1e 0x10 nan inf 1,5; do
    expect_failure 2 "--zoom wants a magnification from 0.25 to 16, like 2 or 0.5, not '$zoom'" --zoom "$zoom"
done
for shift in 0.5 0,18 -17.5,0 1,,2 ',1' 1,2,3 'a,b' '1, 2'; do
    expect_failure 2 "--shift wants two numbers from -17 to 17 apart by a comma, like 0.5,-0.25, not '$shift'" \
        --shift "$shift"
done
for angles in 12 400,0 0,-361 12,abc 1e400,0 ''; do
    expect_failure 2 "--angles wants two numbers of degrees from -360 to 360, like 12.5,-40, not '$angles'" \
        --angles "$angles"
done
expect_failure 2 "--view fit sets the zoom and the shift itself; give --view, or --zoom and --shift, not both" \
    --view fit --zoom 2
expect_failure 2 "--view window sets the zoom and the shift itself" --shift 0,0 --view window

# Sizes: zero, negative, not a number, malformed, beyond the renderer
expect_failure 2 "--size 0x160: width and height must be at least 1" --size 0x160
expect_failure 2 "--size 620x0: width and height must be at least 1" --size 620x0
expect_failure 2 "--size wants WIDTHxHEIGHT" --size -5x10
expect_failure 2 "--size wants WIDTHxHEIGHT" --size=abcxdef
expect_failure 2 "--size wants WIDTHxHEIGHT" --size 620
expect_failure 2 "--size wants WIDTHxHEIGHT" --size 620x
expect_failure 2 "--size wants WIDTHxHEIGHT" --size 10x10x10
expect_failure 2 "--size wants WIDTHxHEIGHT" --size ' 10x10'
expect_failure 2 "--size 100000x10 is beyond what the renderer allows" --size 100000x10
expect_failure 2 "--size 10x100000 is beyond what the renderer allows" --size 10x100000
expect_failure 2 "--size 99999999999999999999x1: more than 67108864 pixels (8192x8192)" --size 99999999999999999999x1
expect_failure 2 "--size 8193x8192: more than 67108864 pixels" --size 8193x8192

# Frames
expect_failure 2 "--frames wants a whole number from 1 to 9999, not '0'" --frames 0
expect_failure 2 "--frames wants a whole number from 1 to 9999, not '10000'" --frames 10000
expect_failure 2 "--frames wants a whole number from 1 to 9999, not '-1'" --frames -1
expect_failure 2 "--frames wants a whole number from 1 to 9999, not 'two'" --frames two
expect_failure 2 "--frames 1025 at --size 1024x1024: more than 1073741824 pixels in all" --frames 1025 --size 1024x1024

# Keys past the limits, refused before any mesh of that size is built
expect_failure 2 "--keys: the keys ask for a mesh of 8163 bands x 48 slices, 4000458 grid entries; at most 4000000" --keys 'u W*100000'
expect_failure 2 "--keys: the sequence presses more than 1000000 keys" --keys "$(printf 's*100000 %.0s' {1..11})"

# Work past the limits, refused before any: with no OpenGL to be had (the EGL
# dispatcher pointed at no driver) a run that got as far as drawing would end
# with status 1, so status 2 shows that nothing was started. Frames drawn by
# "s" count against the pixel budget (10,972 frames of 4096 x 4096); and
# against the work limit: 10,972 frames of 18,228 entries fit in 200,000,000,
# the 10,973rd does not.
tool_env=(__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl-vendor.json)
expect_failure 2 "--keys at --size 4096x4096: the keys draw up to 10972 frames and --frames adds 1: more than 1073741824 pixels in all" --size 4096x4096 --keys 's*10972'
expect_failure 2 "--keys: the keys would have more than 200000000 grid entries built and drawn in all (past it at a mesh drawn with 18228 entries)" --size 1x1 --keys 's*10973'
expect_failure 2 "--keys: the keys ask for a mesh of 36 bands x 10752 slices" --keys 'N*446'
expect_failure 2 "--frames 9999: drawing a mesh of 3991188 grid entries that often" --frames 9999 --keys 'N*445'
expect_failure 2 "the keys draw up to 65 frames and --frames adds 1" --size 4096x4096 --keys 's*60 1 2 f l r'
expect_failure 2 "the keys draw up to 63 frames and --frames adds 2" --size 4096x4096 --frames 2 --keys 's*63'
tool_env=()

# A mesh that would leave the renderer too little memory to draw it, under an
# address-space limit 40 MB above the least in which the start-up picture is
# made (found in steps of 50 MB): refused before it is built, status 1; a
# smaller mesh is still drawn under that limit. With one malloc arena: the
# driver's threads would otherwise each reserve one of 64 MB when there is
# room for it, so that more room could leave less of it. Not under
# AddressSanitizer, whose shadow memory needs far more room.
if ! ldd "$SHOT" | grep -q libasan; then
    tool_env=(GLIBC_TUNABLES=glibc.malloc.arena_max=1)
    least=""
    for ((mb = 200; mb <= 4000; mb += 50)); do
        if prlimit --as=$((mb << 20)) env "${tool_env[@]}" "$SHOT" --output "$work/least.png" 2>/dev/null; then
            least=$mb
            break
        fi
    done
    [ -n "$least" ] || fail "the start-up picture is not made under any address-space limit up to 4000 MB"
    runner=(prlimit --as=$(((least + 40) << 20)))
    expect_failure 1 "zorvel-peel-shot: out of memory: a mesh of 216 bands x 528 slices would leave too little memory to draw it" --keys 'W*60 N*20' --output shot.png
    "${runner[@]}" env "${tool_env[@]}" "$SHOT" --keys 'W*3' --output "$work/small.png" 2>"$work/err" ||
        fail "a small mesh under the limit of $((least + 40)) MB: $(cat "$work/err")"
    rm -f "$work/least.png" "$work/small.png"
    echo "[badInputTest] ok: under $((least + 40)) MB, 'W*3' drawn, 'W*60 N*20' refused" >&2
    runner=()
    tool_env=()
fi

# Outputs that name no file, or that cannot be written
expect_failure 2 "--output must name a file" --output ''
expect_failure 2 "--output must name a file" --output adir/
expect_failure 1 "cannot write 'missing/shot.png': No such file or directory" --output missing/shot.png
expect_failure 1 "cannot write 'afile/shot.png': Not a directory" --output afile/shot.png
expect_failure 1 "cannot write 'adir': Is a directory" --output adir
expect_failure 1 "cannot write 'missing/s-0001.png'" --frames 3 --output missing/s.png
expect_failure 2 "--keys: unknown key name <Bad>" --keys '<Bad>' --output old.png
# The second frame's name is taken by a directory: refused before any frame
# is put in place, and no frame is left.
blocker=s-0002.png
expect_failure 1 "cannot write 's-0002.png': Is a directory" --frames 3 --output s.png

# No OpenGL to be had: the EGL dispatcher is pointed at no driver at all.
tool_env=(__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl-vendor.json)
expect_failure 1 "no offscreen OpenGL" --output shot.png
tool_env=()

# A disk that fills up in the middle of a run: a file system of one page
# takes the first frame (under 4 KiB) and not the second. Every frame written
# so far goes. Needs the right to mount, which root usually has; skipped
# without it.
if mkdir "$work/full" && mount -t tmpfs -o size=4k tmpfs "$work/full" 2>/dev/null; then
    full=$work/full
    "$SHOT" --frames 3 --output "$full/s.png" >/dev/null 2>"$work/err"
    got=$?
    [ "$got" -eq 1 ] || fail "full disk: exit status $got, expected 1: $(cat "$work/err")"
    grep -qF "cannot write '$full/s-0002.png': No space left on device" "$work/err" ||
        fail "full disk: unexpected message: $(cat "$work/err")"
    left=$(find "$full" -mindepth 1 -printf '%P ')
    [ -z "$left" ] || fail "full disk: files left behind: $left"
    echo "[badInputTest] ok: full disk -> 1: $(cat "$work/err")" >&2
else
    echo "[badInputTest] skipped the full-disk case: cannot mount a small tmpfs here" >&2
fi

echo "[badInputTest] PASS" >&2
