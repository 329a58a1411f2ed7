#!/usr/bin/env bash
# The console shows the lines of each phase when the phase ends, not only at
# the end of the run. Line file 2 is a named pipe held open by this script, so
# the tool waits on it twice: while opening it (the banner must show) and
# while reading it (line file 1's lines must show).
# Usage: console_flush.sh <tool> <work folder>, with SPANREL_VERSION the
# project's version, which the banner shows.
set -eu
tool=$1
work=$2

rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf '2 24 0 0 0 10 0 0\n2 24 20 0 0 10 0 0\n' >l1.dat
mkfifo l2.dat console

"$tool" l1.dat l2.dat s.dat </dev/null >console &
tool_pid=$!
trap 'kill "$tool_pid" 2>/dev/null || true' EXIT
exec 3<console

# Reads exactly as many characters as `expected` holds and compares them; the
# time limit only keeps a tool that never shows them from hanging the test.
expect_console() {
    local expected=$1 what=$2 shown=""
    if ! IFS= read -r -t 30 -N "${#expected}" -u 3 shown; then
        echo "the console did not show $what; it showed:" >&2
        printf '%s\n' "$shown" >&2
        exit 1
    fi
    if [ "$shown" != "$expected" ]; then
        printf 'the console showed, for %s:\n%s\n' "$what" "$shown" >&2
        exit 1
    fi
}

expect_console $'\nLdraw Spanrel v'"${SPANREL_VERSION:?the project version}"$' - by Ebrin\n-----------------------------\n' \
    "the banner while line file 2 is being opened"
exec 4>l2.dat
expect_console $'\nRead Line File 1...\n2 Lines in Line file 1\n' \
    "line file 1's lines while line file 2 is being read"
printf '2 24 0 10 0 10 10 5\n2 24 10 10 5 20 10 0\n' >&4
exec 4>&-
expect_console $'\nRead Line File 2...\n2 Lines in Line file 2\n\nCreating Triangles\n' \
    "the rest of the run"
wait "$tool_pid" || {
    echo "the tool exited with code $?" >&2
    exit 1
}
trap - EXIT
echo "the console showed each phase's lines as the phase ended"
