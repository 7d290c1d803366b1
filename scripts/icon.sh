#!/usr/bin/env bash
# Draws the browser page's icon, web/page/icon.png: the fruit with ten turns
# peeled onto the cone, drawn by zorvel-peel-shot and cut out square around
# the fruit and its ribbon, 64 x 64 pixels. The build puts it inside the page.
#
# Usage: scripts/icon.sh [path/to/zorvel-peel-shot]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=lib/shot-tool.sh
source "$root/scripts/lib/shot-tool.sh"
shot=$(shot_tool "${1:-}" icon.sh)
"$root/scripts/install-deps.sh" imagemagick >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# At 260 x 260 the picture spans 10.4 units, 25 pixels a unit: the fruit (4
# units) and the ribbon above it fill the square from (60, 66) on.
"$shot" --keys 'u*10 m*8' --size 260x260 --output "$work/fruit.png"
/usr/bin/convert "$work/fruit.png" -crop 140x140+60+66 +repage -resize 64x64 \
    -strip -define png:exclude-chunks=date,time "$root/web/page/icon.png"
echo "wrote web/page/icon.png"
