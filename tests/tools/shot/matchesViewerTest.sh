#!/usr/bin/env bash
# The shot tool draws what the viewer's window shows: the real viewer runs in
# a private virtual X display, receives keys, and its window is captured; the
# shot tool, given the same keys, must write the same picture.
#
# Usage: bash matchesViewerTest.sh path/to/zorvel-peel path/to/zorvel-peel-shot

source "$(dirname "$0")/../../e2e/lib.sh"
SHOT=${2:-}
[ -x "$SHOT" ] || { echo "usage: $0 VIEWER SHOT_TOOL" >&2; exit 2; }
e2e_init "${1:-}"
e2e_start_xvfb
e2e_start_viewer
D=$E2E_DIR

# Each state adds keys to the one before: the keys as X key names for the
# window, and all keys so far in the shot tool's notation. The same renderer
# draws both, and on these machines they came out identical: pixels off by
# more than 2 % may number a handful, pixels off at all a few more. The second
# bound sees colours a single step off, as a 10-bit colour buffer read back
# as 8 bits gives (300 to 400 pixels of the fruit, none of them by 2 %).
MAX_DIFFERENT=20
MAX_OFF_BY_ANY=100
states=(
  "default||"
  "peeled|u u u u u u u u|u*8"
  "tilted|Down Down Down Down Down s s s|u*8 <Down>*5 s*3"
  "outlines|p q|u*8 <Down>*5 s*3 p q"
)

for state in "${states[@]}"; do
    IFS='|' read -r name xkeys shotkeys <<<"$state"
    # shellcheck disable=SC2086  # the X key names are separate words
    e2e_keys $xkeys
    e2e_settled_shot "$D/$name-window.png"
    "$SHOT" --keys "$shotkeys" --output "$D/$name-shot.png" 2>"$D/$name-shot.err" \
        || e2e_fail "$name: the shot tool failed: $(cat "$D/$name-shot.err")"
    e2e_diff n "$D/$name-window.png" "$D/$name-shot.png"
    out=$("$E2E_COMPARE" -metric AE "$D/$name-window.png" "$D/$name-shot.png" null: 2>&1)
    any=${out%% *}
    [[ "$any" =~ ^[0-9]+$ ]] || e2e_fail "$name: cannot compare the window and the shot: $out"
    e2e_log "$name (keys '$shotkeys'): $n pixels differ by more than 2 %, $any at all"
    e2e_assert_le "$name: pixels off by more than 2 % between the window and the shot" "$n" "$MAX_DIFFERENT"
    e2e_assert_le "$name: pixels off at all between the window and the shot" "$any" "$MAX_OFF_BY_ANY"
done
e2e_pass
