# shellcheck shell=bash
# The checks the fault scripts share, sourced by each of them: counting
# failures, skipping, and what a run must have left (exit code, messages,
# bytes, no temporary file under the working folder $work, which the
# sourcing script sets).
# shellcheck disable=SC2154

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
skip() {
    echo "skipped: $*"
    exit 77
}
is_root() {
    [ "$(id -u)" = 0 ]
}

# expect_status <actual> <expected>
expect_status() {
    [ "$1" = "$2" ] || fail "exit code $1, expected $2"
}
# expect_text <file> <expected text> <what>
expect_text() {
    local actual
    actual=$(cat "$1"; printf x)
    actual=${actual%x}
    if [ "$actual" != "$2" ]; then
        fail "$3 differs; expected:"
        printf '%s\n--- actual:\n%s\n---\n' "$2" "$actual"
    fi
}
# expect_bytes <file> <reference file>
expect_bytes() {
    if [ ! -f "$1" ]; then
        fail "$1 missing"
    elif ! cmp -s "$1" "$2"; then
        fail "$1 does not hold the bytes of $2"
    fi
}
# No temporary file of the tools under the working folder.
expect_no_temporary() {
    local left
    left=$(find "$work" -name 'spanrel-*.tmp' 2>/dev/null)
    [ -z "$left" ] || fail "temporary files left behind: $left"
}
# wait_for_temporary <folder>: waits until a tool has made its temporary
# file in <folder>.
wait_for_temporary() {
    local _
    for _ in $(seq 1 200); do
        if [ -n "$(find "$1" -maxdepth 1 -name 'spanrel-*.tmp' 2>/dev/null)" ]; then
            return 0
        fi
        sleep 0.05
    done
    fail "the tool made no temporary file in $1"
    return 1
}

# list_cases_if_asked <script arguments>: with --list, prints the sourcing
# script's cases (its array `cases`) one a line and ends the script.
list_cases_if_asked() {
    if [ "${1:-}" = --list ]; then
        printf '%s\n' "${cases[@]}"
        exit 0
    fi
}
# enter_fresh_work: empties the working folder $work and goes into it.
enter_fresh_work() {
    rm -rf "$work"
    mkdir -p "$work"
    cd "$work" || exit 1
}
