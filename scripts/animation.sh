#!/usr/bin/env bash
# Regenerates docs/peel.gif, the moving picture at the top of the README: the
# rind lifting onto its cone turn by turn, then laid back turn by turn, while
# the fruit turns once about its own axis.
#
# Usage: scripts/animation.sh [path/to/zorvel-peel-shot]
# Without a path the packages it needs are installed when missing and the
# shot tool is built first, where scripts/run-viewer.sh builds the viewer
# (build-programs/, without the tests). Needs ImageMagick to put the frames
# together.
#
# Every frame is drawn by zorvel-peel-shot from a run of keys, as in the
# viewer: "m" lowers the model so that the tall cone stays in view, up-arrows
# and "s" presses tilt it away from the viewer, "0" stops that spin again,
# right-arrows set the spin about the fruit's axis, "u" peels and "s" turns
# the fruit on to where the previous picture left it. "a" then starts the
# spin, and --frames draws that many frames of it with the turns peeled.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" imagemagick
# shellcheck source=lib/shot-tool.sh
source "$root/scripts/lib/shot-tool.sh"
shot=$(shot_tool "${1:-}" animation.sh)
convert=/usr/bin/convert   # by path: another "convert" may come first on PATH

size=240x300
most=15          # turns peeled at the top of the loop; 16 would leave the view
framesEach=3     # frames drawn with each number of turns
spinPresses=20   # right-arrows: the fruit turns 20 x 0.2 = 4 degrees a frame
delay=8          # hundredths of a second per frame
# Up to "most" turns and back to one: 2 x most states of framesEach frames,
# each 4 degrees on, so one loop of 2 x 15 x 3 x 4 = 360 degrees ends where it
# began.
turns=()
for ((k = 0; k <= most; k++)); do turns+=("$k"); done
for ((k = most - 1; k >= 1; k--)); do turns+=("$k"); done

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-animation.XXXXXX")
trap 'rm -rf "$work"' EXIT

setup="m*20 <Up>*20 s*5 0 <Right>*$spinPresses"
for i in "${!turns[@]}"; do
    k=${turns[$i]}
    keys=$setup
    [ "$k" -eq 0 ] || keys+=" u*$k"
    [ "$i" -eq 0 ] || keys+=" s*$((i * framesEach))"
    "$shot" --size "$size" --keys "$keys a" --frames "$framesEach" \
        --output "$work/$(printf 'state-%03d' "$i").png"
done

mkdir -p "$root/docs"
out=$root/docs/peel.gif
# One palette of 64 colours for every frame, taken from every sixth frame,
# without dithering: the frames then differ only where the picture changes,
# and -layers Optimize keeps just those parts, so the file stays small.
frames=("$work"/state-*.png)
samples=()
for ((i = 0; i < ${#frames[@]}; i += 6)); do samples+=("${frames[$i]}"); done
"$convert" "${samples[@]}" +append -dither None -colors 64 -unique-colors "$work/palette.png"
"$convert" -delay "$delay" -loop 0 "${frames[@]}" \
    -dither None -remap "$work/palette.png" -layers Optimize "$work/peel.gif"
mv "$work/peel.gif" "$out"
printf 'wrote %s (%s frames, %s bytes)\n' "$out" "${#frames[@]}" "$(wc -c <"$out")"
