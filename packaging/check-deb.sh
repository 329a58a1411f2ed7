#!/usr/bin/env bash
# Checks the Debian package as a user gets it: lintian finds no error, dpkg
# installs it, the manual pages render without warnings, the tool and the
# drop helper on the PATH span the installed example into the surface the
# end-to-end table expects, spanrel-curves lists and writes the chains of the
# installed part example as its end-to-end table expects, the one-file page
# is there and every link of the installed documents resolves. Removes the package again when it was not
# installed before.
# Usage: packaging/check-deb.sh [spanrel_<version>_<arch>.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
debs=(build/release/package/spanrel_*.deb)
deb=$(realpath "${1:-${debs[0]}}")

echo "lintian $(basename "$deb")"
lintian --fail-on error "$deb"

was_installed=no
if dpkg-query -W -f='${Status}' spanrel 2>/dev/null | grep -q 'install ok installed'; then
    was_installed=yes
fi
dpkg -i "$deb" >/dev/null
if [ $was_installed = no ]; then
    trap 'dpkg -r spanrel >/dev/null' EXIT
fi

for page in spanrel spanrel-curves spanrel-drop; do
    warnings=$(MANWIDTH=80 man --warnings "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "man $page warns:"
        echo "$warnings"
        exit 1
    fi
done

page=/usr/share/spanrel/spanrel.html
if [ ! -f $page ]; then
    echo "Debian package: $page missing"
    exit 1
fi
if ! cmp -s $page build/wasm/spanrel.html; then
    echo "Debian package: $page is not the built one-file page build/wasm/spanrel.html"
    exit 1
fi

# Every link of every installed document resolves where it is installed.
mapfile -t documents < <(dpkg -L spanrel | grep '\.md$')
python3 packaging/check-links.py "${documents[@]}"

scratch=$root/build/check-deb
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
cp /usr/share/doc/spanrel/examples/lower-arc.dat /usr/share/doc/spanrel/examples/upper-arc.dat .
expected=$root/tests/e2e/bundled_example
spanrel lower-arc.dat upper-arc.dat example.dat </dev/null >stdout
cmp stdout "$expected/stdout.expected"
cmp example.dat "$expected/example.dat.expected"
spanrel-drop lower-arc.dat upper-arc.dat </dev/null >drop-stdout
cmp lower-arc+upper-arc.dat <(
    printf '0 Surface lower-arc+upper-arc.dat created upon lower-arc.dat and upper-arc.dat\r\n'
    printf '0 Name: lower-arc+upper-arc.dat\r\n'
    tail -n +3 "$expected/example.dat.expected"
)
curves=$root/tests/e2e_curves
# The listing names the file as typed: a copy here, as the table's row has it.
cp /usr/share/doc/spanrel/examples/ringplate.dat .
spanrel-curves ringplate.dat >curves-list
cmp curves-list "$curves/ring_plate_list/stdout.expected"
spanrel-curves ringplate.dat 3 -o inner.dat
cmp inner.dat "$curves/ring_plate_chain/inner.dat.expected"
grep -q '^License: Expat' /usr/share/doc/spanrel/copyright
echo "Debian package: lintian clean, installs, manual pages render, examples run from the PATH, spanrel.html installed, documents' links resolve"
