#!/usr/bin/env python3
"""Writes the line files of the benchmark cases into a folder.

    make_cases.py [FOLDER]        (default: bench-cases in the current folder)

Every case is a pair of line files spanning a band between two curves:

  helix     helical bands of 2000 + 2000 edge lines of about one unit, radius
            40 and 30, exact joints
  jitter    the same with every joint opened by 0.005 to 0.05 (Manhattan), so
            that no nearest-end search can stop early at distance 0
  circles   two closed circles of 2000 edge lines of about one unit each
  split     2000 + 2000 edge lines of about 50 units, cut by -l into about a
            million facets; the band is nearly flat, so most become quads
  split-folded
            the same, the second helix drawn the other way round: a band
            that crosses itself, mostly triangles with a conditional line on
            two pairs in three (the most the refinement keeps)
  helix500  the first 500 + 500 lines of the helix case (growth: a quarter of
            the input)
  split-coarse
            the split case with a 4x coarser -l (growth: a quarter of the
            facets)
  dense     2000 + 2000 edge lines of a few hundredths of a unit on two tight
            coils, every end inside one 0.5-unit cell of the end search's
            grid, exact joints: each end is compared with most of the 4000
            ends in its cell
  dense-jitter
            the same with every joint opened by 0.001 to 0.01 (Manhattan),
            so that no search stops early at distance 0
  no-file   a run whose first line file does not exist: the cost of
            starting and ending the tool, which every run pays

In every file the lines stand in shuffled order and half of them are written
end to start; only the curve's first line stays first and forward, so that
both files of a case are walked from the same end. Coordinates have six
decimals, as LDraw files are usually written, each point formatted once, so
that the two lines meeting at an exact joint name the same point. A fixed
seed makes every run write the same bytes.
"""

import argparse
import math
import os
import random

# Split lengths of the split case: about a million facets, and a quarter of
# that for the growth ratio of a 4x finer -l.
SPLIT_LENGTH = 0.2
SPLIT_LENGTH_COARSE = 0.8


def helix_points(count, radius, angle_step, rise_step, z0=0.0):
    """count + 1 points of a helix around the z axis."""
    return [
        (radius * math.cos(k * angle_step), radius * math.sin(k * angle_step), z0 + k * rise_step)
        for k in range(count + 1)
    ]


def circle_points(count, radius, z):
    """count + 1 points of a closed circle; the last is the first again."""
    points = [
        (radius * math.cos(2 * math.pi * k / count), radius * math.sin(2 * math.pi * k / count), z)
        for k in range(count)
    ]
    return points + [points[0]]


def jittered(point, rng, least=0.005, most=0.05):
    """point moved by a Manhattan distance of least to most in a random direction."""
    distance = rng.uniform(least, most)
    weights = [rng.random() + 0.1 for _ in range(3)]
    total = sum(weights)
    return tuple(
        p + rng.choice((-1.0, 1.0)) * distance * w / total for p, w in zip(point, weights)
    )


def edge_lines(points, rng, jitter=False, jitter_range=(0.005, 0.05)):
    """The type-2 lines of the chain through points: shuffled, half reversed."""
    segments = []
    for k in range(len(points) - 1):
        start = points[k]
        if jitter and k > 0:
            start = jittered(start, rng, *jitter_range)
        segments.append((start, points[k + 1]))
    order = list(range(1, len(segments)))
    rng.shuffle(order)
    reversed_flags = [True] * (len(order) // 2) + [False] * (len(order) - len(order) // 2)
    rng.shuffle(reversed_flags)
    lines = ["0 generated benchmark curve"]
    for k, backwards in [(0, False)] + list(zip(order, reversed_flags)):
        a, b = segments[k]
        if backwards:
            a, b = b, a
        lines.append("2 24 " + " ".join("%.6f" % v for v in a + b))
    return "\n".join(lines) + "\n"


def coil_points(count, radius, z0):
    """count + 1 points of a tight coil around (0.25, 0.25), rising slowly
    from z0: with a radius below 0.25 and z0 + count * 0.00008 below 0.5,
    every point lies in the cell [0, 0.5) on each axis."""
    return [
        (0.25 + radius * math.cos(0.3 * k), 0.25 + radius * math.sin(0.3 * k), z0 + 0.00008 * k)
        for k in range(count + 1)
    ]


def write(folder, name, text):
    with open(os.path.join(folder, name), "w", newline="\n") as file:
        file.write(text)


def make_cases(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(10)
    outer = helix_points(2000, 40.0, 0.025, 0.01)
    inner = helix_points(2000, 30.0, 0.025, 0.01)
    write(folder, "helix1.dat", edge_lines(outer, rng))
    write(folder, "helix2.dat", edge_lines(inner, rng))
    write(folder, "jitter1.dat", edge_lines(outer, rng, jitter=True))
    write(folder, "jitter2.dat", edge_lines(inner, rng, jitter=True))
    write(folder, "helix500_1.dat", edge_lines(outer[:501], rng))
    write(folder, "helix500_2.dat", edge_lines(inner[:501], rng))
    # About one unit a line: a circumference of about 2000 and 1900.
    write(folder, "circle1.dat", edge_lines(circle_points(2000, 318.0, 0.0), rng))
    write(folder, "circle2.dat", edge_lines(circle_points(2000, 302.0, 20.0), rng))
    # About 50 units a line.
    write(folder, "split1.dat", edge_lines(helix_points(2000, 2000.0, 0.025, 0.5), rng))
    inner_split = helix_points(2000, 1900.0, 0.025, 0.5)
    write(folder, "split2.dat", edge_lines(inner_split, rng))
    write(folder, "split2-backwards.dat", edge_lines(inner_split[::-1], rng))
    # The dense cases have a generator of their own, so that the cases above
    # keep their bytes.
    dense_rng = random.Random(20)
    for number, radius in ((1, 0.16), (2, 0.11)):
        coil = coil_points(2000, radius, 0.05)
        write(folder, "dense%d.dat" % number, edge_lines(coil, dense_rng))
        write(folder, "dense-jitter%d.dat" % number,
              edge_lines(coil, dense_rng, jitter=True, jitter_range=(0.001, 0.01)))


# name, options, line file 1, line file 2: the cases as run.py runs them.
CASES = [
    ("helix", [], "helix1.dat", "helix2.dat"),
    ("jitter", [], "jitter1.dat", "jitter2.dat"),
    ("circles", [], "circle1.dat", "circle2.dat"),
    ("split", ["-l", repr(SPLIT_LENGTH)], "split1.dat", "split2.dat"),
    ("split-folded", ["-l", repr(SPLIT_LENGTH)], "split1.dat", "split2-backwards.dat"),
    ("helix500", [], "helix500_1.dat", "helix500_2.dat"),
    ("split-coarse", ["-l", repr(SPLIT_LENGTH_COARSE)], "split1.dat", "split2.dat"),
    ("dense", [], "dense1.dat", "dense2.dat"),
    ("dense-jitter", [], "dense-jitter1.dat", "dense-jitter2.dat"),
    ("no-file", [], "no-such-file1.dat", "no-such-file2.dat"),
]


if __name__ == "__main__":
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", nargs="?", default="bench-cases",
                        help="where the line files go (default: bench-cases)")
    make_cases(parser.parse_args().folder)
