#!/bin/sh
# Two runs writing one surface file at the same time, pair after pair: after
# each pair the file must hold one run's complete output, both runs must
# succeed, and no temporary file may be left in the folder.
# Usage: concurrent_runs.sh <tool> <work folder> [pairs]
set -eu
tool=$1
work=$2
pairs=${3:-50}

rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
    echo "pair $pair: $*" >&2
    exit 1
}

# Two different surfaces of over a hundred kilobytes each, so that the two
# writers overlap in time.
printf '2 24 0 0 0 500 0 0\n' >a1.dat
printf '2 24 0 10 5 500 10 0\n' >a2.dat
printf '2 24 0 0 0 0 0 300\n2 24 0 0 300 200 0 300\n' >b1.dat
printf '2 24 40 20 0 40 20 320\n' >b2.dat
run_a() { "$tool" -l 0.25 a1.dat a2.dat s.dat </dev/null >a.log; }
run_b() { "$tool" -s -l 0.3 b1.dat b2.dat s.dat </dev/null >b.log; }

# Each run's output alone.
pair=0
run_a || fail "run A alone failed"
mv s.dat expected_a.dat
run_b || fail "run B alone failed"
mv s.dat expected_b.dat
if cmp -s expected_a.dat expected_b.dat; then
    fail "the two runs give the same surface"
fi

while [ "$pair" -lt "$pairs" ]; do
    pair=$((pair + 1))
    # Alternate which run starts first.
    if [ $((pair % 2)) -eq 0 ]; then
        run_a & first=$!
        run_b & second=$!
    else
        run_b & first=$!
        run_a & second=$!
    fi
    wait "$first" || fail "a run exited with code $?"
    wait "$second" || fail "a run exited with code $?"
    if ! cmp -s s.dat expected_a.dat && ! cmp -s s.dat expected_b.dat; then
        fail "the surface file is neither run's output ($(wc -c <s.dat) bytes)"
    fi
    for left in spanrel-*.tmp; do
        if [ -e "$left" ]; then
            fail "temporary file $left left behind"
        fi
    done
done
echo "$pairs pairs: every surface file was one run's complete output"
