#!/usr/bin/env bash
# Start-up of the real viewer: its one window (title, place, size), the lit
# fruit in the middle of a black view, the prompt on standard output and the
# exit status of Escape.
#
# Usage: bash startupTest.sh path/to/zorvel-peel

# The measuring helpers of lib.sh assign their results by name.
# shellcheck disable=SC2154
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_xvfb
e2e_start_viewer

# --- The window: exact title, at (10, 60), 620 x 160 ------------------------
title=$(timeout 10 xdotool getwindowname "$VIEWER_WIN" 2>/dev/null)
[ "$title" = "Zorvel Peel" ] || e2e_fail "window title is '$title', expected 'Zorvel Peel'"

info=$(timeout 10 xwininfo -id "$VIEWER_WIN") || e2e_fail "xwininfo failed for window $VIEWER_WIN"
field() { awk -F: -v k="$1" '$1 ~ k { gsub(/ /, "", $2); print $2 }' <<<"$info"; }
x=$(field 'Absolute upper-left X')
y=$(field 'Absolute upper-left Y')
w=$(field 'Width')
h=$(field 'Height')
[ "$w x $h" = "620 x 160" ] || e2e_fail "window size is $w x $h, expected 620 x 160"
# No window manager runs in the private display, so the window lands exactly
# where it asks to be.
[ "$x,$y" = "10,60" ] || e2e_fail "window is at ($x, $y), expected (10, 60)"

# --- The first picture -------------------------------------------------------
shot="$E2E_DIR/startup.png"
e2e_settled_shot "$shot"
size=$("$E2E_CONVERT" "$shot" -format '%wx%h' info:)
[ "$size" = "620x160" ] || e2e_fail "screenshot is $size, expected 620x160"

# The fruit stands in the middle of the view: a lit orange (red saturated by
# the ambient light, green about two thirds of it, no blue).
e2e_mean centre "$shot" 30x30+295+65
read -r r g b <<<"$centre"
e2e_log "centre mean colour: $r $g $b"
[ "$r" -ge 200 ] || e2e_fail "centre should be strongly red (orange fruit), mean colour $centre"
[ "$g" -ge 80 ] && [ "$g" -le 220 ] || e2e_fail "centre green should be medium (orange fruit), mean colour $centre"
[ "$b" -le 60 ] || e2e_fail "centre blue should be low (orange fruit), mean colour $centre"

# Orange and nothing else: no surface reaches the corners, which keep the
# black of the cleared background.
for corner in 40x30+0+0 40x30+580+0 40x30+0+130 40x30+580+130; do
    e2e_lit n "$shot" "$corner"
    [ "$n" -eq 0 ] || e2e_fail "corner $corner should be black, $n pixels are lit"
done

# The fruit is a compact round blob. The projection maps a height h at depth
# z to 80 * h / (z * tan 30 deg) rows off the middle; the outline of a sphere
# of radius 2 seen from 9 units away has a radius of
# 80 / tan 30 * 2 / sqrt(81 - 4) = 31.6 rows, so the disc covers about
# pi * 31.6^2 = 3140 pixels.
e2e_lit total "$shot"
e2e_log "lit pixels: $total"
e2e_assert_ge "lit pixels of the fruit" "$total" 2800
e2e_assert_le "lit pixels of the fruit" "$total" 3500
e2e_lit outside "$shot" 220x160+0+0
[ "$outside" -eq 0 ] || e2e_fail "left third of the view should be black, $outside pixels lit"
e2e_lit outside "$shot" 220x160+400+0
[ "$outside" -eq 0 ] || e2e_fail "right third of the view should be black, $outside pixels lit"

# --- Escape: status 1, and the prompt was printed exactly once --------------
e2e_expect_escape_exits_1

expected="$E2E_DIR/expected.stdout"
printf '\n PRESS '"'"'a'"'"' TO START ANIMATION \n' >"$expected"
if ! cmp -s "$expected" "$VIEWER_OUT"; then
    e2e_log "expected stdout:"; od -c "$expected" >&2
    e2e_log "actual stdout:";   od -c "$VIEWER_OUT" >&2
    e2e_fail "standard output should be the start prompt exactly once, nothing else"
fi

e2e_pass
