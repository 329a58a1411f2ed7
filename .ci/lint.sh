#!/usr/bin/env bash
# Every linter of the project, each over all the files of its language; fails
# when any of them finds anything: clang-format on every *.cpp and *.h (the
# repo's .clang-format); clang-tidy on the library and main sources
# (.clang-tidy), with the compile commands of the dev preset; ShellCheck on
# every *.sh and .ci/run; pyflakes3 on every *.py.
# Needs the Debian packages clang-format, clang-tidy, shellcheck,
# python3-pyflakes and cmake (.ci/run installs them).
# Usage: .ci/lint.sh
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in clang-format clang-tidy shellcheck pyflakes3 cmake; do
    if ! command -v "$tool" >/dev/null; then
        echo "lint: $tool is not installed" >&2
        exit 1
    fi
done

echo "== clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== clang-tidy"
# The compile commands name every source of the dev build with its flags.
if [ ! -f build/dev/compile_commands.json ]; then
    cmake --preset dev >/dev/null
fi
# The Windows halves of platform/ are not in a Linux build's compile commands.
tidy_log=$(mktemp)
trap 'rm -f "$tidy_log"' EXIT
if ! git ls-files -z 'text/*.cpp' 'platform/*.cpp' 'lines/*.cpp' 'sweep/*.cpp' 'refine/*.cpp' \
    'output/*.cpp' 'curves/*.cpp' 'driver/*.cpp' ':!:*_windows.cpp' |
    xargs -0 -r -n 1 -P 8 clang-tidy -p build/dev --quiet >"$tidy_log" 2>&1; then
    # Without the counts of the warnings outside the checked files.
    grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$tidy_log" >&2
    exit 1
fi

echo "== shellcheck"
git ls-files -z '*.sh' .ci/run | xargs -0 shellcheck -x

echo "== pyflakes3"
git ls-files -z '*.py' | xargs -0 -r pyflakes3

# JavaScript: eslint runs in web/ci.sh, after the page build has installed it
# from the lockfile.

echo "lint: clean"
