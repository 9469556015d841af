#!/usr/bin/env python3
"""drm_motion_meets_the_run.py VESK FIXTURES WORK [STATEMENT ...]

Every statement that brings a one-dimensional wave field into a model by the
domain reduction method, walked over the records whose times meet a stage's
run or not: the four DRM loads from wave fields (one, two and three fields,
and three with a scale factor), and the six DRM file generators (motions and
forces, from one, two and three fields), each file then read by a DRM load
of the file (the motion files by each spelling of that load in turn), and a
force file as another program writes it (without a digest). The
model is the two-brick column of the DRM script tests (its lower brick the
DRM layer); the records a Ricker pulse of 4 Hz centred 0.3 s into them,
given at the soil surface, 200 samples of 0.01 s; the stage runs twice 30
steps of 0.01 s (0 to 0.3 s, then to 0.6 s).

- times from 5 s (a recorder's clock): the run and the motion do not meet;
  warned once for the stage, naming both spans (5 to 6.99 s, 0 to 0.3 s) and
  the times to change; the model does not move (the load is 0 before the
  record's first time: the ground at rest);
- times from 0.1 s: they meet in part; warned once, naming the part of the
  run before the motion (0 to 0.1 s);
- times from 0 s with a compensation time of 2 s: the motion over the run
  stays below 1e-6 of its peak (the pulse comes at 2.3 s); warned once,
  naming where the motion passes that;
- times from 0.01 s, the run's first step (as the inverse motion writes its
  forces): every step meets the record, and nothing is warned of;
- times from -0.2 s: the record moves before the run begins (the pulse's
  rise from 0 to 0.2 s of its clock, 2e-3 of its peak and more), which the
  run starting at rest at 0 does not take; warned once, naming that part
  (-0.2 to 0 s) and the times to change;
- times from 0 s (the control): no such warning.
And a recorder's record: an outcrop Ricker at 1 s of its clock, 1600 samples
of 0.005 s from 5 s, in an undamped three-layer profile over rock, and a
stage of 3 s: warned once that 5 to 12.995 s and 0 to 3 s do not meet, the
column still; from 0 s it moves, unwarned.
Every run ends with status 0.
"""
import concurrent.futures
import math
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK = sys.argv[1:4]
ONLY = sys.argv[4:]

COLUMN = """model name "column";
add material No 1 type linear_elastic_isotropic_3d mass_density = 1900*kg/m^3 elastic_modulus = 160*MPa poisson_ratio = 0.3;
k = 0;
while k < 3 {
    add node No 1 + 4*k at (0*m, 0*m, k*m) with 3 dofs;
    add node No 2 + 4*k at (1*m, 0*m, k*m) with 3 dofs;
    add node No 3 + 4*k at (0*m, 1*m, k*m) with 3 dofs;
    add node No 4 + 4*k at (1*m, 1*m, k*m) with 3 dofs;
    k += 1;
};
add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;
add element No 2 type 8NodeBrick with nodes (12, 11, 9, 10, 8, 7, 5, 6) use material No 1;
fix node No 1 dofs all;
fix node No 2 dofs all;
fix node No 3 dofs all;
fix node No 4 dofs all;
"""
FIELD = ('add wave field No {n} with acceleration_filename = "acc.txt" unit_of_acceleration = 1*m/s^2 '
         'displacement_filename = "dis.txt" unit_of_displacement = 1*m add_compensation_time = {c}*s '
         'acceleration_depth = 0*m monitoring_location = within_soil_layer soil_profile_filename = "soil.txt" '
         'unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = percent unit_of_thickness = 1*m;\n')
RUN = """define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 30 steps using transient algorithm time_step = 0.01*s;
simulate 30 steps using transient algorithm time_step = 0.01*s;
bye;
"""
SURFACE = 'soil_surface at z = 2*m hdf5_file = "layer.h5"'
FIELDS = {1: "No 1 in direction ux", 2: "No 1 in direction ux No 2 in direction uy",
          3: "No 1 in direction ux No 2 in direction uy No 3 in direction uz"}
MOTION_READERS = ['add domain reduction method loading No 1 hdf5_file = "layer.h5";',
                  'add load No 1 type domain reduction method hdf5_file = "layer.h5";',
                  'add domain reduction method loading No 1 hdf5_file = "layer.h5" scale_factor = 0.5;',
                  'add load No 1 type domain reduction method hdf5_file = "layer.h5" scale_factor = 0.5;']
FORCE_READER = 'add load No 1 type domain reduction method force hdf5_file = "layer.h5" scale_factor = 1;'


def statements():
    """name -> (statements before the stage, statements of the stage, how the motion is named)."""
    table = {}
    for count in (1, 2, 3):
        fields = "the free-field motion of wave field" + ("" if count == 1 else "s") + " No 1 (records"
        table["load_%d" % count] = (
            "", "add load No 1 type domain reduction method from wave field %s %s;\n" % (FIELDS[count], SURFACE),
            fields)
    table["load_3_scale"] = (
        "", "add load No 1 type domain reduction method from wave field %s %s scale_factor = 0.5;\n"
        % (FIELDS[3], SURFACE), "the free-field motion of wave fields No 1 (records")
    for count in (1, 2, 3):
        generate = "generate domain reduction method %s file from wave field %s %s;\n"
        table["motion_file_%d" % count] = (generate % ("motion", FIELDS[count], SURFACE),
                                           MOTION_READERS[count - 1] + "\n", 'the motions of the DRM file "layer.h5" run from')
        table["force_file_%d" % count] = (generate % ("force", FIELDS[count], SURFACE), FORCE_READER + "\n",
                                          'the forces of the DRM file "layer.h5" run from')
    # A force file another program wrote (no digest: its forces are read
    # through for their peaks): the same pulse on every row.
    table["foreign_force_file"] = ("", FORCE_READER + "\n", 'the forces of the DRM file "layer.h5" run from')
    # The fourth spelling of the motion file's load.
    table["motion_file_1_reader_4"] = (generate % ("motion", FIELDS[1], SURFACE), MOTION_READERS[3] + "\n",
                                       'the motions of the DRM file "layer.h5" run from')
    return table


# record case -> (shift of the record's times, compensation time, the texts the output must hold once, or
# None where no warning of the kind may be given)
CASES = {
    "from_5s": (5.0, 0.0, ["from t = 5 s to t = 6.99 s, and this stage's run from t = 0 s to t = 0.3 s: they "
                           "do not meet, and the load shakes nothing in this run",
                           "start at 0 (its times less 5 s), or run the stage on past t = 5 s."]),
    "from_0.1s": (0.1, 0.0, ["from t = 0.1 s to t = 2.09 s, and this stage's run from t = 0 s to t = 0.3 s: "
                             "from t = 0 s to t = 0.1 s, before the record begins, the load shakes nothing",
                             "(its times less 0.1 s), if the motion should begin with the stage."]),
    "quiet_start": (0.0, 2.0, ["from t = 0 s to t = 5.99 s, and this stage's run from t = 0 s to t = 0.3 s: "
                               "over this run the record stays below 1e-6 of its peak (",
                               "and the load shakes nothing; it passes that only from t = "]),
    "from_first_step": (0.01, 0.0, None),
    "from_-0.2s": (-0.2, 0.0, ["from t = -0.2 s to t = 1.79 s, and this stage's run from t = 0 s to t = 0.3 s: "
                               "from t = -0.2 s to t = 0 s, before the run begins, the record is not at rest",
                               "(its times plus 0.2 s)"]),
    "control": (0.0, 0.0, None),
}


def ricker(t):
    c = (math.pi * 4.0) ** 2
    return (1.0 - 2.0 * c * (t - 0.3) ** 2) * math.exp(-c * (t - 0.3) ** 2)


def write_foreign_forces(folder, shift, compensation):
    pad = int(round(compensation / 0.01))
    pulse = numpy.r_[numpy.zeros(pad), [ricker(0.01 * i) for i in range(200)], numpy.zeros(pad)]
    with h5py.File(os.path.join(folder, "layer.h5"), "a") as f:
        rows = 3 * len(f["DRM Nodes"])
        f["DRM Forces"] = numpy.outer(1000.0 + numpy.arange(rows), pulse)
        f["Time"] = shift * (pad == 0) + 0.01 * numpy.arange(len(pulse))


def write_inputs(folder, shift):
    with open(os.path.join(folder, "acc.txt"), "w") as a, open(os.path.join(folder, "dis.txt"), "w") as d:
        c = (math.pi * 4.0) ** 2
        for i in range(200):
            t = 0.01 * i
            a.write("%.6f %.17g\n" % (t + shift, ricker(t)))
            # The pulse's double integral, at rest at both ends.
            d.write("%.6f %.17g\n" % (t + shift, -math.exp(-c * (t - 0.3) ** 2) / (2.0 * c)))
    with open(os.path.join(folder, "soil.txt"), "w") as f:
        f.write("200 1900 5 10\n400 2000 5\n")
    shutil.copy(os.path.join(FIXTURES, "drm_wave_layer.h5"), os.path.join(folder, "layer.h5"))


def largest_displacement(folder):
    """The largest displacement the stage's result file holds."""
    with h5py.File(os.path.join(folder, "column_shaking.h5.zuvoutput"), "r") as f:
        return float(numpy.max(numpy.abs(f["Model/Nodes/Generalized_Displacements"][()])))


def run(name, case):
    before, stage, motion = statements()[name]
    shift, compensation, expected = CASES[case]
    folder = os.path.join(WORK, name + "." + case)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    write_inputs(folder, shift)
    if name == "foreign_force_file":
        write_foreign_forces(folder, shift, compensation)
    script = COLUMN + "".join(FIELD.format(n=n, c=compensation) for n in range(1, 4)) + before
    script += 'new loading stage "shaking";\n' + stage + RUN
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(script)
    p = subprocess.run([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
    out = p.stdout.decode(errors="replace")
    with open(os.path.join(folder, "out.txt"), "w") as f:
        f.write(out)
    faults = []
    if p.returncode != 0:
        faults.append("status %d" % p.returncode)
    warned = [line for line in out.splitlines() if line.startswith("WARNING: DRM load No 1: ")]
    if expected is None:
        if warned:
            faults.append("warned: " + warned[0])
    else:
        if len(warned) != 1:
            faults.append("%d warnings of the load (once a stage): %s" % (len(warned), warned))
        else:
            line = warned[0]
            if not line.startswith("WARNING: DRM load No 1: " + motion):
                faults.append("the motion not named as " + motion + ": " + line)
            for text in expected:
                if text not in line:
                    faults.append("lacks <" + text + ">: " + line)
    if name == "foreign_force_file" and case == "quiet_start" and len(warned) == 1:
        # The file's own peak and the times where its forces pass 1e-6 of it.
        with h5py.File(os.path.join(folder, "layer.h5"), "r") as f:
            forces, times = numpy.abs(f["DRM Forces"][()]).max(axis=0), f["Time"][()]
        loud = numpy.nonzero(forces > 1e-6 * forces.max())[0]
        told = "(%g N at t = %g s), and the load shakes nothing; it passes that only from t = %g s to t = %g s." % (
            forces.max(), times[forces.argmax()], times[loud[0]], times[loud[-1]])
        if told not in warned[0]:
            faults.append("lacks <" + told + ">: " + warned[0])
    for word in ("Segmentation", "nan", "ERROR"):
        if word in out:
            faults.append("printed " + word)
    moved = largest_displacement(folder) if p.returncode == 0 else None
    return name, case, faults, moved, folder


def recorder_record(shift):
    """The record of a recorder's file: an outcrop Ricker of 4 Hz at 1 s of its clock, 1600 samples of 0.005
    s, its times from `shift`, in the three-layer profile of the site response tests over rock; the column
    driven from it for a stage of 600 steps of 0.005 s (3 s)."""
    name, case = "recorder", "from_%gs" % shift
    folder = os.path.join(WORK, name + "." + case)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    t = 0.005 * numpy.arange(1600)
    c = (numpy.pi * 4.0) ** 2
    acc = (1 - 2 * c * (t - 1.0) ** 2) * numpy.exp(-c * (t - 1.0) ** 2)
    dis = -1.0 / (2 * c) * (numpy.exp(-c * (t - 1.0) ** 2) - numpy.exp(-c))
    numpy.savetxt(os.path.join(folder, "acc.txt"), numpy.c_[t + shift, acc], fmt="%.6f %.17g")
    numpy.savetxt(os.path.join(folder, "dis.txt"), numpy.c_[t + shift, dis], fmt="%.6f %.17g")
    with open(os.path.join(folder, "soil.txt"), "w") as f:
        f.write("150 1800 0 5\n250 1900 0 10\n400 2000 0 15\n900 2200 0\n")
    shutil.copy(os.path.join(FIXTURES, "drm_wave_layer.h5"), os.path.join(folder, "layer.h5"))
    field = FIELD.format(n=1, c=0).replace("within_soil_layer", "equivalent_rock_outcropping").replace(
        "unit_of_damping = percent", "unit_of_damping = absolute")
    script = (COLUMN + field + 'new loading stage "shaking";\n'
              "add load No 1 type domain reduction method from wave field No 1 in direction ux %s;\n" % SURFACE +
              RUN.replace("simulate 30 steps using transient algorithm time_step = 0.01*s;\n", "", 1).replace(
                  "simulate 30 steps using transient algorithm time_step = 0.01*s;",
                  "simulate 600 steps using transient algorithm time_step = 0.005*s;"))
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(script)
    p = subprocess.run([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
    out = p.stdout.decode(errors="replace")
    with open(os.path.join(folder, "out.txt"), "w") as f:
        f.write(out)
    faults = [] if p.returncode == 0 else ["status %d" % p.returncode]
    warned = [line for line in out.splitlines() if line.startswith("WARNING: DRM load No 1: ")]
    told = ('WARNING: DRM load No 1: the free-field motion of wave field No 1 (records "acc.txt" and "dis.txt") '
            "runs from t = 5 s to t = 12.995 s, and this stage's run from t = 0 s to t = 3 s: they do not meet")
    if shift > 0 and (len(warned) != 1 or not warned[0].startswith(told)):
        faults.append("not warned once <%s>: %s" % (told, warned))
    if shift == 0 and warned:
        faults.append("warned: " + warned[0])
    moved = largest_displacement(folder) if p.returncode == 0 else None
    return name, case, faults, moved, folder


def main():
    os.makedirs(WORK, exist_ok=True)
    names = [n for n in statements() if not ONLY or n in ONLY]
    jobs = [(n, c) for n in names for c in CASES]
    failed = 0
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        for name, case, faults, moved, folder in pool.map(lambda job: run(*job), jobs):
            results[name, case] = (faults, moved, folder)
        if not ONLY or "recorder" in ONLY:
            for name, case, faults, moved, folder in pool.map(recorder_record, (5.0, 0.0)):
                results[name, case] = (faults, moved, folder)
            names.append("recorder")
            jobs += [("recorder", "from_5s"), ("recorder", "from_0s")]
            results["recorder", "control"] = results["recorder", "from_0s"]
    for name in names:
        # The record that starts after the run moves nothing; the control's does.
        control = results[name, "control"][1]
        still = results[name, "from_5s"][1]
        if control is None or not control > 1e-6:
            results[name, "control"][0].append("the control moves the column by %s m only" % control)
        elif still is None or not still == 0.0:
            results[name, "from_5s"][0].append("moves the column by %s m (the control %s m)" % (still, control))
    results.pop(("recorder", "control"), None)
    for (name, case), (faults, moved, folder) in sorted(results.items()):
        if faults:
            failed += 1
            print("FAIL: %s, record %s: %s" % (name, case, "; ".join(faults)))
        else:
            shutil.rmtree(folder, ignore_errors=True)
    print("%d of %d runs failed" % (failed, len(jobs)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
