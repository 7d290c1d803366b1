#!/usr/bin/env bash
# The browser's GL layer draws the picture desktop GL draws. The viewer's
# frame goes through the layer onto a software rasteriser (web_gl_layer_shot)
# and is compared with the desktop's pictures: the golden pictures of the
# viewer's own window, and, when the shot tool is given, offscreen desktop GL
# at a larger size for states the goldens do not cover (triangle strips, flat
# shading, the local viewer, a light off, the flip pattern).
#
# Filled pictures must match but for a few pixels of rasterisation rules at
# triangle edges: at most MAX_DIFFERENT pixels off by more than 2 %. Wrong
# lighting, facing, flat colours or quad splits change hundreds to thousands.
# Outlines are only held to a loose bound: the two rasterisers place line
# pixels differently, and a line shared by two polygons is drawn twice at
# nearly equal depth, so which colour wins is noise.
#
# Usage: bash matchesDesktopTest.sh path/to/web_gl_layer_shot [path/to/zorvel-peel-shot]

here=$(cd "$(dirname "$0")" && pwd)
LAYER_SHOT=${1:-}
SHOT=${2:-}
COMPARE=/usr/bin/compare   # ImageMagick's; another "convert" may come first on PATH
GOLDEN_DIR="$here/../../tools/shot/golden"
MAX_DIFFERENT=20
MAX_OUTLINE_FRACTION=4   # percent of the picture

work=""
fail() {
    echo "[matchesDesktopTest] FAIL: $*" >&2
    [ -n "$work" ] && echo "[matchesDesktopTest] pictures kept in $work" >&2
    trap - EXIT
    exit 1
}
[ -x "$LAYER_SHOT" ] || fail "usage: $0 path/to/web_gl_layer_shot [path/to/zorvel-peel-shot]"
command -v "$COMPARE" >/dev/null || fail "ImageMagick's compare is not installed"
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-web-gl.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT

# check NAME KEYS WIDTH HEIGHT DESKTOP_PICTURE
check() {
    local name=$1 keys=$2 width=$3 height=$4 desktop=$5 out different bound fuzz
    "$LAYER_SHOT" "$keys" "$width" "$height" "$work/$name.ppm" 2>"$work/err" \
        || fail "$name: web_gl_layer_shot '$keys' failed: $(cat "$work/err")"
    if [[ "$keys" == *p* ]]; then
        fuzz=10% bound=$((width * height * MAX_OUTLINE_FRACTION / 100))
    else
        fuzz=2% bound=$MAX_DIFFERENT
    fi
    out=$("$COMPARE" -metric AE -fuzz "$fuzz" "$desktop" "$work/$name.ppm" null: 2>&1)
    different=${out%% *}
    [[ "$different" =~ ^[0-9]+$ ]] || fail "$name: cannot compare: $out"
    echo "[matchesDesktopTest] $name (keys '$keys', ${width}x$height): $different pixels differ by more than $fuzz" >&2
    [ "$different" -le "$bound" ] || fail "$name: $different pixels differ by more than $fuzz (at most $bound allowed)"
}

checked=0
while IFS='|' read -r name _ keys; do
    case "$name" in '' | '#'*) continue ;; esac
    check "golden-$name" "$keys" 620 160 "$GOLDEN_DIR/$name.png"
    checked=$((checked + 1))
done <"$here/../../tools/shot/goldenStates.txt"
[ "$checked" -gt 0 ] || fail "no golden state"

if [ -n "$SHOT" ]; then
    n=0
    for keys in "q" "f" "q f" "l l" "1" "u*8 <Down>*5 s*3 b" "u*8 <Down>*5 s*3 b q f" \
                "u*4 <Right>*3 s*7 l" "u*8 <Down>*5 s*3 p" "u*8 <Down>*5 s*3 q p f"; do
        n=$((n + 1))
        "$SHOT" --keys "$keys" --size 400x400 --output "$work/desktop-$n.png" 2>"$work/err" \
            || fail "zorvel-peel-shot --keys '$keys' failed: $(cat "$work/err")"
        check "state-$n" "$keys" 400 400 "$work/desktop-$n.png"
    done
fi
echo "[matchesDesktopTest] PASS" >&2
