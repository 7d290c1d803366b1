#!/usr/bin/env bash
# Regenerates docs/peel.gif, the moving picture at the top of the README: the
# fruit seen from above at a slant, its rind lifting onto the cone turn by
# turn until the fruit body's segments show under the ribbon, then laid back
# turn by turn, while the fruit turns once about its own axis. The same
# frames give the same file, byte for byte, on every run.
#
# Usage: scripts/animation.sh [path/to/zorvel-peel-shot]
# Without a path the packages it needs are installed when missing and the
# shot tool is built first, where scripts/run-viewer.sh builds the viewer
# (build-programs/, without the tests). Needs ImageMagick to put the frames
# together.
#
# Every frame is drawn by zorvel-peel-shot from a run of keys, as in the
# viewer: "m" lowers the model so that the tall cone stays in view,
# down-arrows and "s" presses tip its top toward the viewer (so that the
# spiral reads as a spiral and the exposed top of the fruit body faces the
# viewer), "0" stops that spin again, right-arrows set the spin about the
# fruit's axis, "u" peels and "s" turns the fruit on to where the previous
# picture left it. "a" then starts the spin, and --frames draws that many
# frames of it with the turns peeled.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" imagemagick
# shellcheck source=lib/shot-tool.sh
source "$root/scripts/lib/shot-tool.sh"
shot=$(shot_tool "${1:-}" animation.sh)
convert=/usr/bin/convert   # by path: another "convert" may come first on PATH

# The fruit's height is a fixed share of the picture's; the frames are cut
# down to what the loop draws on afterwards.
size=320x400
least=3          # turns peeled at the bottom of the loop: fewer leave a plain
                 # ball on which the spin cannot be seen
most=15          # at the top: the body's segments show; 16 would leave the view
top=7            # states held at the top, for the segments to be seen
framesEach=3     # frames drawn with each state
tilt=16          # "s" presses at 4.2 degrees: the top tipped 67 degrees forward
spinPresses=19   # right-arrows: the fruit turns 0.2 + 19 x 0.2 = 4 degrees a frame
delay=8          # hundredths of a second per frame
# Up from "least" turns to "most", held there, and down again to one above
# "least": 13 + 6 + 11 = 30 states of 3 frames, each 4 degrees on, so one
# loop of 30 x 3 x 4 = 360 degrees ends where it began, and every frame turns
# the spiral on.
turns=()
for ((k = least; k <= most; k++)); do turns+=("$k"); done
for ((k = 1; k < top; k++)); do turns+=("$most"); done
for ((k = most - 1; k > least; k--)); do turns+=("$k"); done

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-animation.XXXXXX")
trap 'rm -rf "$work"' EXIT

setup="m*20 <Down>*20 s*$tilt 0 <Right>*$spinPresses"
for i in "${!turns[@]}"; do
    keys="$setup u*${turns[$i]}"
    [ "$i" -eq 0 ] || keys+=" s*$((i * framesEach))"
    "$shot" --size "$size" --keys "$keys a" --frames "$framesEach" \
        --output "$work/$(printf 'state-%03d' "$i").png"
done
frames=("$work"/state-*.png)

# Every frame cut to the box that any of them draws on, with a margin.
read -r w h x y < <("$convert" "${frames[@]}" -evaluate-sequence max -trim \
    -format '%w %h %X %Y\n' info: | tr -d '+')
margin=8
crop="$((w + 2 * margin))x$((h + 2 * margin))+$((x - margin))+$((y - margin))"

mkdir -p "$root/docs"
out=$root/docs/peel.gif
# One palette of 256 colours for every frame, taken from every sixth frame:
# enough for the smooth shading to show no bands. Without dithering the
# frames differ only where the picture changes, and -layers Optimize keeps
# just those parts, so the file stays small.
samples=()
for ((i = 0; i < ${#frames[@]}; i += 6)); do samples+=("${frames[$i]}"); done
"$convert" "${samples[@]}" -crop "$crop" +repage +append -dither None -colors 256 \
    -unique-colors "$work/palette.png"
"$convert" -delay "$delay" -loop 0 "${frames[@]}" -crop "$crop" +repage \
    -dither None -remap "$work/palette.png" -layers Optimize "$work/peel.gif"
mv "$work/peel.gif" "$out"
printf 'wrote %s (%s frames, %s bytes)\n' "$out" "${#frames[@]}" "$(wc -c <"$out")"
