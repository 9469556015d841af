#!/usr/bin/env python3
"""attribute_cost.py VESK [--counts "300 3000 10000"] [--dir DIR]

The cost of the checks of the attributes of an input file: the triple
product's file (made by VESK) and a DRM file (made by VESK's wave-field
generator from the tests' fixtures) rewritten with A attributes of mixed
types (texts of variable length, arrays of doubles, integers) on the root
group and on every dataset, in the oldest format (the attributes in the
header's messages) and in the latest (kept densely), each read by the
statement that reads it (the triple product's reader; a DRM load of four
steps), best of 3 runs. Prints each run's time and its ratio to the same
file's read without the attributes, and the time an attribute over the
reads of the two largest counts (flat where the checks take time in
proportion to the attributes). Needs h5py (Debian: python3-h5py).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "tests")

parser = argparse.ArgumentParser()
parser.add_argument("vesk")
parser.add_argument("--counts", default="300 3000 10000")
parser.add_argument("--dir", default=None)
args = parser.parse_args()
work = tempfile.mkdtemp(prefix="attribute_cost_", dir=args.dir)
sys.argv = [sys.argv[0], os.path.abspath(args.vesk), os.path.join(TESTS, "scripts", "fixtures"), work]
sys.path.insert(0, os.path.join(TESTS, "domain"))
import damaged_hdf5_inputs as kinds  # noqa: E402  (the files, their statements; re-executes under Debian's h5py)
import h5py  # noqa: E402
import numpy  # noqa: E402

KINDS = {"triple": ("sparse.h5", 'add triple product No 5 from hdf5_file = "sparse.h5";\nbye;\n', kinds.base_products),
         "drm": ("drm.h5", kinds.DRM_READ, kinds.base_drm)}


def run(folder):
    best = None
    for _ in range(3):
        began = time.time()
        done = subprocess.run([kinds.VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              env=dict(os.environ, OMP_NUM_THREADS="1"))
        took = time.time() - began
        if done.returncode != 0:
            sys.exit("the read of %s ended with status %d" % (folder, done.returncode))
        best = took if best is None else min(best, took)
    return best


def main():
    counts = [int(c) for c in args.counts.split()]
    for kind, (name, script, make) in KINDS.items():
        base = os.path.join(work, kind)
        make(base)
        open(os.path.join(base, "run.zuv"), "w").write(script)
        for libver in ("earliest", "latest"):
            times = {}
            for count in [0] + counts:
                folder = os.path.join(work, "%s_%s_%d" % (kind, libver, count))
                shutil.copytree(base, folder)
                path = os.path.join(folder, name)
                with h5py.File(path, "r") as s, h5py.File(path + ".new", "w", libver=libver) as f:
                    for n in s:
                        f.create_dataset(n, data=s[n][()])
                    for o in [f] + [f[n] for n in f]:
                        for i in range(count):
                            o.attrs["zz_a%05d" % i] = ("text %d" % i) if i % 3 == 0 else (
                                numpy.arange(i % 7, dtype="f8") if i % 3 == 1 else numpy.int32(i))
                os.replace(path + ".new", path)
                times[count] = run(folder)
                shutil.rmtree(folder)
                print("%-6s %-8s %6d attributes an object: %.3f s, %.2f times the file without them" % (
                    kind, libver, count, times[count], times[count] / times[0]), flush=True)
            if len(counts) >= 2:
                a, b = counts[-2], counts[-1]
                print("%-6s %-8s an attribute: %.1f us at %d, %.1f us at %d" % (
                    kind, libver, 1e6 * (times[a] - times[0]) / a, a, 1e6 * (times[b] - times[0]) / b, b), flush=True)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
