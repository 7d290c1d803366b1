# Sourced by the shot tool's tests: the box around what a picture lights,
# and a check of its size and centre. Needs CONVERT and fail().

# lit_box VAR PNG: sets VAR to "w h x y", the box around what is lit (not
# the black background) in PNG.
lit_box() {
    local measured
    measured=$("$CONVERT" "$2" -fuzz 4% -trim -format '%w %h %X %Y' info:) || fail "cannot measure $2"
    printf -v "$1" '%s' "${measured//+/}"
}

# expect_box WHAT BOX LOW HIGH CENTRE2_LOW CENTRE2_HIGH: the box ("w h x y")
# is from LOW to HIGH pixels wide and high, and twice its centre (whole
# pixels, without halves) lies from CENTRE2_LOW to CENTRE2_HIGH on both axes.
expect_box() {
    local what=$1 box=$2 low=$3 high=$4 c2low=$5 c2high=$6 w h x y
    read -r w h x y <<<"$box"
    [ "$w" -ge "$low" ] && [ "$w" -le "$high" ] && [ "$h" -ge "$low" ] && [ "$h" -le "$high" ] ||
        fail "$what: the fruit should be $low to $high pixels across, got $w x $h"
    local cx2=$((2 * x + w)) cy2=$((2 * y + h))
    [ "$cx2" -ge "$c2low" ] && [ "$cx2" -le "$c2high" ] && [ "$cy2" -ge "$c2low" ] && [ "$cy2" -le "$c2high" ] ||
        fail "$what: the fruit should be centred at ($(((c2low + c2high) / 4)), $(((c2low + c2high) / 4))), box is $box"
}
