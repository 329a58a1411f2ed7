#!/bin/sh
# Spans the surface between two dropped line files: runs spanrel on them and
# writes a new surface file beside the first one, named after both
# (lower-arc+upper-arc.dat), adding a number when that name is taken
# (lower-arc+upper-arc-2.dat). An existing file is never overwritten: the name
# is claimed by creating the file exclusively before the tool runs. When the
# standard input is a terminal, waits for Enter so that a window opened for
# the drop stays open. The exit code is the tool's, or 1 for a wrong count.
set -u

# Waits for Enter when a person is watching, then ends with code $1.
finish() {
    if [ -t 0 ]; then
        printf 'Press <Enter> to close this window'
        read -r _ || true
    fi
    exit "$1"
}

if [ $# -ne 2 ]; then
    echo "spanrel-drop: drop exactly two line files (the two curves), not $#."
    finish 1
fi

# The tool beside this script first (an unpacked build or a package's bin/),
# then the one on the PATH.
here=$(dirname -- "$0")
if [ -x "$here/spanrel" ]; then
    tool=$here/spanrel
else
    tool=spanrel
fi

base_name() {
    name=$(basename -- "$1")
    printf '%s' "${name%.*}"
}
# Beside the first file; a name typed without a folder stays without one.
case $1 in
*/*) stem="$(dirname -- "$1")/" ;;
*) stem= ;;
esac
stem="$stem$(base_name "$1")+$(base_name "$2")"

# noclobber makes the redirection fail when the file exists, so two drops at
# once never pick the same name.
surface="$stem.dat"
number=1
while ! (set -C; : >"$surface") 2>/dev/null; do
    number=$((number + 1))
    if [ $number -gt 1000 ]; then
        echo "spanrel-drop: can't create a new file beside $1."
        finish 2
    fi
    surface="$stem-$number.dat"
done

"$tool" "$1" "$2" "$surface" </dev/null
status=$?
echo
if [ $status -eq 0 ]; then
    echo "Surface written to $surface"
else
    # Leave nothing behind but what the tool wrote: the claimed file goes when
    # it is still empty.
    [ -s "$surface" ] || rm -f -- "$surface"
    echo "spanrel ended with exit code $status; no surface written."
fi
finish $status
