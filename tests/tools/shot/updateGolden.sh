#!/usr/bin/env bash
# Takes the golden pictures of the shot tool from the viewer itself: for each
# line of goldenStates.txt a fresh viewer in a private virtual X display gets
# the keys, and its settled window is saved as golden/NAME.png. The goldens
# are thus the window's pixels, not the shot tool's own output.
#
# Usage: bash updateGolden.sh path/to/zorvel-peel
# Needs xvfb, xdotool, imagemagick and x11-utils.

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../e2e/lib.sh"
e2e_init "${1:-}"
e2e_start_xvfb

while IFS='|' read -r name xkeys _; do
    case "$name" in '' | '#'*) continue ;; esac
    VIEWER_WIN=""
    e2e_start_viewer
    # shellcheck disable=SC2086  # the X key names are separate words
    e2e_keys $xkeys
    e2e_settled_shot "$E2E_DIR/$name.png"
    # Stored without the capture's date and colour chunks, so that a new
    # capture of the same pixels gives the same file.
    "$E2E_CONVERT" "$E2E_DIR/$name.png" -strip -define png:compression-level=9 \
        "PNG24:$here/golden/$name.png" || e2e_fail "cannot store golden/$name.png"
    e2e_log "golden/$name.png (keys: ${xkeys:-none})"
    e2e_key_last Escape
    e2e_wait_exit 10
done <"$here/goldenStates.txt"
e2e_pass
