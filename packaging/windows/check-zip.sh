#!/usr/bin/env bash
# Checks the Windows ZIP as a user gets it: it holds a stripped spanrel.exe,
# README.txt with CR LF line ends, the drop helper and the examples; then runs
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
for name in spanrel.exe README.txt spanrel-drop.cmd; do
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
[ $failures -eq 0 ] || exit 1
echo "Windows ZIP: $(basename "$zip") holds a stripped spanrel.exe, README.txt, the drop helper and the examples"

bash packaging/windows/wine-e2e.sh "$top/spanrel.exe"
