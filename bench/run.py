#!/usr/bin/env python3
"""Runs one or more builds of the tool on the benchmark cases and prints what
each run cost: wall time (the fastest of --repeat runs), peak memory (maximum
resident set), and, where valgrind is installed, the instruction count
(callgrind, all threads together). Also the time of copying the run's surface
file with cp, and whether the surface bytes equal those of the first binary.

    bench/run.py BINARY [BINARY ...] [--cases FOLDER] [--repeat N]
                 [--only NAME ...] [--no-callgrind] [--cores N,N,...]

The first binary is the reference of the ratio columns. With --cores, each
case runs once for each core count N, restricted to the first N cores with
taskset (the tool then starts one thread per core it may use), and the
reference is the first binary at the same core count. The line files are
written by make_cases.py beside this script into FOLDER (default: a fresh
temporary folder, removed at the end). It measures and never fails: a run
that ends with another exit code than 0 is reported in its row.
"""

import argparse
import filecmp
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_cases  # noqa: E402


def timed_run(command, cwd):
    """Wall seconds, peak resident MiB and exit code of one run."""
    with open(os.devnull, "rb") as stdin, open(os.path.join(cwd, "console.txt"), "wb") as out:
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd, stdin=stdin, stdout=out, stderr=out)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    # ru_maxrss is in KiB on Linux.
    return wall, usage.ru_maxrss / 1024.0, process.returncode


def instructions(command, cwd, pin=()):
    """Instructions callgrind counts for one run, or None without valgrind.
    `pin` (taskset and its arguments) goes before valgrind, so that callgrind
    follows the tool rather than taskset."""
    if shutil.which("valgrind") is None:
        return None
    out_file = os.path.join(cwd, "callgrind.out")
    with open(os.devnull, "rb") as stdin:
        subprocess.run(
            list(pin) + ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file]
            + command,
            cwd=cwd,
            stdin=stdin,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
    total = None
    with open(out_file) as file:
        for line in file:
            if line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
    os.remove(out_file)
    return total


def copy_time(cwd, repeat):
    """Fastest wall seconds of cp on the run's surface file."""
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run(["cp", "surface.dat", "surface-copy.dat"], cwd=cwd, check=False)
        wall = time.perf_counter() - start
        best = wall if best is None else min(best, wall)
    os.remove(os.path.join(cwd, "surface-copy.dat"))
    return best


def same_surface(surface, reference):
    """Whether two runs wrote the same surface bytes, or both wrote none."""
    if not os.path.exists(surface) or not os.path.exists(reference):
        return os.path.exists(surface) == os.path.exists(reference)
    return filecmp.cmp(surface, reference, shallow=False)


def ratio(value, reference):
    if value is None or reference is None or reference == 0:
        return "-"
    return "%.3f" % (value / reference)


def run_case(args, binaries, folder, name, options, line1, line2, cores):
    """One row per binary for one case at one core count (None: every core)."""
    pin = [] if cores is None else ["taskset", "-c", "0-%d" % (cores - 1)]
    reference = None
    for index, binary in enumerate(binaries):
        cwd = os.path.join(folder, "run-%d" % index)
        os.makedirs(cwd, exist_ok=True)
        # The same relative names for every binary, so the header lines of
        # the surface files match.
        command = [binary] + options + [os.path.join("..", line1), os.path.join("..", line2),
                                        "surface.dat"]
        # A run that fails leaves no surface of its own, and must not seem to
        # have written the one before.
        surface = os.path.join(cwd, "surface.dat")
        if os.path.exists(surface):
            os.remove(surface)
        runs = [timed_run(pin + command, cwd) for _ in range(max(1, args.repeat))]
        wall = min(r[0] for r in runs)
        peak = max(r[1] for r in runs)
        exit_code = runs[-1][2]
        count = None if args.no_callgrind else instructions(command, cwd, pin)
        size = os.path.getsize(surface) if os.path.exists(surface) else 0
        cp = copy_time(cwd, max(1, args.repeat)) if size else None
        if reference is None:
            reference = (wall, peak, count, surface)
            same = "-"
        else:
            same = "yes" if same_surface(surface, reference[3]) else "NO"
        print("%-13s %5s %-3d %9.4f %7s %9.1f %7s %14s %7s %11d %5s %8s %7s %d" % (
            name, "all" if cores is None else str(cores), index, wall, ratio(wall, reference[0]),
            peak, ratio(peak, reference[1]), "-" if count is None else str(count),
            ratio(count, reference[2]), size, same, "-" if cp is None else "%.4f" % cp,
            ratio(wall, cp), exit_code,
        ))
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binaries", nargs="+")
    parser.add_argument("--cases", help="folder for the line files and the runs")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--only", action="append", help="run only this case (repeatable)")
    parser.add_argument("--no-callgrind", action="store_true")
    parser.add_argument("--cores", help="comma-separated core counts to run each case on")
    args = parser.parse_args()
    core_counts = [int(n) for n in args.cores.split(",")] if args.cores else [None]
    if args.cores and shutil.which("taskset") is None:
        parser.error("--cores needs taskset (util-linux)")

    binaries = [os.path.abspath(b) for b in args.binaries]
    folder = args.cases or tempfile.mkdtemp(prefix="spanrel-bench-")
    make_cases.make_cases(folder)
    print("cases in %s; %d cores; fastest of %d runs" % (folder, os.cpu_count(), args.repeat))

    header = "%-13s %5s %-3s %9s %7s %9s %7s %14s %7s %11s %5s %8s %7s %s" % (
        "case", "cores", "bin", "wall s", "ratio", "peak MiB", "ratio", "instructions", "ratio",
        "bytes", "same", "cp s", "wall/cp", "exit",
    )
    print(header)
    for name, options, line1, line2 in make_cases.CASES:
        if args.only and name not in args.only:
            continue
        for cores in core_counts:
            run_case(args, binaries, folder, name, options, line1, line2, cores)
    for index, binary in enumerate(binaries):
        print("bin %d: %s" % (index, binary))
    if not args.cases:
        shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    sys.exit(main())
