#!/usr/bin/env bash
# Draws the fruit's icon with zorvel-peel-shot: the fruit with ten turns
# peeled onto the cone, cut out square around the fruit and its ribbon.
#   - web/page/icon.png, the browser page's, 64 x 64 on the viewer's black;
#     the build puts it inside the page;
#   - packaging/icons/hicolor/NxN/apps/zorvel-peel.png, the menu entry's, at
#     the usual sizes of the desktop's icon theme, on a transparent ground;
#   - web/page/icon-192.png and icon-512.png, the installed page's (its
#     manifest names them), on the same transparent ground.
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
# PNGs that depend on the pixels alone: no time stamps, no other metadata.
png_options=(-strip -define png:exclude-chunks=date,time)

# At 260 x 260 the picture spans 10.4 units, 25 pixels a unit: the fruit (4
# units) and the ribbon above it fill the square from (60, 66) on.
"$shot" --keys 'u*10 m*8' --size 260x260 --output "$work/fruit.png"
/usr/bin/convert "$work/fruit.png" -crop 140x140+60+66 +repage -resize 64x64 \
    "${png_options[@]}" "$root/web/page/icon.png"
echo "wrote web/page/icon.png"

# The same square four times as large, so that the largest icon is drawn
# down, never up. The ground around the fruit, filled from the corners,
# becomes transparent; the dark edge pixels go with it.
"$shot" --keys 'u*10 m*8' --size 1040x1040 --output "$work/large.png"
/usr/bin/convert "$work/large.png" -crop 560x560+240+264 +repage -alpha set -fuzz 6% -fill none \
    -draw 'color 0,0 floodfill' -draw 'color 559,0 floodfill' \
    -draw 'color 0,559 floodfill' -draw 'color 559,559 floodfill' "$work/square.png"
for size in 16 22 24 32 48 64 128 256; do
    folder=$root/packaging/icons/hicolor/${size}x${size}/apps
    mkdir -p "$folder"
    /usr/bin/convert "$work/square.png" -resize "${size}x${size}" "${png_options[@]}" "$folder/zorvel-peel.png"
done
echo "wrote packaging/icons/hicolor/*/apps/zorvel-peel.png"
for size in 192 512; do
    /usr/bin/convert "$work/square.png" -resize "${size}x${size}" "${png_options[@]}" "$root/web/page/icon-$size.png"
done
echo "wrote web/page/icon-192.png and web/page/icon-512.png"
