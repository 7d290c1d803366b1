#!/usr/bin/env bash
# Regenerate the README's pictures of the real viewer window in docs/:
#
#   unpeeled.png   the start-up picture
#   peeled.png     14 turns peeled, the model lowered and tipped towards the
#                  viewer so the whole ribbon on its cone is in view
#   wireframe.png  outlines ("p"), tipped towards the viewer
#   flip.png       the pattern of flipped normals ("b"), tipped towards the viewer
#
#   scripts/screenshots.sh [path/to/zorvel-peel]
#
# Without an argument the viewer is built first, where scripts/run-viewer.sh
# builds it (build-programs/, without the tests). Each picture comes
# from a fresh viewer in a private virtual X display (Xvfb), driven by keys
# sent to its window; needs Xvfb, xdotool, x11-utils and ImageMagick, which
# are installed first when missing. Works from any current directory.

set -u
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
docs="$repo/docs"

"$repo/scripts/install-deps.sh" xvfb xdotool imagemagick x11-utils libgl1-mesa-dri || exit 2
viewer=${1:-}
if [ -z "$viewer" ]; then
    "$repo/scripts/install-deps.sh" build-essential cmake freeglut3-dev libglu1-mesa-dev \
        libgl1-mesa-dev || exit 2
    source "$repo/scripts/lib/build-programs.sh"
    build=$(build_programs zorvel-peel) || exit 2
    viewer="$build/zorvel-peel"
fi

# The end-to-end tests' helpers: private Xvfb, the viewer, keys, screenshots.
source "$repo/tests/e2e/lib.sh"
e2e_init "$viewer"
e2e_start_xvfb
mkdir -p "$docs"

# repeat KEY N: the key name N times.
repeat() {
    local i
    for ((i = 0; i < $2; i++)); do printf '%s ' "$1"; done
}

# A tilt of the model: 50 down-arrows raise the spin about the x axis to
# 10.2 degrees a frame with the near side moving down, and each "s" draws one
# such frame and stops again; the spin about the fruit's own axis (0.2 degrees
# a frame) hardly shows.
tilt="$(repeat Down 50) s s"

# picture NAME KEY...: start a fresh viewer, send the keys, wait until the
# picture is still, save it as docs/NAME.png and quit the viewer.
picture() {
    local name=$1
    shift
    e2e_start_viewer
    # Word splitting of the key lists is wanted here.
    # shellcheck disable=SC2068
    e2e_keys $@
    e2e_settled_shot "$E2E_DIR/$name.png"
    e2e_expect_escape_exits_1
    "$E2E_CONVERT" "$E2E_DIR/$name.png" -strip -define png:compression-level=9 "$docs/$name.png" \
        || e2e_fail "cannot write $docs/$name.png"
    printf 'wrote %s (%s bytes)\n' "$docs/$name.png" "$(wc -c <"$docs/$name.png")"
}

picture unpeeled
# 14 of the 16 turns that 36 bands allow; 20 presses of "m" lower the model
# as far as it goes so the cone's tip stays inside the 160 rows.
picture peeled    "$(repeat u 14) $(repeat m 20) $tilt"
picture wireframe "p $tilt"
picture flip      "b $tilt s"
