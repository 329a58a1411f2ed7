#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that one kind of work on spanrel
# needs, only those that are missing, with sudo when not run as root.
#
# Usage: bash packaging/install-deps.sh <what>...
#   build    the tool alone (cmake --workflow --preset release)
#   test     the tool and its tests (cmake --workflow --preset dev)
#   package  the Debian package and the Windows ZIP with the page they hold
#            (emscripten, Node.js), the checks run on them and the
#            end-to-end table under wine
#   render   the README's pictures (docs/render-example.sh)
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: bash packaging/install-deps.sh build|test|package|render..." >&2
    exit 1
fi

packages=()
for what in "$@"; do
    case $what in
    build) packages+=(cmake make g++) ;;
    test) packages+=(cmake make g++ libgtest-dev) ;;
    package) packages+=(cmake make g++ dpkg-dev file man-db lintian g++-mingw-w64-x86-64-posix wine wine64
        emscripten node-acorn nodejs npm python3) ;;
    render) packages+=(leocad xvfb xauth) ;;
    *)
        echo "install-deps.sh: unknown kind of work '$what' (build, test, package or render)" >&2
        exit 1
        ;;
    esac
done

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "install-deps.sh: not a Debian or Ubuntu system; install these by hand: ${packages[*]}" >&2
    exit 1
fi

missing=()
for package in "${packages[@]}"; do
    # Node.js and npm may come from elsewhere than Debian (a Node.js build
    # that holds its own npm, with which Debian's npm package conflicts):
    # the commands on the PATH are enough.
    case $package in
    nodejs | npm)
        if command -v "${package/nodejs/node}" >/dev/null; then
            continue
        fi
        ;;
    esac
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        case " ${missing[*]} " in *" $package "*) ;; *) missing+=("$package") ;; esac
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
