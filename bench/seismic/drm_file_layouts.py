#!/usr/bin/env python3
"""drm_file_layouts.py VESK [--old OTHER_VESK] [--steps "25000 100000 200000"] [--big 5000x20000] [--reps 2]
[--window-steps 150] [--dir DIR] [--timeout 600] [--only NAME ...]

DRM motion files of one set of values written by h5py in several layouts (contiguous, one chunk per time step, one
chunk per row, small chunks, compressed chunks), each loaded by a DRM load and run a few steps. For each layout it
prints the file's size, h5py's read of both motion datasets (the floor: the library reading every chunk once;
whole for the column, in blocks of whole chunks for the slab, whose whole read of 24 x 1 chunks would take the
library's record of each of its 12.5 million chunks at once, more memory than the machine has), the run's time and
peak resident memory, their excess over the contiguous file's run (the time as a share of the floor), and whether
the results are those of the contiguous file (the same single-precision numbers). With --old, the same runs of
another build (those past --timeout are told as such).

Two models:
- the column of tests/scripts/fixtures/drm_wave_column.zuv (a DRM layer of one brick, 8 nodes, 24 rows), its
  motions (vesk's own file from the wave field, 256 steps) tiled to each count of --steps, run 4 steps;
- with --big NODESxSTEPS (default 5000x20000; 0 to skip), a slab of bricks two high whose lower layer is the DRM
  layer (its base the exterior nodes, held; its top the boundary nodes), NODES DRM nodes, a harmonic ground
  acceleration of its own per row and its exact double integral over STEPS steps of 0.005 s, run 4 steps and
  --window-steps steps (windows of 50 stored steps read node by node: the time past the 4-step run is that of the
  windows and the solves, the same for every layout but for the windows' reads). Its files take 2 x 3 NODES STEPS
  doubles each (4.8 GB at the default), written one at a time into DIR and removed.

Needs h5py and numpy (Debian: python3-h5py); re-executes under /usr/bin/python3 where the first python lacks them.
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
    sys.exit("drm_file_layouts.py needs h5py and numpy (Debian: python3-h5py)")

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "scripts", "fixtures")
MOTIONS = ("Displacements", "Accelerations")
DT = 0.005  # the slab's time step
RESULTS = ("Model/Nodes/Generalized_Displacements", "Model/Nodes/Generalized_Accelerations")

# The runs: a model, its DRM load and a transient analysis of `steps`
# steps of `dt`.
RUN = """include "%s";
%snew loading stage "shaking";
add domain reduction method loading No 1 hdf5_file = "drm.h5";
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate %d steps using transient algorithm time_step = %g*s;
bye;
"""
COLUMN_SUPPORTS = "".join("fix node No %d dofs all;\n" % n for n in range(1, 5))


def column_run(steps):
    return RUN % ("drm_wave_column.zuv", COLUMN_SUPPORTS, steps, 0.01)


def slab_run(steps):
    return RUN % ("slab.zuv", "", steps, DT)


# Runs vesk and prints its status and peak resident memory (kB), from a
# small process: a child's peak counts the memory of the process it was
# forked from.
MEASURE = """import os, subprocess, sys, time
start = time.time()
limit, killed = start + float(sys.argv[1]), False
with open("out.txt", "wb") as out:
    child = subprocess.Popen(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            break
        if not killed and time.time() > limit:
            child.kill()
            killed = True
        time.sleep(0.005)
print(-1 if killed else os.waitstatus_to_exitcode(status), time.time() - start, usage.ru_maxrss)
"""


def run(vesk, folder, script, timeout):
    """(status, seconds, peak resident MB); status None past the timeout."""
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(script)
    done = subprocess.run([sys.executable, "-c", MEASURE, str(timeout), vesk, "-n", "-f", "run.zuv"], cwd=folder,
                          stdout=subprocess.PIPE, env=dict(os.environ, OMP_NUM_THREADS="1"), check=True)
    status, seconds, peak = done.stdout.split()
    status = int(status)
    return (None if status < 0 else status), float(seconds), int(peak) / 1024.0


def whole_read(path, whole):
    """Seconds h5py takes to read both motion datasets: whole, or (where the
    library's record of each chunk a read touches would take more memory
    than the machine has: 12.5 million chunks of 24 x 1) in blocks of whole
    chunks, bands of a chunk's rows (at least 3) across spans of a chunk's
    columns, about 1,024 chunks or 3 rows of the dataset a read."""
    start = time.time()
    with h5py.File(path, "r") as f:
        for name in MOTIONS:
            d = f[name]
            if whole:
                d[()]
                continue
            rows, columns = d.shape
            chunk = d.chunks or (1, columns)
            budget = max(3 * columns, chunk[0] * chunk[1])
            if d.chunks:
                budget = min(budget, max(chunk[0] * chunk[1], 1024 * chunk[0] * chunk[1]))
            width = min(columns, max(chunk[1], budget // chunk[0] // chunk[1] * chunk[1]))
            height = max(chunk[0], budget // width // chunk[0] * chunk[0]) if width == columns else chunk[0]
            block = numpy.empty(height * width)
            for first in range(0, rows, height):
                for column in range(0, columns, width):
                    h, w = min(height, rows - first), min(width, columns - column)
                    d.read_direct(block[:h * w].reshape(h, w), numpy.s_[first:first + h, column:column + w])
    return time.time() - start


def results(folder):
    with h5py.File(os.path.join(folder, "drm_column_shaking.h5.zuvoutput" if os.path.exists(
            os.path.join(folder, "drm_column_shaking.h5.zuvoutput")) else "slab_shaking.h5.zuvoutput"), "r") as f:
        return {name: f[name][()] for name in RESULTS}


def same(a, b):
    return a is not None and b is not None and all(numpy.array_equal(a[n], b[n], equal_nan=True) for n in RESULTS)


# ---- the column ------------------------------------------------------------------

def column_base(folder, vesk):
    os.makedirs(folder)
    for name in ("drm_wave_column.zuv", "drm_wave_layer.h5", "wave_acc.txt", "wave_dis.txt", "wave_soil.txt"):
        shutil.copy(os.path.join(FIXTURES, name), folder)
    with open(os.path.join(folder, "make.zuv"), "w") as f:
        f.write('include "drm_wave_column.zuv";\ngenerate domain reduction method motion file from wave field No 1 '
                'in direction ux soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";\nbye;\n')
    subprocess.run([vesk, "-n", "-f", "make.zuv"], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    with h5py.File(os.path.join(folder, "drm_wave_layer.h5"), "r") as f:
        return {name: f[name][()] for name in f}


def column_forms(steps):
    return {"contiguous": {}, "chunks_24x1": {"chunks": (24, 1)}, "chunks_1xN": {"chunks": (1, steps)},
            "chunks_24x256_gzip": {"chunks": (24, 256), "compression": "gzip"},
            "chunks_8x64_shuffle_gzip": {"chunks": (8, 64), "compression": "gzip", "shuffle": True},
            "chunks_24x16": {"chunks": (24, 16)}}


def write_column(path, base, steps, options):
    times = base["Time"]
    tiles = -(-steps // times.size)
    with h5py.File(path, "w") as f:
        for name, values in base.items():
            if name in MOTIONS:
                f.create_dataset(name, data=numpy.tile(values, (1, tiles))[:, :steps], **options)
            elif name == "Time":
                f.create_dataset(name, data=numpy.arange(steps) * (times[1] - times[0]) + times[0])
            else:
                f.create_dataset(name, data=values)


# ---- the slab ----------------------------------------------------------------------

def slab_model(folder, nodes):
    """The slab's script, and its layer's elements, nodes and flags: a square
    of side n bricks with (n + 1)^2 = nodes / 2 nodes a level."""
    side = int(round((nodes / 2) ** 0.5)) - 1
    count = lambda i, j, k: 1 + i + (side + 1) * (j + (side + 1) * k)
    lines = ['model name "slab";',
             "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
             "2*2000*150^2*(1 + 0.3)*Pa poisson_ratio = 0.3;"]
    for k in range(3):
        for j in range(side + 1):
            for i in range(side + 1):
                lines.append("add node No %d at (%d*m, %d*m, %d*m) with 3 dofs;" % (count(i, j, k), i, j, k))
    element = 0
    for k in range(2):
        for j in range(side):
            for i in range(side):
                element += 1
                n = lambda a, b, c: count(i + a, j + b, k + c)
                lines.append("add element No %d type 8NodeBrick with nodes (%d, %d, %d, %d, %d, %d, %d, %d) use "
                             "material No 1;" % (element, n(1, 1, 1), n(0, 1, 1), n(0, 0, 1), n(1, 0, 1), n(1, 1, 0),
                                                 n(0, 1, 0), n(0, 0, 0), n(1, 0, 0)))
    for j in range(side + 1):
        for i in range(side + 1):
            lines.append("fix node No %d dofs ux uy uz;" % count(i, j, 0))
    with open(os.path.join(folder, "slab.zuv"), "w") as f:
        f.write("\n".join(lines) + "\n")
    level = (side + 1) ** 2
    return {"Elements": numpy.arange(1, side * side + 1, dtype=numpy.int32),
            "DRM Nodes": numpy.arange(1, 2 * level + 1, dtype=numpy.int32),
            "Is Boundary Node": numpy.r_[numpy.zeros(level), numpy.ones(level)].astype(numpy.int32)}



def slab_motions(rows, first, count, state):
    """Accelerations a = A_r cos(w_r t) and their exact double integral by
    the rule the forces take (the acceleration linear between steps) from
    rest, for rows `rows` and the `count` steps from `first` on; `state`
    (the last step's acceleration, velocity and displacement of each row)
    carries the integral from block to block."""
    r = numpy.arange(rows.start, rows.stop)[:, None]
    t = (first + numpy.arange(count))[None, :] * DT
    a = 0.5 * (1.0 + 0.1 * (r % 7)) * numpy.cos(2 * numpy.pi * (1.0 + 0.05 * (r % 11)) * t)
    if first == 0:
        state = (a[:, 0].copy(), numpy.zeros(a.shape[0]), numpy.zeros(a.shape[0]))
        start = 1
    else:
        start = 0
    previous, v0, u0 = state
    both = numpy.concatenate([previous[:, None], a[:, start:]], axis=1)
    v = v0[:, None] + numpy.cumsum(0.5 * DT * (both[:, :-1] + both[:, 1:]), axis=1)
    v_before = numpy.concatenate([v0[:, None], v[:, :-1]], axis=1)
    u = u0[:, None] + numpy.cumsum(DT * v_before + DT * DT * (both[:, :-1] / 3 + both[:, 1:] / 6), axis=1)
    if start == 1:
        u = numpy.concatenate([numpy.zeros((a.shape[0], 1)), u], axis=1)
    return a, u, (a[:, -1].copy(), v[:, -1].copy(), u[:, -1].copy())


def slab_forms(rows, steps):
    return {"contiguous": {}, "chunks_of_a_step": {"chunks": (rows, 1)}, "chunks_24x1": {"chunks": (24, 1)},
            "chunks_1xN": {"chunks": (1, steps)},
            "chunks_24x256_gzip": {"chunks": (24, 256), "compression": "gzip"},
            "chunks_8x64_shuffle_gzip": {"chunks": (8, 64), "compression": "gzip", "shuffle": True},
            "chunks_24x16": {"chunks": (24, 16)}}


def write_slab(path, layer, steps, options):
    rows = 3 * layer["DRM Nodes"].size
    with h5py.File(path, "w") as f:
        for name, values in layer.items():
            f.create_dataset(name, data=values)
        f.create_dataset("Time", data=numpy.arange(steps) * DT)
        d = f.create_dataset("Displacements", shape=(rows, steps), dtype="f8", **options)
        a = f.create_dataset("Accelerations", shape=(rows, steps), dtype="f8", **options)
        chunk = options.get("chunks")
        if chunk is None or chunk[1] >= steps:
            # Rows stored together: blocks of rows, each over all steps.
            for first in range(0, rows, 150):
                band = slice(first, min(rows, first + 150))
                acc, dis, _ = slab_motions(band, 0, steps, None)
                a[band, :], d[band, :] = acc, dis
        else:
            width = max(chunk[1], 512 // chunk[1] * chunk[1])
            state = None
            # Bands of about 1,024 chunks a write: the library keeps a record
            # of each chunk a write touches.
            band = chunk[0] * max(1, 1024 * chunk[1] // width)
            for first in range(0, steps, width):
                count = min(width, steps - first)
                acc, dis, state = slab_motions(slice(0, rows), first, count, state)
                for top in range(0, rows, band):
                    part = slice(top, min(rows, top + band))
                    a[part, first:first + count], d[part, first:first + count] = acc[part], dis[part]


# ---- the table ----------------------------------------------------------------------------

def measure(label, folder, path, forms, write, scripts, args, whole=True):
    """Each form written, read whole by h5py and run; one line each."""
    reference = {}
    for name, options in forms.items():
        if args.only and name not in args.only and name != "contiguous":
            continue
        write(path, options)
        size = os.path.getsize(path) / 1e6
        floor = min(whole_read(path, whole) for _ in range(args.reps))
        line = "| %s | %s | %.1f | %.2f |" % (label, name, size, floor)
        for steps, script in scripts:
            best, peak, numbers = None, None, None
            for _ in range(args.reps):
                status, seconds, memory = run(args.vesk, folder, script, args.timeout)
                if status != 0:
                    best = "status %s" % status
                    break
                best = seconds if best is None else min(best, seconds)
                peak = memory
            if isinstance(best, float):
                numbers = results(folder)
            if name == "contiguous":
                reference[steps] = (best, peak, numbers)
            base = reference.get(steps, (None, None, None))
            if isinstance(best, float) and isinstance(base[0], float):
                line += " %.2f | %.2f | %.0f | %+.0f | %s |" % (best, (best - base[0]) / floor, peak, peak - base[1],
                                                              "same" if same(numbers, base[2]) else "DIFFERENT")
            else:
                line += " %s | | | | |" % best
            if args.old:
                status, seconds, memory = run(args.old, folder, script, args.timeout)
                line += (" > %d s |" % args.timeout if status is None else
                         " %.2f s, %.0f MB |" % (seconds, memory) if status == 0 else " status %s |" % status)
        print(line, flush=True)
        os.remove(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vesk", nargs="?")
    parser.add_argument("--vesk", dest="vesk_option")
    parser.add_argument("--old")
    parser.add_argument("--steps", default="25000 100000 200000")
    parser.add_argument("--big", default="5000x20000")
    parser.add_argument("--window-steps", type=int, default=150)
    parser.add_argument("--reps", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--dir")
    parser.add_argument("--only", nargs="*", default=[])
    args = parser.parse_args()
    args.vesk = os.path.abspath(args.vesk_option or args.vesk or sys.exit("give the program to run"))
    if args.old:
        args.old = os.path.abspath(args.old)
    scratch = tempfile.mkdtemp(prefix="drm_layouts_", dir=args.dir)
    try:
        head = "| model | layout | file (MB) | h5py read (s) |"
        rule = "|---|---|---|---|"
        print(head + " run (s) | over contiguous / h5py read | peak (MB) | over contiguous (MB) | results |" +
              (" other build |" if args.old else ""))
        print(rule + "---|---|---|---|---|" + ("---|" if args.old else ""))
        column = os.path.join(scratch, "column")
        base = column_base(column, args.vesk)
        for steps in (int(s) for s in args.steps.replace(",", " ").split()):
            measure("column, %d steps" % steps, column, os.path.join(column, "drm.h5"), column_forms(steps),
                    lambda path, options: write_column(path, base, steps, options), [(4, column_run(4))], args)
        if args.big != "0":
            nodes, steps = (int(x) for x in args.big.split("x"))
            slab = os.path.join(scratch, "slab")
            os.makedirs(slab)
            layer = slab_model(slab, nodes)
            nodes = layer["DRM Nodes"].size
            print(rule.replace("---", "") + "\n" + head + " run of 4 steps (s) | over / h5py | peak (MB) | over (MB) | "
                  "results |" + (" other build |" if args.old else "") + " run of %d steps (s) | over / h5py | peak "
                  "(MB) | over (MB) | results |" % args.window_steps + (" other build |" if args.old else ""))
            print(rule + "---|---|---|---|---|" * 2 + ("---|---|" if args.old else ""))
            measure("slab, %d nodes x %d steps" % (nodes, steps), slab, os.path.join(slab, "drm.h5"),
                    slab_forms(3 * nodes, steps), lambda path, options: write_slab(path, layer, steps, options),
                    [(4, slab_run(4)), (args.window_steps, slab_run(args.window_steps))], args, whole=False)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
