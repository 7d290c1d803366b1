#!/usr/bin/env bash
# --peel and --peel-from/--peel-to: whole turns are the picture of the keys
# that peel them; a position inside a turn is a picture of its own, between
# its neighbours; a film's frames are the pictures of their positions; and a
# position the bands or the keys' step do not allow is refused in words,
# with exit status 2 and no file left.
#
# Usage: bash peelTest.sh path/to/zorvel-peel-shot

SHOT=${1:-}
fail() { echo "[peelTest] FAIL: $*" >&2; exit 1; }
ok() { echo "[peelTest] ok: $*" >&2; }
[ -x "$SHOT" ] || fail "usage: $0 path/to/zorvel-peel-shot"
SHOT=$(cd "$(dirname "$SHOT")" && pwd)/$(basename "$SHOT")
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-shot-peel.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT
cd "$work" || fail "no work directory"

shot() { "$SHOT" --size 200x200 --angles 30,0 "$@" 2>"$work/err" || fail "$*: $(cat "$work/err")"; }
same() { cmp -s "$1" "$2" || fail "$3: $1 and $2 differ"; }
differ() { ! cmp -s "$1" "$2" || fail "$3: $1 and $2 are the same picture"; }

# Whole turns: what u and d give from the keys' state, and nothing else.
for case in "3|u*3|" "0|u*5 d*5|u*5" "2|u*5 d*3|u*5" "6|Ww u*2|Ww" "9|u*4 Ww d*2 u*3|u*4 Ww"; do
    IFS='|' read -r position keys before <<<"$case"
    shot --keys "$keys" --output keys.png
    shot ${before:+--keys "$before"} --peel "$position" --output peel.png
    same keys.png peel.png "--keys '$before' --peel $position against --keys '$keys'"
done
ok "whole turns are the keys' pictures"

# Inside a turn: neither of the whole turns around it, and the position is
# rounded to the nearest of the turn's 48 columns.
shot --keys u*2 --output two.png
shot --keys u*3 --output three.png
shot --peel 2.5 --output half.png
differ half.png two.png "--peel 2.5 against 2 turns"
differ half.png three.png "--peel 2.5 against 3 turns"
shot --peel 2.501 --output nearly.png
same half.png nearly.png "--peel 2.501 rounds to 2.5"
ok "inside a turn"

# A film: frame k of N at A + (B - A)(k - 1)/(N - 1), laid back as well.
shot --frames 3 --peel-from 1 --peel-to 2 --output film.png
shot --peel 1.5 --output mid.png
shot --keys u --output one.png
same film-0001.png one.png "frame 1 at 1 turn"
same film-0002.png mid.png "frame 2 at 1.5 turns"
same film-0003.png two.png "frame 3 at 2 turns"
shot --frames 2 --peel-from 2.5 --peel-to 0 --output back.png
same back-0001.png half.png "laid back: frame 1 at 2.5"
shot --output none.png
same back-0002.png none.png "laid back: frame 2 at 0"
ok "the frames of a film"

# Refusals.
refused() {
    local fragment=$1
    shift
    rm -rf "$work/case" && mkdir "$work/case"
    (cd "$work/case" && "$SHOT" "$@" >"$work/out" 2>"$work/err")
    local got=$?
    [ "$got" -eq 2 ] || fail "$*: exit status $got, expected 2: $(cat "$work/err")"
    grep -qF -- "$fragment" "$work/err" || fail "$*: the message lacks '$fragment': $(cat "$work/err")"
    [ -z "$(ls -A "$work/case")" ] || fail "$*: left files: $(ls -A "$work/case")"
    ok "$* -> $(cat "$work/err")"
}
refused "--peel 16.5: 16 of at most 16 turns: the next turn would pass the equator, where the tangent cone becomes a cylinder" --keys u*16 --peel 16.5
refused "--peel 17: at most 16 turns can be peeled at 36 bands (0 are now)" --peel 17
refused "--peel 1: 1 turn cannot be reached from 0 by u and d, which peel 3 turns a press at 36 bands" --keys Ww --peel 1
refused "--peel -1: a peel position is a number of turns from 0 to 16" --peel -1
refused "--peel wants a peel position in turns, like 3 or 2.5, not 'half'" --peel half
refused "--peel-from 0 --peel-to 20: frame 3 at 20:" --frames 3 --peel-from 0 --peel-to 20
refused "--peel-from and --peel-to go together" --frames 3 --peel-from 1
refused "give --peel, or --peel-from and --peel-to, not both" --peel 1 --peel-from 0 --peel-to 2
