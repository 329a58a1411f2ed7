#!/usr/bin/env bash
# Runs of spanrel-curves made to go wrong: a surface over the size cap, the
# text of all files read over the budget, a file that becomes shorter or
# fails while read (a preloaded library makes the fault), and memory: lines
# counted before they are kept, one sub-file under many names read once, and
# too little memory for the edges. Every case checks the exit code, the
# message, that the old output file (-o) holds its bytes, that no input
# changed and that no spanrel-*.tmp is left.
#
#   curves_fault_runs.sh <spanrel-curves> <read fault library or -> <work folder> <case>
#   curves_fault_runs.sh --list      the cases, one a line
# Exit 77 (skipped) where this machine cannot make the fault.
set -uo pipefail

cases=(surface_over_cap text_over_budget file_shrinking_while_read lines_counted_before_kept
    one_sub_file_under_many_names not_enough_memory)
# shellcheck source=tests/faults/fault_helpers.sh
. "$(dirname "${BASH_SOURCE[0]}")/fault_helpers.sh"
list_cases_if_asked "$@"

tool=$(realpath "$1")
shim=$2
work=$3
case_name=$4
[ "$shim" = - ] || shim=$(realpath "$shim")

enter_fresh_work

# A part of two chains, a sub-file drawing one of them, and a surface.
printf '0 a part\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\r\n2 24 0 5 0 10 5 0\r\n' >part.dat
printf '2 24 0 0 0 10 0 0\r\n' >sub.dat
printf '0 Surface\r\n3 16 0 0 0 10 0 0 10 5 0\r\n0\r\n' >surface.dat
# The old output every failing run must leave as it is.
printf '0 the old line file\r\n2 24 1 1 1 2 2 2\r\n' >old.dat
cp old.dat out.dat
# Checksums of the inputs, compared after every run.
sum_inputs() {
    find . -maxdepth 1 -name '*.dat' ! -name out.dat -size -2M -exec md5sum {} + | sort
}
sum_inputs >inputs.before

# The old output kept, the inputs unchanged, no temporary file.
expect_kept() {
    cmp -s out.dat old.dat || fail "out.dat does not hold its old bytes ($1)"
    sum_inputs >inputs.after
    cmp -s inputs.before inputs.after || fail "an input changed ($1)"
    local left
    left=$(find "$work" -name 'spanrel-*.tmp' 2>/dev/null)
    [ -z "$left" ] || fail "temporary files left behind ($1): $left"
}
# run <expected exit> <expected standard error> <arguments...>: a run with
# -o out.dat whose standard output stays empty.
run() {
    local want=$1 message=$2
    shift 2
    sum_inputs >inputs.before
    "$tool" -o out.dat "$@" </dev/null >stdout.txt 2>stderr.txt
    expect_status $? "$want"
    expect_text stdout.txt "" "standard output ($*)"
    expect_text stderr.txt "$message" "standard error ($*)"
    expect_kept "$*"
}
# A file of `size` bytes of comment lines of 1000 bytes.
comment_file() {
    local line
    line="0 $(head -c 997 /dev/zero | tr '\0' 'x')"
    yes "$line" | head -c "$2" >"$1"
}

case $case_name in
surface_over_cap)
    # Cut at the cap before: now refused before a byte of it is read.
    truncate -s 300M big.dat || skip "cannot make a sparse file"
    run 3 $'spanrel-curves: big.dat is larger than 268435456 bytes\n' --part big.dat part.dat 1
    rm -f big.dat
    ;;
text_over_budget)
    # 150 MiB in a sub-file, then a surface of 120 MiB: together over the
    # 256 MiB that all files read may hold.
    comment_file huge.dat 157286400
    printf '\r\n2 24 0 0 0 1 0 0\r\n' >>huge.dat
    printf '1 16 0 0 0 1 0 0 0 1 0 0 0 1 huge.dat\r\n' >budget.dat
    truncate -s 120M s120.dat || skip "cannot make a sparse file"
    run 3 $'spanrel-curves: s120.dat would bring the files read to more than 268435456 bytes\n' \
        --part s120.dat budget.dat 1
    rm -f huge.dat s120.dat
    ;;
file_shrinking_while_read)
    [ "$shim" != - ] || skip "no read fault library in this build"
    [ -r /proc/self/fd/0 ] || skip "no /proc to name a descriptor's file"
    # The part file, a sub-file and the surface each cut to 10 bytes after
    # their first 10 have been read, or failing there with a read error.
    sum_inputs >inputs.before
    for row in 'part.dat|truncate|spanrel-curves: part.dat: File became shorter while being read' \
        'sub.dat|truncate|spanrel-curves: part.dat line 2: cannot read sub-file sub.dat: File became shorter while being read' \
        'surface.dat|truncate|spanrel-curves: surface.dat: File became shorter while being read' \
        'sub.dat|eio|spanrel-curves: part.dat line 2: cannot read sub-file sub.dat: Input/output error'; do
        IFS='|' read -r file kind message <<<"$row"
        cp "$file" saved.dat
        SPANREL_FAULT_FILE=$file SPANREL_FAULT_AFTER=10 SPANREL_FAULT_KIND=$kind \
            LD_PRELOAD=$shim "$tool" -o out.dat --part surface.dat part.dat 1 2 \
            </dev/null >stdout.txt 2>stderr.txt
        expect_status $? 2
        expect_text stderr.txt "$message"$'\n' "standard error ($file, $kind)"
        mv saved.dat "$file"
        expect_kept "$file, $kind"
    done
    ;;
lines_counted_before_kept)
    [ "${SPANREL_SANITIZED:-0}" = 0 ] || skip "a sanitizer build reserves more address space"
    (ulimit -v 400000) 2>/dev/null || skip "no limit of the address space here"
    # 64 MiB of empty lines: counted, not kept (3.2 GB before).
    head -c 67108864 /dev/zero | tr '\0' '\n' >empty.dat
    (
        ulimit -v 400000
        exec "$tool" -o out.dat empty.dat 1
    ) </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 3
    expect_text stderr.txt \
        $'spanrel-curves: empty.dat line 20000001: more than 20000000 lines to read with every sub-file inlined\n' \
        "standard error"
    expect_kept "empty lines"
    rm -f empty.dat
    ;;
one_sub_file_under_many_names)
    [ "${SPANREL_SANITIZED:-0}" = 0 ] || skip "a sanitizer build reserves more address space"
    (ulimit -v 300000) 2>/dev/null || skip "no limit of the address space here"
    # Eight hard links and a symbolic link to one sub-file of 60 MB, placed
    # nine times: read once (540 MB as nine copies).
    comment_file shared.dat 60000000
    printf '\r\n2 24 0 0 0 1 0 0\r\n' >>shared.dat
    : >many.dat
    for k in 1 2 3 4 5 6 7 8; do
        ln shared.dat "link$k.dat"
        printf '1 16 0 %d 0 1 0 0 0 1 0 0 0 1 link%d.dat\r\n' "$k" "$k" >>many.dat
    done
    ln -s shared.dat symlink.dat
    printf '1 16 0 9 0 1 0 0 0 1 0 0 0 1 SYMLINK.DAT\r\n' >>many.dat
    (
        ulimit -v 300000
        exec "$tool" many.dat
    ) </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 0
    expect_text stderr.txt "" "standard error"
    [ "$(wc -l <stdout.txt)" = 9 ] || fail "expected nine chains: $(cat stdout.txt)"
    grep -q '^9: 1 line, open, colour 24, from 0 9 0 to 1 9 0, length 1$' stdout.txt ||
        fail "the symbolic link's copy is not chain 9: $(cat stdout.txt)"
    rm -f shared.dat link*.dat symlink.dat
    ;;
not_enough_memory)
    [ "${SPANREL_SANITIZED:-0}" = 0 ] || skip "a sanitizer build reserves more address space"
    (ulimit -v 100000) 2>/dev/null || skip "no limit of the address space here"
    # A million edge lines under 100 MB of address space: the memory runs
    # out while they are read or linked, and nothing is written.
    awk 'BEGIN { for (k = 0; k < 1000000; ++k) printf "2 24 %d 0 0 %d 0 0\r\n", k, k + 1 }' \
        >million.dat
    (
        ulimit -v 100000
        exec "$tool" -o out.dat million.dat 1
    ) </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 3
    expect_text stdout.txt "" "standard output"
    expect_text stderr.txt $'spanrel-curves: not enough memory\n' "standard error"
    expect_kept "a million edges"
    rm -f million.dat
    ;;
*)
    echo "no case $case_name"
    exit 2
    ;;
esac

if [ $failures -ne 0 ]; then
    echo "case $case_name: $failures failures"
    exit 1
fi
echo "case $case_name: as expected"
