#!/usr/bin/env bash
# The picture's view: the window's picture unchanged by a zoom of 1 with no
# shift, a zoom and shift where the geometry puts them, the fit that holds
# the whole model clear of every edge, and spin angles set after the keys.
#
# Usage: bash viewTest.sh path/to/zorvel-peel-shot

SHOT=${1:-}
CONVERT=/usr/bin/convert   # ImageMagick's; another "convert" may come first on PATH
fail() { echo "[viewTest] FAIL: $*" >&2; exit 1; }
ok() { echo "[viewTest] ok: $*" >&2; }
[ -x "$SHOT" ] || fail "usage: $0 path/to/zorvel-peel-shot"

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-shot-view.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT

# shot NAME ARG...: the picture of ARG... in $work/NAME.png.
shot() {
    local name=$1
    shift
    "$SHOT" "$@" --output "$work/$name.png" 2>"$work/err" || fail "$*: exit status $?: $(cat "$work/err")"
}
# lit_box and expect_box.
source "$(dirname "${BASH_SOURCE[0]}")/litBox.sh"

# --- The window's view, asked for: the same bytes as no view at all.
keys='u*8 <Down>*20 <Right>*10 s*4'
shot default --keys "$keys"
for view in "--zoom 1 --shift 0,0" "--view window" "--zoom 1" "--shift -0,+0.0"; do
    # shellcheck disable=SC2086  # the view is two or four words
    shot asked --keys "$keys" $view
    cmp -s "$work/default.png" "$work/asked.png" || fail "$view: not the default picture, byte for byte"
done
ok "--zoom 1 --shift 0,0, --view window: the default picture, byte for byte"

# --- Zoom and shift. The start-up fruit in a square of 160 is 63 pixels
# across at the centre (optionsTest.sh); at zoom 1.5 it is 95, and a shift
# of 0.25,-0.25 moves its centre 20 pixels right and 20 down.
shot zoomed --size 160x160 --zoom 1.5 --shift 0.25,-0.25
lit_box box "$work/zoomed.png"
expect_box "--zoom 1.5 --shift 0.25,-0.25" "$box" 93 98 198 202
ok "--zoom 1.5 --shift 0.25,-0.25: fruit box $box"

# --- Fit: the whole model inside, clear of every edge by the margin (5 %
# of the picture each side, give or take a pixel), and no smaller than it
# needs to be on the side that limits it.
fit_case() {
    local keys=$1 width=$2 height=$3
    shot fit --keys "$keys" --size "${width}x${height}" --view fit
    lit_box box "$work/fit.png"
    read -r w h x y <<<"$box"
    local left=$x top=$y right=$((width - x - w)) bottom=$((height - y - h))
    local marginX=$((width / 20 - 1)) marginY=$((height / 20 - 1))
    [ "$left" -ge "$marginX" ] && [ "$right" -ge "$marginX" ] && [ "$top" -ge "$marginY" ] &&
        [ "$bottom" -ge "$marginY" ] ||
        fail "--view fit, '$keys' at ${width}x$height: lit box $box comes within the margin" \
            "(left $left, right $right, top $top, bottom $bottom)"
    # The limiting side: at least 85 % of the picture, for 90 % at most.
    [ $((100 * w)) -ge $((85 * width)) ] || [ $((100 * h)) -ge $((85 * height)) ] ||
        fail "--view fit, '$keys' at ${width}x$height: lit box $box is smaller than the fit allows"
    ok "--view fit, '$keys' at ${width}x$height: lit box $box"
}
fit_case 'u*16' 620 160
fit_case 'u*16' 390 520
fit_case '' 360 270
fit_case 'Y*20 m*9 W*4 u*20' 400 300
fit_case 'X*30 Z*10 u*5 M*10' 300 500

# --- Angles replace those the keys left, and the first frame shows them
# before any step of the spin.
tilt='u*8 <Down>*20 <Right>*10'
shot plain --keys "$tilt"
shot angled --keys "$tilt s*3" --angles 0,0
cmp -s "$work/plain.png" "$work/angled.png" || fail "--angles 0,0 after s*3: not the picture of no steps"
shot angled --keys "$tilt a" --angles 0,0
cmp -s "$work/plain.png" "$work/angled.png" || fail "--angles 0,0 with the spin on: the first frame took a step"
shot turned --keys "$tilt" --angles 30,-45
cmp -s "$work/plain.png" "$work/turned.png" && fail "--angles 30,-45: the picture did not turn"
ok "--angles: set after the keys, shown by the first frame"

echo "[viewTest] PASS" >&2
