#!/usr/bin/env bash
# The tools printers use take the files for printing as they are:
# - Debian's admesh reads the STL of each state below and reports, before any
#   repair of its own: no facet with a disconnected edge, no degenerate facet,
#   no edge it had to join, no facet it turned round, no backwards edge, no
#   normal it fixed, and three parts (the peeled ribbon, the rind on the fruit
#   and the fruit body; with nothing peeled the rind's outside and inside);
# - PrusaSlicer (--info) finds the STL manifold with three parts, and each
#   object of a 3MF manifold, one part each, with no open edge and no edge
#   fixed;
# - PrusaSlicer slices an STL and a 3MF with its default printer, without an
#   error or a word about the mesh. Slicing takes seconds: two small states,
#   20 mm tall.
#
# Usage: bash printToolsTest.sh path/to/zorvel-peel-export

EXPORT=${1:-}
fail() { echo "[printToolsTest] FAIL: $*" >&2; exit 1; }
[ -x "$EXPORT" ] || fail "usage: $0 path/to/zorvel-peel-export"
EXPORT=$(cd "$(dirname "$EXPORT")" && pwd)/$(basename "$EXPORT")
command -v admesh >/dev/null || fail "admesh not found: install the Debian package admesh"
command -v prusa-slicer >/dev/null || fail "prusa-slicer not found: install the Debian package prusa-slicer"

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-print-tools.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT
# PrusaSlicer keeps its settings under HOME: a scratch one.
export HOME=$work

export_to() {
    "$EXPORT" "$@" 2>"$work/err" || fail "zorvel-peel-export $*: $(cat "$work/err")"
}

# admesh_value REPORT LABEL: the first number after "LABEL :" (the original
# column, before admesh's repairs).
admesh_value() {
    sed -n "s/^$2 *: *\([0-9]*\).*/\1/p" "$1" | head -1
}

# Start-up, one, eight and sixteen turns, stretched, flattened and lowered,
# dense, coarse, the fewest bands, and many slices.
states=("" "u" "u*8" "u*16" "X*10 y*6 u*8" "y*20 u*16 m*24" "W*6 N*2 u" "w*6 u" "w*11" "N*100 u")
for keys in "${states[@]}"; do
    export_to --keys "$keys" --output "$work/peel.stl"
    timeout 120 admesh "$work/peel.stl" >"$work/admesh" 2>&1 || fail "[$keys] admesh failed: $(tail -3 "$work/admesh")"
    for label in "Facets with 1 disconnected edge" "Facets with 2 disconnected edges" \
        "Facets with 3 disconnected edges" "Total disconnected facets" "Degenerate facets" \
        "Edges fixed" "Facets reversed" "Backwards edges" "Normals fixed"; do
        value=$(admesh_value "$work/admesh" "$label")
        [ "$value" = 0 ] || fail "[$keys] admesh: $label: '$value'"
    done
    parts=$(admesh_value "$work/admesh" "Number of parts")
    [ "$parts" = 3 ] || fail "[$keys] admesh: $parts parts, expected 3"
    echo "[printToolsTest] admesh: [$keys] closed, 3 parts" >&2
done

# PrusaSlicer's report on both files at once, its trace lines dropped: a
# "[FILE]" line before each object's figures.
export_to --keys "u*8" --output "$work/peel.stl"
export_to --keys "X*10 y*6 u*8" --output "$work/peel.3mf"
prusa-slicer --info "$work/peel.stl" "$work/peel.3mf" >"$work/info" 2>&1 ||
    fail "prusa-slicer --info: $(grep -v trace "$work/info" | tail -3)"
report=$(grep -v '\[trace\]' "$work/info")
# section NAME: the figures of the objects of the file NAME (PrusaSlicer
# names a file without its folder).
section() { awk -v file="[$1]" '/^\[/ { inside = ($0 == file) } inside' <<<"$report"; }
stl=$(section peel.stl)
[ "$(grep -c '^manifold = yes' <<<"$stl")" = 1 ] || fail "STL not manifold: $stl"
grep -q '^number_of_parts = *3$' <<<"$stl" || fail "STL: not three parts: $stl"
threemf=$(section peel.3mf)
[ "$(grep -c '^manifold = yes' <<<"$threemf")" = 3 ] || fail "3MF: not three manifold objects: $threemf"
[ "$(grep -c '^number_of_parts = *1$' <<<"$threemf")" = 3 ] || fail "3MF: objects of more than one part: $threemf"
grep -qE '^(open_edges|edges_fixed|facets_removed|facets_reversed|backwards_edges) = *[1-9]' <<<"$report" &&
    fail "repaired: $report"
echo "[printToolsTest] prusa-slicer --info: the STL manifold with 3 parts, the 3MF's 3 objects manifold" >&2

# slice FILE: G-code from FILE with the default printer; no word about the
# mesh or anything else going wrong.
slice() {
    prusa-slicer --export-gcode --output "$work/out.gcode" "$1" >"$work/slice" 2>&1 ||
        fail "prusa-slicer could not slice $1: $(grep -v trace "$work/slice" | tail -3)"
    [ -s "$work/out.gcode" ] || fail "no G-code from $1"
    if grep -v '\[trace\]' "$work/slice" | grep -iE 'warn|error|repair|manifold|open edge|degenerate|intersect'; then
        fail "prusa-slicer said the above slicing $1"
    fi
    rm -f "$work/out.gcode"
}
export_to --keys "u*8" --height-mm 20 --output "$work/small.stl"
slice "$work/small.stl"
export_to --keys "w*6 u*2" --height-mm 20 --output "$work/small.3mf"
slice "$work/small.3mf"
echo "[printToolsTest] prusa-slicer sliced the STL and the 3MF" >&2
