#!/usr/bin/env bash
# Keys sent to the real window change what it shows: peeling lifts the
# ribbon above the fruit, "p" draws outlines, the lights darken the fruit
# when switched off, "a" spins the model; a long run of assorted keys leaves
# the viewer running and answering.
#
# Usage: bash keysTest.sh path/to/zorvel-peel
# E2E_SEED=n chooses another sequence for the run of assorted keys.

# The measuring helpers of lib.sh assign their results by name.
# shellcheck disable=SC2154
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_xvfb
e2e_start_viewer

D=$E2E_DIR
start="$D/start.png"
e2e_settled_shot "$start"

# The unrotated fruit of radius 2 at 9 units from the eye fills rows 48 to 111
# and columns 278 to 341 (63 pixels across, centred in the 620 x 160 view).
FRUIT=64x64+278+48
CENTRE=30x30+295+65
# Rows 32 to 45, just above the fruit's top: nothing is drawn there until
# the peeled ribbon stands up on the cone that touches the fruit.
ABOVE=620x14+0+32

# expect_same_as_start WHAT: the settled window equals the start-up picture.
expect_same_as_start() {
    local n
    e2e_settled_shot "$D/now.png"
    e2e_diff n "$start" "$D/now.png"
    [ "$n" -eq 0 ] || e2e_fail "$1: the picture should be back to the start-up one, $n pixels differ"
}

e2e_lit fruit_lit "$start" "$FRUIT"
e2e_brightness start_bright "$start" "$FRUIT"

# --- Peeling: "u" lifts turns onto the cone above the fruit, "d" lays them back
e2e_lit n "$start" "$ABOVE"
[ "$n" -eq 0 ] || e2e_fail "before peeling, the band above the fruit should be black, $n pixels lit"

e2e_keys u u u u u u u u u u u u
e2e_settled_shot "$D/peeled.png"
e2e_lit n "$D/peeled.png" "$ABOVE"
e2e_log "after 12 x u: $n lit pixels above the fruit"
e2e_assert_ge "lit pixels of the ribbon above the fruit after 12 x u" "$n" 100
# The cone stands on the fruit's axis: the ribbon above the fruit stays
# within the fruit's columns.
e2e_lit n_off_axis "$D/peeled.png" 278x14+0+32
[ "$n_off_axis" -eq 0 ] || e2e_fail "the ribbon should stand above the fruit, $n_off_axis lit pixels left of it"

e2e_keys d d d d d d d d d d d d
expect_same_as_start "12 x u then 12 x d"

# --- Drawing modes that a second press undoes ---------------------------------
# "p": outlines instead of filled surfaces; "b": the flip pattern; "f": flat
# shading. Each changes the fruit visibly and the second press restores it.
for key in p b f; do
    e2e_keys "$key"
    e2e_settled_shot "$D/mode-$key.png"
    e2e_diff n "$start" "$D/mode-$key.png"
    e2e_log "'$key': $n pixels differ from start-up"
    e2e_assert_ge "pixels changed by '$key'" "$n" 200
    e2e_keys "$key"
    expect_same_as_start "'$key' pressed twice"
done

# In outline mode the orange outer face no longer hides everything behind it:
# the white inner face and cut edges show through between the lines, so the
# centre turns much paler, and a large part of its pixels change.
e2e_keys p
e2e_settled_shot "$D/outline.png"
e2e_mean filled "$start" "$CENTRE"
e2e_mean lines "$D/outline.png" "$CENTRE"
read -r _ _ b_filled <<<"$filled"
read -r _ _ b_lines <<<"$lines"
e2e_log "centre colour filled: $filled, outlines: $lines"
e2e_assert_ge "blue of the centre in outline mode (filled: $b_filled)" "$b_lines" $((b_filled + 40))
e2e_diff n "${start}[$CENTRE]" "$D/outline.png[$CENTRE]"
e2e_assert_ge "centre pixels changed by outlines (of 900)" "$n" 300
e2e_keys p
expect_same_as_start "'p' pressed twice"

# --- Lights: "1" and "2" switch the two lights ---------------------------------
e2e_keys 1
e2e_settled_shot "$D/light0-off.png"
e2e_brightness one_off "$D/light0-off.png" "$FRUIT"
e2e_keys 2
e2e_settled_shot "$D/lights-off.png"
e2e_brightness both_off "$D/lights-off.png" "$FRUIT"
e2e_log "fruit brightness: both lights $start_bright, light 0 off $one_off, both off $both_off"
[ "$one_off" -lt "$start_bright" ] || e2e_fail "switching light 0 off should darken the fruit ($start_bright -> $one_off)"
[ "$both_off" -lt "$one_off" ] || e2e_fail "switching light 1 off too should darken it further ($one_off -> $both_off)"
# The global ambient light still shows the whole fruit, in its ambient colour:
# full red, a fifth of green, no blue.
e2e_lit n "$D/lights-off.png" "$FRUIT"
[ "$n" -eq "$fruit_lit" ] || e2e_fail "with both lights off the fruit should still cover $fruit_lit pixels, it covers $n"
e2e_mean dark "$D/lights-off.png" "$CENTRE"
read -r r g b <<<"$dark"
[ "$r" -ge 240 ] && [ "$g" -ge 30 ] && [ "$g" -le 75 ] && [ "$b" -le 10 ] \
    || e2e_fail "with both lights off the centre should be ambient red (255, 51, 0), got $dark"
e2e_keys 1 2
expect_same_as_start "lights switched off and on again"

# --- Animation: "a" spins the model, a second "a" stops it, "r" resets it -------
e2e_keys a
moving=0
for _ in 1 2 3 4 5; do
    sleep 0.2
    e2e_shot "$D/spin-a.png"
    sleep 0.3
    e2e_shot "$D/spin-b.png"
    e2e_diff n "$D/spin-a.png" "$D/spin-b.png"
    if [ "$n" -ge 20 ]; then moving=1; break; fi
done
[ "$moving" -eq 1 ] || e2e_fail "after 'a' two screenshots 0.3 s apart should differ (last: $n pixels)"
e2e_log "spinning: $n pixels changed in 0.3 s"
e2e_keys a
e2e_settled_shot "$D/stopped.png"     # fails if the picture keeps changing
e2e_keys r
expect_same_as_start "'r' after spinning"

# --- A long run of assorted keys ---------------------------------------------------
# Keys of the command table and the arrows, plus keys that must be ignored
# (lower-case letters without a command, a digit, upper-case letters whose
# lower case has one, space, Tab, Return, Delete, function and page keys).
# Escape is left out; "N" and "W" add slices and bands without limit, so they
# come only a few times each to keep the mesh small.
pool=(0 1 2 d D M u U X Y Z a b f l m n p q r s w x y z
      Up Down Left Right Up Down Left Right u d m M
      c e 3 9 space A B F L P Q R S Tab Return Delete F1 Home Prior)
seed=${E2E_SEED:-20240611}
RANDOM=$seed
keys=()
for i in $(seq 1 300); do
    keys+=("${pool[RANDOM % ${#pool[@]}]}")
done
for extra in N N N W W W; do
    keys[RANDOM % ${#keys[@]}]=$extra
done
e2e_log "sending ${#keys[@]} assorted keys (E2E_SEED=$seed)"
printf '%s ' "${keys[@]}" >"$D/assorted-keys.txt"
e2e_keys "${keys[@]}"

e2e_viewer_alive || e2e_fail "the viewer ended during the assorted keys (E2E_SEED=$seed, keys in $D/assorted-keys.txt)"
# Whatever state the keys left, "r" stops the spin and "p" then changes the
# picture: the viewer still reads keys and draws.
e2e_keys r
e2e_settled_shot "$D/after-keys.png"
size=$("$E2E_CONVERT" "$D/after-keys.png" -format '%wx%h' info:)
[ "$size" = "620x160" ] || e2e_fail "screenshot after the assorted keys is $size"
e2e_lit n "$D/after-keys.png"
e2e_assert_ge "lit pixels after the assorted keys" "$n" 100
e2e_keys p
e2e_settled_shot "$D/after-keys-p.png"
e2e_diff n "$D/after-keys.png" "$D/after-keys-p.png"
e2e_assert_ge "pixels changed by 'p' after the assorted keys" "$n" 50

e2e_expect_escape_exits_1
# No key the table offers makes a degenerate shape, so the mesh build never
# printed a diagnostic: the prompt is still all there is on standard output.
printf '\n PRESS '"'"'a'"'"' TO START ANIMATION \n' >"$D/expected.stdout"
cmp -s "$D/expected.stdout" "$VIEWER_OUT" \
    || e2e_fail "standard output should hold only the prompt, got: $(od -c "$VIEWER_OUT" | head -n 5)"

e2e_pass
