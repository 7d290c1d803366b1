#!/usr/bin/env bash
# Every numeric option of both tools reads its value with the same grammar:
# a count is plain digits; a number has an optional sign, a fraction, an
# exponent. One table gives, for each text, the value it must read as (or
# "-" where the grammar refuses it); every option then takes the text exactly
# when that value lies in its own range, and refuses it otherwise with exit
# status 2 and one line naming the option. The tools run with --help at the
# end, so only the options are read and no picture or mesh is made.
#
# Usage: bash numberOptionsTest.sh path/to/zorvel-peel-shot path/to/zorvel-peel-export

SHOT=${1:-}
EXPORT=${2:-}
fail() { echo "[numberOptionsTest] FAIL: $*" >&2; exit 1; }
[ -x "$SHOT" ] && [ -x "$EXPORT" ] || fail "usage: $0 path/to/zorvel-peel-shot path/to/zorvel-peel-export"

# text|as a number|as a count
cases='
80|80|80
+80|80|-
-80|-80|-
8e1|80|-
8E+1|80|-
.5e2|50|-
080|80|80
80.|80|-
80.0|80|-
1e0|1|-
2.5e-1|0.25|-
-.25|-0.25|-
-0|0|-
0|0|0
00|0|0
1e-50|0|-
99999999999999999999|1e20|1e20
1e39|-|-
-1e39|-|-
inf|-|-
nan|-|-
-inf|-|-
0x10|-|-
1e|-|-
e5|-|-
.|-|-
+|-|-
--5|-|-
+-5|-|-
1.2.3|-|-
1e2.5|-|-
 80|-|-
80 |-|-
8 0|-|-
|-|-
80mm|-|-
1,5|-|-
'

# tool option template low high kind: the option's value is the template with
# V replaced by the text.
options='
shot --zoom V 0.25 16 number
shot --shift V,0 -17 17 number
shot --shift 0,V -17 17 number
shot --angles V,0 -360 360 number
shot --angles 0,V -360 360 number
export --height-mm V 1 10000 number
shot --frames V 1 9999 count
shot --size Vx1 1 67108864 count
shot --size 1xV 1 67108864 count
'

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-numbers.XXXXXX") || fail "no work directory"
trap 'rm -rf "$work"' EXIT

runs=0
while read -r tool option template low high kind; do
    [ -n "$tool" ] || continue
    program=$SHOT
    [ "$tool" = export ] && program=$EXPORT
    while IFS='|' read -r text number count; do
        [ -n "$text$number" ] || continue
        value=$number
        [ "$kind" = count ] && value=$count
        expected=2
        if [ "$value" != - ] && awk -v v="$value" -v lo="$low" -v hi="$high" \
                'BEGIN { exit !(v + 0 >= lo && v + 0 <= hi) }'; then
            expected=0
        fi
        argument=${template//V/$text}
        what="zorvel-peel-$tool $option '$argument'"
        "$program" "$option" "$argument" --help >"$work/out" 2>"$work/err"
        got=$?
        [ "$got" -eq "$expected" ] || fail "$what: exit status $got, expected $expected; stderr: $(cat "$work/err")"
        if [ "$expected" -eq 0 ]; then
            [ ! -s "$work/err" ] || fail "$what: taken, but with words on stderr: $(cat "$work/err")"
        else
            [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^zorvel-peel-$tool: $option" "$work/err" ||
                fail "$what: expected one line about $option, got: $(cat "$work/err")"
        fi
        runs=$((runs + 1))
    done <<<"$cases"
done <<<"$options"
echo "[numberOptionsTest] ok: $runs option values, as the table reads them"
