#!/usr/bin/env bash
# Builds the key-sequence fuzzer with clang (libFuzzer) in build-fuzz and runs
# it for a bounded time, in one of two configurations:
#
#   scripts/fuzz.sh [asan|fast] [seconds]      default: asan, 60 seconds
#
#   asan  AddressSanitizer and UndefinedBehaviorSanitizer (key_sequence_fuzz):
#         catches any access outside the grids, at a few hundred keys a second
#   fast  UndefinedBehaviorSanitizer and the scene invariants only, optimised
#         (key_sequence_fuzz_fast): several times as many keys in the same time
#
# Both check the scene invariants after every key and report the number of
# keys pressed at the end. ZORVEL_FUZZ_KEYS=n ends a run early, as a success,
# once n keys have been pressed, e.g. a million keys of the fast fuzzer:
#   ZORVEL_FUZZ_KEYS=1000000 scripts/fuzz.sh fast 1800
#
# The fuzzer starts from a copy of fuzz/corpus in a temporary directory, so
# the inputs it discovers never land in the repository. A run that finds
# nothing prints one line: the keys pressed and the inputs tried. On a crash
# or a broken invariant it stops, prints its report (libFuzzer's progress
# lines left out), keeps the reproducer (crash-*), that copy and the whole
# output in the directory it names, and this script exits non-zero.
# Reproduce with
#   build-fuzz/fuzz/key_sequence_fuzz path/to/crash-file
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: $0 [asan|fast] [seconds]" >&2; exit 2; }

mode=asan
if [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then
    mode=$1
    shift
fi
case "$mode" in
    asan) target=key_sequence_fuzz ;;
    fast) target=key_sequence_fuzz_fast ;;
    *) usage ;;
esac
seconds=${1:-60}
[[ "$seconds" =~ ^[0-9]+$ ]] || usage
[ $# -le 1 ] || usage

# libFuzzer comes with clang only (its runtime with libclang-rt); the fuzz
# target is not defined otherwise.
"$root/scripts/install-deps.sh" build-essential cmake pkg-config clang libclang-rt-14-dev \
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libmimalloc-dev

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-fuzz.XXXXXX")
build="$root/build-fuzz"
# The build's own output only when it fails. Both configurations build in
# the same folder: two runs started together take turns at it (the lock), then
# fuzz side by side.
mkdir -p "$build"
if ! flock "$build/.fuzz-build.lock" bash -c '
       cmake -S "$1" -B "$2" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEL_TESTS=OFF &&
       cmake --build "$2" --target "$3" -j "$(nproc 2>/dev/null || echo 2)"' build "$root" "$build" "$target" \
       >"$work/build.log" 2>&1
then
    cat "$work/build.log" >&2
    rm -rf "$work"
    echo "fuzzer ($mode): the build of $target failed" >&2
    exit 1
fi
mkdir "$work/corpus"
cp "$root"/fuzz/corpus/* "$work/corpus/"

status=0
(
    cd "$work"
    # An input is read as at most 64 keys (see keySequenceFuzz.cpp), so
    # longer ones would only repeat work. Every grid entry is a heap block of
    # its own, and AddressSanitizer records a stack trace for each allocation
    # and release: shorter traces make a rebuild about twice as cheap. Run a
    # reproducer by hand for full traces.
    ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=4} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len=64 \
        -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 corpus
) >"$work/fuzzer.log" 2>&1 || status=$?

if [ "$status" -ne 0 ]; then
    # libFuzzer's progress lines start with "#" and the number of inputs.
    grep -v '^#[0-9]' "$work/fuzzer.log" >&2 || true
    echo "fuzzer ($mode) failed (status $status); reproducer, corpus and output (fuzzer.log) kept in $work" >&2
    exit 1
fi
keys=$(sed -n 's/^key sequence fuzzer: //p' "$work/fuzzer.log" | tail -n 1)
inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzzer.log" | tail -n 1)
rm -rf "$work"
echo "fuzzer ($mode): ${keys:-no key count}, ${inputs:-?} inputs, no failure"
