#!/usr/bin/env python3
"""drm_continued_from_restart.py VESK FIXTURES WORK

A stage that continues a restart file at restart_time = 0.1 s under a DRM
load whose record moves from 0 s on (the two-brick column of the DRM script
tests, the motion file its wave field writes, read by a DRM load of the file
or taken from the wave field itself). The warning that the record moves
before the run begins, while the run starts from rest, is true only where
the model the file saved is at rest:

- saved moving (shaken by the same load for 0.1 s): not warned; the
  continued run's state at 0.15 s is that of the same 15 steps in one run
  (the continuation takes no jump);
- saved at rest (10 steps of 0.01 s without a load): warned once, naming the
  part of the record before the run (0 to 0.1 s); its state at 0.15 s is
  far from the uninterrupted run's (the model took the free field's motion
  as a jump).
Every run ends with status 0.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK = sys.argv[1:4]

HEAD = """include "drm_wave_column.zuv";
generate domain reduction method motion file from wave field No 1 in direction ux soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";
fix node No 1 dofs all;
fix node No 2 dofs all;
fix node No 3 dofs all;
fix node No 4 dofs all;
"""
DRIVE = """define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
"""
FILE_LOAD = 'add domain reduction method loading No {n} hdf5_file = "drm_wave_layer.h5";\n'
# The wave field is not kept by a restart file: given again before the load.
FIELD_LOAD = ('add wave field # 1 with acceleration_filename = "wave_acc.txt" unit_of_acceleration = 1*m/s^2 '
              'displacement_filename = "wave_dis.txt" unit_of_displacement = 1*mm add_compensation_time = 0*s '
              'acceleration_depth = 20*m monitoring_location = within_soil_layer soil_profile_filename = '
              '"wave_soil.txt" unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = percent '
              'unit_of_thickness = 1*m;\n'
              'add load No {n} type domain reduction method from wave field No 1 in direction ux soil_surface at '
              'z = 2*m hdf5_file = "drm_wave_layer.h5";\n')
LOADS = {"file": FILE_LOAD, "wave_field": FIELD_LOAD}
WARNING = ("from t = 0 s to t = 0.1 s, before the run begins, the record is not at rest")


def script(saved, load):
    """The saving stage (shaken by the file's load, or left without one) and the continuation under `load`."""
    first = FILE_LOAD.format(n=1) if saved == "moving" else ""
    return (HEAD + 'new loading stage "first";\n' + first + DRIVE +
            "simulate 10 steps using transient algorithm time_step = 0.01*s;\nsave model;\n"
            'restart model using file "drm_column_first_at_time_0.1second_RESTART.vesk";\n'
            'new loading stage "continued";\n' + LOADS[load].format(n=2) + DRIVE +
            "simulate 5 steps using transient algorithm time_step = 0.01*s restart_time = 0.1*s;\nbye;\n")


WHOLE = (HEAD + 'new loading stage "whole";\n' + FILE_LOAD.format(n=1) + DRIVE +
         "simulate 15 steps using transient algorithm time_step = 0.01*s;\nbye;\n")


def run(name, text):
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f in ("drm_wave_column.zuv", "drm_wave_layer.h5", "wave_acc.txt", "wave_dis.txt", "wave_soil.txt"):
        shutil.copy(os.path.join(FIXTURES, f), folder)
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(text)
    p = subprocess.run([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
    out = p.stdout.decode(errors="replace")
    with open(os.path.join(folder, "out.txt"), "w") as f:
        f.write(out)
    return folder, p.returncode, out


def last_state(folder, stage):
    """The displacements of the stage's last written step, by h5py's reading of its result file, and its time (stored in single precision)."""
    with h5py.File(os.path.join(folder, "drm_column_%s.h5.zuvoutput" % stage), "r") as f:
        return f["Model/Nodes/Generalized_Displacements"][()][:, -1], float(f["time"][()][-1])


def main():
    os.makedirs(WORK, exist_ok=True)
    faults = []
    folder, status, out = run("whole", WHOLE)
    if status != 0:
        print("FAIL: the uninterrupted run ended with status %d" % status)
        return 1
    whole, at = last_state(folder, "whole")
    peak = float(numpy.abs(whole).max())
    if abs(at - 0.15) > 1e-6 or not peak > 1e-3:
        print("FAIL: the uninterrupted run's last state at t = %g s moves the column by %g m" % (at, peak))
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    for saved in ("moving", "rest"):
        for load in LOADS:
            name = "%s_%s" % (saved, load)
            folder, status, out = run(name, script(saved, load))
            told = [line for line in out.splitlines() if line.startswith("WARNING: DRM load No 2: ")]
            mine = []
            if status != 0:
                mine.append("status %d" % status)
            else:
                state, at = last_state(folder, "continued")
                apart = float(numpy.abs(state - whole).max())
                if abs(at - 0.15) > 1e-6:
                    mine.append("the continued run ends at t = %g s" % at)
                if saved == "moving" and apart > 1e-9 * peak:
                    mine.append("the continuation is %g m from the uninterrupted run (of %g m)" % (apart, peak))
                if saved == "rest" and not apart > 0.1 * peak:
                    mine.append("the model at rest is only %g m from the uninterrupted run (of %g m)" % (apart, peak))
            warned = [line for line in told if WARNING in line]
            if saved == "moving" and warned:
                mine.append("warned: " + warned[0])
            if saved == "rest" and len(warned) != 1:
                mine.append("%d warnings <%s> (once): %s" % (len(warned), WARNING, told))
            if mine:
                faults.append("%s: %s" % (name, "; ".join(mine)))
            else:
                shutil.rmtree(folder, ignore_errors=True)
    for fault in faults:
        print("FAIL: " + fault)
    print("%d of 4 continuations failed" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
