#!/usr/bin/env bash
# Runs of spanrel-curves made to go wrong as a hostile or unlucky user would
# make them: names and header fields holding line feeds, standard output or
# -o OUT onto a file the run reads, OUT on a full disk or over a file size
# limit, a hundred runs writing one OUT at once, a signal while OUT is being
# made, a console pipe that closes, and files that cannot be read. Every case
# checks the exit code, the messages, that no byte of an input (or of an old
# OUT, where the run fails) changed, and that no spanrel-*.tmp is left.
#
#   curves_output_faults.sh <spanrel-curves> <spanrel> <work folder> <case>
#   curves_output_faults.sh --list      the cases, one a line
# Exit 77 (skipped) where this machine cannot make the fault.
set -uo pipefail

cases=(name_with_line_feed header_fields_with_line_feed stdout_onto_sub_file stdout_onto_input
    stdout_appended_to_input output_onto_read_files output_on_full_disk output_over_file_size_limit
    output_concurrent_runs output_then_signal stdout_pipe_closes read_causes)
# shellcheck source=tests/faults/fault_helpers.sh
. "$(dirname "${BASH_SOURCE[0]}")/fault_helpers.sh"
list_cases_if_asked "$@"

curves=$(realpath "$1")
spanrel=$(realpath "$2")
work=$3
case_name=$4

enter_fresh_work
chmod 0755 .

# The inputs: a sub-file of two edges, a part that refers to it and has an
# edge of its own, and a surface of two facets.
printf '0 leaf\n2 24 0 0 0 1 0 0\n2 24 1 0 0 1 1 0\n' >leaf.dat
printf '0 Top\n0 Name: T.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 leaf.dat\n2 24 5 5 5 6 6 6\n' >T.dat
printf '0 s\r\n3 16 0 0 0 1 0 0 1 1 0\r\n3 16 0 0 0 1 1 0 0 1 0\r\n0\r\n' >s.dat
# The old output every failing run must leave as it is.
printf '0 the old output\r\n' >old.dat

# edges <count> <offset>: a chain of <count> edge lines along x from <offset>.
edges() {
    awk -v n="$1" -v o="$2" 'BEGIN { for (i = 0; i < n; i++) printf "2 24 %d 0 %d %d 0 %d\n", o + i, o, o + i + 1, o }'
}

# Copies of every input as it was, to compare with after the run.
inputs_before() {
    rm -rf before
    mkdir before
    local f
    for f in "$@"; do
        cp -- "$f" "before/$(printf '%s' "$f" | od -An -tx1 | tr -d ' \n')"
    done
}
# expect_inputs_kept <file...>: each byte for byte as inputs_before saw it.
expect_inputs_kept() {
    local f
    for f in "$@"; do
        cmp -s -- "$f" "before/$(printf '%s' "$f" | od -An -tx1 | tr -d ' \n')" ||
            fail "the input $(printf '%q' "$f") changed"
    done
}
# lines_any_end <file>: its lines for a reader that ends a line at any CR,
# LF, vertical tab or form feed (CR LF once).
lines_any_end() {
    sed 's/\r$//' "$1" | tr '\r\v\f' '\n' | wc -l
}

usage_error() {
    printf 'spanrel-curves: %s\n' "$1"
    "$curves" --help | sed -n '/^Usage/,/--version$/p'
}

case $case_name in
name_with_line_feed)
    # FILE's and the surface's names with line feeds, a lone CR and an escape
    # sequence: each written as '?', so that the line file and the part have
    # the lines a plain name gives, and spanrel reads the chain's 2 lines.
    name=$'x\n2 24 0 0 0 999 0 0\n.dat'
    other=$'y\r2 24 0 0 0 9 9 9\e[2J.dat'
    surface=$'s\n3 16 0 0 0 1 0 0 0 0 1\n.dat'
    cp leaf.dat "$name"
    cp leaf.dat "$other"
    cp s.dat "$surface"
    inputs_before "$name" "$other" "$surface"
    "$curves" "$name" 1 -o l1.dat </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 0
    "$curves" "$other" 1 -o l2.dat </dev/null >>stdout.txt 2>>stderr.txt
    expect_status $? 0
    expect_text stderr.txt "" "standard error"
    # The part is written, named after OUT; the names in its comments with '?'.
    "$curves" --part "$surface" --author "A. Maker [amaker]" "$name" 1 -o part.dat </dev/null \
        >>stdout.txt 2>stderr.txt
    expect_status $? 0
    expect_text stdout.txt "" "standard output"
    expect_text stderr.txt $'spanrel-curves: note: no facet of known winding (BFC CERTIFY) shares an edge of s?3 16 0 0 0 1 0 0 0 0 1?.dat: corners as spanrel wrote them\n' \
        "standard error of the part"
    expect_text l1.dat $'0 chain 1 of x?2 24 0 0 0 999 0 0?.dat, by spanrel-curves\r\n2 24 0 0 0 1 0 0\r\n2 24 1 0 0 1 1 0\r\n' \
        "line file of the name with line feeds"
    expect_text l2.dat $'0 chain 1 of y?2 24 0 0 0 9 9 9?[2J.dat, by spanrel-curves\r\n2 24 0 0 0 1 0 0\r\n2 24 1 0 0 1 1 0\r\n' \
        "line file of the name with a CR and an escape"
    [ "$(lines_any_end l2.dat)" = 3 ] || fail "l2.dat has $(lines_any_end l2.dat) lines"
    expect_text part.dat $'0 leaf\r\n0 Name: part.dat\r\n0 Author: A. Maker [amaker]\r\n0 !LDRAW_ORG Unofficial_Part\r\n0 !LICENSE Licensed under CC BY 4.0 : see CAreadme.txt\r\n\r\n0 BFC CERTIFY CCW\r\n\r\n0 // Edges: chain 1 of x?2 24 0 0 0 999 0 0?.dat\r\n2 24 0 0 0 1 0 0\r\n2 24 1 0 0 1 1 0\r\n\r\n0 // Surface: s?3 16 0 0 0 1 0 0 0 0 1?.dat\r\n3 16 0 0 0 1 0 0 1 1 0\r\n3 16 0 0 0 1 1 0 0 1 0\r\n0\r\n' \
        "part"
    "$spanrel" l1.dat l2.dat surface.dat </dev/null >spanrel.txt 2>&1
    expect_status $? 0
    grep -q '^2 Lines in Line file 1$' spanrel.txt || fail "spanrel reads line file 1 as: $(grep 'Line file 1' spanrel.txt)"
    grep -q '^2 Lines in Line file 2$' spanrel.txt || fail "spanrel reads line file 2 as: $(grep 'Line file 2' spanrel.txt)"
    expect_inputs_kept "$name" "$other" "$surface"
    ;;
header_fields_with_line_feed)
    # A header option with a control character is refused before any work,
    # the old part kept; a header line of FILE with a lone CR is written with
    # '?' in its place.
    inputs_before T.dat leaf.dat s.dat
    : >stderr.txt
    for field in --title --name --author --ldraw-org --license; do
        for value in $'Plate\n2 24 0 0 0 999 0 0' $'a\rb' $'\e[31mred' $'tab\there'; do
            cp old.dat part.dat
            "$curves" --part s.dat "$field" "$value" T.dat 1 -o part.dat </dev/null >stdout.txt 2>stderr.txt
            expect_status $? 1
            expect_text stderr.txt "$(usage_error "the value of $field holds a control character")"$'\n' \
                "standard error for $field"
            expect_text stdout.txt "" "standard output for $field"
            expect_bytes part.dat old.dat
        done
    done
    printf '0 Title\r2 24 0 0 0 999 0 0\n0 Author: A\vB\n2 24 0 0 0 1 0 0\n' >cr.dat
    inputs_before T.dat leaf.dat s.dat cr.dat
    "$curves" --part s.dat cr.dat 1 -o part.dat </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 0
    expect_text stderr.txt $'spanrel-curves: note: no facet of known winding (BFC CERTIFY) shares an edge of s.dat: corners as spanrel wrote them\n' \
        "standard error"
    [ "$(head -n 3 part.dat)" = $'0 Title?2 24 0 0 0 999 0 0\r\n0 Name: part.dat\r\n0 Author: A?B\r' ] ||
        fail "the header: $(head -n 3 part.dat | od -c)"
    [ "$(lines_any_end part.dat)" = 15 ] || fail "part.dat has $(lines_any_end part.dat) lines"
    expect_inputs_kept T.dat leaf.dat s.dat cr.dat
    ;;
stdout_onto_sub_file)
    # The shell empties leaf.dat for standard output before the run starts;
    # the run refuses when it meets leaf.dat among the sub-files, instead of
    # writing T.dat's chain without leaf.dat's edges, and leaf.dat stays empty.
    inputs_before T.dat s.dat
    for form in line part; do
        cp old.dat leaf.dat
        if [ $form = line ]; then
            # shellcheck disable=SC2094 # the point of the case
            "$curves" T.dat 1 </dev/null >leaf.dat 2>stderr.txt
        else
            # shellcheck disable=SC2094
            "$curves" --part s.dat T.dat 1 </dev/null >leaf.dat 2>stderr.txt
        fi
        expect_status $? 2
        expect_text stderr.txt $'spanrel-curves: standard output is the same file as leaf.dat, which this run reads\n' \
            "standard error ($form)"
        [ ! -s leaf.dat ] || fail "the run wrote into leaf.dat ($form)"
    done
    expect_inputs_kept T.dat s.dat
    ;;
stdout_onto_input)
    # FILE emptied by the shell: refused before it is read, not blamed for
    # holding no edge lines; for the list and the line file alike.
    inputs_before leaf.dat
    for form in list line; do
        cp T.dat T2.dat
        if [ $form = list ]; then
            # shellcheck disable=SC2094
            "$curves" T2.dat </dev/null >T2.dat 2>stderr.txt
        else
            # shellcheck disable=SC2094
            "$curves" T2.dat 1 </dev/null >T2.dat 2>stderr.txt
        fi
        expect_status $? 2
        expect_text stderr.txt $'spanrel-curves: standard output is the same file as T2.dat, which this run reads\n' \
            "standard error ($form)"
        [ ! -s T2.dat ] || fail "the run wrote into T2.dat ($form)"
    done
    # The surface of --part, emptied the same way.
    cp s.dat s2.dat
    # shellcheck disable=SC2094
    "$curves" --part s2.dat T.dat 1 </dev/null >s2.dat 2>stderr.txt
    expect_status $? 2
    expect_text stderr.txt $'spanrel-curves: standard output is the same file as s2.dat, which this run reads\n' \
        "standard error (surface)"
    [ ! -s s2.dat ] || fail "the run wrote into s2.dat"
    # The findings of --check onto a file checked.
    cp T.dat T2.dat
    # shellcheck disable=SC2094
    "$curves" --check T2.dat </dev/null >T2.dat 2>stderr.txt
    expect_status $? 2
    expect_text stderr.txt $'spanrel-curves: T2.dat: Standard output or standard error goes to this file\n' \
        "standard error (check)"
    [ ! -s T2.dat ] || fail "the check wrote into T2.dat"
    # Standard error onto FILE: the refusal is all that FILE then holds.
    cp T.dat T2.dat
    # shellcheck disable=SC2094
    "$curves" T2.dat 1 -o out.dat </dev/null >stdout.txt 2>T2.dat
    expect_status $? 2
    expect_text T2.dat $'spanrel-curves: standard error is the same file as T2.dat, which this run reads\n' \
        "T2.dat"
    [ ! -e out.dat ] || fail "out.dat was written"
    expect_inputs_kept leaf.dat
    ;;
stdout_appended_to_input)
    # Appended to, nothing is emptied: every input stays byte for byte, and
    # FILE read from standard input is the same file too.
    inputs_before T.dat leaf.dat s.dat
    # shellcheck disable=SC2094
    "$curves" T.dat 1 </dev/null >>T.dat 2>stderr.txt
    expect_status $? 2
    # shellcheck disable=SC2094
    "$curves" T.dat 1 </dev/null >>leaf.dat 2>>stderr.txt
    expect_status $? 2
    # shellcheck disable=SC2094
    "$curves" --part s.dat T.dat 1 </dev/null >>s.dat 2>>stderr.txt
    expect_status $? 2
    # shellcheck disable=SC2094
    "$curves" - 1 <T.dat >>T.dat 2>>stderr.txt
    expect_status $? 2
    expect_text stderr.txt "spanrel-curves: standard output is the same file as T.dat, which this run reads
spanrel-curves: standard output is the same file as leaf.dat, which this run reads
spanrel-curves: standard output is the same file as s.dat, which this run reads
spanrel-curves: standard output is the same file as standard input, which this run reads
" "standard error"
    expect_inputs_kept T.dat leaf.dat s.dat
    ;;
output_onto_read_files)
    # -o onto FILE by its name, a hard link and a symbolic link, onto a
    # sub-file and onto the surface: refused, naming both, nothing changed.
    ln T.dat hard.dat
    ln -s T.dat soft.dat
    inputs_before T.dat leaf.dat s.dat hard.dat
    "$curves" T.dat 1 -o T.dat </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 2
    "$curves" T.dat 1 -o hard.dat </dev/null >>stdout.txt 2>>stderr.txt
    expect_status $? 2
    "$curves" soft.dat 1 -o T.dat </dev/null >>stdout.txt 2>>stderr.txt
    expect_status $? 2
    "$curves" T.dat 1 --output=leaf.dat </dev/null >>stdout.txt 2>>stderr.txt
    expect_status $? 2
    "$curves" --part s.dat T.dat 1 -o s.dat </dev/null >>stdout.txt 2>>stderr.txt
    expect_status $? 2
    # shellcheck disable=SC2094 # the point of the case
    "$curves" - 1 -o T.dat <T.dat >>stdout.txt 2>>stderr.txt
    expect_status $? 2
    expect_text stdout.txt "" "standard output"
    expect_text stderr.txt "spanrel-curves: output file T.dat is the same file as T.dat, which this run reads
spanrel-curves: output file hard.dat is the same file as T.dat, which this run reads
spanrel-curves: output file T.dat is the same file as soft.dat, which this run reads
spanrel-curves: output file leaf.dat is the same file as leaf.dat, which this run reads
spanrel-curves: output file s.dat is the same file as s.dat, which this run reads
spanrel-curves: output file T.dat is the same file as standard input, which this run reads
" "standard error"
    expect_inputs_kept T.dat leaf.dat s.dat hard.dat
    ;;
output_on_full_disk)
    # OUT on a small file system that has room for the old file but not the
    # new one: the write fails, the old OUT is kept and no temporary file is
    # left, for a line file and for a part.
    is_root || skip "only root may mount a file system"
    mkdir small
    mount -t tmpfs -o size=256k tmpfs small 2>/dev/null || skip "no tmpfs here"
    edges 30000 0 >long.dat
    awk 'BEGIN { for (i = 0; i < 30000; i++) printf "3 16 %d 0 0 %d 0 0 %d 1 0\r\n", i, i + 1, i }' >big-surface.dat
    inputs_before long.dat big-surface.dat
    cp old.dat small/out.dat
    cp old.dat small/part.dat
    "$curves" long.dat 1 -o small/out.dat </dev/null >stdout.txt 2>stderr.txt
    status_line=$?
    "$curves" --part big-surface.dat --title Long --author "A. Maker [amaker]" long.dat 1 \
        -o small/part.dat </dev/null >>stdout.txt 2>>stderr.txt
    status_part=$?
    left=$(find small -name 'spanrel-*.tmp')
    cp small/out.dat out-after.dat
    cp small/part.dat part-after.dat
    umount small
    [ -z "$left" ] || fail "temporary files left behind: $left"
    expect_status $status_line 2
    expect_status $status_part 2
    expect_text stdout.txt "" "standard output"
    expect_text stderr.txt $'spanrel-curves: small/out.dat: No space left on device\nspanrel-curves: note: no facet of known winding (BFC CERTIFY) shares an edge of big-surface.dat: corners as spanrel wrote them\nspanrel-curves: small/part.dat: No space left on device\n' \
        "standard error"
    expect_bytes out-after.dat old.dat
    expect_bytes part-after.dat old.dat
    expect_inputs_kept long.dat big-surface.dat
    ;;
output_over_file_size_limit)
    # A file size limit (SIGXFSZ ignored): the write fails with its cause,
    # the old OUT is kept; standard output redirected to a file says the same.
    (ulimit -f 64) 2>/dev/null || skip "no file size limit here"
    edges 30000 0 >long.dat
    inputs_before long.dat
    cp old.dat out.dat
    (
        ulimit -f 64
        exec "$curves" long.dat 1 -o out.dat
    ) </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 2
    expect_text stderr.txt $'spanrel-curves: out.dat: File too large\n' "standard error (-o)"
    expect_bytes out.dat old.dat
    (
        ulimit -f 64
        exec "$curves" long.dat 1
    ) </dev/null >redirected.dat 2>stderr.txt
    expect_status $? 2
    expect_text stderr.txt $'spanrel-curves: standard output: File too large\n' "standard error (standard output)"
    expect_inputs_kept long.dat
    ;;
output_concurrent_runs)
    # A hundred runs at once, each writing its own chain of 1000 edges (a
    # line file of about 90 KB, more than one write) to one OUT over an old
    # one, three rounds: OUT is always the whole output of one run.
    mkdir ref
    for i in $(seq 1 100); do
        # Numbers of 12 significant digits, written back as they are read.
        awk -v n=1000 -v o=$((i * 10000)) -v name="in$i.dat" 'BEGIN {
            for (k = 0; k < n; k++) {
                line = sprintf("2 24 %.12g %.12g %.12g %.12g %.12g %.12g", o + k + 0.123456, o + 0.5,
                    o + 0.25, o + k + 1.123456, o + 0.5, o + 0.25)
                print line >name
                text = text line "\r\n"
            }
            printf "0 chain 1 of %s, by spanrel-curves\r\n%s", name, text >("ref/" name)
        }'
    done
    "$curves" in1.dat 1 -o one.dat </dev/null || fail "the run alone"
    expect_bytes one.dat ref/in1.dat
    inputs_before in1.dat in50.dat in100.dat
    sums=$(cd ref && md5sum -- *.dat | cut -d' ' -f1 | sort -u)
    [ "$(printf '%s\n' "$sums" | wc -l)" = 100 ] || fail "the references are not all different"
    for round in 1 2 3; do
        cp old.dat out.dat
        pids=()
        for i in $(seq 1 100); do
            "$curves" "in$i.dat" 1 -o out.dat </dev/null >/dev/null 2>"err$i.txt" &
            pids+=($!)
        done
        for k in "${!pids[@]}"; do
            wait "${pids[$k]}" || fail "round $round: run $((k + 1)) exit code $?"
        done
        cat err*.txt >stderr.txt
        expect_text stderr.txt "" "standard error of round $round"
        sum=$(md5sum out.dat | cut -d' ' -f1)
        printf '%s\n' "$sums" | grep -qx "$sum" || fail "round $round: out.dat is no run's whole output"
        expect_no_temporary
    done
    expect_inputs_kept in1.dat in50.dat in100.dat
    ;;
output_then_signal)
    # FILE a named pipe that gives nothing: the run has made OUT's temporary
    # file and waits; SIGTERM or SIGINT ends it as the signal would, the old
    # OUT kept and the temporary file gone.
    for signal in TERM INT; do
        cp old.dat out.dat
        rm -f pipe.dat
        mkfifo pipe.dat
        set -m
        "$curves" pipe.dat 1 -o out.dat </dev/null >stdout.txt 2>stderr.txt &
        tool_pid=$!
        set +m
        wait_for_temporary .
        kill -s $signal "$tool_pid"
        wait "$tool_pid"
        expect_status $? $((128 + $(kill -l $signal)))
        expect_bytes out.dat old.dat
        expect_text stdout.txt "" "standard output ($signal)"
        expect_no_temporary
    done
    # SIGTERM after ever longer waits, while the part is read, its chains
    # found, OUT written or renamed, or after the end: OUT is always the old
    # file or the whole new one.
    edges 20000 0 >long.dat
    "$curves" long.dat 1 -o ref.dat </dev/null || fail "the run alone"
    for wait_ms in 0 20 50 100 200 400 700 1000 1500; do
        cp old.dat out.dat
        "$curves" long.dat 1 -o out.dat </dev/null >/dev/null 2>&1 &
        tool_pid=$!
        sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
        kill -s TERM "$tool_pid" 2>/dev/null
        wait "$tool_pid"
        status=$?
        if [ $status = 143 ]; then
            cmp -s out.dat old.dat || cmp -s out.dat ref.dat ||
                fail "after $wait_ms ms: out.dat is neither the old nor the whole new file"
        elif [ $status = 0 ]; then
            expect_bytes out.dat ref.dat
        else
            fail "after $wait_ms ms: exit code $status"
        fi
        expect_no_temporary
    done
    ;;
stdout_pipe_closes)
    # SIGPIPE ignored: a reader that takes 10 bytes and ends (| head -c 10),
    # or one that closed before the run writes, makes the write fail, told
    # with its cause, exit code 2.
    edges 50000 0 >long.dat
    inputs_before long.dat
    "$curves" long.dat 1 </dev/null 2>stderr.txt | head -c 10 >head.txt
    expect_status "${PIPESTATUS[0]}" 2
    expect_text head.txt "0 chain 1 " "the reader's bytes"
    expect_text stderr.txt $'spanrel-curves: standard output: Broken pipe\n' "standard error (head)"
    # The reader is gone before FILE (a named pipe) gives the part.
    mkfifo console pipe.dat
    "$curves" pipe.dat 1 </dev/null >console 2>stderr.txt &
    tool_pid=$!
    exec 3<console
    exec 3<&-
    cat T.dat >pipe.dat
    wait "$tool_pid"
    expect_status $? 2
    expect_text stderr.txt $'spanrel-curves: standard output: Broken pipe\n' "standard error (closed reader)"
    # Standard output closed: a line file written to it is lost, told; one
    # written with -o is not.
    "$curves" T.dat 1 </dev/null >&- 2>stderr.txt
    expect_status $? 2
    expect_text stderr.txt $'spanrel-curves: standard output: The stream was closed when the run started\n' \
        "standard error (closed)"
    "$curves" T.dat 1 -o out.dat </dev/null >&- 2>stderr.txt
    expect_status $? 0
    expect_text stderr.txt "" "standard error (closed, -o)"
    "$curves" T.dat 1 -o ref.dat </dev/null >/dev/null 2>&1
    expect_bytes out.dat ref.dat
    expect_inputs_kept long.dat
    ;;
read_causes)
    # Every file that cannot be read is told with the system's reason; a
    # missing library folder says so itself; OUT in a missing folder or onto
    # a folder is told before anything is read.
    mkdir folder.dat
    ln -s loop.dat loop.dat
    printf '1 16 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat\n' >needs.dat
    inputs_before T.dat leaf.dat needs.dat
    run() {
        "$curves" "$@" </dev/null >>stdout.txt 2>>stderr.txt
        echo "$?" >>status.txt
    }
    : >stdout.txt
    : >stderr.txt
    : >status.txt
    run nothere.dat
    run folder.dat 1
    run loop.dat
    run --part nothere.dat T.dat 1
    run --library nolib needs.dat
    LDRAWDIR=T.dat run needs.dat
    run T.dat 1 -o nofolder/out.dat
    run T.dat 1 -o folder.dat
    expect_text status.txt $'2\n2\n2\n2\n2\n2\n2\n2\n' "exit codes"
    expect_text stdout.txt "" "standard output"
    expect_text stderr.txt "spanrel-curves: nothere.dat: No such file or directory
spanrel-curves: folder.dat: Is a directory
spanrel-curves: loop.dat: Too many levels of symbolic links
spanrel-curves: nothere.dat: No such file or directory
spanrel-curves: needs.dat line 1: cannot find sub-file gone.dat; looked in:
  .
  nolib/p
  nolib/parts
  nolib/models
  the built-in edge primitives
spanrel-curves: library folder nolib: No such file or directory
spanrel-curves: needs.dat line 1: cannot find sub-file gone.dat; looked in:
  .
  T.dat/p
  T.dat/parts
  T.dat/models
  the built-in edge primitives
spanrel-curves: library folder T.dat: Not a directory
spanrel-curves: nofolder/out.dat: No such file or directory
spanrel-curves: folder.dat: Is a directory
" "standard error"
    # A file and a sub-file the user may not read, for a user other than root
    # (where that user may run the tool and read this folder).
    if is_root && setpriv --reuid=nobody --regid=nogroup --clear-groups "$curves" T.dat \
        </dev/null >/dev/null 2>&1; then
        cp T.dat secret.dat
        cp leaf.dat hidden.dat
        chmod 0600 secret.dat hidden.dat
        printf '1 16 0 0 0 1 0 0 0 1 0 0 0 1 hidden.dat\n' >open.dat
        for file in secret.dat open.dat; do
            setpriv --reuid=nobody --regid=nogroup --clear-groups "$curves" $file \
                </dev/null >stdout.txt 2>>stderr-nobody.txt
            expect_status $? 2
        done
        expect_text stderr-nobody.txt "spanrel-curves: secret.dat: Permission denied
spanrel-curves: open.dat line 1: cannot read sub-file hidden.dat: Permission denied
" "standard error (not permitted)"
    fi
    expect_inputs_kept T.dat leaf.dat needs.dat
    ;;
*)
    echo "no case $case_name"
    exit 2
    ;;
esac

expect_no_temporary
if [ $failures -ne 0 ]; then
    echo "case $case_name: $failures failures"
    exit 1
fi
echo "case $case_name: as expected"
