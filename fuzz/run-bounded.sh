#!/usr/bin/env bash
# Builds the fuzz preset (clang, AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) and runs every fuzz target for a bounded time, starting from its
# corpus in fuzz/corpus/<target>/. Fails on any finding: a failed check or a
# crash, a leak, a timeout or running out of memory.
#
#   fuzz/run-bounded.sh [seconds per target] [workers]     (default: 60 4)
#
# With FUZZ_SEED set, each target runs as one process from that seed instead
# of a number of workers: the same build and corpus then try the same inputs
# in the same order, so a run that found nothing on one machine finds nothing
# on a like machine (CI runs so; search by hand without it, with workers).
#
# New inputs and findings go to a scratch folder (FUZZ_SCRATCH, else a fresh
# folder under TMPDIR), never into the checkout; the folder is kept when a
# target finds something and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
workers=${2:-4}
# One target for each source fuzz/<target>_fuzz.cpp (as fuzz/targets.cmake
# lists them).
targets=()
for source in fuzz/*_fuzz.cpp; do
    name=${source##*/}
    targets+=("${name%_fuzz.cpp}")
done

cmake --preset fuzz
cmake --build --preset fuzz

scratch=${FUZZ_SCRATCH:-$(mktemp -d "${TMPDIR:-/tmp}/spanrel-fuzz.XXXXXX")}
mkdir -p "$scratch"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=()
for target in "${targets[@]}"; do
    work="$scratch/$target"
    mkdir -p "$work/corpus" "$work/findings" "$work/tmp"
    # The fuzzer adds to the first corpus folder: a copy, so the checkout's
    # corpus changes only by hand.
    cp fuzz/corpus/"$target"/* "$work/corpus/"
    if [ -n "${FUZZ_SEED:-}" ]; then
        echo "== fuzzing $target for ${seconds}s from seed $FUZZ_SEED"
        how=(-seed="$FUZZ_SEED")
    else
        echo "== fuzzing $target for ${seconds}s with $workers workers"
        how=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
    fi
    status=0
    # Workers stopped at the end keep their temporary folders: in the scratch.
    (cd "$work" && TMPDIR="$work/tmp" "$OLDPWD/build/fuzz/fuzz/${target}_fuzz" "${how[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1024 \
        -print_final_stats=1 -artifact_prefix=findings/ corpus >fuzz.log 2>&1) || status=$?
    grep -E '^#[0-9]+: cov:|DONE|stat::' "$work/fuzz.log" | tail -n 3 || true
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
        echo "!! $target: finding (exit $status); log and inputs in $work"
        grep -E 'fuzz check failed|ERROR|SUMMARY' "$work/fuzz.log" | head -n 10 || true
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]} (see $scratch)"
    exit 1
fi
[ -n "${FUZZ_SCRATCH:-}" ] || rm -rf "$scratch"
echo "Fuzzing found nothing"
