#!/usr/bin/env bash
# Browser tests of the page: builds the page (WebAssembly preset, which also
# installs its npm packages from the lockfile) and a native release build to
# time it against, then runs the tests in headless Chromium. Called by
# .ci/run after the native tests; fails when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# emscripten's JavaScript optimizer finds Debian's acorn only on NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

cmake --workflow --preset wasm
cmake --workflow --preset release
cd web
SPANREL_NATIVE="$PWD/../build/release/spanrel" node --test tests/
