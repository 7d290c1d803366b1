#!/usr/bin/env bash
# Regenerates the pictures in docs/gallery/ with zorvel-peel-shot, which draws
# the viewer's frame after a run of keys with no X server, and its moving
# pictures, which the tool writes as GIF films; prints a Markdown table of
# the pictures and their keys for the README.
#
# Usage: scripts/gallery.sh [path/to/zorvel-peel-shot]
# Without a path the packages it needs are installed when missing and the
# tool is built first, where scripts/run-viewer.sh builds the viewer
# (build-programs/, without the tests).
#
# The keys are written as the shot tool reads them: one character per key,
# <Up> <Down> <Left> <Right> for the arrows, KEY*N for N presses. A tilt is
# an arrow (which sets a spin speed) followed by "s" presses (one spin step
# each), so the model stands still at a chosen angle.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=lib/shot-tool.sh
source "$root/scripts/lib/shot-tool.sh"
shot=$(shot_tool "${1:-}" gallery.sh)

# Taller than the window's 620 x 160 so that the fruit, whose height is a
# fixed share of the picture's, is big enough to see the rind's turns.
size=280x300

# NAME|WHAT IT SHOWS|KEYS
pictures=(
  "unpeeled|Unpeeled, as the viewer starts|"
  "peeled-few|Eight turns peeled onto the cone, tilted toward the viewer|u*8 <Down>*20 s*6"
  "peeled-many|Sixteen turns peeled, model lowered, tilted away|u*16 m*20 <Up>*20 s*8"
  "wireframe|Outlines of eight peeled turns|u*8 p <Down>*20 s*6"
  "flip-pattern|Checker of inverted normals on the rind|b <Down>*10 s*4"
  "stretched|Wider and flatter fruit, eight turns peeled|X*10 y*6 u*8 <Down>*20 s*6"
  "centre-light|Both lights at the fruit's centre, sixteen turns peeled|u*16 m*20 l <Up>*20 s*8"
)

# Moving pictures, written by the shot tool as GIF films:
# NAME|WHAT IT SHOWS|KEYS|THE TOOL'S OTHER OPTIONS
films=(
  "peel-spin|Ten turns coming off while the fruit spins, seen from above|<Right>*9 a|--angles 55,0 --zoom 0.8 --shift 0,-0.3 --peel-from 0 --peel-to 10 --frames 40 --fps 10"
)

mkdir -p "$root/docs/gallery"
echo "| Picture | Shows | Keys |"
echo "| --- | --- | --- |"
for entry in "${pictures[@]}"; do
    IFS='|' read -r name what keys <<<"$entry"
    "$shot" --size "$size" --keys "$keys" --output "$root/docs/gallery/$name.png"
    echo "| ![$what](docs/gallery/$name.png) | $what | \`${keys:-(none)}\` |"
done
for entry in "${films[@]}"; do
    IFS='|' read -r name what keys options <<<"$entry"
    # shellcheck disable=SC2086 # the options are words
    "$shot" --size "$size" --keys "$keys" $options --output "$root/docs/gallery/$name.gif"
    echo "| ![$what](docs/gallery/$name.gif) | $what | \`$keys\` $options |"
done
