#!/usr/bin/env bash
# Checks the Windows ZIP as a user gets it: it holds a stripped spanrel.exe,
# README.txt with CR LF line ends, the drop helper, the one-file page
# spanrel.html and the examples; then runs
# the whole end-to-end table against the exe from the ZIP under wine.
# Usage: packaging/windows/check-zip.sh [spanrel-<version>-windows-x64.zip]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
zip=$(realpath "${1:-$(ls build/windows-cross/package/spanrel-*-windows-x64.zip | head -n 1)}")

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
for name in spanrel.exe README.txt spanrel-drop.cmd spanrel.html; do
    [ -f "$top/$name" ] || fail "$name missing"
done
for example in examples/*.dat; do
    cmp -s "$example" "$top/$example" || fail "$example missing or different"
done
if x86_64-w64-mingw32-nm "$top/spanrel.exe" 2>&1 | grep -qv 'no symbols'; then
    fail "spanrel.exe is not stripped"
fi
# Every line of the README and of the drop helper ends in CR LF.
for name in README.txt spanrel-drop.cmd; do
    if grep -qv $'\r$' "$top/$name"; then
        fail "$name does not end every line with CR LF"
    fi
done
cmp -s build/wasm/spanrel.html "$top/spanrel.html" || fail "spanrel.html is not the built one-file page"
[ $failures -eq 0 ] || exit 1
echo "Windows ZIP: $(basename "$zip") holds a stripped spanrel.exe, README.txt, the drop helper, spanrel.html and the examples"

bash packaging/windows/wine-e2e.sh "$top/spanrel.exe"

# The drop helper as Explorer runs it: full Windows paths, a folder with a
# space, the window held open by pause (fed one key here).
export WINEPREFIX=${WINEPREFIX:-$root/build/wine-e2e/prefix} WINEDEBUG=-all
parts="$unpacked/my parts"
mkdir -p "$parts"
cp examples/lower-arc.dat examples/upper-arc.dat "$parts/"
helper=$(winepath -w "$top/spanrel-drop.cmd")
first=$(winepath -w "$parts/lower-arc.dat")
second=$(winepath -w "$parts/upper-arc.dat")
# The surface below its header: what the tool writes for the bundled example.
body() { tail -n +4 "$1"; }
for surface in lower-arc+upper-arc.dat lower-arc+upper-arc-2.dat; do
    echo | wine cmd /c "$helper" "$first" "$second" >"$unpacked/drop.log" 2>&1 ||
        fail "drop helper: exit code $? for two files"
    cmp -s <(body "$parts/$surface") <(body tests/e2e/bundled_example/example.dat.expected) ||
        fail "drop helper: $surface missing or not the example's surface"
done
if echo | wine cmd /c "$helper" "$first" >"$unpacked/drop.log" 2>&1; then
    fail "drop helper: exit code 0 for one file"
fi
grep -q 'drop exactly two line files (the two curves), not 1\.' "$unpacked/drop.log" ||
    fail "drop helper: no explanation for one file"
[ $failures -eq 0 ] || exit 1
echo "Windows drop helper: spans two dropped files beside the first, never over a taken name"
