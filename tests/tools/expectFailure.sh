# expect_failure for the tools' bad-input tests, sourced by them.
#
# expect_failure STATUS FRAGMENT ARG...: the tool, run in a fresh case folder
# with ARG..., ends with STATUS and one line on stderr that names the program
# and contains FRAGMENT, writes nothing to stdout, and leaves the folder's
# fixtures alone, unchanged.
#
# The sourcing script provides:
#   TOOL, TOOL_NAME    the tool's absolute path and the name its messages begin with
#   work               its scratch folder; each case runs in $work/case
#   fail MESSAGE       reports and ends the test
#   fresh_dir          makes $work/case afresh with its fixtures
#   check_fixtures WHAT  fails unless $work/case holds the fixtures alone, as made
#   runner=(...)       optional: a command that runs the tool (a limit, say)
#   tool_env=(...)     optional: VAR=VALUE settings for the tool's environment
runner=()
tool_env=()
expect_failure() {
    local status=$1 fragment=$2 got
    shift 2
    fresh_dir
    (cd "$work/case" && "${runner[@]}" env "${tool_env[@]}" "$TOOL" "$@" >"$work/out" 2>"$work/err")
    got=$?
    local what
    what="$TOOL_NAME $(printf '%q ' "$@")"
    [ "$got" -eq "$status" ] || fail "$what: exit status $got, expected $status; stderr: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: expected one line on stderr, got: $(cat "$work/err")"
    grep -q "^$TOOL_NAME: " "$work/err" || fail "$what: the message does not name the program: $(cat "$work/err")"
    grep -qF -- "$fragment" "$work/err" || fail "$what: the message lacks '$fragment': $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$what: wrote to stdout: $(cat "$work/out")"
    check_fixtures "$what"
    echo "[badInputTest] ok: $what-> $status: $(cat "$work/err")" >&2
}
