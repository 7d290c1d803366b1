#!/usr/bin/env bash
# The paper template through the tools its users print and cut it with:
# pdfinfo reports the sheets (A4 595.276 x 841.89 pt, Letter 612 x 792), a
# large template is tiled over numbered sheets, rsvg-convert renders the SVG,
# and in both the scale bar is 100 mm long at true size: its two end ticks
# 1000 pixels apart at 254 dots per inch (283.46 pt in the PDF).
#
# Usage: bash templateToolsTest.sh path/to/zorvel-peel-export
EXPORT=${1:-}
fail() { echo "[templateToolsTest] FAIL: $*" >&2; exit 1; }
[ -x "$EXPORT" ] || fail "usage: $0 path/to/zorvel-peel-export"
for tool in pdfinfo pdftoppm pdftotext rsvg-convert convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (poppler-utils, librsvg2-bin, imagemagick)"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-template.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT
cd "$work" || fail "no work directory"

"$EXPORT" --keys "u*8" --output ribbon.pdf 2>/dev/null || fail "no ribbon.pdf"
"$EXPORT" --keys "u*8" --paper letter --format pdf --output letter.pdf 2>/dev/null || fail "no letter.pdf"
"$EXPORT" --keys "u*8" --output ribbon.svg 2>/dev/null || fail "no ribbon.svg"
"$EXPORT" --keys "u*8" --flat rind --output rind.pdf 2>/dev/null || fail "no rind.pdf"

# The sheets.
pdfinfo ribbon.pdf | grep -q '^Page size: *595.276 x 841.89 pts (A4)' || fail "ribbon.pdf: $(pdfinfo ribbon.pdf | grep size)"
pdfinfo letter.pdf | grep -q '^Page size: *612 x 792 pts (letter)' || fail "letter.pdf: $(pdfinfo letter.pdf | grep size)"
[ "$(pdfinfo ribbon.pdf | awk '/^Pages:/ {print $2}')" = 1 ] || fail "the ribbon of 8 turns at 80 mm fits one A4 sheet"
pages=$(pdfinfo rind.pdf | awk '/^Pages:/ {print $2}')
[ "$pages" -gt 1 ] || fail "the rind laid flat at 80 mm should take several sheets, not $pages"
pdftotext -f 2 -l 2 rind.pdf - | grep -q "sheet 2 of $pages, row 1, column 2" || fail "sheet 2 has no label"
pdftotext -f 1 -l 1 ribbon.pdf - | grep -q 'keys "u\*8", 36 bands, 48 slices, 8 turns peeled, 80 mm tall' ||
    fail "the caption names no keys and height: $(pdftotext -f 1 -l 1 ribbon.pdf - | head -3)"

# The SVG renders, at its size in millimetres.
rsvg-convert --dpi-x 254 --dpi-y 254 -b white ribbon.svg -o svg.png || fail "rsvg-convert cannot render ribbon.svg"
pdftoppm -r 254 -gray -f 1 -l 1 ribbon.pdf pdf || fail "pdftoppm cannot render ribbon.pdf"
convert svg.png -colorspace gray svg.pgm || fail "convert cannot read svg.png"

# The scale bar: the longest dark run in the top 45 mm is the bar; 2 mm above
# it only the two end ticks are dark, their centres the bar's length apart.
measure='
import sys
def read_pgm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height, depth = int(fields[1]), int(fields[2]), int(fields[3])
    pixels = data[at + 1:]
    assert depth < 256 and len(pixels) >= width * height, "8-bit PGM expected"
    return width, height, pixels
def runs(row):
    found, start = [], None
    for x, value in enumerate(row + bytes([255])):
        if value < 128 and start is None:
            start = x
        elif value >= 128 and start is not None:
            found.append((start, x))
            start = None
    return found
width, height, pixels = read_pgm(sys.argv[1])
rows = [pixels[y * width:(y + 1) * width] for y in range(min(height, 450))]
bar = max(range(len(rows)), key=lambda y: max([b - a for a, b in runs(rows[y])] or [0]))
ticks = runs(rows[bar - 20])
centres = [(a + b - 1) / 2 for a, b in ticks]
print("%.1f" % (centres[-1] - centres[0]) if len(centres) >= 2 else "none")
'
for picture in svg.pgm pdf-1.pgm; do
    length=$(/usr/bin/python3 -c "$measure" "$picture") || fail "$picture: cannot measure"
    # 100 mm at 10 pixels a millimetre, within a pixel either way.
    awk -v l="$length" 'BEGIN { exit !(l >= 999 && l <= 1001) }' ||
        fail "$picture: the scale bar is $length pixels long, not 1000 (100 mm)"
done
echo "[templateToolsTest] PASS"
