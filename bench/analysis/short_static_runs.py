#!/usr/bin/env python3
"""Ordinary static runs of one model under Modified_Newton and BFGS, cut into
runs of one step or taken in one run, on two builds side by side (NEW, and
OLD: the build of an earlier commit).

The model: a 20 x 20 x 10 box of 8-node bricks of a von Mises material
(4,000 bricks, 14,553 equations, the sparse solver), its base held, pressed
on its top in ten load steps of 0.1:

- elastic: nodal loads of 100 N on every top node, which leave the box in
  its elastic range (the tangent of every step the same);
- yielding: loads of 400 kN on the 7 x 7 top nodes of its middle, over
  which the box yields from the fifth step on (isotropic hardening
  10 MPa): the tangent changes from step to step.

Each is run as `loop` (while (i < 10) { simulate 1 steps ...; }: ten runs of
one step, each ending with the tangent of the state it reached formed to
hold its definiteness to the run's first) and as `once` (simulate 10 steps),
under each algorithm. Printed per case, best of REPS runs (default 3), the
builds alternated, one thread: the wall time and the timing report's
factorisation time of each build, NEW's wall over OLD's, and whether the
two builds' result files hold the same values (the largest difference over
the largest value of its dataset).

Run from the top folder: bench/analysis/short_static_runs.py NEW OLD [WORK]
(REPS=N; ALGORITHMS=Modified_Newton,BFGS; MODELS=elastic,yielding;
SOLVER=UMFPack, or ProfileSPD, whose factorisations the timing report does
not time apart (0 s); BOX=20x10, the box's bricks along each side of its
base and in its height)."""
import os
import re
import shutil
import subprocess
import sys
import time

import h5py
import numpy as np

new, old = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
work = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else "short_static_runs")
reps = int(os.environ.get("REPS", "3"))
algorithms = os.environ.get("ALGORITHMS", "Modified_Newton,BFGS").split(",")
models = os.environ.get("MODELS", "elastic,yielding").split(",")
solver = os.environ.get("SOLVER", "UMFPack")
N, NZ = (int(v) for v in os.environ.get("BOX", "20x10").split("x"))


def box(model, algorithm):
    hardening = "10*MPa" if model == "yielding" else "0*Pa"
    lines = ['model name "box";',
             'define NDMaterial constitutive integration algorithm Backward_Euler '
             'yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 50;',
             'add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 '
             'von_mises_radius = 173*kPa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = %s;' % hardening]

    def nid(i, j, k):
        return 1 + i + (N + 1) * (j + (N + 1) * k)

    for k in range(NZ + 1):
        for j in range(N + 1):
            for i in range(N + 1):
                lines.append('add node No %d at (%g*m, %g*m, %g*m) with 3 dofs;' % (nid(i, j, k), i, j, k))
    e = 1
    for k in range(NZ):
        for j in range(N):
            for i in range(N):
                n = [nid(i + a, j + b, k + c) for a, b, c in
                     ((1, 1, 1), (0, 1, 1), (0, 0, 1), (1, 0, 1), (1, 1, 0), (0, 1, 0), (0, 0, 0), (1, 0, 0))]
                lines.append('add element No %d type 8NodeBrick with nodes (%s) use material No 1;' %
                             (e, ", ".join(map(str, n))))
                e += 1
    for j in range(N + 1):
        for i in range(N + 1):
            lines.append('fix node No %d dofs ux uy uz;' % nid(i, j, 0))
    lines.append('new loading stage "push";')
    loaded = [(i, j) for j in range(N + 1) for i in range(N + 1)] if model == "elastic" else \
        [(i, j) for j in range(N // 2 - 3, N // 2 + 4) for i in range(N // 2 - 3, N // 2 + 4)]
    force = "100*N" if model == "elastic" else "400*kN"
    for number, (i, j) in enumerate(loaded, 1):
        lines.append('add load No %d to node No %d type linear Fz = -%s;' % (number, nid(i, j, NZ), force))
    tolerance = "1e-6" if model == "elastic" else "1e-2"
    lines += ['define convergence test Absolute_Norm_Unbalanced_Force tolerance = %s maximum_iterations = 100;'
              % tolerance, 'define algorithm %s;' % algorithm, 'define solver %s;' % solver,
              'define load factor increment 0.1;']
    return {"loop": "\n".join(lines + ['i = 0;', 'while (i < 10) { simulate 1 steps using static algorithm; '
                                       'i += 1; };', 'bye;']) + "\n",
            "once": "\n".join(lines + ['simulate 10 steps using static algorithm;', 'bye;']) + "\n"}


def run(vesk, folder, script):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(script)
    env = dict(os.environ, OMP_NUM_THREADS="1")
    began = time.perf_counter()
    done = subprocess.run([vesk, "-n", "-p", "timing.txt", "-f", "run.zuv"], cwd=folder, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - began
    factor = 0.0
    for name in os.listdir(folder):
        if "timing" in name:
            for line in open(os.path.join(folder, name)):
                if line.startswith("SOE_Factor"):
                    factor += float(re.sub(r".*: ", "", line))
    return done.returncode, wall, factor


def apart(a_folder, b_folder):
    worst = 0.0
    with h5py.File(os.path.join(a_folder, "box_push.h5.zuvoutput"), "r") as a, \
            h5py.File(os.path.join(b_folder, "box_push.h5.zuvoutput"), "r") as b:
        def visit(name, item):
            nonlocal worst
            if isinstance(item, h5py.Dataset) and item.dtype.kind == "f" and name in b:
                x, y = item[()], b[name][()]
                if x.shape != y.shape:
                    worst = float("inf")
                elif x.size:
                    scale = max(np.max(np.abs(x)), 1e-300)
                    worst = max(worst, float(np.max(np.abs(x - y))) / scale)
        a.visititems(visit)
    return worst


print("%-10s %-16s %-5s %22s %22s %8s %10s" % ("model", "algorithm", "form", "OLD wall (factor) s",
                                               "NEW wall (factor) s", "NEW/OLD", "apart"))
for model in models:
    for algorithm in algorithms:
        scripts = box(model, algorithm)
        for form in ("loop", "once"):
            best = {}
            for rep in range(reps):
                for name, vesk in (("old", old), ("new", new)):
                    folder = os.path.join(work, model, algorithm, form, name)
                    status, wall, factor = run(vesk, folder, scripts[form])
                    if status != 0:
                        sys.exit("%s %s %s: %s ended with status %d" % (model, algorithm, form, vesk, status))
                    if name not in best or wall < best[name][0]:
                        best[name] = (wall, factor)
            base = os.path.join(work, model, algorithm, form)
            print("%-10s %-16s %-5s %14.2f (%5.2f) %14.2f (%5.2f) %8.2f %10.1e" % (
                model, algorithm, form, best["old"][0], best["old"][1], best["new"][0], best["new"][1],
                best["new"][0] / best["old"][0], apart(os.path.join(base, "old"), os.path.join(base, "new"))),
                flush=True)
