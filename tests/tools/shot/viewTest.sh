#!/usr/bin/env bash
# The picture's view: the window's picture unchanged by a zoom of 1 with no
# shift, a zoom and shift where the geometry puts them, the fit that holds
# the whole model clear of every edge at every angle (or says it cannot),
# and spin angles set after the keys.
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
# of the picture each side, give or take a pixel), at every tilt about the
# horizontal axis and turn about the fruit's own, the frames of a spin too.
# fit_clear KEYS WxH ARG...: the fitted picture of KEYS, with ARG... added.
fit_clear() {
    local keys=$1 size=$2
    shift 2
    shot fit --keys "$keys" --size "$size" --view fit "$@"
    lit_box box "$work/fit.png"
    local width=${size%x*} height=${size#*x} w h x y
    read -r w h x y <<<"$box"
    local left=$x top=$y right=$((width - x - w)) bottom=$((height - y - h))
    local marginX=$((width / 20 - 1)) marginY=$((height / 20 - 1))
    [ "$left" -ge "$marginX" ] && [ "$right" -ge "$marginX" ] && [ "$top" -ge "$marginY" ] &&
        [ "$bottom" -ge "$marginY" ] ||
        fail "--view fit $*, '$keys' at $size: lit box $box comes within the margin" \
            "(left $left, right $right, top $top, bottom $bottom)"
}
fit_case() {
    local keys=$1 size=$2 tilt turn
    for tilt in 0 45 90 135 180; do
        for turn in 0 90; do
            fit_clear "$keys" "$size" --angles "$tilt,$turn"
        done
    done
    ok "--view fit, '$keys' at $size: clear of the edges at tilts 0 to 180"
}
fit_case 'u*15' 620x160
fit_case 'u*15' 390x520
fit_case '' 360x270
fit_case 'Y*20 m*9 W*4 u*3' 400x300
fit_case 'X*30 Z*10 u*5 M*10' 300x500
# The tallest and the widest pictures need a zoom far under --zoom's floor.
fit_case 'u*15' 20x4096
fit_case '' 4096x20
# A spin that runs from frame to frame stays inside the picture fitted once.
shot spin --keys 'u*15 <Up>*9 <Right>*4 a' --size 300x300 --view fit --frames 6 --angles 40,0
for frame in 1 2 3 4 5 6; do
    lit_box box "$work/spin-000$frame.png"
    read -r w h x y <<<"$box"
    [ "$x" -ge 14 ] && [ "$y" -ge 14 ] && [ $((300 - x - w)) -ge 14 ] && [ $((300 - y - h)) -ge 14 ] ||
        fail "--view fit, a spin: frame $frame's lit box $box comes within the margin"
done
ok "--view fit: six frames of a spin, each clear of the edges"

# The start-up fruit, whose sphere is the fruit itself, fills the fit: at
# least 85 % of the picture on the side that limits it, for 90 % at most.
shot fit --size 360x270 --view fit
lit_box box "$work/fit.png"
read -r w h x y <<<"$box"
[ $((100 * h)) -ge $((85 * 270)) ] || fail "--view fit at start-up: lit box $box is smaller than the fit allows"
ok "--view fit at start-up: lit box $box"

# Models that turning brings nearer than the near plane: no fit holds them,
# and the tool says so instead of writing a cut picture.
for keys in 'u*16' 'Y*400' 'X*400 Z*400 u*16' 'Y*20 m*9 W*4 u*20'; do
    rm -f "$work/none.png"
    status=0
    "$SHOT" --keys "$keys" --view fit --size 300x300 --output "$work/none.png" 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "--view fit, '$keys': exit status $status, not 2"
    grep -q "^zorvel-peel-shot: --view fit: the model reaches .* no zoom shows all of it at every angle$" \
        "$work/err" || fail "--view fit, '$keys': no sentence saying why: $(cat "$work/err")"
    [ ! -e "$work/none.png" ] || fail "--view fit, '$keys': a picture was written"
done
ok "--view fit of a model that turning brings nearer than the near plane: refused in words"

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
