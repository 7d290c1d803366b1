#!/usr/bin/env bash
# A reader this project did not write opens both files: "assimp info" (Debian
# package assimp-utils) must load the OBJ and the PLY and report the counts
# the strips give, for the start-up fruit and with five turns peeled.
#
# What assimp reports and how it is compared:
# - the OBJ: one mesh per group, named as the groups, triangles only, with
#   each group's face count (its importer keeps faces as they are);
# - the PLY, imported raw: one mesh with every vertex and every face;
# - both, imported with assimp's default processing (which validates the
#   data and joins equal vertices, so vertex counts differ there): the same
#   face total and the same bounding box.
#
# Usage: bash assimpTest.sh path/to/zorvel-peel-export

EXPORT=${1:-}
fail() { echo "[assimpTest] FAIL: $*" >&2; exit 1; }
[ -x "$EXPORT" ] || fail "usage: $0 path/to/zorvel-peel-export"
EXPORT=$(cd "$(dirname "$EXPORT")" && pwd)/$(basename "$EXPORT")
command -v assimp >/dev/null || fail "assimp not found: install the Debian package assimp-utils"

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-export-assimp.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT

# info FILE [-r]: assimp's report, progress lines dropped; fails the test if
# assimp cannot load the file.
info() {
    assimp info "$@" >"$work/info.raw" 2>&1 || fail "assimp could not load $*: $(grep -i error "$work/info.raw")"
    grep -v '%$' "$work/info.raw"
}
# field REPORT NAME: the value after "NAME:" (or "NAME", for the points) in
# the report.
field() { sed -n "s/^$2:\\? \\+//p" <<<"$1" | head -1; }
# mesh_line REPORT INDEX: "name faces" of mesh INDEX in the per-mesh table.
mesh_line() { sed -n "s/^ *$2 (\([^)]*\)): \[[0-9]* \/ [0-9]* \/ \([0-9]*\) | \(.*\)\]$/\1 \2 \3/p" <<<"$1"; }

# check KEYS E D K TOP_Y: the counts for e bands, d slices and k peeled turns,
# worked out as in exportFilesTest.cpp: a strip of n column pairs gives
# 2(n-1) triangles; dropped are the pole and apex corners, the joins between
# turns and, on the fruit, its pole rows. TOP_Y is the highest point: the top
# pole, or the apex of the cone, radiusY / cos(k * 180/e degrees).
check() {
    local keys=$1 e=$2 d=$3 k=$4 top=$5
    local columns=$((d + 1))
    local vertices=$((2 * (2 * e + 2) * columns + (e + 2) * columns))
    local top_flat=$((k == 0 ? d + 1 : 2))
    local rind=$((2 * ((e + 1) * columns - 1) - (top_flat + 2 * e + d + 1)))
    local cut=$((2 * (2 * (e * columns - 1) - 2 * (e - 1))))
    local fruit=$(((e + 1) * 2 * d - 4 * d))
    local faces=$((2 * rind + cut + fruit))

    (cd "$work" && "$EXPORT" --keys "$keys" --output mesh.obj 2>/dev/null &&
        "$EXPORT" --keys "$keys" --output mesh.ply 2>/dev/null) || fail "export of '$keys' failed"

    local obj
    obj=$(info "$work/mesh.obj" -r)
    [ "$(field "$obj" Meshes)" = 4 ] || fail "'$keys' OBJ: $(field "$obj" Meshes) meshes, expected 4"
    [ "$(field "$obj" Faces)" = "$faces" ] || fail "'$keys' OBJ: $(field "$obj" Faces) faces, expected $faces"
    [ "$(field "$obj" 'Primitive Types')" = triangles ] || fail "'$keys' OBJ: not triangles only"
    local expected=("outer_rind $rind triangle" "inner_rind $rind triangle"
                    "cut_edges $cut triangle" "fruit_body $fruit triangle")
    for i in 0 1 2 3; do
        [ "$(mesh_line "$obj" $i)" = "${expected[$i]}" ] ||
            fail "'$keys' OBJ mesh $i: '$(mesh_line "$obj" $i)', expected '${expected[$i]}'"
    done

    local ply
    ply=$(info "$work/mesh.ply" -r)
    [ "$(field "$ply" Vertices)" = "$vertices" ] || fail "'$keys' PLY: $(field "$ply" Vertices) vertices, expected $vertices"
    [ "$(field "$ply" Faces)" = "$faces" ] || fail "'$keys' PLY: $(field "$ply" Faces) faces, expected $faces"
    [ "$(field "$ply" 'Primitive Types')" = triangles ] || fail "'$keys' PLY: not triangles only"

    local objFull plyFull
    objFull=$(info "$work/mesh.obj")
    plyFull=$(info "$work/mesh.ply")
    for report in "$objFull" "$plyFull"; do
        [ "$(field "$report" Faces)" = "$faces" ] || fail "'$keys' validated import: $(field "$report" Faces) faces, expected $faces"
    done
    local box
    box=$(field "$objFull" 'Maximum point')
    [ "$(field "$plyFull" 'Maximum point')" = "$box" ] || fail "'$keys': OBJ and PLY bounding boxes differ"
    [ "$(field "$plyFull" 'Minimum point')" = "$(field "$objFull" 'Minimum point')" ] || fail "'$keys': OBJ and PLY bounding boxes differ"
    # assimp prints six decimals: "(x y z)"
    local y
    y=$(sed 's/^(\S* \(\S*\) .*/\1/' <<<"$box")
    [ "$y" = "$top" ] || fail "'$keys': highest point at y = $y, expected $top"
    echo "[assimpTest] ok: '$keys': $vertices vertices, $faces faces, top at $y" >&2
}

# 2 / cos 25 degrees = 2.2067558..
check "" 36 48 0 2.000000
check "u*5" 36 48 5 2.206756
echo "[assimpTest] all checks passed" >&2
