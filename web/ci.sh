#!/usr/bin/env bash
# Lint and browser tests of the page: builds the page (WebAssembly preset,
# which also installs its npm packages from the lockfile into the build
# folder) and a native release build to compare it with, lints the page's
# JavaScript, then runs the tests in headless Chromium. Called by .ci/run
# after the native tests; fails when a check or a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake --workflow --preset wasm
cmake --workflow --preset release
npm_dir=$root/build/wasm/web

echo "== JavaScript lint"
(cd web && "$npm_dir/node_modules/.bin/eslint" --max-warnings 0 .)

echo "== page tests"
cd "$npm_dir"
export SPANREL_REPO="$root" SPANREL_SITE="$root/build/wasm/site" SPANREL_PAGE_FILE="$root/build/wasm/spanrel.html" \
    SPANREL_NATIVE="$root/build/release/spanrel"
node --test tests/

# The speed figures are printed, never judged: a failure here is reported
# and does not fail the run.
echo "== page speed (measured, not asserted)"
node bench/page_speed.mjs || echo "page speed script failed (not a test failure)"
