#!/usr/bin/env bash
# The shot tool, with no X server, draws each state of goldenStates.txt as the
# viewer's window showed it when the golden picture was taken. Compared with a
# tolerance, not a checksum: at most MAX_DIFFERENT pixels may differ by more
# than 2 %, and at most MAX_OFF_BY_ANY by any amount. The second bound is the
# one that sees colours shifted by a single step, as drawing into a 10-bit
# colour buffer and reading back 8 bits gives (some 300 to 400 pixels of
# the fruit, none of them by 2 %); on these machines the shots came out
# identical to the window.
#
# Usage: bash goldenTest.sh path/to/zorvel-peel-shot

here=$(cd "$(dirname "$0")" && pwd)
SHOT=${1:-}
COMPARE=/usr/bin/compare   # ImageMagick's; another "convert" may come first on PATH
MAX_DIFFERENT=20
MAX_OFF_BY_ANY=100

work=""
fail() {
    echo "[goldenTest] FAIL: $*" >&2
    [ -n "$work" ] && echo "[goldenTest] shots kept in $work" >&2
    trap - EXIT
    exit 1
}
[ -x "$SHOT" ] || fail "usage: $0 path/to/zorvel-peel-shot"
command -v "$COMPARE" >/dev/null || fail "ImageMagick's compare is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-shot-golden.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT

# count_different VAR NAME FUZZ A B: sets VAR to the number of pixels of A
# and B that differ by more than FUZZ.
count_different() {
    local out
    # compare prints the count on stderr; it exits 1 when pictures differ and
    # 2 on an error, such as pictures of different sizes.
    out=$("$COMPARE" -metric AE -fuzz "$3" "$4" "$5" null: 2>&1)
    [[ "${out%% *}" =~ ^[0-9]+$ ]] || fail "$2: cannot compare with the golden picture: $out"
    printf -v "$1" '%s' "${out%% *}"
}

checked=0
while IFS='|' read -r name _ keys; do
    case "$name" in '' | '#'*) continue ;; esac
    golden="$here/golden/$name.png"
    [ -f "$golden" ] || fail "$name: no golden picture $golden"
    "$SHOT" --keys "$keys" --output "$work/$name.png" 2>"$work/err" \
        || fail "$name: zorvel-peel-shot --keys '$keys' failed: $(cat "$work/err")"
    count_different different "$name" 2% "$golden" "$work/$name.png"
    count_different off_by_any "$name" 0 "$golden" "$work/$name.png"
    echo "[goldenTest] $name (keys '$keys'): $different pixels differ by more than 2 %, $off_by_any at all" >&2
    [ "$different" -le "$MAX_DIFFERENT" ] ||
        fail "$name: $different pixels differ by more than 2 % from golden/$name.png (at most $MAX_DIFFERENT allowed)"
    [ "$off_by_any" -le "$MAX_OFF_BY_ANY" ] ||
        fail "$name: $off_by_any pixels differ from golden/$name.png (at most $MAX_OFF_BY_ANY allowed)"
    checked=$((checked + 1))
done <"$here/goldenStates.txt"
[ "$checked" -gt 0 ] || fail "goldenStates.txt lists no state"
echo "[goldenTest] PASS" >&2
