#!/bin/sh
# Checks the drop helper against the built tool: the surface lands beside the
# first file under both names and holds what the tool writes for that name,
# taken names get a number and stay untouched, wrong counts and failed runs
# leave no file behind.
# Usage: drop_helper_test.sh <spanrel> <spanrel-drop> <examples folder> <scratch folder>
set -u
tool=$1
helper=$2
examples=$3
scratch=$4

rm -rf "$scratch"
mkdir -p "$scratch/bin" "$scratch/reference" "$scratch/parts/curved panel"
# The helper runs the spanrel beside it.
cp "$helper" "$scratch/bin/spanrel-drop"
ln -s "$tool" "$scratch/bin/spanrel"
drop=$scratch/bin/spanrel-drop
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect_file <path> <reference path>: the file exists with the reference's bytes.
expect_file() {
    if [ ! -f "$1" ]; then
        fail "$1 missing"
    elif ! cmp -s "$1" "$2"; then
        fail "$1 differs from $2"
    fi
}

# The surface the tool itself writes for these names, run in <folder>.
reference() {
    (cd "$1" && "$tool" "$2" "$3" "$4" </dev/null >/dev/null)
}

cd "$scratch/parts" || exit 1
cp "$examples/lower-arc.dat" "$examples/upper-arc.dat" .
cp "$examples/lower-arc.dat" "curved panel/front edge.dat"
cp "$examples/lower-arc.dat" "$examples/upper-arc.dat" "$scratch/reference/"
reference "$scratch/reference" lower-arc.dat upper-arc.dat lower-arc+upper-arc.dat
reference "$scratch/reference" lower-arc.dat upper-arc.dat lower-arc+upper-arc-2.dat
reference "$scratch/reference" lower-arc.dat upper-arc.dat lower-arc+upper-arc-4.dat
# The surface below its two header lines, which name the files.
tail -n +3 "$scratch/reference/lower-arc+upper-arc.dat" >"$scratch/body.dat"

# Two files in the current folder: the name carries no folder, as typed.
output=$("$drop" lower-arc.dat upper-arc.dat </dev/null)
status=$?
[ $status -eq 0 ] || fail "first drop: exit code $status"
expect_file lower-arc+upper-arc.dat "$scratch/reference/lower-arc+upper-arc.dat"
last=$(printf '%s\n' "$output" | tail -n 1)
[ "$last" = "Surface written to lower-arc+upper-arc.dat" ] || fail "first drop ends with: $last"

# The name is taken: -2; a taken -3 is skipped and keeps its bytes.
"$drop" lower-arc.dat upper-arc.dat </dev/null >/dev/null || fail "second drop failed"
expect_file lower-arc+upper-arc.dat "$scratch/reference/lower-arc+upper-arc.dat"
expect_file lower-arc+upper-arc-2.dat "$scratch/reference/lower-arc+upper-arc-2.dat"
printf 'mine\n' >lower-arc+upper-arc-3.dat
"$drop" lower-arc.dat upper-arc.dat </dev/null >/dev/null || fail "third drop failed"
[ "$(cat lower-arc+upper-arc-3.dat)" = mine ] || fail "a taken name was overwritten"
expect_file lower-arc+upper-arc-4.dat "$scratch/reference/lower-arc+upper-arc-4.dat"

# The surface goes beside the first file, whose folder and name may hold spaces.
"$drop" "curved panel/front edge.dat" "$scratch/parts/upper-arc.dat" </dev/null >/dev/null ||
    fail "drop with spaces failed"
[ -f "curved panel/front edge+upper-arc.dat" ] || fail "surface not beside the first file"

# Wrong counts: one line of explanation, exit code 1, no new file.
before=$(find . | sort)
for count in 0 1 3; do
    set --
    i=0
    while [ $i -lt $count ]; do
        set -- "$@" lower-arc.dat
        i=$((i + 1))
    done
    output=$("$drop" "$@" </dev/null)
    status=$?
    [ $status -eq 1 ] || fail "$count files: exit code $status"
    expected="spanrel-drop: drop exactly two line files (the two curves), not $count."
    [ "$output" = "$expected" ] || fail "$count files: said '$output'"
done
[ "$(find . | sort)" = "$before" ] || fail "a wrong count left a file"

# A run that fails leaves no claimed file behind and passes the exit code on.
"$drop" lower-arc.dat missing.dat </dev/null >/dev/null
status=$?
[ $status -eq 2 ] || fail "missing line file: exit code $status"
[ ! -e lower-arc+missing.dat ] || fail "a failed run left lower-arc+missing.dat"

# Names with what a shell or cmd.exe could read as syntax: & ^ % ! ( ) $ ' ;
odd="odd & ^ % ! (parts)"
mkdir -p "$odd"
cp "$examples/lower-arc.dat" "$odd/low a&b^c%d%!e\$f'g;h.dat"
cp "$examples/upper-arc.dat" "$odd/up (2) 100%.dat"
"$drop" "$odd/low a&b^c%d%!e\$f'g;h.dat" "$odd/up (2) 100%.dat" </dev/null >/dev/null ||
    fail "drop of odd names failed"
odd_surface="$odd/low a&b^c%d%!e\$f'g;h+up (2) 100%.dat"
if [ ! -f "$odd_surface" ]; then
    fail "no surface for odd names: $(ls "$odd")"
else
    tail -n +3 "$odd_surface" | cmp -s - "$scratch/body.dat" ||
        fail "the surface for odd names is not the tool's"
fi

# The names Windows users drop, typed without a folder: each surface holds the
# very bytes the tool writes under those names (the Windows build is checked
# against the same pairs under wine by packaging/windows/check-zip.sh).
mkdir names "$scratch/reference/names"
for pair in 'a&b.dat|x^y.dat' '100% arc.dat|!bang.dat' 'lower arc.dat|upper (2).dat' 'ring é中.dat|ü ß.dat'; do
    first=${pair%|*}
    second=${pair#*|}
    surface="${first%.dat}+${second%.dat}.dat"
    for folder in names "$scratch/reference/names"; do
        cp "$examples/lower-arc.dat" "$folder/$first"
        cp "$examples/upper-arc.dat" "$folder/$second"
    done
    reference "$scratch/reference/names" "$first" "$second" "$surface"
    (cd names && "$drop" "$first" "$second" </dev/null >/dev/null) || fail "drop of $first and $second failed"
    expect_file "names/$surface" "$scratch/reference/names/$surface"
done

# At a terminal it waits for Enter before it ends.
if command -v script >/dev/null; then
    output=$(printf '\n' | script -qec "'$drop' names/a\&b.dat names/x^y.dat" /dev/null)
    status=$?
    [ $status -eq 0 ] || fail "drop at a terminal: exit code $status"
    case $output in
    *"Press <Enter> to close this window"*) ;;
    *) fail "drop at a terminal: no prompt in: $output" ;;
    esac
    [ -f "names/a&b+x^y-2.dat" ] || fail "drop at a terminal: no surface a&b+x^y-2.dat"
fi

# Four drops at once take four names, each holding one complete surface.
mkdir many
cp lower-arc.dat upper-arc.dat many/
for _ in 1 2 3 4; do
    "$drop" many/lower-arc.dat many/upper-arc.dat </dev/null >/dev/null &
done
wait
for surface in lower-arc+upper-arc.dat lower-arc+upper-arc-2.dat lower-arc+upper-arc-3.dat \
    lower-arc+upper-arc-4.dat; do
    if [ ! -f "many/$surface" ]; then
        fail "four drops at once: many/$surface missing"
    else
        tail -n +3 "many/$surface" | cmp -s - "$scratch/body.dat" ||
            fail "four drops at once: many/$surface is not one complete surface"
    fi
done
[ "$(find many -type f | wc -l)" -eq 6 ] || fail "four drops at once made: $(ls many)"

[ $failures -eq 0 ] || exit 1
echo "drop helper: all checks passed"
