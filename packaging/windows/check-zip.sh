#!/usr/bin/env bash
# Checks the Windows ZIP as a user gets it: it holds stripped spanrel.exe,
# spanrel-curves.exe and spanrel-drop.exe, README.txt and LICENSE.txt with
# CR LF line ends, the one-file page spanrel.html and the examples, and every
# file README.txt names; then runs the whole end-to-end table against the exe
# from the ZIP under wine, the drop helper on names a batch file would
# misread, and spanrel-curves.exe on the part example.
# Usage: packaging/windows/check-zip.sh [spanrel-<version>-windows-x64.zip]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
zips=(build/windows-cross/package/spanrel-*-windows-x64.zip)
zip=$(realpath "${1:-${zips[0]}}")

unpacked=$root/build/check-zip
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
top=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)

failures=0
fail() {
    echo "ZIP: $*"
    failures=$((failures + 1))
}
for name in spanrel.exe spanrel-curves.exe spanrel-drop.exe README.txt LICENSE.txt spanrel.html; do
    [ -f "$top/$name" ] || fail "$name missing"
done
for example in examples/*.dat; do
    cmp -s "$example" "$top/$example" || fail "$example missing or different"
done
for name in spanrel.exe spanrel-curves.exe spanrel-drop.exe; do
    if x86_64-w64-mingw32-nm "$top/$name" 2>&1 | grep -qv 'no symbols'; then
        fail "$name is not stripped"
    fi
done
# Every line of the README and the licence ends in CR LF.
for name in README.txt LICENSE.txt; do
    if grep -qv $'\r$' "$top/$name"; then
        fail "$name does not end every line with CR LF"
    fi
done
cmp -s build/wasm/spanrel.html "$top/spanrel.html" || fail "spanrel.html is not the built one-file page"
# Every file README.txt names, and every line file its commands read, is there.
python3 packaging/check-links.py "$top/README.txt" || fail "README.txt names files the ZIP lacks"
[ $failures -eq 0 ] || exit 1
echo "Windows ZIP: $(basename "$zip") holds stripped spanrel.exe, spanrel-curves.exe and spanrel-drop.exe, README.txt, LICENSE.txt, spanrel.html and the examples"

bash packaging/windows/wine-e2e.sh "$top/spanrel.exe"

# The drop helper as Explorer runs it: a program, so the dropped names arrive
# as its arguments with no batch parsing. First names that a batch file would
# read as syntax, spaces and names outside the code page, typed without a
# folder: each surface must hold the very bytes the Linux tool writes for
# those names (the bundled example's surface under a header naming them).
export WINEPREFIX=${WINEPREFIX:-$root/build/wine-e2e/prefix} WINEDEBUG=-all
helper=$top/spanrel-drop.exe
# linux_surface <surface> <line file 1> <line file 2>: the bytes spanrel on
# Linux writes for the bundled example under these names.
linux_surface() {
    printf '0 Surface %s created upon %s and %s\r\n0 Name: %s\r\n' "$1" "$2" "$3" "$1"
    tail -n +3 tests/e2e/bundled_example/example.dat.expected
}
names="$unpacked/names"
mkdir -p "$names"
pairs=('a&b.dat|x^y.dat' '100% arc.dat|!bang.dat' 'lower arc.dat|upper (2).dat' 'ring é中.dat|ü ß.dat')
for pair in "${pairs[@]}"; do
    first=${pair%|*}
    second=${pair#*|}
    cp examples/lower-arc.dat "$names/$first"
    cp examples/upper-arc.dat "$names/$second"
    surface="${first%.dat}+${second%.dat}.dat"
    (cd "$names" && wine "$helper" "$first" "$second" </dev/null >"$unpacked/drop.log" 2>&1) ||
        fail "drop helper: exit code $? for $first and $second"
    tr -d '\r' <"$unpacked/drop.log" | grep -qxF "Surface written to $surface" ||
        fail "drop helper: does not name $surface: $(tail -n 1 "$unpacked/drop.log")"
    cmp -s "$names/$surface" <(linux_surface "$surface" "$first" "$second") ||
        fail "drop helper: $surface missing or not the bytes Linux writes"
done

# Full Windows paths in a folder with a space, as Explorer passes them: the
# surface lands beside the first file, then under -2.
parts="$unpacked/my parts"
mkdir -p "$parts"
cp examples/lower-arc.dat examples/upper-arc.dat "$parts/"
first=$(winepath -w "$parts/lower-arc.dat")
second=$(winepath -w "$parts/upper-arc.dat")
# The surface below its header lines, which name the files.
body() { tail -n +3 "$1"; }
for surface in lower-arc+upper-arc.dat lower-arc+upper-arc-2.dat; do
    wine "$helper" "$first" "$second" </dev/null >"$unpacked/drop.log" 2>&1 ||
        fail "drop helper: exit code $? for two full paths"
    cmp -s <(body "$parts/$surface") <(body tests/e2e/bundled_example/example.dat.expected) ||
        fail "drop helper: $surface missing or not the example's surface"
done
if wine "$helper" "$first" </dev/null >"$unpacked/drop.log" 2>&1; then
    fail "drop helper: exit code 0 for one file"
fi
grep -q 'drop exactly two line files (the two curves), not 1\.' "$unpacked/drop.log" ||
    fail "drop helper: no explanation for one file"

# Four drops at once: four names, each holding one complete surface, nothing
# else left behind.
many="$unpacked/many"
mkdir -p "$many"
cp examples/lower-arc.dat examples/upper-arc.dat "$many/"
pids=()
for k in 1 2 3 4; do
    wine "$helper" "$(winepath -w "$many/lower-arc.dat")" "$(winepath -w "$many/upper-arc.dat")" \
        </dev/null >"$unpacked/drop-$k.log" 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || fail "drop helper: a drop of four at once ended with exit code $?"
done
for surface in lower-arc+upper-arc.dat lower-arc+upper-arc-2.dat lower-arc+upper-arc-3.dat \
    lower-arc+upper-arc-4.dat; do
    cmp -s <(body "$many/$surface") <(body tests/e2e/bundled_example/example.dat.expected) ||
        fail "drop helper: four drops at once: $surface missing or not one surface"
done
[ "$(find "$many" -type f | wc -l)" = 6 ] || fail "drop helper: four drops made $(ls "$many")"
[ $failures -eq 0 ] || exit 1
echo "Windows drop helper: spans two dropped files beside the first, never over a taken name, any characters in the names"

# spanrel-curves.exe on the part example, and on a
# name outside the code page (the wide command line).
curves=tests/e2e_curves
# The listing names the file as typed: run in examples\, as the table's row has it.
(cd "$top/examples" && wine "$top/spanrel-curves.exe" ringplate.dat >"$unpacked/curves-list" 2>"$unpacked/curves.log") ||
    fail "spanrel-curves.exe: exit code $? listing the part example"
cmp -s "$unpacked/curves-list" "$curves/ring_plate_list/stdout.expected" ||
    fail "spanrel-curves.exe: the chains of examples\ringplate.dat differ"
cp examples/ringplate.dat "$parts/ring plate é中.dat"
(cd "$parts" && wine "$(winepath -w "$top/spanrel-curves.exe")" 'ring plate é中.dat' 3 \
    -o 'inner é中.dat' </dev/null >/dev/null 2>"$unpacked/curves.log") ||
    fail "spanrel-curves.exe: exit code $? writing a chain of a file named outside the code page"
grep -q $'^0 chain 3 of ring plate é中.dat, by spanrel-curves\r$' "$parts/inner é中.dat" ||
    fail "spanrel-curves.exe: the line file does not name its source as typed"
compgen -G "$parts/spanrel-*.tmp" >/dev/null && fail "spanrel-curves.exe: -o left a temporary file"
cmp -s <(tail -n +2 "$parts/inner é中.dat") <(tail -n +2 "$curves/ring_plate_chain/inner.dat.expected") ||
    fail "spanrel-curves.exe: chain 3 differs from the end-to-end table's (CR LF written as they are)"
[ $failures -eq 0 ] || exit 1
echo "Windows spanrel-curves.exe: lists and writes the part example's chains with -o, also for wide file names"

# Ctrl+C while the tool waits on line file 2 (a named pipe held open): wine
# hands SIGINT to the console handler, which removes the temporary file.
interrupt="$unpacked/interrupt"
mkdir -p "$interrupt"
cp tests/e2e/common/l1.dat "$interrupt/"
printf '0 the old surface\r\n' >"$interrupt/s.dat"
cp "$interrupt/s.dat" "$interrupt/old.dat"
mkfifo "$interrupt/pipe2.dat"
(cd "$interrupt" && exec wine "$top/spanrel.exe" l1.dat pipe2.dat s.dat </dev/null >/dev/null 2>&1) &
wine_pid=$!
exec 4>"$interrupt/pipe2.dat"
made=0
for _ in $(seq 1 200); do
    if compgen -G "$interrupt/spanrel-*.tmp" >/dev/null; then
        made=1
        break
    fi
    sleep 0.05
done
[ $made = 1 ] || fail "Ctrl+C: the tool made no temporary file"
for pid in $(pgrep -f "spanrel.exe l1.dat pipe2.dat s.dat"); do
    kill -INT "$pid"
done
for _ in $(seq 1 200); do
    compgen -G "$interrupt/spanrel-*.tmp" >/dev/null || break
    sleep 0.05
done
exec 4>&-
wait "$wine_pid" || true
! compgen -G "$interrupt/spanrel-*.tmp" >/dev/null || fail "Ctrl+C left a temporary file"
cmp -s "$interrupt/s.dat" "$interrupt/old.dat" || fail "Ctrl+C changed the old surface"
[ $failures -eq 0 ] || exit 1
echo "Windows Ctrl+C: the temporary file is removed, the old surface kept"
