#!/usr/bin/env bash
# The Windows test lane on Linux: builds the windows-tests preset (the tool
# cross-compiled with MinGW-w64, its unit tests with GoogleTest built from
# Debian's sources, and spanrel-curves' end-to-end tables) and runs every test
# under wine. spanrel's own table runs against the packaged tool, in
# check-zip.sh.
#
# Usage: packaging/windows/wine-tests.sh
#   The wine prefix goes under build/wine-tests/ (WINEPREFIX, when set, is
#   used instead).
set -euo pipefail
cd "$(dirname "$0")/../.."

export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine-tests/prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

# One wine server for all the tests; a fresh prefix prints its set-up on
# standard error, so it is set up here, before the first test.
wineserver -p
trap 'wineserver -k || true' EXIT
wineboot -i >/dev/null 2>&1

# The windows-tests test preset runs a failed test once more: wine's loader
# now and then fails an assertion at a process's exit (dl-fini.c) after the
# test itself has passed.
cmake --workflow --preset windows-tests
