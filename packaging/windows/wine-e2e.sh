#!/usr/bin/env bash
# Runs every row of the end-to-end tables (tests/e2e/*.cases) against the
# cross-compiled spanrel.exe under wine, with the console's CR LF read as LF:
# each row must give the same exit code, console and surface bytes as on
# Linux. Rows marked "not-windows: <reason>" are skipped and listed.
#
# Usage: packaging/windows/wine-e2e.sh [spanrel.exe]
#   default build/windows-cross/spanrel.exe. The wine prefix and the working
#   folders go under build/wine-e2e/ (WINEPREFIX, when set, is used instead).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

exe=$(realpath "${1:-build/windows-cross/spanrel.exe}")
scratch=$root/build/wine-e2e
work=$scratch/work
export WINEPREFIX=${WINEPREFIX:-$scratch/prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$work"
mkdir -p "$work" "$WINEPREFIX"

# One wine server for all the runs; a fresh prefix prints its set-up on
# standard error, so it is set up here, before the first case.
wineserver -p
trap 'wineserver -k || true' EXIT
wineboot -i >/dev/null 2>&1

# One line per case to run: <table file> <case>.
jobs=$work/jobs
: >"$jobs"
skipped=()
for table in tests/e2e/*.cases; do
    while IFS= read -r row || [ -n "$row" ]; do
        case $row in '' | '#'* | [[:space:]]*) continue ;; esac
        name=${row%%[[:space:]]*}
        if [[ $row =~ [[:space:]]#.*not-windows:[[:space:]]*(.*)$ ]]; then
            skipped+=("$name: ${BASH_REMATCH[1]}")
            continue
        fi
        printf '%s %s\n' "$table" "$name" >>"$jobs"
    done <"$table"
done

# Each case writes its log; a failed one leaves <case>.failed beside it, one
# whose set-up cannot be made here <case>.skipped.
run_one() {
    local table=$1 name=$2
    if ! cmake -DSPANREL="$exe" -DRUNNER=wine -DNORMALISE_CRLF=ON \
        -DE2E_DIR="$root/tests/e2e" -DCASES="$root/$table" -DCASE="$name" \
        -DWORK_ROOT="$work/cases" -P "$root/tests/e2e/run_case.cmake" \
        >"$work/$name.log" 2>&1; then
        touch "$work/$name.failed"
    elif grep -q '^e2e case skipped' "$work/$name.log"; then
        touch "$work/$name.skipped"
    fi
}
export -f run_one
export exe root work
# shellcheck disable=SC2016 # $0 and $1 are the child shell's, from xargs
xargs -P "${WINE_E2E_JOBS:-4}" -L 1 bash -c 'run_one "$0" "$1"' <"$jobs"

total=$(wc -l <"$jobs")
failed=0
for marker in "$work"/*.failed; do
    [ -e "$marker" ] || continue
    name=$(basename "$marker" .failed)
    echo "FAILED under wine: $name"
    cat "$work/$name.log"
    failed=$((failed + 1))
done
for line in "${skipped[@]}"; do
    echo "skipped (not-windows) $line"
done
not_made=0
for marker in "$work"/*.skipped; do
    [ -e "$marker" ] || continue
    name=$(basename "$marker" .skipped)
    echo "skipped (set-up not possible here) $name: $(grep -m 1 '^e2e case skipped' "$work/$name.log")"
    not_made=$((not_made + 1))
done
echo "wine end-to-end: $((total - failed - not_made)) of $total cases passed, $not_made could not be set up, ${#skipped[@]} not for Windows"
[ "$failed" -eq 0 ]
