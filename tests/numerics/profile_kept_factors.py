#!/usr/bin/env python3
"""profile_kept_factors.py VESK WORK CASE

The factors a static run keeps at its end on the profile solver (Modified_Newton
on ProfileSPD: the next run forms the same tangent again) and the runs after it:

- grown: the system of the next run is sized anew with more equations than the
  kept factors have, once by a block of nodes and elements added beside the
  model, once by the DOFs of nodes held in the first run freed. A brick of a von
  Mises material far from yielding, on rollers at its base, pressed uniformly at
  its top: the second run ends at the uniaxial state of its load factor, u_z =
  sigma z / E and u_x = -nu sigma x / E, u_y = -nu sigma y / E, and the block
  added, fixed at its base and unloaded, does not move. Under the sanitizers'
  build this is where kept factors of the old size were read past their end.
- same_bits: a column of bricks pushed in a loop of single-step runs, once where
  the factors are kept and serve the next run's first solve, once under an
  address-space limit (ulimit -v) that leaves no room to keep them, so that every
  run factorises its tangent again: the two result files are the same to the bit.
  The limit is the peak address space of the run that kept them: the matrix
  they took beside the next tangent is missing under it, while the run without
  them fits. The column's matrix (46 MB) is larger than the C library's largest
  block taken from its heap, so that the limit tells the two apart on any
  machine; the two peaks are held to differ by about that much. Skipped
  (status 77) under the address sanitizer, which cannot start under an
  address-space limit.
"""
import os
import resource
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import h5py  # noqa: E402
import numpy as np  # noqa: E402

VESK, WORK, CASE = sys.argv[1:4]
E, NU = 100e6, 0.3
MATERIAL = ("define NDMaterial constitutive integration algorithm Backward_Euler "
            "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n"
            "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
            "von_mises_radius = 173*kPa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 10*MPa;\n")
ANALYSIS = ("define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 100;\n"
            "define algorithm Modified_Newton;\ndefine solver ProfileSPD;\ndefine load factor increment 0.1;\n")


class Block:
    """Nodes and 8-node bricks of an nx x ny x nz block of unit cubes at (ox, 0, 0), node tags from base + 1."""

    def __init__(self, nx, ny, nz, base=0, ox=0.0):
        self.nx, self.ny, self.nz, self.base, self.ox = nx, ny, nz, base, ox

    def node(self, i, j, k):
        return self.base + 1 + i + (self.nx + 1) * (j + (self.ny + 1) * k)

    def nodes(self):
        return "".join("add node No %d at (%r*m, %r*m, %r*m) with 3 dofs;\n" % (self.node(i, j, k), self.ox + i, j, k)
                       for k in range(self.nz + 1) for j in range(self.ny + 1) for i in range(self.nx + 1))

    def bricks(self, first):
        s, e = "", first
        for k in range(self.nz):
            for j in range(self.ny):
                for i in range(self.nx):
                    ns = [self.node(i + a, j + b, k + c) for a, b, c in
                          ((1, 1, 1), (0, 1, 1), (0, 0, 1), (1, 0, 1), (1, 1, 0), (0, 1, 0), (0, 0, 0), (1, 0, 0))]
                    s += "add element No %d type 8NodeBrick with nodes (%s) use material No 1;\n" % (
                        e, ", ".join(map(str, ns)))
                    e += 1
        return s

    def top(self):
        return [self.node(i, j, self.nz) for j in range(self.ny + 1) for i in range(self.nx + 1)]


def rollers(block):
    """A 1 x 1 base held against rigid motion alone: free to spread, as uniaxial stress has it."""
    n = block.node
    return ("fix node No %d dofs ux uy uz;\nfix node No %d dofs uy uz;\nfix node No %d dofs ux uz;\n"
            "fix node No %d dofs uz;\n" % (n(0, 0, 0), n(1, 0, 0), n(0, 1, 0), n(1, 1, 0)))


def run(name, script, limit_kib=None, timeout=60):
    """Runs vesk on script in WORK/name (one thread); returns the folder, status, output and the peak address space
    in KiB (VmPeak, read while it runs)."""
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(script)

    def limited():
        if limit_kib is not None:
            resource.setrlimit(resource.RLIMIT_AS, (limit_kib * 1024, limit_kib * 1024))

    with open(os.path.join(folder, "out.txt"), "w") as out:
        p = subprocess.Popen([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL, stdout=out,
                             stderr=subprocess.STDOUT, env=dict(os.environ, OMP_NUM_THREADS="1"),
                             preexec_fn=limited)
        peak, deadline = 0, time.monotonic() + timeout
        while p.poll() is None:
            if time.monotonic() > deadline:
                p.kill()
                p.wait()
                break
            try:
                with open("/proc/%d/status" % p.pid) as status:
                    for line in status:
                        if line.startswith("VmPeak:"):
                            peak = max(peak, int(line.split()[1]))
            except OSError:
                pass
            time.sleep(0.01)
    with open(os.path.join(folder, "out.txt")) as f:
        text = f.read()
    return folder, p.returncode, text, peak


def displacements(path):
    """Node tag -> its three displacements at every column of the result file."""
    with h5py.File(path, "r") as f:
        index = f["Model/Nodes/Index_to_Generalized_Displacements"][()]
        u = f["Model/Nodes/Generalized_Displacements"][()]
    return lambda tag: u[index[tag]:index[tag] + 3, :]


def grown():
    faults = []
    def load(block):
        return "".join("add load No %d to node No %d type linear Fz = -1*kN;\n" % (i + 1, tag)
                       for i, tag in enumerate(block.top()))

    def uniaxial(block, factor, k):
        """Displacements of the nodes of layer k of a 1 x 1 column pressed by 4 kN times factor over 1 m^2."""
        sigma = -4e3 * factor
        return {block.node(i, j, k): np.array([-NU * sigma * i / E, -NU * sigma * j / E, sigma * k / E])
                for j in (0, 1) for i in (0, 1)}

    # A block of 3 x 3 x 2 bricks added beside the brick, fixed at its base.
    brick, added = Block(1, 1, 1), Block(3, 3, 2, 1000, 10.0)
    script = ('model name "grown";\n' + MATERIAL + brick.nodes() + brick.bricks(1) + rollers(brick) +
              'new loading stage "push";\n' + load(brick) + ANALYSIS + "simulate 1 steps using static algorithm;\n" +
              added.nodes() + added.bricks(1001) +
              "".join("fix node No %d dofs ux uy uz;\n" % added.node(i, j, 0) for j in range(4) for i in range(4)) +
              "simulate 1 steps using static algorithm;\nbye;\n")
    cases = [("nodes_and_elements_added", script, "grown_push.h5.zuvoutput",
              [(1, {**uniaxial(brick, 0.1, 0), **uniaxial(brick, 0.1, 1)}),
               (2, {**uniaxial(brick, 0.2, 0), **uniaxial(brick, 0.2, 1)})],
              [added.node(i, j, k) for k in range(3) for j in range(4) for i in range(4)])]
    # A column of three bricks whose nodes above the base are held but the
    # top four; freed for the second run.
    column = Block(1, 1, 3)
    held = [column.node(i, j, k) for k in (1, 2) for j in (0, 1) for i in (0, 1)]
    script = ('model name "freed";\n' + MATERIAL + column.nodes() + column.bricks(1) + rollers(column) +
              "".join("fix node No %d dofs ux uy uz;\n" % tag for tag in held) +
              'new loading stage "push";\n' + load(column) + ANALYSIS +
              "simulate 1 steps using static algorithm;\n" +
              "".join("free node No %d dofs ux uy uz;\n" % tag for tag in held) +
              "simulate 1 steps using static algorithm;\nbye;\n")
    final = {}
    for k in range(4):
        final.update(uniaxial(column, 0.2, k))
    cases.append(("dofs_freed", script, "freed_push.h5.zuvoutput", [(2, final)], []))

    for name, script, result, expected, still in cases:
        folder, status, out, _ = run(name, script)
        mine = [] if status == 0 else ["status %d" % status]
        if status == 0:
            u = displacements(os.path.join(folder, result))
            # The file holds single precision: some 1e-7 of the top's
            # settlement at load factor 0.2.
            scale = 8e-6
            for column_index, nodes in expected:
                for tag, due in sorted(nodes.items()):
                    got = u(tag)[:, column_index]
                    if not np.all(np.abs(got - due) <= 1e-6 * scale):
                        mine.append("node %d after run %d at %s where uniaxial stress gives %s" %
                                    (tag, column_index, got, due))
            for tag in still:
                if not np.all(u(tag)[:, -1] == 0.0):
                    mine.append("node %d of the unloaded block moved: %s" % (tag, u(tag)[:, -1]))
        if mine:
            faults.append("%s: %s\n%s" % (name, "; ".join(mine[:6]), out[-3000:]))
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return faults


def same_bits():
    if os.environ.get("VESK_ADDRESS_SANITIZER"):
        print("SKIPPED: a vesk built with the address sanitizer cannot start under an address-space limit")
        sys.exit(77)
    # 5 x 5 bricks across, 420 high: its profile columns are some 110 entries
    # long, its matrix 46 MB, above the 32 MiB of the C library's largest
    # block from its heap (larger ones are mapped and unmapped whole, so
    # that what the factors take and give back is seen whole).
    column = Block(5, 5, 420)
    top = column.top()
    script = ('model name "column";\n' + MATERIAL + column.nodes() + column.bricks(1) +
              "".join("fix node No %d dofs ux uy uz;\n" % column.node(i, j, 0) for j in range(6) for i in range(6)) +
              'new loading stage "push";\n' +
              "".join("add load No %d to node No %d type linear Fz = -%d*kN;\n" % (n + 1, tag, 1 + n % 3)
                      for n, tag in enumerate(top)) + ANALYSIS +
              "i = 0;\nwhile (i < 3) { simulate 1 steps using static algorithm; i += 1; };\nbye;\n")
    result = "column_push.h5.zuvoutput"
    # Both runs under a limit, under which vesk starts otherwise (it takes
    # the BLAS's work buffer at once): the first under one far above what it
    # takes, which leaves the factors the room to be kept.
    generous = 64 << 20
    kept, status, out, peak = run("factors_kept", script, limit_kib=generous)
    if status != 0:
        return ["the run under ulimit -v %d KiB: status %d\n%s" % (generous, status, out[-3000:])]
    # Under the peak of the run that kept its factors, each later run's
    # first tangent finds no room for a second matrix beside them.
    none, status, out, limitedPeak = run("none_kept", script, limit_kib=peak)
    if status != 0:
        return ["the run under ulimit -v %d KiB: status %d\n%s" % (peak, status, out[-3000:])]
    print("peak address space: %d KiB with room for the factors, %d KiB under ulimit -v %d KiB" %
          (peak, limitedPeak, peak))
    faults = []
    # The kept factors took the column's matrix once more (its profile's
    # 5.8 million entries, 46 MB), which the run under the limit never took.
    if peak - limitedPeak < 24 * 1024:
        faults.append("the run that kept its factors peaked at %d KiB, the run under the limit at %d KiB: the "
                      "limit did not keep the factors from being kept" % (peak, limitedPeak))
    with h5py.File(os.path.join(kept, result), "r") as a, h5py.File(os.path.join(none, result), "r") as b:
        names = []
        a.visititems(lambda n, o: names.append(n) if isinstance(o, h5py.Dataset) else None)
        other = []
        b.visititems(lambda n, o: other.append(n) if isinstance(o, h5py.Dataset) else None)
        if sorted(names) != sorted(other):
            faults.append("the files hold other datasets: %s" % sorted(set(names) ^ set(other)))
        for n in names:
            if n not in b:
                continue
            x, y = a[n][()], b[n][()]
            if x.dtype.kind not in "fiu":
                continue
            if x.shape != y.shape or x.tobytes() != y.tobytes():
                d = (np.nanmax(np.abs(x.astype(float) - y.astype(float))) if x.shape == y.shape else float("nan"))
                faults.append("%s differs with factors kept and none kept (largest difference %.3g)" % (n, d))
    if not faults:
        shutil.rmtree(kept, ignore_errors=True)
        shutil.rmtree(none, ignore_errors=True)
    return faults


def main():
    os.makedirs(WORK, exist_ok=True)
    faults = {"grown": grown, "same_bits": same_bits}[CASE]()
    for fault in faults:
        print("FAIL: " + fault)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
