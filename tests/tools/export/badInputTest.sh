#!/usr/bin/env bash
# Wrong options, keys and formats, and outputs that cannot be written: each
# gives one line "zorvel-peel-export: ..." on stderr and its exit status (2 for
# a wrong option or value, 1 when the mesh cannot be made or written), and
# leaves no file behind, not even a partial or temporary one; an earlier file
# of the same name stays as it was.
#
# Usage: bash badInputTest.sh path/to/zorvel-peel-export

EXPORT=${1:-}
fail() { echo "[badInputTest] FAIL: $*" >&2; exit 1; }
[ -x "$EXPORT" ] || fail "usage: $0 path/to/zorvel-peel-export"
EXPORT=$(cd "$(dirname "$EXPORT")" && pwd)/$(basename "$EXPORT")

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-export-bad.XXXXXX") || fail "no work directory"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

# Every case runs in a fresh directory holding only: a directory, a regular
# file, an earlier mesh that a failed run must not replace, a directory where
# the material file of taken.obj would go, and an earlier broken.obj whose
# material file is a link into a folder that does not exist.
fixtures=$(printf '%s\n' adir afile old.obj taken.mtl broken.obj broken.mtl | sort)
fresh_dir() {
    chmod -R u+w "$work/case" 2>/dev/null
    rm -rf "$work/case"
    mkdir -p "$work/case/adir" "$work/case/taken.mtl"
    echo "not a directory" >"$work/case/afile"
    echo "an earlier mesh" >"$work/case/old.obj"
    echo "an earlier mesh" >"$work/case/broken.obj"
    ln -s missing/broken.mtl "$work/case/broken.mtl"
}

. "$(dirname "${BASH_SOURCE[0]}")/../expectFailure.sh"
TOOL=$EXPORT
TOOL_NAME=zorvel-peel-export
check_fixtures() {
    local left
    left=$(cd "$work/case" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
    [ "$left" = "$fixtures" ] || fail "$1: files left behind: $(echo "$left" | tr '\n' ' ')"
    local inside
    inside=$(find "$work/case/adir" "$work/case/taken.mtl" -mindepth 1 -printf '%P ')
    [ -z "$inside" ] || fail "$1: files left in adir or taken.mtl: $inside"
    [ "$(readlink "$work/case/broken.mtl")" = missing/broken.mtl ] || fail "$1: broken.mtl was changed"
    for mesh in old.obj broken.obj; do
        [ "$(cat "$work/case/$mesh")" = "an earlier mesh" ] || fail "$1: $mesh was changed"
    done
}

# Options
expect_failure 2 "unknown option '--bogus'" --bogus
expect_failure 2 "unknown option '-o'" -o mesh.obj
expect_failure 2 "unexpected argument 'extra.obj'" extra.obj
expect_failure 2 "--keys needs a value" --keys
expect_failure 2 "--output needs a value" --format ply --output
expect_failure 2 "--format needs a value" --format
expect_failure 2 "--output must name a file, not 'adir/'" --output adir/
expect_failure 2 "--output must name a file, not ''" --output=

# Formats: named, or read from the extension. The paper templates are there
# when the tool was built with cairo.
formats="obj, ply, glb, gltf, stl or 3mf"
templates=""
if "$EXPORT" --help | grep -q 'svg'; then
    formats="obj, ply, glb, gltf, stl, 3mf, svg or pdf"
    templates=yes
fi
expect_failure 2 "--format wants $formats, not 'step'" --format step
expect_failure 2 "--format wants $formats, not 'gltf2'" --format gltf2
expect_failure 2 "--format wants $formats, not ''" --format=
expect_failure 2 "cannot tell the format from the name 'mesh.step'" --output mesh.step
expect_failure 2 "cannot tell the format from the name 'mesh'" --output mesh
expect_failure 2 "cannot tell the format from the name 'adir.ply/mesh'" --output adir.ply/mesh
# The height of a model for printing: a number of millimetres within what a
# printer makes, and only for the printing formats.
expect_failure 2 "--height-mm wants a height in millimetres from 1 to 10000, not '-5'" --height-mm -5 --output p.stl
expect_failure 2 "--height-mm wants a height in millimetres from 1 to 10000, not '0'" --height-mm 0 --output p.3mf
expect_failure 2 "--height-mm wants a height in millimetres from 1 to 10000, not '10000.5'" --height-mm 10000.5 --output p.stl
expect_failure 2 "--height-mm wants a height in millimetres from 1 to 10000, not '1e30'" --height-mm 1e30 --output p.stl
expect_failure 2 "--height-mm wants a height in millimetres from 1 to 10000, not '80mm'" --height-mm 80mm --output p.stl
expect_failure 2 "--height-mm wants a height in millimetres from 1 to 10000, not ''" --height-mm= --output p.stl
expect_failure 2 "--height-mm needs a value" --output p.stl --height-mm
expect_failure 2 "--height-mm is for the printing formats, stl and 3mf, and the templates, svg and pdf, not glb" --height-mm 50 --output p.glb
# The paper templates: what to lay flat, the sheets, and only for them; with
# nothing peeled there is no ribbon.
if [ -n "$templates" ]; then
    expect_failure 2 "--flat wants ribbon or rind, not 'peel'" --flat peel --output t.svg
    expect_failure 2 "--flat wants ribbon or rind, not ''" --flat= --output t.pdf
    expect_failure 2 "--paper wants a4 or letter, not 'b5'" --paper b5 --output t.pdf
    expect_failure 2 "--paper wants a4 or letter, not 'A4'" --paper A4 --output t.pdf
    expect_failure 2 "--flat is for the templates, svg and pdf, not stl" --flat rind --output t.stl
    expect_failure 2 "--paper is for the tiled template, pdf, not svg" --paper letter --output t.svg
    expect_failure 2 "--height-mm wants a height in millimetres from 1 to 10000, not '0.5'" --height-mm 0.5 --keys u --output t.svg
    expect_failure 1 "no turn is peeled: there is no ribbon to lay flat" --output t.svg
    expect_failure 1 "no turn is peeled: there is no ribbon to lay flat" --keys 'u d' --format pdf --output t.pdf
    expect_failure 1 "a printable fruit needs every semi-axis at least 0.125" --keys 'x*38 u' --output t.pdf
    expect_failure 1 "the template would take 3366 sheets of a4; at most 1000 are made" \
        --keys 'W*84' --flat rind --height-mm 400 --output t.pdf
fi
# A fruit too thin for the rind around it cannot be printed.
expect_failure 1 "a printable fruit needs every semi-axis at least 0.125 (the rind is 0.1 thick)" --keys 'x*38 u' --output p.3mf
# An OBJ named .mtl would be its own material file.
expect_failure 2 "the OBJ 'mesh.mtl' would be its own material file" --format obj --output mesh.mtl

# Keys: the parser's own message, after "--keys:"
expect_failure 2 "--keys: unknown key name <Foo>" --keys 'u<Foo>'
expect_failure 2 "--keys: unclosed key name" --keys 'u<Up'
expect_failure 2 "--keys: repeat count" --keys 'u*0'
expect_failure 2 "--keys: '*' at position 1 follows no key" --keys '*3'
# Escape would end the viewer, and the export with it.
expect_failure 2 "--keys: key code 27" --keys $'uu\e'

# Limits, refused before the work: no sequence expanded past a million keys,
# no mesh built past four million grid entries.
expect_failure 2 "--keys: the sequence presses more than 1000000 keys" --keys "$(printf 'u*100000 %.0s' {1..11})"
expect_failure 2 "--keys: the sequence is 100001 characters long; at most 100000" --keys "$(printf '%0100001d' 0)"
expect_failure 2 "--keys: the keys ask for a mesh of 8163 bands x 48 slices, 4000458 grid entries; at most 4000000" --keys 'u W*100000'
expect_failure 2 "--keys: the keys ask for a mesh of 36 bands x 10752 slices, 4000116 grid entries" --keys 'N*100000 p'
# Out of memory under an address-space limit that the mesh and the arrays
# made of it outgrow: refused before the mesh is built (not under
# AddressSanitizer, whose shadow memory needs far more room).
if ! ldd "$EXPORT" | grep -q libasan; then
    runner=(prlimit --as=150000000)
    expect_failure 1 "zorvel-peel-export: out of memory: a mesh of 36 bands x 10608 slices would leave too little memory to export it" --keys 'N*440' --output mesh.obj
    expect_failure 1 "zorvel-peel-export: out of memory: a mesh of 36 bands x 10608 slices would leave too little memory to export it" --keys 'N*440' --output mesh.3mf
    runner=()
fi

# Outputs that cannot be written
# (An OBJ's material file is written first: it is the one named.)
expect_failure 1 "cannot write 'nowhere/mesh.mtl': No such file or directory" --output nowhere/mesh.obj
expect_failure 1 "cannot write 'nowhere/mesh.glb': No such file or directory" --output nowhere/mesh.glb
expect_failure 1 "cannot write 'afile/mesh.ply': Not a directory" --output afile/mesh.ply
expect_failure 1 "cannot write 'nowhere/peel.stl': No such file or directory" --output nowhere/peel.stl
expect_failure 1 "cannot write 'afile/peel.3mf': Not a directory" --format 3mf --output afile/peel.3mf
expect_failure 1 "cannot write 'adir': Is a directory" --format obj --output adir
# A directory is refused as such, not for a name without an extension.
expect_failure 1 "cannot write 'adir': Is a directory" --output adir
# The OBJ's material file cannot be written: neither file is, and an earlier
# OBJ stays. A directory in its place is refused before the work; a link
# into a missing folder fails as it is written, after the OBJ.
expect_failure 1 "cannot write 'taken.mtl': Is a directory" --keys u --output taken.obj
expect_failure 1 "cannot write 'broken.mtl': No such file or directory" --keys u --output broken.obj
# Past a file-size limit of 64 KiB the writes fail halfway through the mesh;
# the earlier file of that name must survive whole.
runner=(bash -c 'ulimit -f 64 && exec "$0" "$@"')
expect_failure 1 "cannot write 'old.obj': File too large" --output old.obj
expect_failure 1 "cannot write 'adir/mesh.ply': File too large" --output adir/mesh.ply
expect_failure 1 "cannot write 'old.obj': File too large" --format 3mf --output old.obj
runner=()
if [ "$(id -u)" -ne 0 ]; then
    # (root writes into read-only directories all the same)
    fresh_dir
    chmod a-w "$work/case/adir"
    (cd "$work/case" && "$EXPORT" --output adir/mesh.obj >/dev/null 2>"$work/err") && fail "wrote into a read-only directory"
    grep -qF "cannot write 'adir/mesh.obj': Permission denied" "$work/err" || fail "read-only directory: $(cat "$work/err")"
    (cd "$work/case" && "$EXPORT" --output adir/peel.stl >/dev/null 2>"$work/err") && fail "wrote an STL into a read-only directory"
    grep -qF "cannot write 'adir/peel.stl': Permission denied" "$work/err" || fail "read-only directory: $(cat "$work/err")"
    [ -z "$(ls "$work/case/adir")" ] || fail "read-only directory: files left"
fi

# An OBJ and its material file that are one file, however named, and a
# material file that could only be written in place (a FIFO would hold the
# run up for good): refused before the work, with nothing written and the
# folder as it was. Each case: STATUS FRAGMENT OUTPUT SETUP (run in an empty
# folder).
snapshot() {
    (cd "$work/pair" && find . -mindepth 1 -printf '%P %y %l\n' | sort &&
        find . -type f -exec md5sum {} + | sort)
}
pair_refused() {
    local status=$1 fragment=$2 output=$3 setup=$4 got before
    rm -rf "$work/pair" && mkdir "$work/pair" || fail "cannot make $work/pair"
    (cd "$work/pair" && eval "$setup") || fail "$setup: setup failed"
    before=$(snapshot)
    (cd "$work/pair" && timeout 20 "$EXPORT" --keys u --output "$output" >"$work/out" 2>"$work/err")
    got=$?
    [ "$got" -eq "$status" ] || fail "$setup: exit status $got, expected $status (124: it hung); stderr: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$setup: expected one line on stderr, got: $(cat "$work/err")"
    grep -qF -- "zorvel-peel-export: $fragment" "$work/err" || fail "$setup: the message lacks '$fragment': $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$setup: wrote to stdout"
    [ "$(snapshot)" = "$before" ] || fail "$setup: the folder changed: $(snapshot | tr '\n' ' ')"
    echo "[badInputTest] ok: $setup; --output $output -> $status: $(cat "$work/err")" >&2
}
own="would be its own material file"
pair_refused 2 "the OBJ 's.obj' $own 's.mtl'" s.obj 'ln -s s.mtl s.obj'
pair_refused 2 "the OBJ 's.obj' $own 's.mtl'" s.obj 'echo earlier >s.mtl && ln -s s.mtl s.obj'
pair_refused 2 "the OBJ 't.obj' $own 't.mtl'" t.obj 'ln -s t.obj t.mtl'
pair_refused 2 "the OBJ 't.obj' $own 't.mtl'" t.obj 'echo earlier >t.obj && ln -s t.obj t.mtl'
pair_refused 2 "the OBJ 'h.obj' $own 'h.mtl'" h.obj 'echo earlier >h.obj && ln h.obj h.mtl'
pair_refused 2 "the OBJ 'in/l.obj' $own 'in/l.mtl'" in/l.obj 'mkdir real && ln -s real in && ln -s ../real/l.mtl real/l.obj'
only="and a material file is written only as a regular file or a new name"
pair_refused 1 "cannot write 'ff.mtl': it is a FIFO, $only" ff.obj 'mkfifo ff.mtl'
pair_refused 1 "cannot write 'dn.mtl': it is a device, $only" dn.obj 'ln -s /dev/null dn.mtl'
pair_refused 1 "cannot write 'so.mtl': it is a stream the program was given, $only" so.obj 'ln -s /dev/stdout so.mtl'

# And a run that works replaces the earlier file and puts its material file
# beside it, with nothing else left.
fresh_dir
(cd "$work/case" && "$EXPORT" --keys u --output old.obj 2>"$work/err") || fail "a good run failed: $(cat "$work/err")"
head -1 "$work/case/old.obj" | grep -q '^# Zorvel Peel mesh' || fail "old.obj was not replaced"
grep -q '^newmtl outer_rind$' "$work/case/old.mtl" || fail "old.mtl was not written"
left=$(cd "$work/case" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
[ "$left" = "$(printf '%s\n' $fixtures old.mtl | sort)" ] || fail "a good run left: $(echo "$left" | tr '\n' ' ')"

# Keys the viewer has no use for: a warning each before the usual report,
# and the run goes on.
fresh_dir
(cd "$work/case" && "$EXPORT" --keys 'u16 j' --format ply --output w.ply 2>"$work/err") ||
    fail "--keys 'u16 j': exit status $?: $(cat "$work/err")"
head -2 "$work/err" | cmp -s - <(printf "%s\n" "zorvel-peel-export: '6' is no key of the viewer; did you mean u*16?" \
    "zorvel-peel-export: 'j' is no key of the viewer") || fail "--keys 'u16 j': expected two warnings first, got: $(cat "$work/err")"
sed -n 3p "$work/err" | grep -q "^zorvel-peel-export: wrote 'w.ply' (36 bands, 48 slices, 1 turn peeled)" ||
    fail "--keys 'u16 j': no report of the mesh written: $(cat "$work/err")"
echo "[badInputTest] all cases passed" >&2
