#!/usr/bin/python3
"""VESK beside an independent finite-element program on the same cantilever.

A block of NX x NY x NZ eight-node bricks (2x2x2 Gauss points, linear elastic,
consistent mass), 8 m long along x with a 0.8 m square section, is fixed on
its face x = 0 and pulled down at its free end by equal nodal loads on the end
face (1 MN in all). The same mesh, numbering and loads are written for VESK
(a .zuv script) and for the peer (an .inp deck), and these cases run as whole
processes, each timed with its peak memory:

  static     one load step, linear
  static20   the same on twenty-node bricks (3x3x3 Gauss points; the peer's
             C3D20), the loads on every node of the end face
  eigen      the lowest 10 modes
  transient  50 steps of the average-acceleration rule (Newmark 1/4, 1/2;
             the peer's alpha method with alpha = 0), the load ramped from 0,
             results written every step
  plastic    von Mises plasticity with linear isotropic hardening (yield
             stress 75 MPa, hardening modulus 300 MPa), the load in 10 equal
             increments, Newton's method (VESK: backward Euler return with its
             consistent tangent, unbalance 1e-6 of the first; the peer's own
             criteria); the root yields in the ninth increment

The answers are compared: the end's mean vertical displacement (static), the
ten frequencies (eigen) and the end's mean vertical displacement at every
step (transient, plastic), as the largest relative difference.

A second table gives VESK's own figures from its timing report (-p): the
factorisation's time and the share of the whole run spent outside it, and
for the transient case the time of one forward and back substitution (the
linear algorithm solves once a step with the factors of the first) beside
the time per step, of the whole run (output and its compression included,
reading, building and the factorisation left out) and of the analysis alone
(predictor, residual, solve and update).

Run bench/peer/setup.sh once first. Usage:
  cantilever.py [--vesk PATH] [--runs CASE:SIZE,...] [--sizes 80x8x8,160x16x16] [--cases static,eigen]
                [--repeat N] [--keep DIR] [--no-peer] [--threads N] [--vs OTHER_VESK]
--runs lists the runs as case:mesh pairs (by default the table of the bench
README: static at 80x8x8 and 160x16x16, static20 at 40x4x4 and 80x8x8, eigen
at 80x8x8 and 160x16x16, transient and plastic at 80x8x8); --sizes and
--cases instead run every case on every mesh. static:1280x16x16 (1,109,760
equations) needs about 9 GiB for each program and some minutes. --repeat runs
the two programs N times in turn (VESK, the peer, VESK, ...) and prints the
medians of time and of peak memory (KiB) and the medians of the pairs' ratios.
Prints two Markdown tables. --no-peer runs VESK alone (the peer's transient
run of 138,720 equations takes over an hour). --threads runs both programs
on N threads (one by default). --vs runs a second build of VESK (an earlier
commit's, say) on the same input, each of its runs just before one of the
first build's, and prints a third table of the two builds' medians and of
the median of the pairs' ratios, the peaks in KiB: a change of a few MB is
seen beside the run-to-run spread of about 1 MB (use --repeat 5 or more).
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
YIELD, HARDENING, INCREMENTS = 75e6, 300e6, 10
DEFAULT_RUNS = ("static:80x8x8,static:160x16x16,static20:40x4x4,static20:80x8x8,eigen:80x8x8,"
                "eigen:160x16x16,transient:80x8x8,plastic:80x8x8")


class Mesh:
    """Bricks of 8 or 20 nodes on a grid of half-brick steps: a corner at even
    grid indices, a mid-side node where exactly one index is odd."""

    def __init__(self, nx, ny, nz, nodes_per_brick=8):
        self.nx, self.ny, self.nz, self.order = nx, ny, nz, nodes_per_brick
        self.tags = {}
        for K in range(2 * nz + 1):
            for J in range(2 * ny + 1):
                for I in range(2 * nx + 1):
                    odd = I % 2 + J % 2 + K % 2
                    if odd == 0 or (odd == 1 and nodes_per_brick == 20):
                        self.tags[(I, J, K)] = len(self.tags) + 1

    def equations(self):
        return 3 * (len(self.tags) - len(self.face(0)))

    def nodes(self):
        for (I, J, K), tag in self.tags.items():
            yield tag, (LENGTH * I / (2 * self.nx), WIDTH * J / (2 * self.ny), HEIGHT * K / (2 * self.nz))

    def bricks(self):
        """Element tag and its nodes in the peer's order (C3D8: the bottom face
        counter-clockwise, then the top face; C3D20 adds the mid-sides of the
        bottom edges, the top edges and the vertical edges) and in VESK's (the
        top face, then the bottom face, each from the corner (1, 1) through
        (0, 1), (0, 0), (1, 0); then the mid-sides of the top edges, the bottom
        edges and the vertical edges)."""
        tag = 0
        for k in range(self.nz):
            for j in range(self.ny):
                for i in range(self.nx):
                    tag += 1
                    c = [(2 * (i + a), 2 * (j + b), 2 * (k + d)) for a, b, d in
                         ((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1))]
                    v = [c[6], c[7], c[4], c[5], c[2], c[3], c[0], c[1]]
                    peer, vesk = list(c), list(v)
                    if self.order == 20:
                        mid = lambda p, q: tuple((x + y) // 2 for x, y in zip(p, q))
                        edges = ((0, 1), (1, 2), (2, 3), (3, 0), (4, 5), (5, 6), (6, 7), (7, 4),
                                 (0, 4), (1, 5), (2, 6), (3, 7))
                        peer += [mid(c[a], c[b]) for a, b in edges]
                        vesk += [mid(v[a], v[b]) for a, b in edges]
                    yield tag, [self.tags[p] for p in peer], [self.tags[p] for p in vesk]

    def face(self, i):
        return [tag for (I, J, K), tag in self.tags.items() if I == 2 * i]


def write_vesk(mesh, case, path):
    fixed, end = mesh.face(0), mesh.face(mesh.nx)
    load = TOTAL_LOAD / len(end)
    with open(path, "w") as f:
        f.write('model name "cantilever";\nnew loading stage "%s";\n' % case)
        for tag, (x, y, z) in mesh.nodes():
            f.write("add node number %d at (%.9g*m, %.9g*m, %.9g*m) with 3 dofs;\n" % (tag, x, y, z))
        if case == "plastic":
            f.write("define NDMaterial constitutive integration algorithm Backward_Euler "
                    "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 "
                    "maximum_iterations = 50;\n"
                    "add material number 1 type VonMises mass_density = %g*kg/m^3 elastic_modulus = %g*Pa "
                    "poisson_ratio = %g von_mises_radius = %g*Pa kinematic_hardening_rate = 0*Pa "
                    "isotropic_hardening_rate = %g*Pa;\n" % (RHO, E, NU, YIELD, HARDENING))
        else:
            f.write("add material number 1 type linear_elastic_isotropic_3d mass_density = %g*kg/m^3 "
                    "elastic_modulus = %g*Pa poisson_ratio = %g;\n" % (RHO, E, NU))
        kind = "%dNodeBrick" % mesh.order
        for tag, _, nodes in mesh.bricks():
            f.write("add element number %d type %s with nodes (%s) use material number 1;\n"
                    % (tag, kind, ", ".join(map(str, nodes))))
        for n in fixed:
            f.write("fix node number %d dofs ux uy uz;\n" % n)
        if case != "eigen":
            for idx, n in enumerate(end):
                f.write("add load number %d to node number %d type linear Fz = %.12g*N;\n" % (idx + 1, n, load))
        f.write("define solver UMFPack;\n")
        if case in ("static", "static20"):
            f.write("define algorithm Linear_Elastic;\ndefine load factor increment 1;\n"
                    "simulate 1 steps using static algorithm;\n")
        elif case == "plastic":
            f.write("define convergence test Relative_Norm_Unbalanced_Force tolerance = 1e-6 "
                    "maximum_iterations = 30;\ndefine algorithm Newton;\n"
                    "define load factor increment %g;\nsimulate %d steps using static algorithm;\n"
                    % (1.0 / INCREMENTS, INCREMENTS))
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
        f.write("*ELEMENT, TYPE=C3D%d, ELSET=EALL\n" % mesh.order)
        for tag, nodes, _ in mesh.bricks():
            # At most 16 numbers on a line of the deck.
            f.write("%d, %s\n" % (tag, ",\n".join(", ".join(map(str, nodes[i:i + 15]))
                                                    for i in range(0, len(nodes), 15))))
        f.write("*NSET, NSET=FIXED\n")
        for n in fixed:
            f.write("%d,\n" % n)
        f.write("*NSET, NSET=TIP\n")
        for n in end:
            f.write("%d,\n" % n)
        f.write("*BOUNDARY\nFIXED, 1, 3\n*MATERIAL, NAME=CONCRETE\n*ELASTIC\n%g, %g\n*DENSITY\n%g\n"
                % (E, NU, RHO))
        if case == "plastic":
            f.write("*PLASTIC\n%g, 0.\n%g, 1.\n" % (YIELD, YIELD + HARDENING))
        f.write("*SOLID SECTION, ELSET=EALL, MATERIAL=CONCRETE\n")
        if case == "transient":
            f.write("*AMPLITUDE, NAME=RAMP\n0., 0., %g, %g\n" % (STEPS * DT, STEPS * DT))
        f.write("*STEP\n")
        if case in ("static", "static20"):
            f.write("*STATIC\n")
        elif case == "plastic":
            f.write("*STATIC, DIRECT\n%g, 1.\n" % (1.0 / INCREMENTS))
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


THREADS = 1


def timed(cmd, cwd, log):
    """Runs cmd in cwd on THREADS threads; wall seconds and peak resident memory (MiB)."""
    n = str(THREADS)
    env = dict(os.environ, OMP_NUM_THREADS=n, OPENBLAS_NUM_THREADS=n, CCX_NPROC_EQUATION_SOLVER=n,
               CCX_NPROC_STIFFNESS=n, CCX_NPROC_RESULTS=n)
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
        return history[1:] if case in ("transient", "plastic") else history[-1:]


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


def run(mesh, case, vesk, workdir, peer=True, repeat=1, other=None):
    d = os.path.join(workdir, "%dx%dx%d_%s" % (mesh.nx, mesh.ny, mesh.nz, case))
    os.makedirs(d, exist_ok=True)
    write_vesk(mesh, case, os.path.join(d, "cantilever.zuv"))
    write_peer(mesh, case, os.path.join(d, "%s.inp" % case))
    end = mesh.face(mesh.nx)
    vesk_runs, peer_runs, other_runs = [], [], []
    for _ in range(repeat):
        # The other build first, so that the result and timing files read
        # below are those of the build measured.
        if other:
            other_runs.append(timed([other, "-n", "-p", "timing_vs.txt", "-f", "cantilever.zuv"], d, "vs.log"))
        vesk_runs.append(timed([vesk, "-n", "-p", "timing.txt", "-f", "cantilever.zuv"], d, "vesk.log"))
        if peer:
            peer_runs.append(timed(["ccx", case], d, "peer.log"))
    median = lambda runs, i: float(np.median([r[i] for r in runs]))
    vt, vm = median(vesk_runs, 0), median(vesk_runs, 1)
    sparse = re.findall(r"Sparse solver: (.*)", open(os.path.join(d, "vesk.log")).read())
    result = dict(vt=vt, vm=vm, solver=sparse[0] if sparse else "",
                  own=own_figures(case, vt, vesk_timers(case, d)))
    if other:
        pair_ratio = lambda i: float(np.median([a[i] / b[i] for a, b in zip(vesk_runs, other_runs)]))
        result.update(ot=median(other_runs, 0), om=median(other_runs, 1), time_ratio=pair_ratio(0),
                      memory_ratio=pair_ratio(1))
    if not peer:
        return result
    pt, pm = median(peer_runs, 0), median(peer_runs, 1)
    a, b = vesk_answers(case, d, end), peer_answers(case, d, end)
    if len(a) != len(b):
        sys.exit("%s: %d answers from VESK, %d from the peer" % (d, len(a), len(b)))
    diff = np.max(np.abs(a - b)) / np.max(np.abs(b))
    # Each VESK run is paired with the peer's run right after it: the median
    # of the pairs' ratios holds when the machine's load drifts during a row.
    peer_ratio = lambda i: float(np.median([v[i] / q[i] for v, q in zip(vesk_runs, peer_runs)]))
    result.update(pt=pt, pm=pm, diff=diff, vesk=a, peer=b, peer_time_ratio=peer_ratio(0),
                  peer_memory_ratio=peer_ratio(1))
    return result


CASES = ("static", "static20", "eigen", "transient", "plastic")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    p.add_argument("--vesk", default=os.path.join(here, "..", "..", "build", "src", "vesk"))
    p.add_argument("--runs", default=DEFAULT_RUNS, help="case:mesh pairs, comma-separated")
    p.add_argument("--sizes", help="meshes: every case of --cases on each")
    p.add_argument("--cases", help="cases (%s): each on every mesh of --sizes" % ", ".join(CASES))
    p.add_argument("--repeat", type=int, default=1, help="runs of each program, in turn; medians printed")
    p.add_argument("--keep", help="folder for the runs (kept); a temporary one otherwise")
    p.add_argument("--no-peer", action="store_true", help="run VESK alone")
    p.add_argument("--vs", help="a second VESK build, run in turn with the first on each input")
    p.add_argument("--threads", type=int, default=1,
                   help="threads of both programs (OMP_NUM_THREADS, OPENBLAS_NUM_THREADS, the peer's CCX_NPROC_*)")
    args = p.parse_args()
    global THREADS
    THREADS = max(1, args.threads)
    if not args.no_peer and shutil.which("ccx") is None:
        sys.exit("ccx not found: run bench/peer/setup.sh first")
    if args.sizes or args.cases:
        sizes = (args.sizes or "80x8x8,160x16x16").split(",")
        runs = [(case, size) for size in sizes for case in (args.cases or "static,eigen,transient").split(",")]
    else:
        runs = [tuple(r.split(":")) for r in args.runs.split(",")]
    for case, size in runs:
        if case not in CASES or not re.fullmatch(r"\d+x\d+x\d+", size):
            sys.exit("unknown run %s:%s (cases: %s; meshes as 80x8x8)" % (case, size, ", ".join(CASES)))
    vesk = os.path.abspath(args.vesk)
    other = os.path.abspath(args.vs) if args.vs else None
    workdir = args.keep or tempfile.mkdtemp(prefix="vesk_peer_")
    print("VESK: %s; %d run%s of each program in turn, medians; the ratios are the medians of the pairs' "
          "ratios; load: the machine's one-minute load average at the row's start and end"
          % (vesk, args.repeat, "s" if args.repeat > 1 else ""))
    print()
    print("| mesh | equations | case | VESK s | peer s | time ratio | VESK KiB | peer KiB | memory ratio "
          "| largest relative difference | load |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    own, beside = [], []
    for case, size in runs:
        nx, ny, nz = map(int, size.split("x"))
        mesh = Mesh(nx, ny, nz, 20 if case == "static20" else 8)
        equations = mesh.equations()
        load = os.getloadavg()[0]
        r = run(mesh, case, vesk, workdir, peer=not args.no_peer, repeat=args.repeat, other=other)
        load = "%.1f-%.1f" % (load, os.getloadavg()[0])
        if args.no_peer:
            print("| %s | %d | %s | %.2f | not run |  | %.0f | not run |  |  | %s |"
                  % (size, equations, case, r["vt"], 1024 * r["vm"], load), flush=True)
        else:
            print("| %s | %d | %s | %.2f | %.2f | %.3f | %.0f | %.0f | %.3f | %.1e | %s |"
                  % (size, equations, case, r["vt"], r["pt"], r["peer_time_ratio"], 1024 * r["vm"],
                     1024 * r["pm"], r["peer_memory_ratio"], r["diff"], load), flush=True)
        if r["solver"]:
            print("|  |  | (VESK: %s) |  |  |  |  |  |  |  |  |" % r["solver"], flush=True)
        own.append((size, case, r["own"]))
        if other:
            beside.append((size, equations, case, r))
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
    if other:
        print()
        print("VESK: %s; other: %s; medians of %d runs of each, the ratios the medians of the pairs'"
              % (vesk, other, args.repeat))
        print()
        print("| mesh | equations | case | VESK s | other s | time ratio | VESK KiB | other KiB | memory ratio |")
        print("|---|---|---|---|---|---|---|---|---|")
        for size, equations, case, r in beside:
            print("| %s | %d | %s | %.2f | %.2f | %.3f | %.0f | %.0f | %.4f |"
                  % (size, equations, case, r["vt"], r["ot"], r["time_ratio"], 1024 * r["vm"], 1024 * r["om"],
                     r["memory_ratio"]))
    if not args.keep:
        shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
