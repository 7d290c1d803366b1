#!/usr/bin/env bash
# Regenerates docs/peel.gif, the moving picture at the top of the README: the
# shot tool's standard film of the peel (--film peel), the fruit tipped
# toward the viewer so that its top shows, its rind lifting onto the cone
# column by column until the fruit body's segments show under the ribbon,
# then laid back, while the fruit turns once about its own axis. The tool
# writes the GIF itself, frame by frame, with a palette of 256 colours made
# from the whole film. The same options give the same file, byte for byte,
# on every run.
#
# Usage: scripts/animation.sh [path/to/zorvel-peel-shot]
# Without a path the packages it needs are installed when missing and the
# shot tool is built first, where scripts/run-viewer.sh builds the viewer
# (build-programs/, without the tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=lib/shot-tool.sh
source "$root/scripts/lib/shot-tool.sh"
shot=$(shot_tool "${1:-}" animation.sh)

mkdir -p "$root/docs"
out=$root/docs/peel.gif
# Ten seconds at 15 frames a second: smooth enough for the strip coming off,
# and a file of about 450 KB.
"$shot" --film peel --fps 15 --output "$out"
printf 'wrote %s (%s bytes)\n' "$out" "$(wc -c <"$out")"
