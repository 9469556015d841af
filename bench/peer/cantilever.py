#!/usr/bin/python3
"""VESK beside an independent finite-element program on the same cantilever.

A block of NX x NY x NZ eight-node bricks (2x2x2 Gauss points, linear elastic,
consistent mass), 8 m long along x with a 0.8 m square section, is fixed on
its face x = 0 and pulled down at its free end by equal nodal loads on the end
face (1 MN in all). The same mesh, numbering and loads are written for VESK
(a .zuv script) and for the peer (an .inp deck), and three cases run as whole
processes, each timed with its peak memory:

  static     one load step, linear
  eigen      the lowest 10 modes
  transient  50 steps of the average-acceleration rule (Newmark 1/4, 1/2;
             the peer's alpha method with alpha = 0), the load ramped from 0,
             results written every step

The answers are compared: the end's mean vertical displacement (static), the
ten frequencies (eigen) and the end's mean vertical displacement at every
step (transient), as the largest relative difference.

A second table gives VESK's own figures from its timing report (-p): the
factorisation's time and the share of the whole run spent outside it, and
for the transient case the time of one forward and back substitution (the
linear algorithm solves once a step with the factors of the first) beside
the time per step, of the whole run (output and its compression included,
reading, building and the factorisation left out) and of the analysis alone
(predictor, residual, solve and update).

Run bench/peer/setup.sh once first. Usage:
  cantilever.py [--vesk PATH] [--sizes 80x8x8,160x16x16] [--cases static,eigen,transient] [--keep DIR]
                [--no-peer]
Prints two Markdown tables. --no-peer runs VESK alone (the peer's transient
run of 138,720 equations takes over an hour).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

import h5py
import numpy as np

LENGTH, WIDTH, HEIGHT = 8.0, 0.8, 0.8
E, NU, RHO = 30e9, 0.2, 2500.0
TOTAL_LOAD = -1.0e6
MODES = 10
STEPS, DT = 50, 0.002


class Mesh:
    def __init__(self, nx, ny, nz):
        self.nx, self.ny, self.nz = nx, ny, nz

    def node(self, i, j, k):
        return 1 + i + (self.nx + 1) * (j + (self.ny + 1) * k)

    def nodes(self):
        for k in range(self.nz + 1):
            for j in range(self.ny + 1):
                for i in range(self.nx + 1):
                    yield self.node(i, j, k), (LENGTH * i / self.nx, WIDTH * j / self.ny, HEIGHT * k / self.nz)

    def bricks(self):
        """Element tag and its corners (i, j, k offsets in the peer's order:
        the bottom face counter-clockwise, then the top face)."""
        tag = 0
        for k in range(self.nz):
            for j in range(self.ny):
                for i in range(self.nx):
                    tag += 1
                    n = lambda a, b, c: self.node(i + a, j + b, k + c)
                    yield tag, [n(0, 0, 0), n(1, 0, 0), n(1, 1, 0), n(0, 1, 0),
                                n(0, 0, 1), n(1, 0, 1), n(1, 1, 1), n(0, 1, 1)]

    def face(self, i):
        return [self.node(i, j, k) for k in range(self.nz + 1) for j in range(self.ny + 1)]


def write_vesk(mesh, case, path):
    fixed, end = mesh.face(0), mesh.face(mesh.nx)
    load = TOTAL_LOAD / len(end)
    with open(path, "w") as f:
        f.write('model name "cantilever";\nnew loading stage "%s";\n' % case)
        for tag, (x, y, z) in mesh.nodes():
            f.write("add node number %d at (%.9g*m, %.9g*m, %.9g*m) with 3 dofs;\n" % (tag, x, y, z))
        f.write("add material number 1 type linear_elastic_isotropic_3d mass_density = %g*kg/m^3 "
                "elastic_modulus = %g*Pa poisson_ratio = %g;\n" % (RHO, E, NU))
        for tag, c in mesh.bricks():
            # VESK's order: the top face, then the bottom face, each starting
            # at the corner (1, 1) and going (0, 1), (0, 0), (1, 0).
            order = [c[6], c[7], c[4], c[5], c[2], c[3], c[0], c[1]]
            f.write("add element number %d type 8NodeBrick with nodes (%s) use material number 1;\n"
                    % (tag, ", ".join(map(str, order))))
        for n in fixed:
            f.write("fix node number %d dofs ux uy uz;\n" % n)
        if case != "eigen":
            for idx, n in enumerate(end):
                f.write("add load number %d to node number %d type linear Fz = %.12g*N;\n" % (idx + 1, n, load))
        f.write("define solver UMFPack;\n")
        if case == "static":
            f.write("define algorithm Linear_Elastic;\ndefine load factor increment 1;\n"
                    "simulate 1 steps using static algorithm;\n")
        elif case == "eigen":
            f.write("simulate using eigen algorithm number_of_modes = %d;\n" % MODES)
        else:
            f.write("define algorithm Linear_Elastic;\n"
                    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                    "simulate %d steps using transient algorithm time_step = %g*s;\n" % (STEPS, DT))
        f.write("bye;\n")


def write_peer(mesh, case, path):
    fixed, end = mesh.face(0), mesh.face(mesh.nx)
    load = TOTAL_LOAD / len(end)
    with open(path, "w") as f:
        f.write("*NODE, NSET=NALL\n")
        for tag, (x, y, z) in mesh.nodes():
            f.write("%d, %.9g, %.9g, %.9g\n" % (tag, x, y, z))
        f.write("*ELEMENT, TYPE=C3D8, ELSET=EALL\n")
        for tag, c in mesh.bricks():
            f.write("%d, %s\n" % (tag, ", ".join(map(str, c))))
        f.write("*NSET, NSET=FIXED\n")
        for n in fixed:
            f.write("%d,\n" % n)
        f.write("*NSET, NSET=TIP\n")
        for n in end:
            f.write("%d,\n" % n)
        f.write("*BOUNDARY\nFIXED, 1, 3\n*MATERIAL, NAME=CONCRETE\n*ELASTIC\n%g, %g\n*DENSITY\n%g\n"
                "*SOLID SECTION, ELSET=EALL, MATERIAL=CONCRETE\n" % (E, NU, RHO))
        if case == "transient":
            f.write("*AMPLITUDE, NAME=RAMP\n0., 0., %g, %g\n" % (STEPS * DT, STEPS * DT))
        f.write("*STEP\n")
        if case == "static":
            f.write("*STATIC\n")
        elif case == "eigen":
            f.write("*FREQUENCY\n%d\n" % MODES)
        else:
            f.write("*DYNAMIC, DIRECT, ALPHA=0.0\n%g, %g\n" % (DT, STEPS * DT))
        if case != "eigen":
            f.write("*CLOAD%s\n" % (", AMPLITUDE=RAMP" if case == "transient" else ""))
            for n in end:
                f.write("%d, 3, %.12g\n" % (n, load))
            f.write("*NODE PRINT, NSET=TIP\nU\n*NODE FILE\nU\n*EL FILE\nS\n")
        f.write("*END STEP\n")


def timed(cmd, cwd, log):
    """Runs cmd in cwd; wall seconds and peak resident memory (MiB)."""
    env = dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1", CCX_NPROC_EQUATION_SOLVER="1",
               CCX_NPROC_STIFFNESS="1", CCX_NPROC_RESULTS="1")
    with open(os.path.join(cwd, log), "w") as out:
        r = subprocess.run(["/usr/bin/time", "-f", "TIME %e %M"] + cmd, cwd=cwd, stdout=out,
                           stderr=subprocess.STDOUT, env=env)
    text = open(os.path.join(cwd, log)).read()
    m = re.findall(r"TIME ([\d.]+) (\d+)", text)
    if r.returncode != 0 or not m:
        sys.exit("%s failed in %s (status %d); see %s" % (cmd[0], cwd, r.returncode, log))
    return float(m[-1][0]), int(m[-1][1]) / 1024.0


def vesk_answers(case, cwd, end):
    with h5py.File(os.path.join(cwd, "cantilever_%s.h5.zuvoutput" % case), "r") as h:
        if case == "eigen":
            return np.array(h["/Eigen_Mode_Analysis/Eigen_Frequencies"][1:MODES + 1], dtype=float)
        index = h["/Model/Nodes/Index_to_Generalized_Displacements"][:]
        disp = h["/Model/Nodes/Generalized_Displacements"]
        rows = [index[n] + 2 for n in end]
        history = np.array([disp[r, :] for r in rows], dtype=float).mean(axis=0)
        # Column 0 holds the initial state.
        return history[1:] if case == "transient" else history[-1:]


def peer_answers(case, cwd, end):
    text = open(os.path.join(cwd, "%s.dat" % case)).read()
    if case == "eigen":
        block = text.split("E I G E N V A L U E   O U T P U T")[1]
        rows = re.findall(r"^\s*(\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", block, re.M)
        return np.array([float(r[3]) for r in rows[:MODES]])
    values = []
    for chunk in text.split("displacements (vx,vy,vz) for set TIP")[1:]:
        rows = re.findall(r"^\s*(\d+)\s+(\S+)\s+(\S+)\s+(\S+)", chunk, re.M)
        uz = {int(r[0]): float(r[3]) for r in rows}
        values.append(np.mean([uz[n] for n in end]))
    return np.array(values)


def vesk_timers(case, cwd):
    """The named timers of VESK's timing report (seconds), the factorisations summed."""
    timers = {"factor": 0.0}
    with open(os.path.join(cwd, "cantilever_%s_timing.txt" % case)) as f:
        for line in f:
            name, _, value = line.rpartition(" : ")
            try:
                seconds = float(value)
            except ValueError:
                continue
            if name.startswith("SOE_Factor"):
                timers["factor"] += seconds
            else:
                timers[name.strip()] = seconds
    return timers


def own_figures(case, vt, timers):
    """Factorisation, the share outside it and, for the transient run, the
    substitution beside the time per step."""
    t = lambda name: timers.get(name, 0.0)
    factor = timers["factor"]
    figures = dict(factor=factor, outside=(vt - factor) / vt)
    if case == "transient":
        substitution = (t("SOE_Solve") - factor) / STEPS
        whole = (vt - t("Parsing") - t("Model_Building") - factor) / STEPS
        analysis = (t("SOE_Solution") + t("Integrator_Step") - t("SOE_Form_K") - factor) / STEPS
        figures.update(substitution=substitution, whole=whole, analysis=analysis)
    return figures


def run(mesh, case, vesk, workdir, peer=True):
    d = os.path.join(workdir, "%dx%dx%d_%s" % (mesh.nx, mesh.ny, mesh.nz, case))
    os.makedirs(d, exist_ok=True)
    write_vesk(mesh, case, os.path.join(d, "cantilever.zuv"))
    write_peer(mesh, case, os.path.join(d, "%s.inp" % case))
    end = mesh.face(mesh.nx)
    vt, vm = timed([vesk, "-n", "-p", "timing.txt", "-f", "cantilever.zuv"], d, "vesk.log")
    sparse = re.findall(r"Sparse solver: (.*)", open(os.path.join(d, "vesk.log")).read())
    result = dict(vt=vt, vm=vm, solver=sparse[0] if sparse else "",
                  own=own_figures(case, vt, vesk_timers(case, d)))
    if not peer:
        return result
    pt, pm = timed(["ccx", case], d, "peer.log")
    a, b = vesk_answers(case, d, end), peer_answers(case, d, end)
    if len(a) != len(b):
        sys.exit("%s: %d answers from VESK, %d from the peer" % (d, len(a), len(b)))
    diff = np.max(np.abs(a - b)) / np.max(np.abs(b))
    result.update(pt=pt, pm=pm, diff=diff, vesk=a, peer=b)
    return result


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    p.add_argument("--vesk", default=os.path.join(here, "..", "..", "build", "src", "vesk"))
    p.add_argument("--sizes", default="80x8x8,160x16x16")
    p.add_argument("--cases", default="static,eigen,transient")
    p.add_argument("--keep", help="folder for the runs (kept); a temporary one otherwise")
    p.add_argument("--no-peer", action="store_true", help="run VESK alone")
    args = p.parse_args()
    if not args.no_peer and shutil.which("ccx") is None:
        sys.exit("ccx not found: run bench/peer/setup.sh first")
    vesk = os.path.abspath(args.vesk)
    workdir = args.keep or tempfile.mkdtemp(prefix="vesk_peer_")
    print("| mesh | equations | case | VESK s | peer s | time ratio | VESK MiB | peer MiB | memory ratio "
          "| largest relative difference |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    own = []
    for size in args.sizes.split(","):
        nx, ny, nz = map(int, size.split("x"))
        mesh = Mesh(nx, ny, nz)
        equations = 3 * nx * (ny + 1) * (nz + 1)
        for case in args.cases.split(","):
            r = run(mesh, case, vesk, workdir, peer=not args.no_peer)
            if args.no_peer:
                print("| %s | %d | %s | %.2f | not run |  | %.0f | not run |  |  |"
                      % (size, equations, case, r["vt"], r["vm"]), flush=True)
            else:
                print("| %s | %d | %s | %.2f | %.2f | %.2f | %.0f | %.0f | %.2f | %.1e |"
                      % (size, equations, case, r["vt"], r["pt"], r["vt"] / r["pt"], r["vm"], r["pm"],
                         r["vm"] / r["pm"], r["diff"]), flush=True)
            if r["solver"]:
                print("|  |  | (VESK: %s) |  |  |  |  |  |  |  |" % r["solver"], flush=True)
            own.append((size, case, r["own"]))
    print()
    print("| mesh | case | factorisation s | outside it | one substitution ms | per step ms (whole run) "
          "| per step ms (analysis) | whole / substitution | analysis / substitution |")
    print("|---|---|---|---|---|---|---|---|---|")
    for size, case, f in own:
        if case == "transient":
            print("| %s | %s | %.2f | %.0f%% | %.1f | %.1f | %.1f | %.1f | %.1f |"
                  % (size, case, f["factor"], 100 * f["outside"], 1e3 * f["substitution"], 1e3 * f["whole"],
                     1e3 * f["analysis"], f["whole"] / f["substitution"], f["analysis"] / f["substitution"]))
        else:
            print("| %s | %s | %.2f | %.0f%% |  |  |  |  |  |" % (size, case, f["factor"], 100 * f["outside"]))
    if not args.keep:
        shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
