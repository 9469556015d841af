#!/usr/bin/env python3
"""window_check_cost.py VESK [--old OTHER_VESK] [--reps 3] [--threads "1 0"] [--only NAME ...] [--dir DIR]

Times site responses (add wave field ... / generate wave propagation results
...) whose motions the program weighs against a longer transform: quiet
columns (5 % damping) and columns that ring past the record's transform
(warned, the search for a compensation time included), ten layers over rock
with records of 16,384, 100,000 and 1,000,000 samples (the last also written
at two depths, each asked by its own statement, and the 100,000 one also with
an add_compensation_time of 5000 s: 2.1 million samples, at two depths), and one 50 m layer cut
into 200 equal sublayers written at three depths (damped 5 %, its record 82 s
long: quiet; damped 0.08 %, its record 8.2 s long: warned). Each case runs VESK and,
with --old, OTHER_VESK in turn, --reps times each, at each thread count of
--threads (0: the program's default), and prints per case and build the
best and the median wall time, the peak resident memory and whether the run
warned. Scratch files go to DIR (default: a temporary folder, removed).
Needs numpy.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

try:
    import numpy
except ImportError:
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("needs numpy")

TEN = [(207.654, 1764.08, 8.0), (406.27, 1717.58, 6.0), (357.444, 1886.48, 2.0), (558.584, 1951.69, 6.0),
       (348.437, 1799.01, 7.0), (105.897, 1776.96, 11.0), (200.303, 1847.81, 8.0), (101.867, 2032.02, 8.0),
       (233.8, 2052.13, 3.0), (354.895, 2038.86, 9.0)]
TEN_ROCK = (1319.24, 2300.0)


def sublayers(count):
    return [(200.0, 1800.0, 50.0 / count)] * count, (900.0, 2200.0)


# name, layers, rock, damping, record depth, samples, time step, depths written, compensation time
CASES = [
    ("ten quiet 16384", TEN, TEN_ROCK, 0.05, 34.0, 16384, 0.005, [0.0], 0.0),
    ("ten warned 16384", TEN, TEN_ROCK, 0.00094, 34.0, 16384, 0.005, [0.0], 0.0),
    ("ten quiet 100000", TEN, TEN_ROCK, 0.05, 34.0, 100000, 0.005, [0.0], 0.0),
    ("ten quiet 100000, 5000 s compensation", TEN, TEN_ROCK, 0.05, 34.0, 100000, 0.005, [0.0, 17.0], 5000.0),
    ("ten warned 100000", TEN, TEN_ROCK, 0.002, 34.0, 100000, 0.001, [0.0], 0.0),
    ("ten quiet 1000000", TEN, TEN_ROCK, 0.05, 34.0, 1000000, 0.005, [0.0], 0.0),
    ("ten quiet 1000000, 2 depths", TEN, TEN_ROCK, 0.05, 34.0, 1000000, 0.005, [0.0, 17.0], 0.0),
    ("200 sublayers quiet, 3 depths", *sublayers(200), 0.05, 50.0, 16384, 0.005, [0.0, 25.0, 50.0], 0.0),
    ("200 sublayers warned, 3 depths", *sublayers(200), 0.0008, 50.0, 16384, 0.0005, [0.0, 25.0, 50.0], 0.0),
]


def write_case(folder, layers, rock, damping, depth, samples, dt, written, compensation):
    os.makedirs(folder, exist_ok=True)
    t = numpy.arange(samples) * dt
    c = (numpy.pi * 4.0) ** 2
    acc = (1 - 2 * c * (t - 1.0) ** 2) * numpy.exp(-c * (t - 1.0) ** 2)
    dis = -1.0 / (2 * c) * (numpy.exp(-c * (t - 1.0) ** 2) - numpy.exp(-c))
    numpy.savetxt(os.path.join(folder, "acc.txt"), numpy.c_[t, acc], fmt="%.9g %.17g")
    numpy.savetxt(os.path.join(folder, "dis.txt"), numpy.c_[t, dis], fmt="%.9g %.17g")
    with open(os.path.join(folder, "profile.txt"), "w") as f:
        for vs, rho, h in layers:
            f.write("%.17g %.17g %.17g %.17g\n" % (vs, rho, damping, h))
        f.write("%.17g %.17g %.17g\n" % (rock[0], rock[1], damping))
    lines = ['model name "s";',
             'add wave field No 1 with acceleration_filename = "acc.txt" unit_of_acceleration = 1*m/s^2 '
             'displacement_filename = "dis.txt" unit_of_displacement = 1*m add_compensation_time = %.17g*s '
             'acceleration_depth = %.17g*m monitoring_location = within_soil_layer soil_profile_filename = '
             '"profile.txt" unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = absolute '
             'unit_of_thickness = 1*m;' % (compensation, depth)]
    for z in written:
        lines.append('generate wave propagation results of wave field No 1 at depth %g*m to file "s";' % z)
    lines.append("bye;")
    with open(os.path.join(folder, "s.zuv"), "w") as f:
        f.write("\n".join(lines) + "\n")


def run(vesk, folder, threads):
    env = dict(os.environ)
    if threads > 0:
        env["OMP_NUM_THREADS"] = str(threads)
    else:
        env.pop("OMP_NUM_THREADS", None)
    p = subprocess.run(["/usr/bin/time", "-f", "TIME %e %M", vesk, "-n", "-f", "s.zuv"], cwd=folder,
                       stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env, timeout=3600)
    out = p.stdout + p.stderr
    line = [l for l in out.splitlines() if l.startswith("TIME ")][-1].split()
    warned = "depend on the length of the record's transform" in out
    return p.returncode, float(line[1]), int(line[2]) / 1024.0, warned


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vesk")
    ap.add_argument("--old")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--threads", default="1 0")
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--dir")
    a = ap.parse_args()
    root = a.dir or tempfile.mkdtemp(prefix="window_check_cost_")
    builds = [("new", os.path.abspath(a.vesk))] + ([("old", os.path.abspath(a.old))] if a.old else [])
    try:
        print("| case | threads | build | best s | median s | peak MiB | warned |")
        print("|---|---|---|---|---|---|---|")
        for name, layers, rock, damping, depth, samples, dt, written, compensation in CASES:
            if a.only and not any(o in name for o in a.only):
                continue
            folder = os.path.join(root, name.replace(" ", "_").replace(",", ""))
            write_case(folder, layers, rock, damping, depth, samples, dt, written, compensation)
            for threads in (int(x) for x in a.threads.split()):
                times = {tag: [] for tag, _ in builds}
                memory, warned = {}, {}
                for _ in range(a.reps):
                    for tag, vesk in builds:  # alternated, so that the machine's load falls on both alike
                        status, seconds, mib, w = run(vesk, folder, threads)
                        if status != 0:
                            print("%s (%s): status %d" % (name, tag, status))
                        times[tag].append(seconds)
                        memory[tag] = max(memory.get(tag, 0.0), mib)
                        warned[tag] = w
                for tag, _ in builds:
                    print("| %s | %s | %s | %.2f | %.2f | %.0f | %s |"
                          % (name, threads or "default", tag, min(times[tag]), statistics.median(times[tag]),
                             memory[tag], "yes" if warned[tag] else "no"), flush=True)
    finally:
        if not a.dir:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
