#!/usr/bin/env python3
"""writer_unread_dataset_cost.py VESK OTHER [--chunks N] [--runs R] [--dir DIR]

The cost of a DRM writer's reads of the datasets of the file it writes into
that it neither writes nor replaces: the tests' layer files given a dataset
"Extra" of N one-value chunks (int8, an extensible-array index: the latest
format, its extent unlimited; default N = 1,000,000) that no statement
reads, each given to the wave-field generator of DRM motions and to the
inclined one. The writer reads that dataset once before its work (a dataset
that does not read is told before any motion is computed) and once in the
file it put together, beside what it read before. Then the same files
without their list the writer reads first ("Elements", "Coordinates"): the
refusal of the layer itself, which needs no read of "Extra". VESK and OTHER
run in turn, R runs each (default 3), each on its own copy; prints the
median wall time of each and their ratio, and whether "Extra" is kept.
Needs h5py (Debian: python3-h5py).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import h5py
import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "tests", "scripts", "fixtures")

parser = argparse.ArgumentParser()
parser.add_argument("vesk")
parser.add_argument("other")
parser.add_argument("--chunks", type=int, default=1000000)
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--dir", default=None)
args = parser.parse_args()

WAVE = ('include "drm_wave_column.zuv";\ngenerate domain reduction method motion file from wave field No 1 in '
        'direction ux soil_surface at z = 2*m hdf5_file = "layer.h5";\nbye;\n')
INCLINED = ('add wave field No 1 type Inclined_Plane_Wave with Anticlockwise_Angle_From x = 0 SV_Incident_Magnitude = '
            '1*m^2 SV_Incident_Angle = 20 sv_incident_frequency = 2*Hz motion_time_step = 0.01*s no_time_step = 4 '
            'soil_profile_filename = "wave_soil5.txt" soil_surface at z = 2*m unit_of_Vs_and_Vp = 1*m/s '
            'unit_of_rho = 1*kg/m^3 unit_of_damping = percent unit_of_thickness = 1*m;\n'
            'generate domain reduction method motion file from inclined wave field No 1 hdf5_file = "layer.h5";\n'
            'bye;\n')
# (name, fixtures, the layer file among them, the script, the list it reads first)
WRITERS = [
    ("wave field", ["drm_wave_column.zuv", "drm_wave_layer.h5", "wave_acc.txt", "wave_dis.txt", "wave_soil.txt"],
     "drm_wave_layer.h5", WAVE, "Elements"),
    ("inclined", ["inclined_layer.h5", "wave_soil5.txt"], "inclined_layer.h5", INCLINED, "Coordinates"),
]


def make(folder, fixtures, layer, script, missing):
    os.makedirs(folder)
    for name in fixtures:
        shutil.copy(os.path.join(FIXTURES, name), folder)
    os.rename(os.path.join(folder, layer), os.path.join(folder, "layer.h5"))
    open(os.path.join(folder, "run.zuv"), "w").write(script)
    with h5py.File(os.path.join(folder, "layer.h5"), "a", libver="latest") as f:
        extra = f.create_dataset("Extra", shape=(args.chunks,), dtype="i1", chunks=(1,), maxshape=(None,))
        extra[...] = 3
        if missing:
            del f[missing]


def run(vesk, base, tag):
    folder = base + "_" + tag
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(base, folder)
    start = time.time()
    done = subprocess.run([vesk, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          env=dict(os.environ, OMP_NUM_THREADS="1"))
    took = time.time() - start
    kept = ""
    if done.returncode == 0:
        with h5py.File(os.path.join(folder, "layer.h5"), "r") as f:
            kept = "Extra kept" if numpy.all(f["Extra"][()] == 3) else "Extra CHANGED"
    shutil.rmtree(folder)
    return done.returncode, took, kept


def main():
    work = args.dir or tempfile.mkdtemp(prefix="writer_cost_")
    for name, fixtures, layer, script, first in WRITERS:
        for missing in (None, first):
            base = os.path.join(work, "%s_%s" % (name.replace(" ", "_"), missing or "whole"))
            shutil.rmtree(base, ignore_errors=True)
            make(base, fixtures, layer, script, missing)
            got = {"vesk": [], "other": []}
            builds = [("vesk", args.vesk), ("other", args.other)]
            for r in range(args.runs):
                for tag, vesk in builds if r % 2 == 0 else builds[::-1]:
                    got[tag].append(run(vesk, base, "%s_%d" % (tag, r)))
            median = {tag: sorted(t for _, t, _ in g)[len(g) // 2] for tag, g in got.items()}
            print("%-10s %-22s VESK status %d %.2f s [%s] %s | OTHER status %d %.2f s [%s] %s | ratio %.2f" % (
                name, "without " + missing if missing else "whole", got["vesk"][0][0], median["vesk"],
                " ".join("%.2f" % t for _, t, _ in got["vesk"]), got["vesk"][0][2], got["other"][0][0],
                median["other"], " ".join("%.2f" % t for _, t, _ in got["other"]), got["other"][0][2],
                median["vesk"] / median["other"]), flush=True)
            shutil.rmtree(base)
    if not args.dir:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
