#!/usr/bin/env bash
# Runs made to go wrong as a hostile or unlucky user would make them: a read
# error, a file cut short while read, a console pipe that closes, too little
# memory, a file size limit, signals, a folder moved during the run, a
# surface that cannot be renamed over, long paths, too few descriptors, the
# console redirected onto the surface, control characters in a name. Every
# case checks the exit code, the messages, the surface's bytes (the old
# surface byte for byte where the run fails) and that no spanrel-*.tmp is
# left anywhere.
#
#   fault_runs.sh <spanrel> <read fault library or -> <work folder> <case>
#   fault_runs.sh --list      the cases, one a line
# SPANREL_VERSION is the project's version, which the banner shows.
# Exit 77 (skipped) where this machine cannot make the fault.
set -uo pipefail

cases=(read_error file_cut_short console_pipe_closes out_of_memory file_size_limit
    signal_int signal_term signal_hup signal_quit signal_at_any_moment folder_moved_then_signal
    folder_moved_then_failure folder_moved_then_success owner_and_group_kept
    sticky_folder_written_in_place sticky_folder_copy_on_full_disk mounted_file_written_in_place
    in_place_copy_faults
    long_path
    too_few_descriptors full_inode_table console_onto_surface console_appended_to_surface
    control_characters_in_names heading_before_blocked_read)
# shellcheck source=tests/faults/fault_helpers.sh
. "$(dirname "${BASH_SOURCE[0]}")/fault_helpers.sh"
list_cases_if_asked "$@"

tool=$(realpath "$1")
shim=$2
work=$3
case_name=$4
[ "$shim" = - ] || shim=$(realpath "$shim")

enter_fresh_work
chmod 0755 .

banner=$'\nLdraw Spanrel v'"${SPANREL_VERSION:?the project version}"$' - by Ebrin\n-----------------------------\n'
prompt='Press <Enter> to quit'

# Line files: two short curves, and two long ones whose surface is 7 MB.
printf '0 first curve\n2 24 0 0 0 10 0 0\n2 24 20 0 0 10 0 0\n' >l1.dat
printf '2 24 0 10 0 10 10 5\n2 24 10 10 5 20 10 0\n' >l2.dat
printf '2 24 0 0 0 20000 0 0\n' >long1.dat
printf '2 24 0 10 5 20000 10 0\n' >long2.dat
# 100 edge lines of 18 or 19 bytes: 1882 bytes, read in one piece.
for i in $(seq 0 99); do
    printf '2 24 %d 0 0 %d 0 0\n' "$i" $((i + 1))
done >hundred.dat
# The old surface every failing run must leave as it is.
printf '0 the old surface\r\n0\r\n' >old.dat

# reference <folder> <arguments...>: what a plain run writes, named as given,
# in <folder> (made here, holding the line files).
reference() {
    local folder=$1
    shift
    mkdir -p "$folder"
    cp l1.dat l2.dat long1.dat long2.dat hundred.dat "$folder/"
    (cd "$folder" && "$tool" "$@" </dev/null >/dev/null 2>&1)
}


# The tool with line file 2 a named pipe held open and never written: it
# waits in the read of line file 2, its temporary file made. Sets tool_pid;
# the pipe's writing end is descriptor 4. Job control gives the tool a
# process group of its own, with SIGINT and SIGQUIT not ignored.
start_blocked_run() {
    local folder=$1
    rm -f pipe2.dat
    mkfifo pipe2.dat
    set -m
    "$tool" l1.dat pipe2.dat "$folder/s.dat" </dev/null >stdout.txt 2>stderr.txt &
    tool_pid=$!
    set +m
    exec 4>pipe2.dat
}

# read_fault <kind>: line file 1 fails after 1000 of its 1882 bytes.
read_fault() {
    [ "$shim" != - ] || skip "no read fault library in this build"
    [ -r /proc/self/fd/0 ] || skip "no /proc to name a descriptor's file"
    cp old.dat s.dat
    SPANREL_FAULT_FILE=hundred.dat SPANREL_FAULT_AFTER=1000 SPANREL_FAULT_KIND=$1 \
        LD_PRELOAD=$shim "$tool" hundred.dat l2.dat s.dat </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 2
    expect_text stdout.txt "$banner"$'\nRead Line File 1...\nCan\'t read file\nhundred.dat\n'"$prompt" \
        "console"
    expect_text stderr.txt "spanrel: hundred.dat: $2"$'\n' "standard error"
    expect_bytes s.dat old.dat
}

# signal_run <signal>: the signal during the read ends the tool as the
# signal would, and the temporary file is gone.
signal_run() {
    cp old.dat s.dat
    start_blocked_run .
    wait_for_temporary .
    kill -s "$1" "$tool_pid"
    wait "$tool_pid"
    local status=$?
    exec 4>&-
    expect_status "$status" $((128 + $(kill -l "$1")))
    expect_bytes s.dat old.dat
}

# moved_folder_run <how the run ends>: the surface's folder is renamed while
# the tool waits on line file 2.
moved_folder_run() {
    mkdir -p folder
    cp old.dat folder/s.dat
    start_blocked_run folder
    wait_for_temporary folder
    mv folder moved
    case $1 in
    signal)
        kill -s TERM "$tool_pid"
        ;;
    failure)
        # An edge-free line file 2: the run fails after the read.
        printf '0 no edge lines\n' >&4
        ;;
    success)
        cat l2.dat >&4
        ;;
    esac
    exec 4>&-
    wait "$tool_pid"
    local status=$?
    case $1 in
    signal)
        expect_status "$status" $((128 + 15))
        expect_bytes moved/s.dat old.dat
        ;;
    failure)
        expect_status "$status" 3
        expect_bytes moved/s.dat old.dat
        ;;
    success)
        # The surface replaces the old one in the folder that holds it.
        expect_status "$status" 0
        mkdir -p ref/folder && cp l2.dat ref/pipe2.dat
        reference ref l1.dat pipe2.dat folder/s.dat
        expect_bytes moved/s.dat ref/folder/s.dat
        ;;
    esac
    [ ! -e folder ] || fail "a folder of the old name was made"
}

case $case_name in
read_error)
    read_fault eio "Input/output error"
    ;;
file_cut_short)
    read_fault truncate "File became shorter while being read"
    ;;
console_pipe_closes)
    # The console is a pipe whose reader takes 10 bytes and ends while the
    # tool waits to open line file 1; the tool goes on, writes the surface,
    # and tells that the console failed.
    cp old.dat s.dat
    mkfifo pipe1.dat console
    "$tool" pipe1.dat l2.dat s.dat </dev/null >console 2>stderr.txt &
    tool_pid=$!
    head -c 10 <console >head.txt
    cat l1.dat >pipe1.dat
    wait "$tool_pid"
    expect_status $? 2
    expect_text head.txt "${banner:0:10}" "console's first bytes"
    expect_text stderr.txt $'Can\'t write to standard output\n' "standard error"
    mkdir ref && cp l1.dat ref/pipe1.dat
    reference ref pipe1.dat l2.dat s.dat
    expect_bytes s.dat ref/s.dat
    ;;
out_of_memory)
    [ "${SPANREL_SANITIZED:-0}" = 0 ] || skip "a sanitizer build reserves more address space"
    (ulimit -v 102400) 2>/dev/null || skip "no limit of the address space here"
    # A million points a curve. Under rising limits of the address space the
    # run runs out in the sweep, the refinement (with its threads) or the
    # writer (with its threads), until it has enough: each run either fails
    # with the message, the old surface kept, or writes the whole surface.
    printf '2 24 0 0 0 190000 0 0\n' >huge1.dat
    printf '2 24 0 10 5 190000 10 0\n' >huge2.dat
    short=0
    for limit in 102400 200000 300000 350000 400000 450000 500000 700000; do
        cp old.dat s.dat
        (
            ulimit -v $limit
            exec "$tool" -l 0.2 huge1.dat huge2.dat s.dat
        ) </dev/null >stdout.txt 2>stderr.txt
        status=$?
        console=$(cat stdout.txt)
        expect_text stderr.txt "" "standard error at $limit KiB"
        if [ $status = 3 ]; then
            short=$((short + 1))
            [ "${console%$'Not enough memory\n'"$prompt"}" != "$console" ] ||
                fail "at $limit KiB the console does not end in the memory message: $console"
            expect_bytes s.dat old.dat
        elif [ $status = 0 ]; then
            [ "$(tail -c 3 s.dat | od -An -c | tr -d ' ')" = '0\r\n' ] ||
                fail "at $limit KiB the surface is not complete"
        else
            fail "at $limit KiB: exit code $status"
        fi
        expect_no_temporary
    done
    [ $short -gt 0 ] || fail "no limit made the run short of memory"
    ;;
signal_at_any_moment)
    # A run of a 7 MB surface, ended by SIGTERM after ever longer waits:
    # during the read, the sweep, the refinement, the write or the rename, or
    # after the end. The surface is always the old one or the whole new one.
    reference ref -l 0.2 long1.dat long2.dat s.dat
    for wait_ms in 0 2 5 10 15 20 25 30 40 50 60 80 100 150 200; do
        cp old.dat s.dat
        "$tool" -l 0.2 long1.dat long2.dat s.dat </dev/null >/dev/null 2>&1 &
        tool_pid=$!
        sleep "$(printf '0.%03d' "$wait_ms")"
        kill -s TERM "$tool_pid" 2>/dev/null
        wait "$tool_pid"
        status=$?
        if [ $status = 143 ]; then
            # Killed before the rename: the old surface; killed after it (while
            # the run closes its files or ends): the whole new one.
            if ! cmp -s s.dat old.dat && ! cmp -s s.dat ref/s.dat; then
                fail "after $wait_ms ms: s.dat is neither the old nor the whole new surface"
            fi
        elif [ $status = 0 ]; then
            expect_bytes s.dat ref/s.dat
        else
            fail "after $wait_ms ms: exit code $status"
        fi
        expect_no_temporary
    done
    ;;
file_size_limit)
    (ulimit -f 2048) 2>/dev/null || skip "no file size limit here"
    cp old.dat s.dat
    (
        ulimit -f 2048
        exec "$tool" -l 0.2 long1.dat long2.dat s.dat
    ) </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 2
    console=$(cat stdout.txt)
    [ "${console%$'Can\'t write file\ns.dat\n'"$prompt"}" != "$console" ] ||
        fail "the console does not end in the write message: $console"
    expect_text stderr.txt $'spanrel: s.dat: File too large\n' "standard error"
    expect_bytes s.dat old.dat
    ;;
signal_int) signal_run INT ;;
signal_term) signal_run TERM ;;
signal_hup) signal_run HUP ;;
signal_quit)
    ulimit -c 0
    signal_run QUIT
    ;;
folder_moved_then_signal) moved_folder_run signal ;;
folder_moved_then_failure) moved_folder_run failure ;;
folder_moved_then_success) moved_folder_run success ;;
owner_and_group_kept)
    is_root || skip "only root may give a file to another user"
    id nobody >/dev/null 2>&1 || skip "no user nobody"
    cp old.dat s.dat
    chown nobody:nogroup s.dat
    chmod 0600 s.dat
    cp old.dat setuid.dat
    chown nobody:nogroup setuid.dat
    chmod 4750 setuid.dat
    "$tool" l1.dat l2.dat s.dat </dev/null >/dev/null 2>stderr.txt
    expect_status $? 0
    "$tool" l1.dat l2.dat setuid.dat </dev/null >/dev/null 2>>stderr.txt
    expect_status $? 0
    expect_text stderr.txt "" "standard error"
    reference ref l1.dat l2.dat s.dat
    reference ref l1.dat l2.dat setuid.dat
    expect_bytes s.dat ref/s.dat
    expect_bytes setuid.dat ref/setuid.dat
    [ "$(stat -c '%U:%G %a' s.dat)" = "nobody:nogroup 600" ] ||
        fail "s.dat is $(stat -c '%U:%G %a' s.dat), expected nobody:nogroup 600"
    [ "$(stat -c '%U:%G %a' setuid.dat)" = "nobody:nogroup 750" ] ||
        fail "setuid.dat is $(stat -c '%U:%G %a' setuid.dat), expected nobody:nogroup 750"
    ;;
sticky_folder_written_in_place)
    # Another user's writable file in a sticky folder: the rename is refused,
    # the content is written into the file itself.
    is_root || skip "needs root to run as nobody over root's file"
    setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null ||
        skip "cannot run as user nobody"
    mkdir shared
    chmod 1777 shared
    cp old.dat shared/s.dat
    chmod 0666 shared/s.dat
    cp l1.dat l2.dat shared/
    (cd shared && setpriv --reuid=nobody --regid=nogroup --clear-groups \
        "$tool" l1.dat l2.dat s.dat </dev/null >../stdout.txt 2>../stderr.txt)
    expect_status $? 0
    expect_text stderr.txt "" "standard error"
    reference ref l1.dat l2.dat s.dat
    expect_bytes shared/s.dat ref/s.dat
    [ "$(stat -c '%U %a' shared/s.dat)" = "root 666" ] ||
        fail "shared/s.dat is $(stat -c '%U %a' shared/s.dat), expected root 666"
    ;;
sticky_folder_copy_on_full_disk)
    # The same, on a disk with room for the temporary file but not for a
    # second copy in the old file: the copy fails before the old content is
    # touched.
    is_root || skip "needs root to mount and to run as nobody over root's file"
    setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null ||
        skip "cannot run as user nobody"
    mkdir shared
    mount -t tmpfs -o size=12m,mode=1777 tmpfs shared 2>/dev/null || skip "no tmpfs here"
    cp old.dat shared/s.dat
    chmod 0666 shared/s.dat
    cp long1.dat long2.dat shared/
    (cd shared && setpriv --reuid=nobody --regid=nogroup --clear-groups \
        "$tool" -l 0.2 long1.dat long2.dat s.dat </dev/null >../stdout.txt 2>../stderr.txt)
    status=$?
    cp shared/s.dat after.dat
    left=$(find shared -name 'spanrel-*.tmp')
    umount shared
    [ -z "$left" ] || fail "temporary files left behind: $left"
    expect_status $status 2
    console=$(cat stdout.txt)
    [ "${console%$'Can\'t write file\ns.dat\n'"$prompt"}" != "$console" ] ||
        fail "the console does not end in the write message: $console"
    expect_text stderr.txt $'spanrel: s.dat: No space left on device\n' "standard error"
    expect_bytes after.dat old.dat
    ;;
mounted_file_written_in_place)
    is_root || skip "only root may mount a file"
    cp old.dat s.dat
    cp old.dat source.dat
    mount --bind source.dat s.dat 2>/dev/null || skip "no bind mount here"
    "$tool" l1.dat l2.dat s.dat </dev/null >stdout.txt 2>stderr.txt
    status=$?
    umount s.dat
    expect_status $status 0
    expect_text stderr.txt "" "standard error"
    reference ref l1.dat l2.dat s.dat
    expect_bytes source.dat ref/s.dat
    ;;
in_place_copy_faults)
    # Every rename refused, as for another user's file in a sticky folder:
    # the surface is copied into the old file. <fault>|<exit>|<reason>: no
    # room to reserve; no reservation and too little free space; no
    # reservation with room; a write that fails half way (the old content
    # is put back); the old file larger than the new surface. The new
    # surface (13 kB) needs more than the old file's one block.
    [ "$shim" != - ] || skip "no fault library in this build"
    [ -r /proc/self/fd/0 ] || skip "no /proc to name a descriptor's file"
    reference ref -l 0.1 hundred.dat l2.dat s.dat
    head -c 200000 /dev/zero | tr '\0' 'x' >big_old.dat
    for row in 'SPANREL_FAULT_FALLOCATE=enospc|old.dat|2|No space left on device' \
        'SPANREL_FAULT_FALLOCATE=unsupported SPANREL_FAULT_FREE=100|old.dat|2|No space left on device' \
        'SPANREL_FAULT_FALLOCATE=unsupported SPANREL_FAULT_FREE=100000000|old.dat|0|' \
        'SPANREL_FAULT_WRITE_FILE=s.dat SPANREL_FAULT_WRITE_AFTER=100|old.dat|2|Input/output error' \
        'SPANREL_FAULT_WRITE_FILE=s.dat SPANREL_FAULT_WRITE_AFTER=100|big_old.dat|2|Input/output error' \
        'SPANREL_FAULT_FALLOCATE=none|big_old.dat|0|'; do
        IFS='|' read -r faults old want reason <<<"$row"
        cp "$old" s.dat
        # shellcheck disable=SC2086 # the faults are words of their own
        env SPANREL_FAULT_RENAME=1 $faults LD_PRELOAD="$shim" \
            "$tool" -l 0.1 hundred.dat l2.dat s.dat </dev/null >stdout.txt 2>stderr.txt
        expect_status $? "$want"
        if [ "$want" = 0 ]; then
            expect_text stderr.txt "" "standard error ($faults)"
            expect_bytes s.dat ref/s.dat
        else
            console=$(cat stdout.txt)
            [ "${console%$'Can\'t write file\ns.dat\n'"$prompt"}" != "$console" ] ||
                fail "the console does not end in the write message ($faults): $console"
            expect_text stderr.txt "spanrel: s.dat: $reason"$'\n' "standard error ($faults)"
            expect_bytes s.dat "$old"
        fi
        expect_no_temporary
    done
    ;;
long_path)
    # A surface path a few bytes short of the system's limit: the temporary
    # file's longer path must not matter.
    limit=$(getconf PATH_MAX . 2>/dev/null || echo 4096)
    name_max=$(getconf NAME_MAX . 2>/dev/null || echo 255)
    [ "$name_max" -ge 200 ] || skip "names are short here"
    segment=$(printf 'd%.0s' $(seq 1 200))
    path=""
    while [ $((${#path} + 201 + 6)) -lt $((limit - 1)) ]; do
        path="$path$segment/"
    done
    # Pad the last folder so that the path is 5 bytes short of the limit.
    pad=$((limit - 1 - 5 - ${#path} - 6))
    [ "$pad" -gt 0 ] && path="$path$(printf 'p%.0s' $(seq 1 "$pad"))/"
    mkdir -p "$path" || skip "cannot make folders that deep"
    surface="${path}s.dat"
    cp old.dat "$surface"
    "$tool" l1.dat l2.dat "$surface" </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 0
    expect_text stderr.txt "" "standard error"
    first=$(head -n 1 "$surface")
    [ "$first" = "0 Surface $surface created upon l1.dat and l2.dat"$'\r' ] ||
        fail "the surface at ${#surface} bytes of path was not written"
    ;;
too_few_descriptors)
    [ "${SPANREL_SANITIZED:-0}" = 0 ] || skip "a sanitizer's runtime needs descriptors of its own"
    cp old.dat s.dat
    # Standard input, output and error and the two line files: nothing is
    # left for the surface's folder.
    (
        for fd in $(seq 3 30); do
            eval "exec $fd>&-"
        done
        ulimit -n 5 2>/dev/null || exit 99
        exec "$tool" l1.dat l2.dat s.dat
    ) </dev/null >stdout.txt 2>stderr.txt
    status=$?
    [ $status != 99 ] || skip "no descriptor limit here"
    expect_status $status 2
    expect_text stdout.txt "$banner"$'Can\'t create file\ns.dat\n'"$prompt" "console"
    expect_text stderr.txt $'spanrel: s.dat: Too many open files\n' "standard error"
    expect_bytes s.dat old.dat
    ;;
full_inode_table)
    is_root || skip "only root may mount a file system"
    mkdir small
    mount -t tmpfs -o size=1m,nr_inodes=4 tmpfs small 2>/dev/null || skip "no tmpfs here"
    # The folder, the two line files and the old surface take every inode.
    cp l1.dat l2.dat old.dat small/
    mv small/old.dat small/s.dat
    (cd small && "$tool" l1.dat l2.dat s.dat </dev/null >../stdout.txt 2>../stderr.txt)
    status=$?
    cp small/s.dat after.dat
    umount small
    expect_status $status 2
    expect_text stdout.txt "$banner"$'Can\'t create file\ns.dat\n'"$prompt" "console"
    expect_text stderr.txt $'spanrel: s.dat: No space left on device\n' "standard error"
    expect_bytes after.dat old.dat
    ;;
console_onto_surface)
    # The shell empties s.dat for the console: the tool refuses before any
    # work, and the file holds the console's text whole.
    cp old.dat s.dat
    # shellcheck disable=SC2094 # the point of the case
    "$tool" l1.dat l2.dat s.dat </dev/null >s.dat 2>stderr.txt
    expect_status $? 2
    expect_text s.dat "$banner"$'Surface file is the same as the console output\ns.dat\n'"$prompt" \
        "the file"
    expect_text stderr.txt \
        $'spanrel: s.dat: Standard output or standard error goes to this file\n' "standard error"
    ;;
console_appended_to_surface)
    # Appended to: the old bytes stay, the console's text follows them.
    cp old.dat s.dat
    # shellcheck disable=SC2094 # the point of the case
    "$tool" l1.dat l2.dat s.dat </dev/null >>s.dat 2>stderr.txt
    expect_status $? 2
    {
        cat old.dat
        printf '%s' "$banner"$'Surface file is the same as the console output\ns.dat\n'"$prompt"
    } >expected.dat
    expect_bytes s.dat expected.dat
    ;;
control_characters_in_names)
    # A name whose line feeds would start LDraw lines in the header.
    name=$'s\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 evil.dat\n0 x\x7f\t.dat'
    "$tool" l1.dat l2.dat "$name" </dev/null >stdout.txt 2>stderr.txt
    expect_status $? 0
    shown='s?1 16 0 0 0 1 0 0 0 1 0 0 0 1 evil.dat?0 x??.dat'
    header=$(head -n 2 "$name")
    [ "$header" = "0 Surface $shown created upon l1.dat and l2.dat"$'\r\n'"0 Name: $shown"$'\r' ] ||
        fail "header: $header"
    # Apart from the name, the file is the one of a plain name.
    reference ref l1.dat l2.dat plain.dat
    [ "$(tail -n +3 "$name")" = "$(tail -n +3 ref/plain.dat)" ] || fail "the facets differ"
    grep -q '^1 ' "$name" && fail "a type-1 line in the surface"
    ;;
heading_before_blocked_read)
    # Line file 1 is a pipe that gives nothing: its heading shows at once.
    mkfifo pipe1.dat console
    "$tool" pipe1.dat l2.dat s.dat </dev/null >console 2>stderr.txt &
    tool_pid=$!
    exec 3<console
    exec 4>pipe1.dat
    expected="$banner"$'\nRead Line File 1...\n'
    shown=""
    IFS= read -r -t 30 -N "${#expected}" -u 3 shown
    [ "$shown" = "$expected" ] || fail "the console showed: $shown"
    exec 4>&-
    cat <&3 >/dev/null
    wait "$tool_pid"
    expect_status $? 3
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
