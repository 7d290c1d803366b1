#!/usr/bin/env bash
# A reader this project did not write opens every file: "assimp info" and
# "assimp dump" (Debian package assimp-utils) must load the OBJ, the PLY and
# the GLB and report the counts the strips give, for the start-up fruit and
# with five turns peeled, and the materials of the viewer.
#
# What assimp reports and how it is compared:
# - the OBJ: one mesh per group, named as the groups, triangles only, with
#   each group's face count (its importer keeps faces as they are); from its
#   material file the four materials with the viewer's colours and
#   shininess;
# - the PLY, imported raw: one mesh with every face and as many vertices as
#   the tool reports for it;
# - the GLB, imported raw: one mesh per surface with the OBJ group's faces,
#   and the segment lines, 8 per band; four materials named as the groups,
#   with the viewer's diffuse colours (and assimp's own default material
#   after them);
# - all three, imported with assimp's default processing (which validates
#   the data and joins equal vertices, so vertex counts differ there): the
#   same face total and the same bounding box.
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
# materials FILE: assimp's dump of FILE's materials, one line each: the name
# and the values of the colours and the shininess it read.
materials() {
    assimp dump "$1" "$work/dump.xml" -r >/dev/null 2>&1 || fail "assimp could not dump $1"
    /usr/bin/python3 - "$work/dump.xml" <<'PY'
import sys
import xml.etree.ElementTree as ElementTree
for material in ElementTree.parse(sys.argv[1]).getroot().iter('Material'):
    values = {p.get('key'): ' '.join(p.text.split()) for p in material.iter('MatProperty')}
    line = [values.get('?mat.name', '(none)').strip('"')]
    line += [f'{key[5:]}={values[key]}' for key in ('$clr.ambient', '$clr.diffuse', '$clr.specular', '$mat.shininess') if key in values]
    print(' '.join(line))
PY
}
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
        "$EXPORT" --keys "$keys" --output mesh.ply 2>"$work/ply.err" &&
        "$EXPORT" --keys "$keys" --output mesh.glb 2>/dev/null) || fail "export of '$keys' failed"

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

    # The OBJ's materials, from its .mtl: the viewer's table.
    local objMaterials
    objMaterials=$(materials "$work/mesh.obj" | grep -v '^DefaultMaterial ')
    [ "$objMaterials" = "$expected_obj_materials" ] ||
        fail "'$keys' OBJ materials:"$'\n'"$objMaterials"$'\n'"expected:"$'\n'"$expected_obj_materials"

    # The PLY holds as many vertices as the tool says.
    local plyVertices ply
    plyVertices=$(sed -n 's/.*: \([0-9]*\) vertices (.*/\1/p' "$work/ply.err")
    ply=$(info "$work/mesh.ply" -r)
    [ -n "$plyVertices" ] && [ "$(field "$ply" Vertices)" = "$plyVertices" ] ||
        fail "'$keys' PLY: $(field "$ply" Vertices) vertices, the tool reports '$plyVertices'"
    [ "$(field "$ply" Faces)" = "$faces" ] || fail "'$keys' PLY: $(field "$ply" Faces) faces, expected $faces"
    [ "$(field "$ply" 'Primitive Types')" = triangles ] || fail "'$keys' PLY: not triangles only"

    # The GLB: a mesh per surface and the lines, e segments down each of
    # the 8 segment lines; its materials named as the groups.
    local glb lines=$((8 * e))
    glb=$(info "$work/mesh.glb" -r)
    [ "$(field "$glb" Meshes)" = 5 ] || fail "'$keys' GLB: $(field "$glb" Meshes) meshes, expected 5"
    [ "$(field "$glb" Faces)" = $((faces + lines)) ] ||
        fail "'$keys' GLB: $(field "$glb" Faces) faces, expected $faces triangles and $lines lines"
    local glbExpected=("zorvel_peel-0 $rind triangle" "zorvel_peel-1 $rind triangle"
                       "zorvel_peel-2 $cut triangle" "zorvel_peel-3 $fruit triangle"
                       "zorvel_peel-4 $lines line")
    for i in 0 1 2 3 4; do
        [ "$(mesh_line "$glb" $i)" = "${glbExpected[$i]}" ] ||
            fail "'$keys' GLB mesh $i: '$(mesh_line "$glb" $i)', expected '${glbExpected[$i]}'"
    done
    local glbMaterials
    # (the shininess is assimp's own guess from the roughness)
    glbMaterials=$(materials "$work/mesh.glb" | grep -v '^(none) ' | sed 's/ shininess=.*//')
    [ "$glbMaterials" = "$expected_glb_materials" ] ||
        fail "'$keys' GLB materials:"$'\n'"$glbMaterials"$'\n'"expected:"$'\n'"$expected_glb_materials"

    local objFull plyFull glbFull
    objFull=$(info "$work/mesh.obj")
    plyFull=$(info "$work/mesh.ply")
    glbFull=$(info "$work/mesh.glb")
    for report in "$objFull" "$plyFull"; do
        [ "$(field "$report" Faces)" = "$faces" ] || fail "'$keys' validated import: $(field "$report" Faces) faces, expected $faces"
    done
    [ "$(field "$glbFull" Faces)" = $((faces + lines)) ] || fail "'$keys' validated GLB import: $(field "$glbFull" Faces) faces"
    local box
    box=$(field "$objFull" 'Maximum point')
    for report in "$plyFull" "$glbFull"; do
        [ "$(field "$report" 'Maximum point')" = "$box" ] || fail "'$keys': the bounding boxes differ"
        [ "$(field "$report" 'Minimum point')" = "$(field "$objFull" 'Minimum point')" ] || fail "'$keys': the bounding boxes differ"
    done
    # assimp prints six decimals: "(x y z)"
    local y
    y=$(sed 's/^(\S* \(\S*\) .*/\1/' <<<"$box")
    [ "$y" = "$top" ] || fail "'$keys': highest point at y = $y, expected $top"
    echo "[assimpTest] ok: '$keys': $vertices vertices, $faces faces, top at $y" >&2
}

# The viewer's materials: ambient and diffuse one colour, the cut edges in
# the inner rind's; the GLB's diffuse colour with its alpha.
expected_obj_materials="outer_rind ambient=1.000000 0.200000 0.000000 diffuse=1.000000 0.200000 0.000000 specular=1.000000 1.000000 1.000000 shininess=60.000000
inner_rind ambient=1.000000 1.000000 1.000000 diffuse=1.000000 1.000000 1.000000 specular=1.000000 1.000000 1.000000 shininess=5.000000
cut_edges ambient=1.000000 1.000000 1.000000 diffuse=1.000000 1.000000 1.000000 specular=1.000000 1.000000 1.000000 shininess=5.000000
fruit_body ambient=1.000000 0.230000 0.000000 diffuse=1.000000 0.230000 0.000000 specular=1.000000 1.000000 1.000000 shininess=10.000000"
expected_glb_materials="outer_rind diffuse=1.000000 0.200000 0.000000 1.000000
inner_rind diffuse=1.000000 1.000000 1.000000 1.000000
cut_edges diffuse=1.000000 1.000000 1.000000 1.000000
fruit_body diffuse=1.000000 0.230000 0.000000 0.800000"

# 2 / cos 25 degrees = 2.2067558..
check "" 36 48 0 2.000000
check "u*5" 36 48 5 2.206756
echo "[assimpTest] all checks passed" >&2
