#!/usr/bin/env bash
# Memory stays bounded however long a line is. Line file 1 is a FIFO fed with
# one edge line followed by 400 MB of NUL bytes (as from /dev/zero) and no line
# end; the tool reads it with its address space limited to 100 MiB, far less
# than the line. The run must be the one of the same edge line without the
# bytes after its sixth coordinate (tests/e2e/long_edge_line).
#
#   long_line.sh <spanrel binary> <work folder> <e2e folder> <limit applies: 1 or 0>
# Exit 77 (skipped) where the limit cannot be applied: a sanitizer build
# reserves far more address space than any such limit.
set -uo pipefail
tool=$(realpath "$1")
work=$2
expected=$(realpath "$3")/long_edge_line

if [ "${4:-1}" != 1 ]; then
    echo "skipped: this build reserves more address space than the limit"
    exit 77
fi
if ! command -v mkfifo >/dev/null || ! (ulimit -v 102400) 2>/dev/null; then
    echo "skipped: no FIFOs or no limit of the address space here"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
mkfifo l1.dat
printf '2 24 0 10 0 10 10 0\n' >l2.dat

# The generator blocks until the tool opens the FIFO; it ends when the tool
# closes it or when the stream is complete.
(
    printf '2 24 0 0 0 10 0 0'
    head -c 400000000 /dev/zero
) >l1.dat &
generator=$!

(
    ulimit -v 102400
    exec "$tool" l1.dat l2.dat s.dat
) </dev/null >stdout.txt 2>stderr.txt
status=$?
# Should the tool never have opened the FIFO, the generator is still waiting.
kill "$generator" 2>/dev/null
wait "$generator" 2>/dev/null

failed=0
if [ "$status" -ne 0 ]; then
    echo "exit code $status, expected 0"
    failed=1
fi
if [ -s stderr.txt ]; then
    echo "standard error is not empty:"
    cat stderr.txt
    failed=1
fi
if ! cmp -s stdout.txt "$expected/stdout.expected"; then
    echo "console transcript differs:"
    cat stdout.txt
    failed=1
fi
if ! cmp -s s.dat "$expected/s.dat.expected"; then
    echo "surface differs"
    failed=1
fi
rm -f l1.dat
exit $failed
