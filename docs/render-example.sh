#!/usr/bin/env bash
# Renders the pictures of the README with LeoCAD, headless under Xvfb:
#   docs/example-surface.png   the bundled example's surface, with its two curves
#   docs/option-*.png          what -s, -r and -b change, the facets' edges drawn
# Usage: docs/render-example.sh [spanrel]   (default build/release/spanrel)
# Needs leocad, xvfb and xauth (bash packaging/install-deps.sh render). A
# surface has no sub-file references, so no parts library is needed: the
# camera is aimed at the box around the drawn points.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tool=$(realpath "${1:-build/release/spanrel}")
scratch=$root/build/render
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# LeoCAD keeps its settings in the home folder: a scratch one keeps the
# pictures independent of the user's own.
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime

# span <folder> <surface> <spanrel arguments...>: runs the tool in <folder>.
span() {
    local folder=$1
    shift
    (cd "$folder" && "$tool" "$@" </dev/null >/dev/null)
}

# scene <out.ldr> <edge colour or -> <surface> [line files...]: the surface's
# lines, its facets' edges as edge lines of the given colour (- for none), and
# the curves of the line files in red, as one file of plain geometry.
scene() {
    local out=$1 mesh=$2 surface=$3
    shift 3
    {
        echo "0 Picture of $(basename "$surface")"
        tr -d '\r' <"$surface" | awk '$1 == 3 || $1 == 4 || $1 == 5'
        if [ "$mesh" != - ]; then
            tr -d '\r' <"$surface" | awk -v c="$mesh" '
                $1 == 3 || $1 == 4 {
                    n = $1
                    for (k = 0; k < n; k++) {
                        a = 3 + 3 * k
                        b = 3 + 3 * ((k + 1) % n)
                        # Lifted a little (LDraw y points down), so that the
                        # edges of a flat surface seen from above are not
                        # hidden in its faces.
                        print 2, c, $a, $(a + 1) - 0.2, $(a + 2), $b, $(b + 1) - 0.2, $(b + 2)
                    }
                }'
        fi
        for line_file in "$@"; do
            tr -d '\r' <"$line_file" | awk '$1 == 2 { $2 = 4; print }'
        done
    } >"$out"
}

# render <scene.ldr> <out.png> <width> <height> <latitude> <longitude>: the
# camera looks at the middle of the scene's points from the given angles
# (degrees; latitude above the horizon), far enough back for all of them.
render() {
    local scene_file=$1 png=$2 width=$3 height=$4 latitude=$5 longitude=$6
    local camera
    camera=$(awk -v lat="$latitude" -v lon="$longitude" '
        BEGIN { pi = atan2(0, -1); first = 1 }
        $1 ~ /^[2345]$/ {
            corners = ($1 == 2) ? 2 : ($1 == 3 ? 3 : 4)
            for (k = 0; k < corners; k++) {
                for (axis = 0; axis < 3; axis++) {
                    v = $(3 + 3 * k + axis)
                    if (first || v < low[axis]) low[axis] = v
                    if (first || v > high[axis]) high[axis] = v
                }
                first = 0
            }
        }
        END {
            for (axis = 0; axis < 3; axis++) {
                mid[axis] = (low[axis] + high[axis]) / 2
                size[axis] = high[axis] - low[axis]
            }
            radius = sqrt(size[0] ^ 2 + size[1] ^ 2 + size[2] ^ 2) / 2
            # 30 degrees of view: the sphere around the points fills it.
            distance = radius / sin(15 * pi / 180) * 0.85
            la = lat * pi / 180
            lo = lon * pi / 180
            # LDraw: y points down, so a camera above the model has a smaller y.
            ex = mid[0] + distance * cos(la) * sin(lo)
            ey = mid[1] - distance * sin(la)
            ez = mid[2] + distance * cos(la) * cos(lo)
            # Straight from above, "up" on the picture is the far side.
            up = (lat >= 89) ? "0 0 -1" : "0 -1 0"
            printf "%.4f %.4f %.4f %.4f %.4f %.4f %s", ex, ey, ez, mid[0], mid[1], mid[2], up
        }' "$scene_file")
    # shellcheck disable=SC2086 # the nine numbers of the camera are nine arguments
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        leocad -i "$png" -w "$width" -h "$height" --fov 30 --aa-samples 4 --line-width 2 \
        --camera-position-ldraw $camera "$scene_file" >"$scratch/leocad.log" 2>&1
    echo "wrote ${png#"$root"/}"
}

work=$scratch/work
mkdir -p "$work"
cp examples/*.dat "$work/"

# The bundled example, as the README's first command makes it.
span "$work" lower-arc.dat upper-arc.dat example.dat
scene "$work/example.ldr" - "$work/example.dat" "$work/lower-arc.dat" "$work/upper-arc.dat"
render "$work/example.ldr" "$root/docs/example-surface.png" 640 400 30 30

# What the options change, each surface with its facets' edges drawn in black.
# option <picture name> <latitude> <longitude> <spanrel arguments...>
option() {
    local name=$1 latitude=$2 longitude=$3
    shift 3
    local count=$#
    local surface=${!count}
    span "$work" "$@"
    scene "$work/$name.ldr" 0 "$work/$surface"
    render "$work/$name.ldr" "$root/docs/option-$name.png" 320 240 "$latitude" "$longitude"
}
cp docs/bias-outer.dat docs/bias-inner.dat "$work/"
option ring-default 90 0 ring-inner.dat ring-outer.dat ring-default.dat
option ring-sequential 90 0 -s ring-inner.dat ring-outer.dat ring-sequential.dat
option mudguard-unreversed 25 35 guard-front.dat guard-back.dat guard-unreversed.dat
option mudguard-reversed 25 35 -r guard-front.dat guard-back.dat guard-reversed.dat
for bias in -2 0 2; do
    option "bias-$bias" 90 0 -s -b "$bias" bias-outer.dat bias-inner.dat "bias-$bias.dat"
done

# The examples of examples/, shaded, with their curves in red.
# example <picture name> <latitude> <longitude> <spanrel arguments...>
example() {
    local name=$1 latitude=$2 longitude=$3
    shift 3
    local count=$#
    local surface=${!count} first=$((count - 2)) second=$((count - 1))
    span "$work" "$@"
    scene "$work/$name.ldr" - "$work/$surface" "$work/${!first}" "$work/${!second}"
    render "$work/$name.ldr" "$root/docs/example-$name.png" 320 240 "$latitude" "$longitude"
}
example cone 30 20 cone-base.dat cone-top.dat cone.dat
example ring 50 20 -s ring-inner.dat ring-outer.dat ring.dat
example wing 20 -65 wing-leading.dat wing-trailing.dat wing.dat
example mudguard 25 35 -r guard-front.dat guard-back.dat guard.dat
