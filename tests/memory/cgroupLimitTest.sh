#!/usr/bin/env bash
# The tools in a real memory cgroup with a limit of 300 MiB: a key whose mesh
# would not fit is refused in words, exactly as under an address-space limit
# of the same size (prlimit), where the kernel used to kill the tool without
# a word (exit 137, no file); a small mesh is still written.
#
# Needs root and a memory controller, of cgroup version 1 or 2, in which a
# cgroup can be made: below the test's own cgroup, or else at the root of the
# hierarchy. Skipped (exit status 77) with the reason otherwise. The cgroup is
# removed however the test ends.
#
# Then, in 12 MiB, too little for the OpenGL driver to start: the shot tool
# and the viewer refuse in words before they start it, where the kernel used
# to kill them in the driver's start without a word.
#
# Usage: bash cgroupLimitTest.sh path/to/zorvel-peel-export [path/to/zorvel-peel-shot [path/to/zorvel-peel]]

EXPORT=${1:-}
SHOT=${2:-}
VIEWER=${3:-}
fail() { echo "[cgroupLimitTest] FAIL: $*" >&2; exit 1; }
skip() { echo "[cgroupLimitTest] skipped: $*" >&2; exit 77; }
[ -x "$EXPORT" ] || fail "usage: $0 path/to/zorvel-peel-export [path/to/zorvel-peel-shot [path/to/zorvel-peel]]"
command -v prlimit >/dev/null || fail "required tool 'prlimit' is not installed (util-linux)"
[ "$(id -u)" -eq 0 ] || skip "needs root to make a cgroup"

LIMIT=$((300 * 1024 * 1024))
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-cgroup.XXXXXX") || fail "no work directory"
cgroup=""
cleanup() {
    if [ -n "$cgroup" ] && [ -d "$cgroup" ]; then
        # Only the tools this test started can be left in it.
        local pid
        for pid in $(cat "$cgroup/cgroup.procs" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
        for _ in $(seq 50); do rmdir "$cgroup" 2>/dev/null && break; sleep 0.1; done
        [ ! -d "$cgroup" ] || echo "[cgroupLimitTest] could not remove the cgroup $cgroup" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Where the memory controller is: version 1's memory hierarchy, else the
# unified one when it offers the controller. Mount points in mountinfo
# escape spaces as \040; cgroup mounts have none.
v1=$(awk '$0 ~ / - cgroup / && $NF ~ /(^|,)memory(,|$)/ { print $5; exit }' /proc/self/mountinfo)
v2=$(awk '$0 ~ / - cgroup2 / { print $5; exit }' /proc/self/mountinfo)
if [ -n "$v1" ]; then
    version=1 mount=$v1 own=$(awk -F: '$2 ~ /(^|,)memory(,|$)/ { print $3; exit }' /proc/self/cgroup)
    limit_file=memory.limit_in_bytes
elif [ -n "$v2" ] && grep -qw memory "$v2/cgroup.controllers" 2>/dev/null; then
    version=2 mount=$v2 own=$(awk -F: '$1 == "0" { print $3; exit }' /proc/self/cgroup)
    limit_file=memory.max
else
    skip "no memory controller mounted (cgroup version 1 or 2)"
fi

# make_cgroup PARENT: a new cgroup below PARENT with the memory limit set;
# fails (and removes it) where that cannot be done.
make_cgroup() {
    local made=$1/zorvel-cgroup-test.$$
    mkdir "$made" 2>/dev/null || return 1
    if [ -f "$made/$limit_file" ] && echo "$LIMIT" >"$made/$limit_file" 2>/dev/null; then
        cgroup=$made
        return 0
    fi
    rmdir "$made"
    return 1
}
# Version 2 gives a new cgroup the memory controller only where its parent
# hands it down, which a cgroup with processes of its own cannot: the root can.
make_cgroup "$mount$own" || make_cgroup "$mount" ||
    skip "cannot make a cgroup with a memory limit below $mount$own or $mount (version $version)"
echo "[cgroupLimitTest] cgroup version $version: $cgroup, limit $((LIMIT >> 20)) MiB" >&2

# in_cgroup COMMAND...: runs COMMAND inside the cgroup.
in_cgroup() {
    sh -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$cgroup" "$@"
}

# refused NAME COMMAND...: the command in the cgroup ends with status 1,
# one line on standard error refusing the mesh in words, and no file. The
# line is left in $said.
refused() {
    local name=$1 status
    shift
    in_cgroup "$@" --output "$work/$name" 2>"$work/cgroup.err"
    status=$?
    said=$(cat "$work/cgroup.err")
    [ "$status" -eq 1 ] || fail "$name in the cgroup: exit status $status, expected 1 (137: killed); stderr: $said"
    [ "$(wc -l <"$work/cgroup.err")" -eq 1 ] || fail "$name in the cgroup: expected one line, got: $said"
    [[ "$said" =~ ^zorvel-peel-[a-z]+:\ out\ of\ memory:\ a\ mesh\ of\ [0-9]+\ bands\ x\ [0-9]+\ slices\ would\ leave\ too\ little\ memory\ to\ [a-z]+\ it\ \(it\ needs\ [0-9]+\ MiB\ more\ and\ [0-9]+\ MiB\ are\ left\)$ ]] ||
        fail "$name in the cgroup: not refused in words: $said"
    [ ! -e "$work/$name" ] || fail "$name in the cgroup: a file was written"
    echo "[cgroupLimitTest] $name: $said" >&2
}

# 440 N: a mesh of about 3.9 million grid entries, which the export tool
# needs some 950 MiB to write as glTF, and the shot tool some 460 to draw.
refused export.glb "$EXPORT" --keys "N*440" --format glb
# Word for word, figures aside, what an address-space limit of the same size
# gives (the export tool maps little more than it uses; the shot tool's GL
# driver maps far more, so its address space is no measure of its memory).
in_cgroup_said=$said
prlimit --as="$LIMIT" "$EXPORT" --keys "N*440" --format glb --output "$work/export.glb" 2>"$work/prlimit.err"
status=$?
[ "$status" -eq 1 ] || fail "export under prlimit: exit status $status, expected 1; stderr: $(cat "$work/prlimit.err")"
[ "$(sed 's/[0-9][0-9]*/N/g' <<<"$in_cgroup_said")" = "$(sed 's/[0-9][0-9]*/N/g' "$work/prlimit.err")" ] ||
    fail "export: refused otherwise in the cgroup ($in_cgroup_said) than under prlimit ($(cat "$work/prlimit.err"))"
if [ -n "$SHOT" ]; then
    refused shot.png "$SHOT" --keys "N*440" --size 64x48
fi

# A small mesh fits: the cgroup does not refuse everything.
in_cgroup "$EXPORT" --keys "u" --format glb --output "$work/small.glb" 2>"$work/small.err" ||
    fail "a small export in the cgroup failed: $(cat "$work/small.err")"
[ -s "$work/small.glb" ] || fail "a small export in the cgroup wrote nothing"

# driver_refused NAME COMMAND...: in the small cgroup the command ends with
# status 1 and one line refusing the driver's start in words.
driver_refused() {
    local name=$1 status said
    shift
    in_cgroup "$@" >/dev/null 2>"$work/driver.err"
    status=$?
    said=$(cat "$work/driver.err")
    [ "$status" -eq 1 ] || fail "$name in 12 MiB: exit status $status, expected 1 (137: killed); stderr: $said"
    [ "$(wc -l <"$work/driver.err")" -eq 1 ] || fail "$name in 12 MiB: expected one line, got: $said"
    [[ "$said" =~ ^zorvel-peel(-shot)?:\ out\ of\ memory:\ the\ OpenGL\ driver\'s\ start(\ with\ the\ first\ mesh)?\ needs\ [0-9]+\ MiB\ and\ [0-9]+\ MiB\ are\ left$ ]] ||
        fail "$name in 12 MiB: not refused in words: $said"
    echo "[cgroupLimitTest] $name: $said" >&2
}
if [ -n "$SHOT$VIEWER" ]; then
    # A new cgroup: the old one can keep charges of the runs above that no
    # longer belong to any process, which would leave less than its limit.
    rmdir "$cgroup" 2>/dev/null || fail "cannot remove the cgroup $cgroup"
    cgroup="" LIMIT=$((12 * 1024 * 1024))
    make_cgroup "$mount$own" || make_cgroup "$mount" || fail "cannot make a cgroup of 12 MiB"
    if [ -n "$SHOT" ]; then
        driver_refused shot "$SHOT" --output "$work/small.png"
        [ ! -e "$work/small.png" ] || fail "shot in 12 MiB: a file was written"
    fi
    # No display: the refusal comes before the viewer would look for one.
    [ -z "$VIEWER" ] || DISPLAY= driver_refused viewer "$VIEWER"
fi
echo "[cgroupLimitTest] PASS" >&2
