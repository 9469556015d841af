#!/usr/bin/env python3
"""drm_file_rewrite.py --vesk NEW [--old OLD] [--work DIR] [--side 40] [--steps 4096]

The time of the statements that write into a large DRM file, run by vesk as a
script runs them: a layer of side x side x 2 nodes ((side - 1)^2 bricks, every
node a DRM node) given its motions from three vertical wave fields of `steps`
steps (the file grows to about 2 x 3 x nodes x steps x 8 bytes: 630 MB for the
defaults), then the same statement run again on the file that holds them
(answered yes: the file grows by as much again), and the inclined field's
motions at the same nodes. Each time is that of the whole run less a run of
the same script without the statement (the model and the wave fields); with
--old, each beside that of the other build, and their ratio. The files are
written in WORK (default: a scratch folder, removed at the end).
Needs numpy and h5py (Debian's python3).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import h5py
    import numpy
except ImportError:
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

parser = argparse.ArgumentParser()
parser.add_argument("--vesk", required=True)
parser.add_argument("--old")
parser.add_argument("--work")
parser.add_argument("--side", type=int, default=40)
parser.add_argument("--steps", type=int, default=4096)
args = parser.parse_args()

DT = 0.005
PROFILE = "180 1900 3 8\n260 2000 2 12\n900 2300 1\n"
MODEL = """model name "layer";
add material No 1 type linear_elastic_isotropic_3d mass_density = 1900*kg/m^3 elastic_modulus = 160*MPa poisson_ratio = 0.3;
n = %(side)d;
j = 0;
while j < n {
    i = 0;
    while i < n {
        add node No 1 + i + n*j at (i*m, j*m, -1*m) with 3 dofs;
        add node No 1 + n*n + i + n*j at (i*m, j*m, 0*m) with 3 dofs;
        i += 1;
    };
    j += 1;
};
j = 0;
while j < (n - 1) {
    i = 0;
    while i < (n - 1) {
        a = 1 + i + n*j;
        b = a + n*n;
        add element No 1 + i + (n - 1)*j type 8NodeBrick with nodes (b + n + 1, b + n, b, b + 1, a + n + 1, a + n, a, a + 1) use material No 1;
        i += 1;
    };
    j += 1;
};
"""
FIELD = ('add wave field # %d with acceleration_filename = "acc.txt" unit_of_acceleration = 1*m/s^2 '
         'displacement_filename = "dis.txt" unit_of_displacement = 1*m add_compensation_time = 0*s '
         'acceleration_depth = 0*m monitoring_location = equivalent_rock_outcropping soil_profile_filename = '
         '"profile.txt" unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = percent unit_of_thickness = 1*m;\n')
DRM = ('generate domain reduction method motion file from wave field No 1 in direction ux No 2 in direction uy '
       'No 3 in direction uz soil_surface at z = 0*m hdf5_file = "layer.h5";\n')
INCLINED = ('add wave field No 7 type Inclined_Plane_Wave with Anticlockwise_Angle_From x = 0 SV_Incident_Magnitude = '
            '1*m^2 SV_Incident_Angle = 20 sv_incident_frequency = 2*Hz motion_time_step = %g*s no_time_step = %d '
            'soil_profile_filename = "profile5.txt" soil_surface at z = 0*m unit_of_Vs_and_Vp = 1*m/s unit_of_rho = '
            '1*kg/m^3 unit_of_damping = percent unit_of_thickness = 1*m;\n' % (DT, args.steps))
INCLINED_DRM = 'generate domain reduction method motion file from inclined wave field No 7 hdf5_file = "incl.h5";\n'


def inputs(folder):
    side = args.side
    t = numpy.arange(args.steps) * DT
    f0, t0 = 2.0, 1.0
    x = (numpy.pi * f0 * (t - t0)) ** 2
    acc = (1 - 2 * x) * numpy.exp(-x)
    dis = numpy.cumsum(numpy.cumsum(acc)) * DT * DT
    for name, values in (("acc.txt", acc), ("dis.txt", dis)):
        with open(os.path.join(folder, name), "w") as out:
            out.writelines("%.6f %.9e\n" % (a, b) for a, b in zip(t, values))
    open(os.path.join(folder, "profile.txt"), "w").write(PROFILE)
    open(os.path.join(folder, "profile5.txt"), "w").write("180 340 1900 3 8\n260 480 2000 2 12\n900 1700 2300 1\n")
    count = 2 * side * side
    tags = numpy.arange(1, count + 1, dtype="i4")
    coords = []
    for level in (-1.0, 0.0):
        for j in range(side):
            for i in range(side):
                coords += [i, j, level]
    for name in ("layer.h5", "incl.h5"):
        with h5py.File(os.path.join(folder, name), "w") as f:
            f["Elements"] = numpy.arange(1, (side - 1) ** 2 + 1, dtype="i4")
            f["DRM Nodes"] = tags
            f["Is Boundary Node"] = numpy.repeat(numpy.array([0, 1], "i4"), side * side)  # the upper level inner
            f["Coordinates"] = numpy.array(coords, "f8")


def timed(vesk, folder, script, answers=None):
    with open(os.path.join(folder, "run.zuv"), "w") as out:
        out.write(script + "bye;\n")
    start = time.monotonic()
    done = subprocess.run([vesk, "-n", "-f", "run.zuv"], cwd=folder, input=(answers or "").encode(),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=dict(os.environ, OMP_NUM_THREADS="1"))
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit("%s: status %d\n%s" % (vesk, done.returncode, done.stderr.decode()[-2000:]))
    return seconds


def measure(vesk, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    inputs(folder)
    model = MODEL % {"side": args.side} + "".join(FIELD % k for k in (1, 2, 3))
    base = timed(vesk, folder, model)
    first = timed(vesk, folder, model + DRM) - base
    size1 = os.path.getsize(os.path.join(folder, "layer.h5"))
    again = timed(vesk, folder, model + DRM, "yes\n") - base
    size2 = os.path.getsize(os.path.join(folder, "layer.h5"))
    incl_base = timed(vesk, folder, INCLINED)
    inclined = timed(vesk, folder, INCLINED + INCLINED_DRM) - incl_base
    shutil.rmtree(folder, ignore_errors=True)
    return {"first": (first, size1), "again": (again, size2), "inclined": (inclined, size1)}


work = args.work or tempfile.mkdtemp(prefix="drm_file_rewrite_")
builds = [("new", args.vesk)] + ([("old", args.old)] if args.old else [])
results = {name: measure(vesk, os.path.join(work, name)) for name, vesk in builds}
if not args.work:
    shutil.rmtree(work, ignore_errors=True)
print("DRM layer of %d nodes, %d steps" % (2 * args.side ** 2, args.steps))
labels = {"first": "motion file from 3 wave fields, file without motions",
          "again": "the same again on the file with motions (answered yes)",
          "inclined": "inclined field's motions at the same nodes"}
for key, label in labels.items():
    seconds, size = results["new"][key]
    line = "%-58s file %6.0f MB: %7.2f s" % (label, size / 1e6, seconds)
    if "old" in results:
        old = results["old"][key][0]
        line += " (other build %7.2f s, ratio %.2f)" % (old, seconds / old if old > 0 else float("nan"))
    print(line)
