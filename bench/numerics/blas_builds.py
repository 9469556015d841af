#!/usr/bin/env python3
"""Whole runs of vesk on each BLAS and LAPACK that Debian ships as libblas.so.3 and liblapack.so.3, side by side.

    bench/numerics/blas_builds.py --vesk build/src/vesk [--blas DIR] [--repeat 3] [--counts default,1,3]
        [--kinds static,transient,eigen,up] [--builds pthread,openmp,serial,reference] [--load 0,8]
        [--env VAR=VALUE ...] [--before OTHER_VESK] [--keep DIR]

The builds: OpenBLAS on threads of its own (libopenblas0-pthread), on OpenMP's (libopenblas0-openmp), serial
(libopenblas0-serial), and the reference libraries (libblas3 + liblapack3), each taken from its package into DIR
(apt-get download and dpkg-deb -x: nothing is installed) and chosen by the library path.

The models, written here:
  static     brick block 24 x 24 x 60 (112,500 equations), one linear static step, Cholesky large enough that
             the BLAS factorises on its threads
  transient  brick column 8 x 8 x 83 (20,169 equations), ten Newmark steps
  eigen      brick column 6 x 6 x 60 (8,820 equations), 20 modes
  up         u-p block of 8NodeBrick_up 60 x 6 x 6 (11,809 equations), two Newmark steps, LU

For each load (0: as the machine is; N: beside N busy processes of this script's own), each round runs every
kind at every count on every build in turn (the builds' order turned each round) and keeps the wall time of the
whole process (with --before, the pthreads build also under OTHER_VESK, an earlier build of the program, in
the same turns: "before"). It prints, per load, kind and count, the pthreads build's median and each build's
time over it (the median of the rounds' ratios, each of two runs measured one after the other), and checks that every
build gives the first build's answer (the eigenvalues; the probe node's displacements and pressure) to the
log's six digits.
The exit status is 1 where a run failed or an answer differed."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MULTIARCH = "/usr/lib/x86_64-linux-gnu"
PACKAGES = {
    "pthread": (["libopenblas0-pthread"], ["openblas-pthread"]),
    "openmp": (["libopenblas0-openmp"], ["openblas-openmp"]),
    "serial": (["libopenblas0-serial"], ["openblas-serial"]),
    "reference": (["libblas3", "liblapack3"], ["blas", "lapack"]),
}


def library_path(build, blas):
    """The library path of a build, unpacked into BLAS from its packages where it is not yet there."""
    packages, folders = PACKAGES[build]
    paths = []
    for package, folder in zip(packages, folders):
        root = os.path.join(blas, package)
        if not os.path.isdir(root):
            debs = os.path.join(blas, "debs")
            os.makedirs(debs, exist_ok=True)
            subprocess.run(["apt-get", "download", package], cwd=debs, check=True, stdout=subprocess.DEVNULL)
            deb = sorted(f for f in os.listdir(debs) if f.startswith(package + "_") and f.endswith(".deb"))[-1]
            subprocess.run(["dpkg-deb", "-x", os.path.join(debs, deb), root + ".part"], check=True)
            os.rename(root + ".part", root)
        paths.append(os.path.join(root + MULTIARCH, folder))
    return ":".join(paths)


def block(nx, ny, nz, h, dofs):
    tag = {}
    for k in range(nz + 1):
        for j in range(ny + 1):
            for i in range(nx + 1):
                tag[(i, j, k)] = len(tag) + 1
    nodes = ["add node number %d at (%.10g*m, %.10g*m, %.10g*m) with %d dofs;" % (t, h * i, h * j, h * k, dofs)
             for (i, j, k), t in tag.items()]
    elements = []
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                c = [tag[(i + a, j + b, k + d)] for a, b, d in
                     ((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1))]
                # Top face, then bottom face.
                elements.append([c[6], c[7], c[4], c[5], c[2], c[3], c[0], c[1]])
    return tag, nodes, elements


def model(kind):
    """The script of a kind and the tag of the node whose displacements are its answer."""
    size = {"static": (24, 24, 60), "transient": (8, 8, 83), "eigen": (6, 6, 60), "up": (6, 6, 60)}[kind]
    nx, ny, nz = size
    tag, nodes, elements = block(nx, ny, nz, 0.5, 4 if kind == "up" else 3)
    z = ['model name "%s";' % kind, 'new loading stage "s";'] + nodes
    z.append("add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
             "elastic_modulus = 50*MPa poisson_ratio = 0.3;")
    for e, v in enumerate(elements, 1):
        if kind == "up":
            z.append("add element number %d type 8NodeBrick_up with nodes (%s) use material number 1 porosity = 0.4 "
                     "alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-8*m^3*s/kg k_y = 1e-8*m^3*s/kg "
                     "k_z = 1e-8*m^3*s/kg K_s = 1e20*Pa K_f = 2.2e9*Pa;" % (e, ", ".join(map(str, v))))
        else:
            z.append("add element number %d type 8NodeBrick with nodes (%s) use material number 1;"
                     % (e, ", ".join(map(str, v))))
    z += ["fix node number %d dofs ux uy uz;" % t for (i, j, k), t in tag.items() if k == 0]
    top = [t for (i, j, k), t in tag.items() if k == nz]
    probe = tag[(nx, ny, nz)]
    if kind == "eigen":
        z.append("simulate using eigen algorithm number_of_modes = 20;")
    else:
        z += ["add load number %d to node number %d type linear Fx = %.15g*N;" % (m + 1, t, 1e5 / len(top))
              for m, t in enumerate(top)]
        z += ["define algorithm Linear_Elastic;", "define solver UMFPack;"]
        if kind == "static":
            z += ["define load factor increment 1;", "simulate 1 steps using static algorithm;"]
        else:
            z += ["define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;",
                  "simulate %d steps using transient algorithm time_step = 0.005*s;" % (10 if kind == "transient" else 2)]
        z.append("print node number %d;" % probe)
    z.append("bye;")
    return "\n".join(z) + "\n"


def answer(kind, log):
    """The numbers a run's log gives as its answer."""
    if kind == "eigen":
        rows = re.findall(r"^\s+\d+\s+\S+\s+\S+\s+(\S+)\s*$", log.split("Eigen analysis:")[-1], re.M)
        return [float(x) for x in rows]
    found = re.findall(r"^Displacements\s*:?\s*(.*)$", log, re.M)
    return [float(x) for x in found[-1].split()] if found else []


def agree(a, b, tol=1e-5):
    """Whether two answers agree to the round-off of the log's six digits."""
    return bool(a) and len(a) == len(b) and all(abs(x - y) <= tol * max(abs(x), abs(y)) for x, y in zip(a, b))


def run(vesk, script_dir, path, count, env_extra):
    env = {k: v for k, v in os.environ.items() if k not in ("OMP_NUM_THREADS", "LD_LIBRARY_PATH")}
    env["LD_LIBRARY_PATH"] = path
    if count != "default":
        env["OMP_NUM_THREADS"] = count
    env.update(env_extra)
    for f in os.listdir(script_dir):
        if f != "run.zuv":
            p = os.path.join(script_dir, f)
            shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)
    start = time.perf_counter()
    done = subprocess.run([vesk, "-n", "-f", "run.zuv"], cwd=script_dir, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=1200)
    wall = time.perf_counter() - start
    log = done.stdout.decode(errors="replace")
    threads = next((line for line in log.splitlines() if line.startswith("Threads")), "")
    return wall, done.returncode, log, threads


def busy(n):
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(n)]


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--vesk", required=True)
    a.add_argument("--blas", default=os.path.join(tempfile.gettempdir(), "vesk-blas-builds"))
    a.add_argument("--repeat", type=int, default=3)
    a.add_argument("--counts", default="default,1,3")
    a.add_argument("--kinds", default="static,transient,eigen,up")
    a.add_argument("--builds", default="pthread,openmp,serial,reference")
    a.add_argument("--load", default="0,8", help="busy processes beside the runs, one pass for each")
    a.add_argument("--env", action="append", default=[], help="VAR=VALUE for every run")
    a.add_argument("--before", help="an earlier vesk, run on the pthreads build beside the others")
    a.add_argument("--keep", help="folder for the models and logs (a temporary one otherwise)")
    o = a.parse_args()
    vesk = os.path.abspath(o.vesk)
    builds = o.builds.split(",")
    if "pthread" not in builds:
        builds.insert(0, "pthread")
    kinds, counts, loads = o.kinds.split(","), o.counts.split(","), [int(x) for x in o.load.split(",")]
    env_extra = dict(e.split("=", 1) for e in o.env)
    os.makedirs(o.blas, exist_ok=True)
    paths = {b: library_path(b, os.path.abspath(o.blas)) for b in builds}
    programs = {b: vesk for b in builds}
    if o.before:
        builds.append("before")
        paths["before"] = paths["pthread"]
        programs["before"] = os.path.abspath(o.before)
    work = o.keep or tempfile.mkdtemp(prefix="vesk-blas-bench-")
    os.makedirs(work, exist_ok=True)
    folders = {}
    for kind in kinds:
        folders[kind] = os.path.join(work, kind)
        os.makedirs(folders[kind], exist_ok=True)
        with open(os.path.join(folders[kind], "run.zuv"), "w") as f:
            f.write(model(kind))
    failed = False
    lines = {}
    for load in loads:
        times = {}
        answers = {}
        loadavg = []
        procs = busy(load)
        try:
            time.sleep(1.0 if load else 0.0)
            for r in range(o.repeat):
                loadavg.append(os.getloadavg()[0])
                for kind in kinds:
                    for count in counts:
                        order = builds[r % len(builds):] + builds[:r % len(builds)]
                        for b in order:
                            wall, status, log, threads = run(programs[b], folders[kind], paths[b], count, env_extra)
                            lines[(b, count)] = threads
                            times.setdefault((kind, count, b), []).append(wall)
                            if status != 0:
                                print("FAILED: %s %s at %s threads on %s: status %d" % (load, kind, count, b, status))
                                failed = True
                                continue
                            got = answer(kind, log)
                            ref = answers.setdefault((kind, count), {}).setdefault("first", (b, got))
                            if not agree(ref[1], got):
                                print("DIFFERS: %s at %s threads on %s: %s against %s on %s"
                                      % (kind, count, b, got[:4], ref[1][:4], ref[0]))
                                failed = True
        finally:
            for p in procs:
                p.kill()
            for p in procs:
                p.wait()
        print("\nload: %d busy processes (load average %s over the rounds), %d rounds" %
              (load, "-".join("%.0f" % x for x in (min(loadavg), max(loadavg))), o.repeat))
        print("| kind | threads | pthread s | " + " | ".join("%s / pthread" % b for b in builds if b != "pthread") + " |")
        print("|---|---|---|" + "---|" * (len(builds) - 1))
        for kind in kinds:
            for count in counts:
                base = times[(kind, count, "pthread")]
                cells = []
                for b in builds:
                    if b == "pthread":
                        continue
                    ratios = [t / p for t, p in zip(times[(kind, count, b)], base)]
                    cells.append("%.2f" % statistics.median(ratios))
                print("| %s | %s | %.2f | %s |" % (kind, count, statistics.median(base), " | ".join(cells)))
        sys.stdout.flush()
    print("\nThreads lines at the default count:")
    for b in builds:
        print("  %s: %s" % (b, lines.get((b, "default"), "")))
    if not o.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
