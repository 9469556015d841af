#!/usr/bin/python3
"""Whole runs of VESK at its default thread count and on one thread, beside the peer on one thread.

Two tables from one run, every program's runs in turn on each row (VESK at
the default count, VESK on one thread, the peer on one thread, again ...):

  peer     the cantilever's static case of cantilever.py at 19,440 and
           138,720 equations and a nonlinear run, a rigid strip footing on
           von Mises clay (twenty-node bricks, 3x3x3 Gauss points, the
           footing's nodes pushed down 40 mm by imposed motions in 40 steps,
           Newton), VESK and the peer (CalculiX C3D20) on the same mesh;
           time and peak memory of each program, and the answers compared
           (the end's mean deflection; the footing's reaction at every step)
  threads  VESK alone at the default thread count (the cores the process
           may use, no thread setting in its environment) against one
           (OMP_NUM_THREADS=1): the cantilever block of eight-node bricks
           (one static step, Cholesky) at five sizes, the same block of
           eight-node u-p bricks (pore pressure at every node, two transient
           steps, LU) at four, the cantilever's plastic case (ten Newton
           increments) and the slit annular plate of large rotations (8 x 40
           nonlinear four-node shells, 100 Newton steps, LU), and small
           shipped examples of many steps (a shaken soil column, a brick,
           site response, consolidation, a liquefying sand column)

Prints the tables in Markdown with the medians of the runs, the medians of
the pairs' ratios (each run beside the run of the other program or count
just after it; a row whose runs take under a second gets eleven rounds at
least) and the machine's one-minute load at each row's start and
end. Run bench/peer/setup.sh once first. Usage:
  side_by_side.py [--vesk PATH] [--repeat N] [--only peer|threads|memory] [--rows NAME,...] [--keep DIR]

--only memory gives a third table in place of the two: VESK's peak
memory at the default count and on one thread beside the peer's, on the
cantilever block at 19,440, 49,950 and 138,720 equations and the footing
at refine 3, 6 and 9, with what each further thread adds to the peak, and
the system time and involuntary context switches of both counts.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import h5py
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cantilever  # noqa: E402
import footing  # noqa: E402


def load():
    return os.getloadavg()[0]


def timed(cmd, cwd, log, threads):
    """Wall seconds, peak resident memory (MiB), system seconds and the
    involuntary and voluntary context switches of cmd; threads None: the
    program's default (no thread setting in its environment). The peak, the
    system time and the switches are the time program's; the wall time is
    the clock's around it (to the microsecond, where the time program gives
    hundredths, too coarse for the smallest runs; its own start and end,
    about a millisecond, included)."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "OMP_THREAD_LIMIT")}
    if threads is not None:
        n = str(threads)
        env.update(OMP_NUM_THREADS=n, OPENBLAS_NUM_THREADS=n, CCX_NPROC_EQUATION_SOLVER=n,
                   CCX_NPROC_STIFFNESS=n, CCX_NPROC_RESULTS=n)
    with open(os.path.join(cwd, log), "w") as out:
        start = time.perf_counter()
        r = subprocess.run(["/usr/bin/time", "-f", "TIME %e %M %S %c %w"] + cmd, cwd=cwd, stdout=out,
                           stderr=subprocess.STDOUT, env=env)
        seconds = time.perf_counter() - start
    text = open(os.path.join(cwd, log)).read()
    m = re.findall(r"TIME ([\d.]+) (\d+) ([\d.]+) (\d+) (\d+)", text)
    if r.returncode != 0 or not m:
        sys.exit("%s failed in %s (status %d); see %s" % (cmd[0], cwd, r.returncode, log))
    return seconds, int(m[-1][1]) / 1024.0, float(m[-1][2]), int(m[-1][3]), int(m[-1][4])


# --- the u-p block ---------------------------------------------------------

def write_up(mesh, path):
    """The cantilever block of eight-node u-p bricks: the pore pressure free at
    every node, the solid held at x = 0, the end's load ramped over two
    Newmark steps (the system of u-p bricks is factorised by LU)."""
    fixed, end = mesh.face(0), mesh.face(mesh.nx)
    load = cantilever.TOTAL_LOAD / len(end)
    with open(path, "w") as f:
        f.write('model name "cantilever";\nnew loading stage "up";\n')
        for tag, (x, y, z) in mesh.nodes():
            f.write("add node number %d at (%.9g*m, %.9g*m, %.9g*m) with 4 dofs;\n" % (tag, x, y, z))
        f.write("add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
                "elastic_modulus = 1e8*Pa poisson_ratio = 0.3;\n")
        for tag, _, nodes in mesh.bricks():
            f.write("add element number %d type 8NodeBrick_up with nodes (%s) use material number 1 porosity = 0.4 "
                    "alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-8*m^3*s/kg k_y = 1e-8*m^3*s/kg "
                    "k_z = 1e-8*m^3*s/kg K_s = 1e20*Pa K_f = 2.2e9*Pa;\n" % (tag, ", ".join(map(str, nodes))))
        for n in fixed:
            f.write("fix node number %d dofs ux uy uz;\n" % n)
        for idx, n in enumerate(end):
            f.write("add load number %d to node number %d type linear Fz = %.12g*N;\n" % (idx + 1, n, load))
        f.write("define solver UMFPack;\ndefine algorithm Linear_Elastic;\n"
                "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                "simulate 2 steps using transient algorithm time_step = 0.01*s;\nbye;\n")


# --- the slit annular plate ------------------------------------------------

def write_slit_plate(path, nr=8, nt=40, steps=100):
    """An annular plate (radii 6 and 10, 0.03 thick, E = 21e6, nu = 0) slit
    along one radius, clamped on one side of the slit and lifted by a line
    load of 0.8 on the other, in `steps` Newton steps."""
    ri, ro, t, e, q = 6.0, 10.0, 0.03, 21e6, 0.8
    nid = lambda i, j: j * (nr + 1) + i + 1
    with open(path, "w") as f:
        f.write('model name "sp";\nnew loading stage "lift";\n')
        for j in range(nt + 1):
            th = 2 * np.pi * j / nt
            for i in range(nr + 1):
                r = ri + (ro - ri) * i / nr
                f.write("add node # %d at (%r*m, %r*m, 0.0*m) with 6 dofs;\n"
                        % (nid(i, j), r * np.cos(th), r * np.sin(th)))
        f.write("add section # 1 type Elastic_Membrane_Plate elastic_modulus = %r*Pa poisson_ratio = 0 "
                "thickness = %r*m mass_density = 0*kg/m^3;\n" % (e, t))
        tag = 0
        for j in range(nt):
            for i in range(nr):
                tag += 1
                f.write("add element # %d type 4NodeShell_NLDKGQ with nodes (%d, %d, %d, %d) section_number = 1;\n"
                        % (tag, nid(i, j), nid(i + 1, j), nid(i + 1, j + 1), nid(i, j + 1)))
        for i in range(nr + 1):
            f.write("fix node # %d dofs all;\n" % nid(i, 0))
        for i in range(nr + 1):
            f.write("add load # %d to node # %d type linear Fz = %r*N;\n"
                    % (i + 1, nid(i, nt), q * (ro - ri) / nr * (0.5 if i in (0, nr) else 1.0)))
        f.write("define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-07 maximum_iterations = 100;\n"
                "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment %r;\n"
                "simulate %d steps using static algorithm;\nbye;\n" % (1.0 / steps, steps))


# --- rows ------------------------------------------------------------------

def size(text):
    return tuple(int(v) for v in text.split("x"))


PEER_ROWS = ("static:80x8x8", "static:160x16x16", "footing:3")
MEMORY_ROWS = ("static:80x8x8", "static:666x4x4", "static:160x16x16", "footing:3", "footing:6", "footing:9")
THREAD_ROWS = ("bricks:40x4x4", "bricks:60x6x6", "bricks:80x8x8", "bricks:100x10x10", "bricks:120x12x12",
               "bricks:160x16x16", "up:40x4x4", "up:60x6x6", "up:80x8x8", "up:100x10x10", "plastic:80x8x8",
               "slit:8x40", "example:base_excitation", "example:static_brick", "example:site_response",
               "example:consolidation", "example:liquefying_sand_column")


def prepare(row, work):
    """Writes the row's inputs in a folder of its own: (folder, VESK's script,
    the peer's job or None, equations, a function giving both answers)."""
    kind, arg = row.split(":")
    d = os.path.join(work, row.replace(":", "_"))
    os.makedirs(d, exist_ok=True)
    if kind in ("static", "bricks", "plastic"):
        mesh = cantilever.Mesh(*size(arg))
        case = "plastic" if kind == "plastic" else "static"
        cantilever.write_vesk(mesh, case, os.path.join(d, "run.zuv"))
        cantilever.write_peer(mesh, case, os.path.join(d, "%s.inp" % case))
        end = mesh.face(mesh.nx)
        answers = lambda: (cantilever.vesk_answers(case, d, end), cantilever.peer_answers(case, d, end))
        return d, "run.zuv", case, mesh.equations(), answers
    if kind == "footing":
        foot = footing.Slice(int(arg))
        footing.write_vesk(foot, d)
        footing.write_peer(foot, d)
        # The footing's vertical DOFs are imposed, not solved for.
        equations = sum(3 - len(foot.held(*ijk)) for ijk in foot.used.values()) - len(foot.foot)
        return d, "footing.zuv", "footing", equations, lambda: (footing.vesk_pressures(foot, d),
                                                                footing.peer_pressures(d))
    if kind == "up":
        mesh = cantilever.Mesh(*size(arg))
        write_up(mesh, os.path.join(d, "run.zuv"))
        return d, "run.zuv", None, 4 * (len(mesh.tags) - len(mesh.face(0))) + len(mesh.face(0)), None
    if kind == "slit":
        nr, nt = size(arg)
        write_slit_plate(os.path.join(d, "run.zuv"), nr, nt)
        return d, "run.zuv", None, 6 * (nr + 1) * nt, None
    if kind == "example":
        # A shipped example, run from a copy of the examples' folder (their
        # files are named from the project's top folder).
        here = os.path.dirname(os.path.abspath(__file__))
        shutil.copytree(os.path.join(here, "..", "..", "examples"), os.path.join(d, "examples"), dirs_exist_ok=True)
        return d, os.path.join("examples", arg + ".zuv"), None, 0, None
    sys.exit("unknown row %s" % row)


def measure(row, vesk, work, repeat, with_peer):
    d, script, job, equations, answers = prepare(row, work)
    runs = {"default": [], "one": [], "peer": []}
    start = load()
    rounds, k = repeat, 0
    while k < rounds:
        k += 1
        runs["default"].append(timed([vesk, "-n", "-f", script], d, "default.log", None))
        runs["one"].append(timed([vesk, "-n", "-f", script], d, "one.log", 1))
        if with_peer and job:
            runs["peer"].append(timed(["ccx", job], d, "peer.log", 1))
        # Runs of under a second vary by more than their differences:
        # eleven rounds at least.
        if k == 1 and runs["one"][0][0] < 1.0:
            rounds = max(repeat, 11)
    end = load()
    med = lambda key, i: float(np.median([r[i] for r in runs[key]]))
    ratio = lambda a, b, i: float(np.median([x[i] / y[i] for x, y in zip(runs[a], runs[b])]))
    out = dict(row=row, equations=equations, load="%.1f-%.1f" % (start, end),
               dt=med("default", 0), dm=med("default", 1), ot=med("one", 0), om=med("one", 1),
               thread_ratio=ratio("default", "one", 0), ds=med("default", 2), os=med("one", 2),
               di=med("default", 3), oi=med("one", 3), dv=med("default", 4), ov=med("one", 4))
    if runs["peer"]:
        a, b = answers()
        if len(a) != len(b):
            sys.exit("%s: %d answers from VESK, %d from the peer" % (row, len(a), len(b)))
        out.update(pt=med("peer", 0), pm=med("peer", 1), time_ratio=ratio("one", "peer", 0),
                   memory_ratio=ratio("one", "peer", 1), default_memory_ratio=ratio("default", "peer", 1),
                   diff=float(np.max(np.abs(a - b)) / np.max(np.abs(b))))
    return out


def print_memory(results):
    """The memory table: the peaks of VESK at its default count and on one
    thread beside the peer's, what each further thread adds to VESK's peak,
    the whole runs' time and system time, and the involuntary context
    switches (a thread that spins waiting is switched out by the kernel, one
    that sleeps is not)."""
    threads = len(os.sched_getaffinity(0))
    print("VESK's default count here: %d threads." % threads)
    print()
    print("| case | equations | peer MiB | VESK one thread MiB | VESK default MiB | one / peer | default / peer "
          "| MiB per further thread | peer s | one thread s | default s | default / one | one thread sys s "
          "| default sys s | default / one sys | involuntary switches one / default | load |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for r in results:
        per_thread = (r["dm"] - r["om"]) / max(1, threads - 1)
        print("| %s | {:,} | %.1f | %.1f | %.1f | %.3f | %.3f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f "
              "| %.2f | {:,} / {:,} | %s |".format(r["equations"], int(r["oi"]), int(r["di"]))
              % (r["row"], r["pm"], r["om"], r["dm"], r["memory_ratio"], r["default_memory_ratio"], per_thread,
                 r["pt"], r["ot"], r["dt"], r["thread_ratio"], r["os"], r["ds"], r["ds"] / max(r["os"], 0.01),
                 r["load"]))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    p.add_argument("--vesk", default=os.path.join(here, "..", "..", "build", "src", "vesk"))
    p.add_argument("--repeat", type=int, default=3, help="runs of each, in turn; medians")
    p.add_argument("--only", choices=("peer", "threads", "memory"))
    p.add_argument("--rows", help="rows to run (kind:size, comma-separated) in place of the tables' own")
    p.add_argument("--keep", help="folder for the runs (kept); a temporary one otherwise")
    a = p.parse_args()
    vesk = os.path.abspath(a.vesk)
    work = os.path.abspath(a.keep) if a.keep else tempfile.mkdtemp(prefix="side_by_side_")
    tables = []
    if a.rows and a.only == "memory":
        tables = [("memory", a.rows.split(","))]
    elif a.rows:
        rows = a.rows.split(",")
        tables = [("peer", [r for r in rows if r.split(":")[0] in ("static", "footing")]),
                  ("threads", [r for r in rows if r.split(":")[0] not in ("static", "footing")])]
    elif a.only == "memory":
        tables.append(("memory", MEMORY_ROWS))
    else:
        if a.only != "threads":
            tables.append(("peer", PEER_ROWS))
        if a.only != "peer":
            tables.append(("threads", THREAD_ROWS))
    try:
        for name, rows in tables:
            if not rows:
                continue
            results = [measure(r, vesk, work, a.repeat, name in ("peer", "memory")) for r in rows]
            if name == "memory":
                print_memory(results)
            elif name == "peer":
                print("| case | equations | VESK one thread s | peer s | time ratio | VESK one thread MiB | peer MiB "
                      "| memory ratio | VESK default s | VESK default MiB | largest relative difference | load |")
                print("|---|---|---|---|---|---|---|---|---|---|---|---|")
                for r in results:
                    print("| %s | {:,} | %.2f | %.2f | %.3f | %.1f | %.1f | %.3f | %.2f | %.1f | %.1e | %s |".format(
                        r["equations"]) % (r["row"], r["ot"], r["pt"], r["time_ratio"], r["om"], r["pm"],
                                           r["memory_ratio"], r["dt"], r["dm"], r["diff"], r["load"]))
            else:
                print("| case | equations | default s | one thread s | ratio | default MiB | one thread MiB | load |")
                print("|---|---|---|---|---|---|---|---|")
                for r in results:
                    print("| %s | {} | %.3f | %.3f | %.2f | %.1f | %.1f | %s |".format(
                        "{:,}".format(r["equations"]) if r["equations"] else "")
                          % (r["row"], r["dt"], r["ot"], r["thread_ratio"], r["dm"], r["om"], r["load"]))
            print()
            sys.stdout.flush()
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
