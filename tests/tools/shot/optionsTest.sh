#!/usr/bin/env bash
# What the options do when they are right: the default file, the picture's
# size and projection, numbered frames of the animation, and files that
# replace earlier ones whole, keeping their permissions.
#
# Usage: bash optionsTest.sh path/to/zorvel-peel-shot

SHOT=${1:-}
CONVERT=/usr/bin/convert   # ImageMagick's; another "convert" may come first on PATH
IDENTIFY=/usr/bin/identify
COMPARE=/usr/bin/compare
fail() { echo "[optionsTest] FAIL: $*" >&2; exit 1; }
ok() { echo "[optionsTest] ok: $*" >&2; }
[ -x "$SHOT" ] || fail "usage: $0 path/to/zorvel-peel-shot"
SHOT=$(cd "$(dirname "$SHOT")" && pwd)/$(basename "$SHOT")

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-shot-options.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT

# lit_box and expect_box.
source "$(dirname "${BASH_SOURCE[0]}")/litBox.sh"
# in_fresh_dir CMD...: runs CMD in an empty directory $work/case.
in_fresh_dir() {
    rm -rf "$work/case" && mkdir "$work/case" && (cd "$work/case" && "$@")
}
# files_left: the names in $work/case, hidden ones included, on one line.
files_left() { (cd "$work/case" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' '); }
# different_pixels VAR A B: sets VAR to the number of pixels of A and B that
# differ by more than 2 % (in this shell, so that a failure ends the test).
different_pixels() {
    local out
    out=$("$COMPARE" -metric AE -fuzz 2% "$2" "$3" null: 2>&1)
    [[ "${out%% *}" =~ ^[0-9]+$ ]] || fail "cannot compare $2 and $3: $out"
    printf -v "$1" '%s' "${out%% *}"
}

# --- --help: the usage on stdout, status 0, no picture
in_fresh_dir "$SHOT" --help >"$work/out" 2>"$work/err" || fail "--help: exit status $?"
grep -q '^Usage: zorvel-peel-shot' "$work/out" || fail "--help: no usage text: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--help: wrote to stderr: $(cat "$work/err")"
[ -z "$(files_left)" ] || fail "--help: wrote files: $(files_left)"
ok "--help"

# --- No options: the window's size, in zorvel-peel.png, silently
in_fresh_dir "$SHOT" >"$work/out" 2>"$work/err" || fail "no options: exit status $?: $(cat "$work/err")"
[ "$(files_left)" = "zorvel-peel.png " ] || fail "no options: expected zorvel-peel.png alone, found: $(files_left)"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "no options: output: $(cat "$work/out" "$work/err")"
info=$("$IDENTIFY" -format '%m %w %h %[channels] %z' "$work/case/zorvel-peel.png")
[ "$info" = "PNG 620 160 srgb 8" ] || fail "no options: expected an 8-bit RGB PNG of 620 x 160, got '$info'"
ok "no options: $info"

# --- --size: the projection follows the picture's shape. Radius 2 at 9 units
# in a 60 degree vertical view: the silhouette's half-angle is asin(2/9), so
# its diameter is tan(asin(2/9)) / tan(30 deg) = 0.395 of the height, 63 of
# 160 pixels, and round in a square picture: the bounding box of what is lit
# is 64 x 64 (the rounding adds a pixel) centred at (80, 80).
in_fresh_dir "$SHOT" --size 160x160 --output square.png 2>"$work/err" || fail "--size 160x160: $(cat "$work/err")"
lit_box box "$work/case/square.png"
expect_box "--size 160x160" "$box" 62 66 158 162
ok "--size 160x160: fruit box $box"

in_fresh_dir "$SHOT" --size 1x1 --output tiny.png 2>"$work/err" || fail "--size 1x1: $(cat "$work/err")"
[ "$("$IDENTIFY" -format '%w %h' "$work/case/tiny.png")" = "1 1" ] || fail "--size 1x1: wrong size"
ok "--size 1x1"

# --- --keys=SEQ is --keys SEQ
in_fresh_dir "$SHOT" --keys 'u*8' --output a.png || fail "--keys u*8 failed"
mv "$work/case/a.png" "$work/a.png"
in_fresh_dir "$SHOT" --keys='u*8' --output=b.png || fail "--keys=u*8 failed"
cmp -s "$work/a.png" "$work/case/b.png" || fail "--keys=u*8 --output=b.png differs from --keys u*8 --output a.png"
ok "--keys=SEQ and --output=PATH"

# --- Keys the viewer has no use for: a warning each, and the picture of the
# keys without them ("u16" presses u, 1 and 6; 6 does nothing).
in_fresh_dir "$SHOT" --keys 'u16 j' --size 40x30 --output w.png 2>"$work/err" ||
    fail "--keys 'u16 j': exit status $?: $(cat "$work/err")"
printf "%s\n" "zorvel-peel-shot: '6' is no key of the viewer; did you mean u*16?" \
    "zorvel-peel-shot: 'j' is no key of the viewer" | cmp -s - "$work/err" ||
    fail "--keys 'u16 j': expected two warnings, got: $(cat "$work/err")"
mv "$work/case/w.png" "$work/w.png"
in_fresh_dir "$SHOT" --keys 'u1' --size 40x30 --output u1.png || fail "--keys u1 failed"
cmp -s "$work/w.png" "$work/case/u1.png" || fail "--keys 'u16 j' does not give the picture of --keys u1"
ok "keys that do nothing: warned of, the run goes on"

# --- --frames: one display per frame. With the animation on, frame N has
# advanced the spin N times, as N presses of "s" do; without it the frames
# are all alike. Numbers go before the extension.
tilt='u*8 <Down>*20 <Right>*10'
in_fresh_dir "$SHOT" --keys "$tilt a" --frames 3 --output spin.png 2>"$work/err" || fail "--frames 3: $(cat "$work/err")"
[ "$(files_left)" = "spin-0001.png spin-0002.png spin-0003.png " ] || fail "--frames 3: found $(files_left)"
mv "$work/case" "$work/spin"
for n in 1 2 3; do
    in_fresh_dir "$SHOT" --keys "$tilt s*$n" --output still.png || fail "--keys '$tilt s*$n' failed"
    different_pixels d "$work/spin/spin-000$n.png" "$work/case/still.png"
    [ "$d" -eq 0 ] || fail "frame $n of the animation differs from '$tilt s*$n' in $d pixels"
done
different_pixels d "$work/spin/spin-0001.png" "$work/spin/spin-0003.png"
[ "$d" -gt 100 ] || fail "the animation should turn the model from frame 1 to 3, only $d pixels differ"
ok "--frames 3 with 'a': frame n = n animation steps; frames 1 and 3 differ in $d pixels"

in_fresh_dir "$SHOT" --keys "$tilt" --frames 2 --output still 2>"$work/err" || fail "--frames 2: $(cat "$work/err")"
[ "$(files_left)" = "still-0001 still-0002 " ] || fail "--frames 2 --output still: found $(files_left)"
cmp -s "$work/case/still-0001" "$work/case/still-0002" || fail "without 'a' the frames should be identical"
ok "--frames 2 without 'a': identical frames, numbered at the end of a name without extension"

# A hidden name has no extension in its leading dot: the number goes at its
# end, and no frame name begins with a dash.
for output in .png d/.png; do
    in_fresh_dir sh -c 'mkdir d && exec "$@"' - "$SHOT" --size 8x8 --frames 2 --output "$output" 2>"$work/err" ||
        fail "--frames 2 --output $output: $(cat "$work/err")"
    expected=".png-0001 .png-0002 d "
    [ "$output" = .png ] || expected="d d/.png-0001 d/.png-0002 "
    [ "$(files_left)" = "$expected" ] || fail "--frames 2 --output $output: found $(files_left)"
done
ok "--frames 2 --output .png and d/.png: .png-0001 and .png-0002"

# --- A new file has the usual permissions; an existing one is replaced whole
# and keeps its own
for mask in 022 077; do
    rm -rf "$work/case" && mkdir "$work/case" && echo "old" >"$work/case/old.png" &&
        chmod 0640 "$work/case/old.png"
    (cd "$work/case" && umask "$mask" && "$SHOT" --output new.png && "$SHOT" --output old.png) ||
        fail "umask $mask: the shot failed"
    for name in new old; do
        [ "$("$IDENTIFY" -format '%m' "$work/case/$name.png")" = "PNG" ] || fail "umask $mask: $name.png is no picture"
    done
    mode=$(stat -c '%a' "$work/case/new.png")
    expected=$(printf '%o' $((0666 & ~0$mask)))
    [ "$mode" = "$expected" ] || fail "umask $mask: new file of mode $mode, expected $expected"
    mode=$(stat -c '%a' "$work/case/old.png")
    [ "$mode" = "640" ] || fail "umask $mask: replaced file of mode $mode, expected it to keep 640"
    [ "$(files_left)" = "new.png old.png " ] || fail "umask $mask: found $(files_left)"
done
ok "a new file has mode 0666 less the umask; an existing file is replaced and keeps its mode"

echo "[optionsTest] PASS" >&2
