#!/usr/bin/env python3
"""pdelta_pushover.py VESK WORK MODEL

The pushover of a structure held under its gravity load near its buckling
load (P-delta): a first stage takes the vertical load to 0.5, 0.9, 0.98 or
0.995 of the structure's buckling load in ten Newton steps (with and without
a small lateral load, a thousandth of it, beside), and a second stage pushes
it sideways by 0.01 to 1 times that load in 1 to 10 load-control steps, under
every iterating algorithm of the language; and by displacement control of
the pushed node's sway, and by arc length, in 1 to 10 steps that reach the
sway the own model's path takes at a push of 0.3 or 1 times that load.
MODEL is the structure: `cantilever` (a 5 m column of ten corotational
elastic beams fixed at its base, pushed at its top), `pinned` (the same
column pinned at both ends, pushed at its middle), `portal` (a portal frame
of corotational fibre beams of elastic fibres, 3 m columns fixed at their
bases and a 6 m beam, pushed at a top corner) or `leaning` (the cantilever
tied at its top by a slender link to a 5 m leaning column pinned at its
base, both tops loaded, pushed at the cantilever's top).

The independent answer is an own model of the same mesh written here: a
planar corotational frame of beams of linear stiffness in their own frame
(EA/L, 4EI/L, 2EI/L), followed in small load steps by Newton, its states
checked stable (its tangent positive definite); the buckling load is its
own, from its tangent along its straight state. The own column is checked
against an elastica of its own too (a chain of 100 rigid links and springs).

Each run ends with status 0 or 1. Every state a run writes (both stages, the
halves of a step cut in two among them) lies within 1.5 % of the own
model's at its load (in each node's translations, against the largest
translation, and rotations, against the largest rotation). A run of status
1 is refused as off the path, naming a DOF whose value on the path (at the
path's load factor, where displacement control or arc length find it)
lies within 1.5 % of the own model's and whose value in the step's state
does not; or, under load control, it failed a step whose load smaller
steps reach (and says so), or whose account was bounded short of telling
(and says so); under displacement control and arc length, which take no
smaller steps on a failure, its iterations did not converge. A step
Newton's full increments fold over, or roll up by whole turns, is never
kept.

Modified Newton and BFGS keep the tangent of the step's start, which
diverges where a push sways the column far enough for its stretching
(against its axial stiffness) to change the axial force by a share of the
margin left to its buckling load: every push of the table fails their first
step there, a true failure that checks little. Each such row is taken again
with a push ten, a hundred, ... times smaller, down to the first that
converges, and that run's states are held to the own path as any other's.
"""
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys

# The own models' small systems solve fastest on one thread; the runs of the
# program beside them take every core.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import h5py  # noqa: E402
import numpy as np  # noqa: E402

VESK, WORK, MODEL = sys.argv[1:4]

ALGORITHMS = ["Newton", "NewtonLineSearch", "NewtonBisectionLineSearch", "Modified_Newton", "BFGS",
              "Newton_With_Subincrement using minimum_time_step = 0.01"]
HELD = [0.5, 0.9, 0.98, 0.995]
FIRST_LATERAL = [0.0, 0.001]
# (lateral load over the held load, steps): the table of pushes.
PUSHES = [(0.01, 1), (0.01, 4), (0.1, 1), (0.1, 3), (0.1, 10), (0.3, 2), (0.3, 3), (0.3, 10), (1.0, 3), (1.0, 10)]
# The pushes by displacement control and by arc length: (control, reference lateral load over the held load,
# steps, reach, alpha), the steps reaching together `reach` times the sway of the own path at that lateral load
# (arc length: their arcs `reach` times the length of its motion there over the steps, alpha the weight of the
# load factor in the arc, in s^2/kg as the language takes it: m per unit load factor).
CONTROLS = [("displacement", 1.0, 1, 1.0, None), ("displacement", 1.0, 3, 1.0, None),
            ("displacement", 0.3, 1, 1.0, None), ("displacement", 0.3, 10, 1.0, None),
            ("arclength", 1.0, 1, 1.0, 0.1), ("arclength", 1.0, 3, 1.0, 0.1), ("arclength", 0.3, 1, 1.0, 0.1),
            ("arclength", 0.3, 10, 1.0, 0.1), ("arclength", 1.0, 1, 2.0, 1.0), ("arclength", 1.0, 1, 2.0, 10.0)]
CONTROL_ALGORITHMS = ["Newton", "NewtonLineSearch"]
# The algorithms that keep the tangent of the step's start, and the smallest push they are given.
KEEP_TANGENT = ["Modified_Newton", "BFGS"]
SMALLEST_PUSH = 1e-9


# ---- the own planar corotational frame -------------------------------------------------------------------------

class Frame:
    """Nodes in the x-z plane (DOFs ux, uz, ry, ry turning z towards x), beams (a, b, EA, EI) of a linear
    stiffness in their own frame about their chord, dead nodal loads."""

    def __init__(self, coords, elements, fixed):
        self.X = np.asarray(coords, float)
        self.elements = elements
        self.ndof = 3 * len(self.X)
        held = set(fixed)
        self.free = np.array([i for i in range(self.ndof) if i not in held])

    def forces(self, u):
        f = np.zeros(self.ndof)
        K = np.zeros((self.ndof, self.ndof))
        U = u.reshape(-1, 3)
        for a, b, EA, EI in self.elements:
            d0 = self.X[b] - self.X[a]
            l0 = math.hypot(d0[0], d0[1])
            d = d0 + U[b, :2] - U[a, :2]
            l = math.hypot(d[0], d[1])
            n = d / l
            # the chord's turn (in ry's sense) and the ends' turns against it
            psi = math.atan2(d0[1] * d[0] - d0[0] * d[1], d0[0] * d[0] + d0[1] * d[1])
            kb = EI / l0 * np.array([[4.0, 2.0], [2.0, 4.0]])
            N = EA / l0 * (l - l0)
            M = kb @ np.array([U[a, 2] - psi, U[b, 2] - psi])
            # the derivatives of the chord's length (r) and turn (z / l)
            r = np.array([-n[0], -n[1], 0.0, n[0], n[1], 0.0])
            z = np.array([-n[1], n[0], 0.0, n[1], -n[0], 0.0])
            B = np.vstack([r, np.array([0, 0, 1.0, 0, 0, 0]) - z / l, np.array([0, 0, 0, 0, 0, 1.0]) - z / l])
            D = np.zeros((3, 3))
            D[0, 0] = EA / l0
            D[1:, 1:] = kb
            k = B.T @ D @ B + N / l * np.outer(z, z) + (M[0] + M[1]) / l ** 2 * (np.outer(r, z) + np.outer(z, r))
            at = np.r_[3 * a:3 * a + 3, 3 * b:3 * b + 3]
            f[at] += B.T @ np.array([N, M[0], M[1]])
            K[np.ix_(at, at)] += k
        return f, K

    def solve(self, u, F):
        fr = self.free
        for _ in range(40):
            f, K = self.forces(u)
            du = np.linalg.solve(K[np.ix_(fr, fr)], (F - f)[fr])
            u = u.copy()
            u[fr] += du
            if np.abs(du).max() < 1e-12:
                return u, True
        return u, False

    def stable(self, u):
        K = self.forces(u)[1][np.ix_(self.free, self.free)]
        return np.linalg.eigvalsh(0.5 * (K + K.T))[0] > 0.0

    def follow(self, u, F0, F1, pieces):
        """From u, in balance with F0, to F1 in `pieces` equal steps at least, a step halved where Newton does
        not converge."""
        s, ds = 0.0, 1.0 / pieces
        while s < 1.0 - 1e-15:
            step = min(ds, 1.0 - s)
            v, ok = self.solve(u, F0 + (s + step) * (F1 - F0))
            if not ok:
                ds /= 2
                if ds < 1e-7:
                    raise RuntimeError("the own model does not converge")
                continue
            u, s = v, s + step
        return u

    def buckling(self, F):
        """The factor of F at which the tangent at the frame's linear response to F (its straight state) first
        loses its definiteness."""
        K0 = self.forces(np.zeros(self.ndof))[1][np.ix_(self.free, self.free)]
        u1 = np.zeros(self.ndof)
        u1[self.free] = np.linalg.solve(K0, F[self.free])
        low, high = 0.0, 1.0
        while self.stable(high * u1):
            low, high = high, 2 * high
        for _ in range(60):
            mid = 0.5 * (low + high)
            low, high = (mid, high) if self.stable(mid * u1) else (low, mid)
        return 0.5 * (low + high)


# ---- the structures --------------------------------------------------------------------------------------------

BEAM = ("type beam_elastic_corotational with nodes (%d, %d) cross_section = 1e-2*m^2 elastic_modulus = 200*GPa "
        "shear_modulus = 80*GPa torsion_Jx = 1e-6*m^4 bending_Iy = 1e-6*m^4 bending_Iz = 1e-6*m^4 mass_density = "
        "0*kg/m^3 xz_plane_vector = (1, 0, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m)")
FIBRE_BEAM = ("type BeamColumnDispFiber3d_Corotational with nodes (%d, %d) number_of_integration_points = 5 "
              "section_number = 1 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, "
              "0*m) joint_2_offset = (0*m, 0*m, 0*m)")


class Structure:
    """The model's nodes (x, z), members, held DOFs (by node: 'all', or a list of ux, uz, ry), the node the
    vertical loads bear on (each of `tops`) and the node pushed."""

    def __init__(self, name):
        self.name = name
        # Members of a bending stiffness of their own: (a, b) -> the bending I (m^4) of a link.
        self.links = {}
        if name in ("cantilever", "pinned", "leaning"):
            self.coords = [(0.0, 0.5 * i) for i in range(11)]
            self.members = [(i, i + 1) for i in range(10)]
            self.EA, self.EI = 2e9, 2e5
            self.tops = [10]
            self.pushed = 10 if name != "pinned" else 5
            self.held = {0: ["ux", "uz", "ry"]} if name != "pinned" else {0: ["ux", "uz"], 10: ["ux"]}
            self.line = BEAM
            if name == "leaning":
                # The leaning column (2 m away, pinned at its base) and the link between the tops, whose bending
                # (I = 1e-10 m^4) carries next to nothing: the cantilever holds both tops sideways.
                self.coords += [(2.0, 0.0), (2.0, 5.0)]
                self.members += [(11, 12), (10, 12)]
                self.links[(10, 12)] = 1e-10
                self.tops = [10, 12]
                self.held[11] = ["ux", "uz"]
        else:
            height, span, n = 3.0, 6.0, 6
            self.coords = []
            node = self.node
            self.members = [(node(x, k * height / n), node(x, (k + 1) * height / n)) for x in (0.0, span)
                            for k in range(n)]
            self.members += [(node(k * span / n, height), node((k + 1) * span / n, height)) for k in range(n)]
            # four elastic fibres of 0.0025 m^2 at (+-0.05, +-0.05) m
            self.EA, self.EI = 2e9, 200e9 * 4 * 0.0025 * 0.05 ** 2
            self.tops = [node(0.0, height), node(span, height)]
            self.pushed = node(0.0, height)
            self.held = {i: ["ux", "uz", "ry"] for i, (x, z) in enumerate(self.coords) if z == 0.0}
            self.line = FIBRE_BEAM
        fixed = [3 * i + "ux uz ry".split().index(d) for i, dofs in self.held.items() for d in dofs]
        self.frame = Frame(self.coords, [(a, b, self.EA, 200e9 * self.links[(a, b)] if (a, b) in self.links
                                          else self.EI) for a, b in self.members], fixed)
        down = np.zeros(self.frame.ndof)
        for t in self.tops:
            down[3 * t + 1] = -1.0
        self.buckling = self.frame.buckling(down)

    def node(self, x, z):
        for i, (a, b) in enumerate(self.coords):
            if abs(a - x) < 1e-9 and abs(b - z) < 1e-9:
                return i
        self.coords.append((x, z))
        return len(self.coords) - 1

    def load(self, P, H):
        F = np.zeros(self.frame.ndof)
        for t in self.tops:
            F[3 * t + 1] = -P
        F[3 * self.pushed] += H
        return F

    def element(self, a, b):
        if (a, b) not in self.links:
            return self.line % (a + 1, b + 1)
        # A horizontal link: its local axes from a vertical vector.
        return (BEAM.replace("bending_Iy = 1e-6*m^4 bending_Iz = 1e-6*m^4", "bending_Iy = %g*m^4 bending_Iz = %g*m^4"
                             % (self.links[(a, b)], self.links[(a, b)]))
                .replace("xz_plane_vector = (1, 0, 0)", "xz_plane_vector = (0, 0, 1)") % (a + 1, b + 1))

    def script(self, held, first, lateral, steps, algorithm, control=None):
        """The run's script; `control` in place of load control: a static integrator's statement."""
        P = held * self.buckling
        s = ['model name "m";']
        s += ["add node No %d at (%.12g*m, 0*m, %.12g*m) with 6 dofs;" % (i + 1, x, z)
              for i, (x, z) in enumerate(self.coords)]
        if self.line is FIBRE_BEAM:
            s.append("add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;")
            s.append("add section No 1 type FiberSection TorsionConstant_GJ = 1000*kN*m^2;")
            s += ["add fiber No %d using material No 1 to section No 1 fiber_cross_section = 0.0025*m^2 "
                  "fiber_location = (%g*m, %g*m);" % (k + 1, y, z)
                  for k, (y, z) in enumerate(((0.05, 0.05), (-0.05, 0.05), (-0.05, -0.05), (0.05, -0.05)))]
        s += ["add element No %d %s;" % (e + 1, self.element(a, b)) for e, (a, b) in enumerate(self.members)]
        # The model stays in the x-z plane: each node's uy, rx and rz held.
        names = {"ux": "ux", "uz": "uz", "ry": "ry"}
        for i in range(len(self.coords)):
            dofs = ["uy", "rx", "rz"] + [names[d] for d in self.held.get(i, [])]
            s.append("fix node No %d dofs %s;" % (i + 1, " ".join(dofs)))
        s.append('new loading stage "held";')
        s += ["add load No %d to node No %d type linear Fz = %.6f*N;" % (k + 1, t + 1, -P)
              for k, t in enumerate(self.tops)]
        if first:
            s.append("add load No 8 to node No %d type linear Fx = %.6f*N;" % (self.pushed + 1, first * P))
        test = "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 100;"
        s += [test, "define algorithm Newton;", "define solver UMFPack;", "define load factor increment 0.1;",
              "simulate 10 steps using static algorithm;", 'new loading stage "push";',
              "add load No 9 to node No %d type linear Fx = %.6f*N;" % (self.pushed + 1, lateral * P), test,
              "define algorithm %s;" % algorithm, "define solver UMFPack;",
              control or "define load factor increment %.12g;" % (1.0 / steps),
              "simulate %d steps using static algorithm;" % steps, "bye;"]
        return "\n".join(s) + "\n"


class OwnPath:
    """The own model's states of one run's loads: the held stage's ten steps and the push at any load factor."""

    def __init__(self, structure, held, first, lateral):
        self.s = structure
        self.P = held * structure.buckling
        self.first, self.lateral = first, lateral
        frame = structure.frame
        u = np.zeros(frame.ndof)
        self.held = {}
        for j in range(1, 11):
            u = frame.follow(u, structure.load((j - 1) * self.P / 10, (j - 1) * first * self.P / 10),
                             structure.load(j * self.P / 10, j * first * self.P / 10), 10)
            self.held[j] = u
        self.push = {0.0: u}

    def at(self, factor):
        """The state at the push's load factor, followed from the nearest state below it."""
        for f, u in self.push.items():
            if abs(f - factor) < 1e-9:
                return u
        below = max(f for f in self.push if f < factor)
        # Where the steps jumped to an equilibrium that is not stable (the leaning column's sway at 0.995 of its
        # buckling load, in a step of a tenth of the push), in smaller steps.
        pieces = max(4, int(math.ceil(40 * (factor - below))))
        while True:
            u = self.s.frame.follow(self.push[below], self.s.load(self.P, (self.first + below * self.lateral) * self.P),
                                    self.s.load(self.P, (self.first + factor * self.lateral) * self.P), pieces)
            if self.s.frame.stable(u) or pieces > 1000:
                break
            pieces *= 4
        assert self.s.frame.stable(u), "the own path is not stable at %g" % factor
        self.push[factor] = u
        return u


def chain_sway(P, H, links=100, length=5.0, EI=2e5):
    """The tip sway of a cantilever of `links` rigid links and springs EI / h (2 EI / h at the clamp) under P
    down and H across, followed in small steps: the elastica but for its links' length."""
    h = length / links
    k = EI / h
    th = np.zeros(links)

    def balance(th, p, q):
        d = np.diff(th)
        g = np.zeros(links)
        g[:-1] -= k * d
        g[1:] += k * d
        g[0] += 2 * k * th[0]
        g += -p * h * np.sin(th) - q * h * np.cos(th)
        A = np.diag(np.full(links, 2 * k)) - np.diag(np.full(links - 1, k), 1) - np.diag(np.full(links - 1, k), -1)
        A[-1, -1] = k
        A[0, 0] = 3 * k
        A += np.diag(-p * h * np.cos(th) + q * h * np.sin(th))
        return g, A

    for j in range(1, 101):
        for _ in range(60):
            g, A = balance(th, P * min(1.0, j / 50), H * max(0.0, (j - 50) / 50))
            dx = np.linalg.solve(A, g)
            th -= dx
            if np.abs(dx).max() < 1e-13:
                break
    return h * np.sin(th).sum()


# ---- the runs and their checks ---------------------------------------------------------------------------------

def run(name, script):
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "m.zuv"), "w") as f:
        f.write(script)
    r = subprocess.run([VESK, "-n", "-f", "m.zuv"], cwd=folder, capture_output=True, text=True, timeout=300,
                       stdin=subprocess.DEVNULL, env=dict(os.environ, OMP_NUM_THREADS="1"))
    return r.returncode, r.stdout + r.stderr, folder


def states(folder, stage):
    """The states the stage's file holds: (load factor, displacements by node (ux, uz, ry))."""
    path = os.path.join(folder, "m_%s.h5.zuvoutput" % stage)
    if not os.path.exists(path):
        return []
    with h5py.File(path, "r") as f:
        D = f["Model/Nodes/Generalized_Displacements"][()]
        index = f["Model/Nodes/Index_to_Generalized_Displacements"][()]
        times = f["time"][()]
    nodes = [n for n in range(1, len(index)) if index[n] >= 0]
    return [(float(times[k]), {n: D[[index[n], index[n] + 2, index[n] + 4], k] for n in nodes})
            for k in range(1, D.shape[1])]


def apart(written, own):
    """How far a written state lies from the own one: the largest difference of a translation over the own
    state's largest translation, or of a rotation over its largest rotation (each at least 1e-4)."""
    t = max(1e-4, np.abs(own.reshape(-1, 3)[:, :2]).max())
    r = max(1e-4, np.abs(own.reshape(-1, 3)[:, 2]).max())
    worst = 0.0
    for n, (ux, uz, ry) in written.items():
        o = own[3 * (n - 1):3 * n]
        worst = max(worst, abs(ux - o[0]) / t, abs(uz - o[1]) / t, abs(ry - o[2]) / r)
    return worst


REFUSED = re.compile(r"The step's iterations converged, at load factor (\S+), to an equilibrium off the path the "
                     r"run followed: .*?\(DOF (u[xz]|ry) of node (\d+): (\S+) in the step's state, (\S+) on the path")
# Where displacement control or arc length find the load factor: the path's, where Newton's smaller steps reached
# the step's end.
PATH_LOAD = re.compile(r"reached the step's end, .*? at load factor (\S+), in a state that differs from the step's")
# What a run never tells of a stable path.
CLAIMS = ["past a limit point", "past the most the model carries", "collapse", "carries no more load", "past a peak",
          "softens past"]
# The most load factor a push of displacement control or arc length is followed to on the own path, against the
# one its steps aim at: a state past it is far off the path.
FARTHEST = 10.0


def check(case, status, output, folder, own):
    held, first, lateral, steps, algorithm, control = case[:6]
    faults = []
    if status not in (0, 1):
        faults.append("status %d" % status)
    for stage in ("held", "push"):
        for factor, written in states(folder, stage):
            if stage == "push" and not -1e-9 <= factor <= FARTHEST:
                faults.append("push at load factor %.6g, far off the own path (0 to %g)" % (factor, FARTHEST))
                continue
            u = own.held[int(round(10 * factor))] if stage == "held" else own.at(factor)
            if stage == "held" and abs(10 * factor - round(10 * factor)) > 1e-6:
                faults.append("the held stage wrote load factor %g" % factor)
            far = apart(written, u)
            if far > 0.015:
                faults.append("%s at load factor %.6g: %.3g off the own path" % (stage, factor, far))
    if status == 1:
        m = REFUSED.search(output)
        if m:
            factor, dof, node, reached, path = float(m.group(1)), m.group(2), int(m.group(3)), float(m.group(4)), \
                float(m.group(5))
            if control:
                # The path's state is the one at the step's end Newton reached, at a load factor of its own.
                p = PATH_LOAD.search(output)
                if not p:
                    faults.append("refused off the path without the path's load factor")
                    return faults
                factor = float(p.group(1))
            if not -1e-9 <= factor <= FARTHEST:
                faults.append("refused naming the path's state at load factor %g, far off the own path" % factor)
                return faults
            u = own.at(factor)
            k = "ux uz ry".split().index(dof)
            scale = max(1e-4, np.abs(u.reshape(-1, 3)[:, 2 if k == 2 else slice(0, 2)]).max())
            value = u[3 * (node - 1) + k]
            if abs(path - value) > 0.015 * scale:
                faults.append("refused naming %s of node %d %g on the path, the own path's %g" % (dof, node, path, value))
            if abs(reached - value) < 0.1 * scale:
                faults.append("refused a state near the path (%s of node %d: %g, own %g)" % (dof, node, reached, value))
        elif control:
            # Displacement control and arc length take no smaller steps where a step fails: its iterations did not
            # converge, or the arc met an iteration's line nowhere (no claim of the path), or its state turned a
            # node past its element's chord where Newton's smaller steps did not reach the step's end.
            if not any(told in output for told in ("did not meet the convergence test",
                                                   "the arc of this step meets the line of the iteration nowhere",
                                                   "no state of the path there is known to set the step's against")):
                faults.append("status 1, neither refused off the path naming it nor failed to converge: " +
                              " | ".join(l[:300] for l in output.splitlines() if l.startswith("Error")))
        elif ("though smaller steps from its start reach its load" not in output and
              "iterations it may run (twice what the step itself may take)" not in output):
            faults.append("status 1, neither refused off the path naming it nor failed where smaller steps reach "
                          "its load: " + " | ".join(l[:300] for l in output.splitlines() if l.startswith("Error")))
    for claim in CLAIMS:
        if claim in output:
            faults.append("told '%s' of a stable elastic path" % claim)
    return faults


def control_statement(structure, own, control, steps, reach, alpha):
    """The static integrator of a push by displacement control or arc length whose steps reach together `reach`
    times the own path's sway (arc length: its motion) at its load factor 1."""
    start, end = own.push[0.0], own.at(1.0)
    if control == "displacement":
        sway = end[3 * structure.pushed] - start[3 * structure.pushed]
        return ("define static integrator displacement_control using node No %d dof ux increment %.12g*m;"
                % (structure.pushed + 1, reach * sway / steps))
    motion = np.linalg.norm((end - start)[structure.frame.free])
    return ("define static integrator arclength_control with arc_length = %.12g*m and alpha = %g*s^2/kg;"
            % (reach * motion / steps, alpha))


def main():
    structure = Structure(MODEL)
    print("%s: buckling load %.6g N (own model)" % (MODEL, structure.buckling))
    faults = []
    if MODEL == "cantilever":
        # The own mesh against the elastica (a fine chain): near the buckling load the ten beams' sway differs
        # by their own error (their buckling load is 0.2 % above Euler's), within 4 %.
        P = 0.98 * structure.buckling
        own = OwnPath(structure, 0.98, 0.0, 0.1)
        elastica = chain_sway(P, 0.1 * P)
        mesh = own.at(1.0)[3 * 10]
        if abs(mesh - elastica) > 0.04 * elastica:
            faults.append("the own model's sway %g against the elastica's %g" % (mesh, elastica))
        euler = math.pi ** 2 * 2e5 / (4 * 25.0)
        if abs(structure.buckling / euler - 1.0) > 5e-3:
            faults.append("the own buckling load %g against Euler's %g" % (structure.buckling, euler))
    cases = [(held, first, lateral, steps, algorithm, None) for held in HELD for first in FIRST_LATERAL
             for lateral, steps in PUSHES for algorithm in ALGORITHMS]
    cases += [(held, first, lateral, steps, algorithm, control, reach, alpha) for held in HELD
              for first in FIRST_LATERAL for control, lateral, steps, reach, alpha in CONTROLS
              for algorithm in CONTROL_ALGORITHMS]
    paths = {}

    def path(held, first, lateral):
        if (held, first, lateral) not in paths:
            paths[(held, first, lateral)] = OwnPath(structure, held, first, lateral)
        return paths[(held, first, lateral)]

    for case in cases:
        path(*case[:3])

    def one(case):
        held, first, lateral, steps, algorithm, control = case[:6]
        name = "%s_%g_%g_%g_%d_%s%s" % (MODEL, held, first, lateral, steps, algorithm.split()[0],
                                        "_%s_%g_%g" % (control, case[6], case[7] or 0) if control else "")
        statement = control_statement(structure, paths[case[:3]], control, steps, *case[6:]) if control else None
        return case, run(name, structure.script(held, first, lateral, steps, algorithm, statement))

    counts = {}
    # The rows of the algorithms that keep the step's start tangent whose first step failed, by (held, first,
    # steps, algorithm), with the least push among them.
    first_failed = {}

    def judge(case, status, output, folder):
        found = check(case, status, output, folder, paths[case[:3]])
        kind = (case[5] or "load", "kept" if status == 0 else "refused" if REFUSED.search(output) else "failed")
        counts[kind] = counts.get(kind, 0) + 1
        if not found:
            # Only a run that failed its checks keeps its folder.
            shutil.rmtree(folder, ignore_errors=True)
        else:
            held, first, lateral, steps, algorithm, control = case[:6]
            how = " of %s control reaching %g times the own path's %s (alpha %s)" % (
                control, case[6], "sway" if control == "displacement" else "motion", case[7]) if control else ""
            faults.append("%s at %g of its buckling load (%g across in the first stage), pushed by %g of it in "
                          "%d steps%s, %s (%s): %s" % (MODEL, held, first, lateral, steps, how, algorithm, folder,
                                                       "; ".join(found)))

    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        for case, (status, output, folder) in pool.map(one, cases):
            held, first, lateral, steps, algorithm, control = case[:6]
            if algorithm in KEEP_TANGENT and control is None and status == 1 and not states(folder, "push"):
                key = (held, first, steps, algorithm)
                first_failed[key] = min(lateral, first_failed.get(key, lateral))
            judge(case, status, output, folder)

    # Each row of a kept tangent whose first step failed, again with a push small enough to converge: ten times
    # smaller, and again, down to the first that does.
    def smaller(key):
        held, first, steps, algorithm = key
        lateral = first_failed[key] / 10
        while lateral >= SMALLEST_PUSH:
            case = (held, first, lateral, steps, algorithm, None)
            name = "%s_%g_%g_%g_%d_%s_smaller" % (MODEL, held, first, lateral, steps, algorithm)
            status, output, folder = run(name, structure.script(held, first, lateral, steps, algorithm))
            if status == 0:
                return case, (status, output, folder)
            shutil.rmtree(folder, ignore_errors=True)
            lateral /= 10
        return key, None

    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        for case, outcome in pool.map(smaller, sorted(first_failed)):
            if outcome is None:
                held, first, steps, algorithm = case
                faults.append("%s at %g of its buckling load (%g across in the first stage), %s in %d steps: no push "
                              "down to %g of the load converged" % (MODEL, held, first, algorithm, steps, SMALLEST_PUSH))
                continue
            path(*case[:3])
            judge(case, *outcome)
    print("%d runs (%d rows of a kept tangent taken again with a smaller push)" % (sum(counts.values()),
                                                                                len(first_failed)))
    for control in ("load", "displacement", "arclength"):
        print("  %s control: %d kept on the path, %d refused off it, %d failed" % (
            control, counts.get((control, "kept"), 0), counts.get((control, "refused"), 0),
            counts.get((control, "failed"), 0)))
    for fault in faults:
        print("FAIL:", fault)
    if faults:
        sys.exit(1)
    print("PASS")


main()
