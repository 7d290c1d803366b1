#!/usr/bin/env bash
# No crack in the outer rind in the shot tool's pictures, 800 x 800 pixels,
# for a table of states: start-up, eight and sixteen turns peeled, tilted,
# stretched, dense, coarse, outlines shown and hidden again, and the states
# in which single pixels were seen through the rind. pinhole_count follows
# every pinhole (a pixel of another colour whose four neighbours have the
# outer rind's colour) through the mesh: the only ones allowed are a cut edge
# winning the depth test on an edge of the outer face it stands on (a tie)
# and a gap between peeled turns narrower than a pixel, which the rind has
# by design. Each state's counts are printed.
#
# Usage: bash pinholeTest.sh path/to/zorvel-peel-shot path/to/pinhole_count

SHOT=${1:-}
COUNT=${2:-}
fail() { echo "[pinholeTest] FAIL: $*" >&2; exit 1; }
[ -x "$SHOT" ] && [ -x "$COUNT" ] || fail "usage: $0 path/to/zorvel-peel-shot path/to/pinhole_count"

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-pinholes.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT

states=(
    ""
    "u*8"
    "u*16"
    "u*8 <Down>*20 s*6"
    "X*10 y*6 u*8"
    "W*6 N*2"
    "w*6"
    "u*8 p p"
    "u*16 m*20"
    "W*6 u*10"
    "<Down>*30 s*9"
)
for keys in "${states[@]}"; do
    "$SHOT" --keys "$keys" --size 800x800 --output "$work/shot.png" 2>"$work/err" ||
        fail "[$keys] zorvel-peel-shot: $(cat "$work/err")"
    counts=$("$COUNT" "$keys" "$work/shot.png" --list) || fail "[$keys] pinhole_count failed"
    summary=$(tail -1 <<<"$counts")
    echo "[pinholeTest] [$keys] $summary" >&2
    [[ "$summary" == *" cracks 0" ]] || fail "[$keys] cracks in the outer rind: $(grep crack <<<"$counts" | head -5)"
done
