#!/usr/bin/env bash
# Measures whole runs of a spanrel binary on the line-input cases written by
# line_input_cases: instructions (valgrind's callgrind, where installed), wall
# time and peak memory (GNU time, where installed). Measures only; it never
# fails on a figure.
#
#   bench/line_input_measure.sh <spanrel binary> <line_input_cases binary> [work folder]
set -euo pipefail
tool=$(realpath "$1")
generator=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"
"$generator" .

printf '%-8s %15s %10s %12s\n' case instructions wall_s peak_KiB
for case in helix jitter circle; do
    instructions=-
    if command -v valgrind >/dev/null; then
        valgrind --tool=callgrind --callgrind-out-file=callgrind.$case.out \
            "$tool" ${case}1.dat ${case}2.dat ${case}_surface.dat </dev/null >/dev/null 2>callgrind.$case.log
        instructions=$(sed -n 's/^summary: //p' callgrind.$case.out)
    fi
    wall=- peak=-
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%e %M' -o time.$case.txt \
            "$tool" ${case}1.dat ${case}2.dat ${case}_surface.dat </dev/null >/dev/null
        read -r wall peak <time.$case.txt
    fi
    printf '%-8s %15s %10s %12s\n' "$case" "$instructions" "$wall" "$peak"
done
echo "surfaces and callgrind profiles in $work"
