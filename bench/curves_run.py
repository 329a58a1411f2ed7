#!/usr/bin/env python3
"""Runs builds of spanrel-curves (and spanrel's near-empty run) on generated
cases and prints what each run cost: wall time (the fastest of --repeat
runs), peak memory (maximum resident set, also per edge line), and, where
valgrind is installed, the instruction count (callgrind).

    bench/curves_run.py BUILD_FOLDER [BUILD_FOLDER ...] [--cases FOLDER]
                        [--repeat N] [--no-callgrind]

Each BUILD_FOLDER holds a built spanrel-curves and spanrel; the first is the
reference of the ratio column. The cases, written into FOLDER (default: a
fresh temporary folder, removed at the end), are:

  library-part  a part of 6000 references, listed with --library, into a
                library of its own making: 300 primitives in p/ (each a
                16-segment circle and, for one in three, references to two
                others), 60 in p/48/, 40 sub-parts in parts/s/ of ten
                references each; the names are written in other cases than
                the files' (as official parts do), so that a lookup by the
                exact spelling misses
  plate-32x32   a large plate as library parts are drawn: 1024 knobs and
                961 tubes by references (names in capitals) to sub-files of
                its own library, each two or four circles of built-in edge
                primitives with the cylinder's quads and conditional lines,
                and the plate's box; listed with --library
  edges-1m      a part of 1,000,000 edge lines in 10,000 open chains of 100
                lines, listed
  spanrel-empty spanrel on two line files of one edge line each: the cost
                of a run that does nothing

It measures and never fails: a run that ends with another exit code than 0
is reported in its row.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

IDENTITY = "0 0 0 1 0 0 0 1 0 0 0 1"


def circle_lines(radius, colour=24, segments=16):
    """A closed circle of edge lines in the x-z plane, as LDraw text."""
    import math
    points = []
    for k in range(segments):
        angle = 2 * math.pi * k / segments
        points.append((radius * math.cos(angle), 0.0, radius * math.sin(angle)))
    lines = []
    for k in range(segments):
        a = points[k]
        b = points[(k + 1) % segments]
        lines.append("2 %d %.6f %.6f %.6f %.6f %.6f %.6f" % ((colour,) + a + b))
    return lines


def placed(x, y, z, name, colour=16):
    return "1 %d %g %g %g 1 0 0 0 1 0 0 0 1 %s" % (colour, x, y, z, name)


def write(path, lines):
    """Writes `lines` (any iterable of texts) with CR LF line ends."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as out:
        for line in lines:
            out.write(line + "\r\n")


def make_library_part(folder):
    """The library and the part of the library-part case; the command."""
    random.seed(21)
    library = os.path.join(folder, "library")
    names = []
    for k in range(300):
        name = "prim%03d.dat" % k
        lines = ["0 primitive %d" % k] + circle_lines(1 + k % 7)
        if k % 3 == 0 and k >= 2:
            lines.append(placed(0, 1, 0, "PRIM%03d.DAT" % (k - 1)))
            lines.append(placed(0, 2, 0, "Prim%03d.dat" % (k - 2)))
        write(os.path.join(library, "p", name), lines)
        names.append(name.upper())
    for k in range(60):
        name = "hi%02d.dat" % k
        write(os.path.join(library, "p", "48", name), circle_lines(2 + k % 5, segments=48))
        names.append("48\\" + name.upper())
    for k in range(40):
        lines = ["0 sub-part %d" % k]
        for r in range(10):
            lines.append(placed(r, 0, k, "Prim%03d.dat" % random.randrange(300)))
        write(os.path.join(library, "parts", "s", "sub%02d.dat" % k), lines)
        names.append("s\\SUB%02d.DAT" % k)
    part = ["0 A large part of many references"]
    for k in range(6000):
        part.append(placed(k % 97, k // 97, 0, random.choice(names)))
    write(os.path.join(folder, "library-part.dat"), part)
    return ["--library", "library", "library-part.dat"]


def cylinder_lines(radius, top, bottom, segments=16):
    """The side of a cylinder (quads and conditional lines) as LDraw text."""
    import math
    lines = []
    for k in range(segments):
        a0 = 2 * math.pi * k / segments
        a1 = 2 * math.pi * (k + 1) / segments
        x0, z0 = radius * math.cos(a0), radius * math.sin(a0)
        x1, z1 = radius * math.cos(a1), radius * math.sin(a1)
        lines.append("4 16 %.6f %g %.6f %.6f %g %.6f %.6f %g %.6f %.6f %g %.6f" % (
            x0, top, z0, x1, top, z1, x1, bottom, z1, x0, bottom, z0))
        lines.append("5 24 %.6f %g %.6f %.6f %g %.6f %.6f %g %.6f %.6f %g %.6f" % (
            x0, top, z0, x0, bottom, z0, x1, top, z1, -x1, top, -z1))
    return lines


def make_plate(folder):
    """The library and the part of the plate-32x32 case; the command."""
    library = os.path.join(folder, "plate-library")
    write(os.path.join(library, "p", "knob.dat"), [
        "0 Knob", "0 Name: knob.dat", "0 BFC CERTIFY CCW",
        "1 16 0 0 0 6 0 0 0 1 0 0 0 6 4-4edge.dat",
        "1 16 0 -4 0 6 0 0 0 1 0 0 0 6 4-4edge.dat",
    ] + cylinder_lines(6, -4, 0))
    write(os.path.join(library, "p", "tube.dat"), [
        "0 Tube", "0 Name: tube.dat", "0 BFC CERTIFY CCW",
        "1 16 0 0 0 8 0 0 0 1 0 0 0 8 4-4edge.dat",
        "1 16 0 -4 0 8 0 0 0 1 0 0 0 8 4-4edge.dat",
        "1 16 0 0 0 6 0 0 0 1 0 0 0 6 4-4edge.dat",
        "1 16 0 -4 0 6 0 0 0 1 0 0 0 6 4-4edge.dat",
    ] + cylinder_lines(8, -4, 0) + cylinder_lines(6, -4, 0))
    size = 32 * 20
    part = ["0 Plate 32 x 32", "0 Name: plate32.dat", "0 Author: Bench", "0 BFC CERTIFY CCW"]
    for y in (0, 8):
        corners = [(0, y, 0), (size, y, 0), (size, y, size), (0, y, size)]
        for a, b in zip(corners, corners[1:] + corners[:1]):
            part.append("2 24 %d %d %d %d %d %d" % (a + b))
    part.append("4 16 0 0 0 %d 0 0 %d 0 %d 0 0 %d" % (size, size, size, size))
    for j in range(32):
        for k in range(32):
            part.append("1 16 %d 0 %d 1 0 0 0 1 0 0 0 1 KNOB.DAT" % (10 + 20 * k, 10 + 20 * j))
    for j in range(31):
        for k in range(31):
            part.append("1 16 %d 8 %d 1 0 0 0 1 0 0 0 1 TUBE.DAT" % (20 + 20 * k, 20 + 20 * j))
    write(os.path.join(folder, "plate32.dat"), part)
    return ["--library", "plate-library", "plate32.dat"]


def make_edges(folder):
    """The part of the edges-1m case; the command."""
    def lines():
        yield "0 A million edge lines"
        for chain in range(10000):
            y = chain * 3
            for k in range(100):
                yield "2 24 %d %d 0 %d %d 0" % (k, y, k + 1, y)
    write(os.path.join(folder, "edges-1m.dat"), lines())
    return ["edges-1m.dat"]


def make_empty(folder):
    write(os.path.join(folder, "one1.dat"), ["2 24 0 0 0 10 0 0"])
    write(os.path.join(folder, "one2.dat"), ["2 24 0 10 0 10 10 0"])
    return ["one1.dat", "one2.dat", "one-surface.dat"]


def timed_run(command, cwd):
    """Wall seconds, peak resident MiB and exit code of one run."""
    with open(os.devnull, "rb") as stdin, open(os.path.join(cwd, "out.txt"), "wb") as out:
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd, stdin=stdin, stdout=out, stderr=out)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    return wall, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def instructions(command, cwd):
    """Instructions callgrind counts for one run, or None without valgrind."""
    if shutil.which("valgrind") is None:
        return None
    out_file = os.path.join(cwd, "callgrind.out")
    with open(os.devnull, "rb") as stdin:
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file]
                       + command, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    total = None
    with open(out_file) as counts:
        for line in counts:
            if line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
    os.remove(out_file)
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--cases")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--no-callgrind", action="store_true")
    args = parser.parse_args()
    folder = os.path.abspath(args.cases or tempfile.mkdtemp(prefix="curves-bench-"))
    os.makedirs(folder, exist_ok=True)
    cases = [
        ("library-part", "spanrel-curves", make_library_part(folder), None),
        ("plate-32x32", "spanrel-curves", make_plate(folder), None),
        ("edges-1m", "spanrel-curves", make_edges(folder), 1000000),
        ("spanrel-empty", "spanrel", make_empty(folder), None),
    ]
    print("%-14s %-22s %4s %9s %10s %12s %9s" % (
        "case", "build", "exit", "seconds", "peak MiB", "instructions", "ratio"))
    for name, program, arguments, edges in cases:
        reference = None
        for build in args.builds:
            command = [os.path.abspath(os.path.join(build, program))] + arguments
            best = None
            for _ in range(args.repeat):
                wall, peak, status = timed_run(command, folder)
                best = (wall, peak, status) if best is None or wall < best[0] else best
            count = None if args.no_callgrind else instructions(command, folder)
            if reference is None:
                reference = count
            ratio = "%.3f" % (count / reference) if count and reference else "-"
            peak_text = "%.1f" % best[1]
            if edges:
                peak_text += " (%d B/edge)" % (best[1] * 1024 * 1024 / edges)
            print("%-14s %-22s %4d %9.3f %10s %12s %9s" % (
                name, build[-22:], best[2], best[0], peak_text,
                "-" if count is None else "{:,}".format(count), ratio))
            sys.stdout.flush()
    if not args.cases:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
