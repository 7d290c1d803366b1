#!/usr/bin/env bash
# The real window resized to extremes keeps drawing and answering keys, and
# arguments the viewer does not know are ignored.
#
#  - Started as `zorvel-peel --bogus foo -x`, the viewer opens its usual
#    620 x 160 window at (10, 60), prints its prompt, and later answers Escape
#    with status 1: the arguments go to GLUT, which drops what it does not
#    know, and nothing else reads them.
#  - At 3000 x 2000 the whole window is drawn with the projection of the new
#    size (the fruit is a disc of the size the projection gives), and a key
#    still changes the picture.
#  - At 1 x 1 the viewer keeps running, a screenshot still works, and keys
#    sent meanwhile take effect (seen once the window is back to 620 x 160).
#  - A height of 0 is asked for too. X has no windows of zero size (the
#    protocol rejects a zero dimension), and xdotool leaves a dimension given
#    as 0 unchanged, so the server never sees it; the script logs what the
#    window became and checks that the viewer goes on. A height of 0 passed to
#    reshape itself is covered by the unit tests of reshape.
#
# Usage: bash resizeTest.sh path/to/zorvel-peel

# The measuring helpers of lib.sh assign their results by name.
# shellcheck disable=SC2154
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

# window_size VAR: the window's current size as "W x H".
window_size() {
    local _info _w _h
    _info=$(timeout 10 xwininfo -id "$VIEWER_WIN") || e2e_fail "xwininfo failed for window $VIEWER_WIN"
    _w=$(awk -F: '$1 ~ /^ *Width/ { gsub(/ /, "", $2); print $2 }' <<<"$_info")
    _h=$(awk -F: '$1 ~ /^ *Height/ { gsub(/ /, "", $2); print $2 }' <<<"$_info")
    printf -v "$1" '%s x %s' "$_w" "$_h"
}

# resize W H: ask for a new size; true once the window has it (within 5 s).
resize() {
    local now i=0
    e2e_viewer_alive || e2e_fail "viewer is not running (resize to $1 x $2)"
    timeout 10 xdotool windowsize "$VIEWER_WIN" "$1" "$2" >>"$E2E_DIR/xdotool.log" 2>&1 || true
    while [ "$i" -lt 50 ]; do
        window_size now
        [ "$now" = "$1 x $2" ] && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# image_size VAR FILE
image_size() {
    local _out
    _out=$("$E2E_CONVERT" "$2" -format '%wx%h' info: 2>&1)
    printf -v "$1" '%s' "$_out"
}

e2e_start_xvfb 3200x2200  # large enough for a 3000 x 2000 window

# --- Unknown arguments ---------------------------------------------------------
VIEWER_OUT="$E2E_DIR/viewer.stdout"
VIEWER_ERR="$E2E_DIR/viewer.stderr"
"$E2E_BIN" --bogus foo -x >"$VIEWER_OUT" 2>"$VIEWER_ERR" &
VIEWER_PID=$!
i=0
while [ -z "$VIEWER_WIN" ]; do
    e2e_viewer_alive || e2e_fail "with unknown arguments the viewer ended before its window appeared: $(head -c 2000 "$VIEWER_ERR")"
    [ "$i" -lt 200 ] || e2e_fail "with unknown arguments no window titled 'Zorvel Peel' appeared within 20 s"
    VIEWER_WIN=$(timeout 5 xdotool search --onlyvisible --name '^Zorvel Peel$' 2>/dev/null | head -n 1)
    [ -n "$VIEWER_WIN" ] || sleep 0.1
    i=$((i + 1))
done
window_size size
[ "$size" = "620 x 160" ] || e2e_fail "with unknown arguments the window is $size, expected 620 x 160"

start="$E2E_DIR/start.png"
e2e_settled_shot "$start"
e2e_lit lit "$start"
e2e_assert_ge "lit pixels of the first picture" "$lit" 2800
# Rows 32 to 45 lie just above the fruit's top: empty until turns are peeled.
ABOVE=620x14+0+32
e2e_lit above "$start" "$ABOVE"
[ "$above" -eq 0 ] || e2e_fail "nothing should be drawn above the unpeeled fruit, $above pixels lit"

# The prompt is on standard output at once.
expected="$E2E_DIR/expected.stdout"
printf '\n PRESS '"'"'a'"'"' TO START ANIMATION \n' >"$expected"
cmp -s "$expected" "$VIEWER_OUT" ||
    e2e_fail "with unknown arguments standard output should be the prompt alone, got: $(od -c "$VIEWER_OUT" | head -n 5)"

# --- 3000 x 2000 ---------------------------------------------------------------
resize 3000 2000 || { window_size size; e2e_fail "the window did not become 3000 x 2000 (it is $size)"; }
big="$E2E_DIR/big.png"
e2e_settled_shot "$big"
image_size size "$big"
[ "$size" = "3000x2000" ] || e2e_fail "screenshot at 3000 x 2000 is $size"
# Vertical field of view 60 degrees over 2000 rows: a focal length of
# 1000 / tan 30 = 1732 pixels. The outline of a sphere of radius 2 seen from
# 9 units away has a radius of 1732 * 2 / sqrt(81 - 4) = 394.8 pixels, a disc
# of pi * 394.8^2 = 489,600 pixels around the middle of the window. With the
# old 620 x 160 projection or viewport, the disc would be 3,140 pixels.
e2e_lit lit "$big"
e2e_log "lit pixels at 3000 x 2000: $lit"
e2e_assert_ge "lit pixels of the fruit at 3000 x 2000" "$lit" 470000
e2e_assert_le "lit pixels of the fruit at 3000 x 2000" "$lit" 510000
e2e_lit lit "$big" 100x100+1450+950
[ "$lit" -eq 10000 ] || e2e_fail "the middle of the 3000 x 2000 window should be covered by the fruit, $lit of 10000 pixels lit"
for corner in 400x300+0+0 400x300+2600+1700; do
    e2e_lit lit "$big" "$corner"
    [ "$lit" -eq 0 ] || e2e_fail "corner $corner of the 3000 x 2000 window should be black, $lit pixels lit"
done

# A key still acts at this size: outlines instead of filled faces.
e2e_keys p
e2e_settled_shot "$E2E_DIR/big-outlines.png"
e2e_diff changed "$big" "$E2E_DIR/big-outlines.png"
e2e_log "pixels changed by 'p' at 3000 x 2000: $changed"
e2e_assert_ge "pixels changed by 'p' at 3000 x 2000" "$changed" 10000
e2e_keys p

# --- 1 x 1 -----------------------------------------------------------------------
resize 1 1 || { window_size size; e2e_fail "the window did not become 1 x 1 (it is $size)"; }
sleep 0.5
e2e_viewer_alive || e2e_fail "the viewer ended at 1 x 1"
e2e_shot "$E2E_DIR/tiny.png"
image_size size "$E2E_DIR/tiny.png"
[ "$size" = "1x1" ] || e2e_fail "screenshot at 1 x 1 is $size"
# Twelve turns peeled while the window is 1 x 1.
e2e_keys u u u u u u u u u u u u
sleep 0.5
e2e_viewer_alive || e2e_fail "the viewer ended after keys at 1 x 1"

# --- Height 0 ----------------------------------------------------------------------
resize 620 160 || e2e_fail "the window did not return to 620 x 160"
if resize 620 0; then
    e2e_log "the server gave the window a height of 0"
else
    window_size size
    e2e_log "a height of 0 was not applied (X has no zero-size windows and xdotool leaves a 0 unchanged): the window is $size"
fi
sleep 0.5
e2e_viewer_alive || e2e_fail "the viewer ended after the request for a height of 0"
e2e_shot "$E2E_DIR/zero-height.png"

# --- Back to 620 x 160: the keys sent at 1 x 1 took effect -------------------------
resize 620 160 || { window_size size; e2e_fail "the window did not return to 620 x 160 (it is $size)"; }
back="$E2E_DIR/back.png"
e2e_settled_shot "$back"
image_size size "$back"
[ "$size" = "620x160" ] || e2e_fail "screenshot back at 620 x 160 is $size"
e2e_lit above "$back" "$ABOVE"
e2e_log "lit pixels above the fruit after 12 x u at 1 x 1: $above"
e2e_assert_ge "lit pixels of the peeled ribbon above the fruit" "$above" 100

# --- Escape still ends it with status 1 --------------------------------------------
e2e_expect_escape_exits_1
cmp -s "$expected" "$VIEWER_OUT" || e2e_fail "standard output should hold the prompt once and nothing else"
e2e_pass
