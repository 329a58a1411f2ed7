#!/usr/bin/env bash
# The README's table of examples runs as written: each command of the table,
# run from the top of a checkout after the set-up (the tool in build/release,
# the examples in examples/), ends with exit code 0 and writes the surface the
# end-to-end row of that example expects, below the header lines that name
# the files.
# Usage: readme_examples.sh <spanrel> <source folder> <work folder>
set -euo pipefail
tool=$1
source=$2
work=$3

rm -rf "$work"
mkdir -p "$work/build/release"
cp -r "$source/examples" "$work/"
ln -s "$tool" "$work/build/release/spanrel"
cd "$work"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The table's rows begin with a picture; the command is the third column.
mapfile -t commands < <(grep '^| !\[' "$source/README.md" | awk -F'|' '{print $4}' | sed -n "s/^ *\`\(.*\)\` *\$/\1/p")
[ ${#commands[@]} -ge 4 ] || fail "found ${#commands[@]} commands in the README's table of examples"
for command in "${commands[@]}"; do
    read -ra words <<<"$command"
    "${words[@]}" </dev/null >stdout 2>stderr || fail "'$command': exit code $?"
    surface=${words[-1]}
    # The end-to-end row with the same options and file names, folders left out.
    row_words=()
    for word in "${words[@]:1}"; do
        row_words+=("$(basename -- "$word")")
    done
    row=$(grep -E "^[a-z_]+ +0 +${row_words[*]}( |$)" "$source/tests/e2e/examples.cases" | awk '{print $1}')
    if [ -z "$row" ]; then
        fail "'$command': no end-to-end row runs it"
    elif ! cmp -s <(tail -n +3 "$surface") \
        <(tail -n +3 "$source/tests/e2e/$row/$(basename -- "$surface").expected"); then
        fail "'$command': $surface is not the surface of row $row"
    fi
done
[ $failures -eq 0 ] || exit 1
echo "README examples: ${#commands[@]} commands run as written"
