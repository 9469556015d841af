#!/usr/bin/env python3
"""Holds every result that the examples state to the runs of the examples.

The comments of examples/*.zuv, examples/README.md, and docs/guide.md and
docs/results.md where they quote an example, state what a run of each
example gives: pressures, settlements, periods, peaks, stresses, ratios. This
script reads the files the examples wrote (their result files, their printed
output NAME.out, the text files of the material-point tests, which
run_examples.sh keeps in text/NAME/) and holds each stated number to the run,
within the tolerance its wording implies: the half unit of its last digit for
a plain figure ("119.7 mm": 0.05 mm, widened a little where the figure is a
rounded reading of a curve), more for "about" or "near". Where the text gives
the number's independent basis (a closed form, a hand calculation, a simpler
model), the check computes it here, and holds the run to it as well.
Numbers that describe the input (sizes, moduli, loads) are not results.

Every example is either checked here or named in NO_STATED_RESULTS with the
reason; an example that is neither (a new one) fails, so that its stated
results are held from the first.

Run it from the folder where the examples ran, after them (the test
`examples` does): python3 stated_results.py SOURCE_DIR. It needs h5py and
numpy, and ends with status 1 when a run does not give what is stated.
"""
import math
import os
import re
import sys

import h5py
import numpy as np

failures = 0
current = ""


def check(what, value, expected, tolerance):
    """Holds a value to the stated one within the tolerance."""
    global failures
    ok = abs(value - expected) <= tolerance
    failures += not ok
    print(f"{'' if ok else 'FAIL '}{current}: {what}: {value:.6g} "
          f"(stated {expected:.6g} +- {tolerance:.2g}){'' if ok else '  <-- differs'}")


def check_between(what, value, low, high):
    """Holds a value within bounds the text states."""
    global failures
    ok = low <= value <= high
    failures += not ok
    print(f"{'' if ok else 'FAIL '}{current}: {what}: {value:.6g} "
          f"(stated between {low:.6g} and {high:.6g}){'' if ok else '  <-- differs'}")


def check_that(what, condition, detail=""):
    """Holds a statement the text makes (with its figures in detail)."""
    global failures
    failures += not condition
    print(f"{'' if condition else 'FAIL '}{current}: {what}{': ' + detail if detail else ''}"
          f"{'' if condition else '  <-- differs'}")


# Reading the files.

def result(name):
    return h5py.File(name + ".h5.zuvoutput", "r")


def rows(f, node):
    first = f["Model/Nodes/Index_to_Generalized_Displacements"][node]
    return slice(first, first + f["Model/Nodes/Number_of_DOFs"][node])


def disp(f, node, dof=None):
    """A node's DOFs over the steps (all, or one DOF counted from 0)."""
    values = f["Model/Nodes/Generalized_Displacements"][rows(f, node), :].astype(float)
    return values if dof is None else values[dof]


def z_of(f, node):
    return f["Model/Nodes/Coordinates"][f["Model/Nodes/Index_to_Coordinates"][node] + 2]


def nodes_with(f, dofs):
    """The tags of the nodes that have this many DOFs."""
    return [n for n, d in enumerate(f["Model/Nodes/Number_of_DOFs"][:]) if d == dofs]


def gauss(f, element):
    """An element's Gauss outputs over the steps: [point, 18 rows, step]."""
    first = f["Model/Elements/Index_to_Gauss_Outputs"][element]
    count = f["Model/Elements/Number_of_Gauss_Points"][element]
    return f["Model/Elements/Gauss_Outputs"][first:first + 18 * count, :].astype(float).reshape(count, 18, -1)


def stress(f, element):
    """The element's stress averaged over its Gauss points: [xx..yz, step]."""
    return gauss(f, element)[:, 12:18, :].mean(axis=0)


def element_outputs(f, element):
    first = f["Model/Elements/Index_to_Element_Outputs"][element]
    return f["Model/Elements/Element_Outputs"][first:first + f["Model/Elements/Number_of_Element_Outputs"][element], :].astype(float)


def energy(f, element, row):
    return f["Energy/Energy_Element"][f["Energy/Index_to_Energy_Element"][element] + row, :].astype(float)


def reactions(f, dof, nodes=None):
    """The summed support reactions along one DOF over the steps: of every
    held DOF (supports and imposed motions), or of the given nodes alone."""
    along = f["Model/Nodes/Constrained_DOFs"][:] == dof
    if nodes is not None:
        along &= np.isin(f["Model/Nodes/Constrained_Nodes"][:], nodes)
    return f["Model/Nodes/Support_Reactions"][along, :].astype(float).sum(axis=0)


# The fixed base nodes under the contacts of the block examples.
BASE = [15, 16, 17, 18]


def printed(name):
    """What the example printed (its output as run_examples.sh kept it)."""
    with open(name + ".out", errors="replace") as out:
        return out.read()


def printed_value(name, label):
    """The number the script printed after a line holding label."""
    text = printed(name)
    at = text.index(label) + len(label)
    return float(re.search(r"[-+]?\d[\d.]*(?:e[-+]?\d+)?", text[at:]).group(0))


def printed_numbers(name, label, count):
    """The first numbers the script printed after label."""
    text = printed(name)
    at = text.index(label) + len(label)
    return [float(v) for v in re.findall(r"[-+]?\d[\d.]*(?:e[-+]?\d+)?", text[at:])[:count]]


def iterations_per_step(text):
    """The Newton iterations of each step of a printed run."""
    steps = re.split(r"(?:Transient|Static) Analysis: \[", text)[1:]
    return [max(int(i) for i in re.findall(r"\[iteration (\d+)", step)) for step in steps]


def text_table(example, name):
    return np.loadtxt(os.path.join("text", example, name + ".zuvoutput"))


def upward_zero_crossings(t, x):
    return np.array([t[i] - x[i] * (t[i + 1] - t[i]) / (x[i + 1] - x[i])
                     for i in range(len(x) - 1) if x[i] < 0 <= x[i + 1]])


def ground_displacement(a, dt):
    """The ground's displacement under an acceleration record (linear
    between its values) from rest."""
    d, v = [0.0], 0.0
    for a0, a1 in zip(a[:-1], a[1:]):
        d.append(d[-1] + v * dt + (a0 / 3 + a1 / 6) * dt * dt)
        v += (a0 + a1) / 2 * dt
    return np.array(d)


def sin2_pulse(t, amplitude, length):
    inside = (t >= 0) & (t <= length)
    return np.where(inside, amplitude * np.sin(np.pi * t / length) ** 2, 0.0)


# The independent truths.

def terzaghi(depth_ratio, T, terms=400):
    """Terzaghi's excess pore pressure over the load at depth z / H below
    the drained surface of a layer on an impervious base, time factor T."""
    m = np.pi * (2 * np.arange(terms) + 1) / 2
    return float(np.sum(2 / m * np.sin(m * depth_ratio) * np.exp(-m * m * T)))


def terzaghi_degree(T, terms=400):
    """Terzaghi's average degree of consolidation."""
    m = np.pi * (2 * np.arange(terms) + 1) / 2
    return float(1 - np.sum(2 / m ** 2 * np.exp(-m * m * T)))


def constrained_modulus(E, nu):
    return E * (1 - nu) / ((1 + nu) * (1 - 2 * nu))


def biot_fast_wave(E, nu, n, rho_s, rho_f, K_s, K_f):
    """Biot's fast compressional wave speed at low frequency and Skempton's
    ratio of one-dimensional undrained loading (alpha = 1)."""
    E_oed = constrained_modulus(E, nu)
    S = (1 - n) / K_s + n / K_f
    rho = (1 - n) * rho_s + n * rho_f
    return math.sqrt((E_oed + 1 / S) / rho), (1 / S) / (E_oed + 1 / S), rho


CHECKS = {}


def holds(script):
    def register(function):
        CHECKS[script] = function
        return function
    return register


# Examples that state no result of their run, and why.
NO_STATED_RESULTS = {
    "static_brick.zuv": "a block pressed by 50 kPa: its comments describe the model, not a result",
    "transient_brick.zuv": "a column under a growing pressure: no result is stated",
    "uniaxial_materials.zuv": "defines materials only; no analysis",
    "rc_fibre_section.zuv": "builds a fibre section; its printed count of 66 fibres is the input",
    "rc_layered_shell_section.zuv": "builds a layered section; 0.754 mm and 2.08 GPa are input",
    "site_response.zuv": "writes the motions at three depths; the record's 0.27 g is its input",
    "save_and_restart_1_gravity.zuv": "its saved state is held by the second part's check",
    "continue_run_1_shaking.zuv": "its saved state is held by the second part's check",
}


@holds("self_weight_column.zuv")
def self_weight_column():
    # One-dimensional compression: a column of linear bricks under consistent
    # self-weight loads has the exact nodal displacements, so each brick's
    # constant strain is the mean of the exact one, the value at mid-height.
    rho, g, H, nu = 1800.0, 9.81, 10.0, 0.3
    with result("column_gravity") as f:
        for brick in (1, 5, 10):
            s = stress(f, brick)[:, -1]
            depth = H - (brick - 0.5)
            check(f"vertical stress of brick {brick}, -rho g d (Pa)", s[2], -rho * g * depth, 1e-5 * rho * g * H)
            check(f"horizontal stress of brick {brick}, nu / (1 - nu) of it (Pa)", s[0],
                  -nu / (1 - nu) * rho * g * depth, 1e-5 * rho * g * H)
        check("vertical base reactions, rho g H A (N)", reactions(f, 2)[-1], rho * g * H, 1e-5 * rho * g * H)
    check("printed stress of the lowest brick (kPa)",
          printed_value("self_weight_column", "rho g (H - 0.5 m), compression:"), 167.751, 5e-4)


@holds("base_excitation.zuv")
def base_excitation():
    H, Vs = 10.0, 100.0
    ground = np.loadtxt("examples/ground_acceleration.txt")
    with result("shear_column_shaking") as f:
        t = f["time"][:]
        sway = disp(f, 41, 0)
    # Shear waves reach the surface after H / Vs: until then the surface's
    # absolute motion (relative sway plus the base's) stays at rest.
    absolute = sway + ground_displacement(ground, 0.01)[:len(sway)]
    before = t < 0.9 * H / Vs
    check("surface's absolute motion before H / Vs = 0.1 s, over its peak", np.abs(absolute[before]).max()
          / np.abs(absolute).max(), 0.0, 0.01)
    # After the pulse (0.2 s) the column swings freely at its first period.
    crossings = upward_zero_crossings(t[t > 0.25], sway[t > 0.25])
    check("free swing's period, 4 H / Vs (s)", np.diff(crossings).mean(), 4 * H / Vs, 0.01 * 4 * H / Vs)


@holds("twenty_node_cantilever.zuv")
def twenty_node_cantilever():
    P, L, E, nu, b, h = 10e3, 4.0, 30e9, 0.2, 0.5, 1.0
    I, A, G = b * h ** 3 / 12, b * h, E / (2 * (1 + nu))
    bending, shear = P * L ** 3 / (3 * E * I), P * L / (5 / 6 * G * A)
    check("beam theory's bending part (mm)", bending * 1e3, 0.171, 5e-4)
    check("beam theory's shear part (mm)", shear * 1e3, 0.008, 5e-4)
    check("beam theory's tip deflection (mm)", (bending + shear) * 1e3, 0.178, 5e-4)
    with result("cantilever_bending") as f:
        for node in (401, 402, 403, 404, 405, 406, 407, 408):
            check(f"deflection of free-end node {node} (mm)", -disp(f, node, 2)[-1] * 1e3, 0.174, 5e-4)


@holds("eigen_brick.zuv")
def eigen_brick():
    E, rho, H = 50e6, 2000.0, 6.0
    beam = 0.56 * math.sqrt(E / 12 / rho) / H ** 2
    check("cantilever beam's first frequency, 0.56 sqrt(E I / (rho A)) / H^2 (Hz)", beam, 0.71, 0.005)
    with result("column_modes") as f:
        frequencies = f["Eigen_Mode_Analysis/Eigen_Frequencies"][1:]
    # One brick across the section is stiff in bending: somewhat higher.
    check_between("first frequency over the beam's", frequencies[0] / beam, 1.0, 1.3)
    # docs/results.md quotes the frequencies of this file.
    for mode, stated in zip(range(3), (0.870, 0.870, 4.097)):
        check(f"frequency of mode {mode + 1} (Hz, docs/results.md)", frequencies[mode], stated, 5e-4)


@holds("save_and_restart_2_shaking.zuv")
def save_and_restart():
    # The restarted stage's first column is the state saved after gravity.
    with result("layer_gravity") as saved, result("layer_shaking") as restarted:
        for path in ("Model/Nodes/Generalized_Displacements", "Model/Elements/Gauss_Outputs"):
            a, b = saved[path][:, -1], restarted[path][:, 0]
            check(f"first column of {path} less the saved one, over the saved", np.abs(a - b).max()
                  / np.abs(a).max(), 0.0, 1e-7)
        check("time of the first column (s)", restarted["time"][0], 0.0, 0.0)


@holds("continue_run_2_from_restart.zuv")
def continue_run():
    # Its first column is the state saved at t = 0.6 s. (That the two parts
    # give one run of 120 steps is held by the test ContinueFromRestart.)
    with result("continued_shaking") as saved, result("continued_shaking_continued") as going_on:
        check("time of the first column (s)", going_on["time"][0], 0.6, 1e-6)
        check("time of the last column (s)", going_on["time"][-1], 1.2, 1e-6)
        for path in ("Model/Nodes/Generalized_Displacements", "Model/Nodes/Generalized_Accelerations"):
            a, b = saved[path][:, -1], going_on[path][:, 0]
            check(f"first column of {path} less the saved one, over the saved", np.abs(a - b).max()
                  / np.abs(a).max(), 0.0, 1e-7)


@holds("drm_input.zuv")
def drm_input():
    # The surface moves by the free-field surface motion 2 F(t - H / Vs).
    with result("drm_column_shaking") as f:
        t = f["time"][:]
        surface = disp(f, 41, 0)
        base = max(np.abs(disp(f, n)).max() for n in (1, 2, 3, 4))
    free_field = 2 * sin2_pulse(t - 0.1, 0.01, 0.2)
    check("peak of the surface's pulse (cm)", surface.max() * 100, 2.0, 0.02)
    check("time of the peak (s)", t[surface.argmax()], 0.2, 0.004)
    check("largest difference from 2 F(t - H / Vs), over 2 cm", np.abs(surface - free_field).max() / 0.02, 0.0, 0.05)
    check("largest motion of the base nodes (m)", base, 0.0, 0.0)


@holds("drm_wave_field.zuv")
def drm_wave_field():
    # The surface moves by the recorded pulse u0(t) = 1 cm sin^2(pi (t - 0.3 s) / 0.2 s).
    with result("drm_wave_column_shaking") as f:
        t = f["time"][:]
        surface = disp(f, 41, 0)
        base = max(np.abs(disp(f, n)).max() for n in (1, 2, 3, 4))
    check("peak of the surface's pulse (cm)", surface.max() * 100, 1.0, 0.01)
    check("time of the peak (s)", t[surface.argmax()], 0.4, 0.004)
    check("largest difference from u0(t), over 1 cm", np.abs(surface - sin2_pulse(t - 0.3, 0.01, 0.2)).max()
          / 0.01, 0.0, 0.05)
    check("largest motion of the base nodes (m)", base, 0.0, 0.0)


@holds("inverse_motion.zuv")
def inverse_motion():
    errors = [float(e) for e in re.findall(r"Displacement Error at Targets = ([\d.]+)%", printed("inverse_motion"))]
    check("displacement error of the last iteration (%)", errors[-1], 0.0, 0.01)
    check_between("iterations until it is below 0.01 % (about ten)",
                  next(i for i, e in enumerate(errors) if e <= 0.01), 8, 13)
    with result("inverse_column_replay") as f:
        t = f["time"][:]
        surface = disp(f, 41, 0)
        start = np.abs(f["Model/Nodes/Generalized_Displacements"][:, 0]).max()
        boundary = [disp(f, n, 0) for n in (5, 6, 7, 8)]
    check("largest displacement of the replay's start, over the 1 cm pulse", start / 0.01, 0.0, 0.01)
    check("peak of the replayed surface pulse (mm)", surface.max() * 1e3, 9.9, 0.05)
    # The replay against the target the search was given (value j at the end
    # of step j), in the measure the search prints: the search's last figure
    # E (to its two decimals) is 100 sum e^2 / sum u0^2 of its own last run,
    # a root-mean-square misfit of sqrt(E / 100) of the target's; the replay
    # runs the same forces from the state the search left, whose offset (start,
    # above) adds at most its size to the root-mean-square misfit.
    target = np.loadtxt("examples/inverse_motion/surface_target.txt")
    replayed = np.interp(0.005 * (np.arange(len(target)) + 1), t, surface)
    rms_target = np.sqrt(np.mean(target ** 2))
    misfit = np.sqrt(np.sum((target - replayed) ** 2) / np.sum(target ** 2))
    bound = np.sqrt((errors[-1] + 0.005) / 100) + start / rms_target
    check_between("root-mean-square misfit of the replay to the target, over the target's",
                  misfit, 0.0, bound)
    free_field = (sin2_pulse(t - 0.39, 0.01, 0.2) + sin2_pulse(t - 0.21, 0.01, 0.2)) / 2
    check("largest difference of the boundary nodes from the free field at 9 m, over 1 cm",
          max(np.abs(b - free_field).max() for b in boundary) / 0.01, 0.0, 0.02)


def consolidation_column(name, output, surface):
    """Terzaghi's consolidation of the 10 m clay layer under 100 kPa."""
    E, nu, k, H, q = 10e6, 0.3, 1e-8, 10.0, 100e3
    E_oed = constrained_modulus(E, nu)
    c_v = k * E_oed
    check("printed c_v = k E_oed (m^2/s)", printed_value(name, "c_v ="), c_v, 1e-4 * c_v)
    check("printed drained settlement q H / E_oed (m)", printed_value(name, "drained_settlement ="),
          q * H / E_oed, 1e-4 * q * H / E_oed)
    # The column's vibrations: the drained skeleton's first period 4 H / V.
    rho = 0.6 * 2600 + 0.4 * 1000
    check_between("the skeleton's first period, 4 H / sqrt(E_oed / rho) (s)", 4 * H / math.sqrt(E_oed / rho), 0, 0.5)
    with result(output) as f:
        t = f["time"][:]
        T = c_v * t / H ** 2
        pressure = {n: disp(f, n, 3) for n in nodes_with(f, 4)}
        z = {n: z_of(f, n) for n in pressure}
        settlement = -disp(f, surface, 2)
    # At first the water carries the whole load, 100 kPa at every depth the
    # first step's drainage has not reached (2 sqrt(c_v dt) = 1 m).
    deep = [n for n in pressure if z[n] <= 7.0]
    check("largest difference from 100 kPa after the first step, 3 m and more below the surface (kPa)",
          max(abs(pressure[n][1] - q) for n in deep) / 1e3, 0.0, 0.5)
    # Then it drains as Terzaghi says: within 2 % of the load at the base and
    # at mid-height at every step.
    base = min(pressure, key=lambda n: z[n])
    middle = min(pressure, key=lambda n: abs(z[n] - H / 2))
    for node, where in ((base, "the base"), (middle, "mid-height")):
        worst = max(abs(pressure[node][i] / q - terzaghi((H - z[node]) / H, T[i])) for i in range(1, len(t)))
        check(f"largest difference from Terzaghi's pressure at {where}, over the load", worst, 0.0, 0.02)
    i = int(np.argmin(abs(t - 150.0)))
    check("Terzaghi's base pressure at T = 0.2 (kPa)", 100 * terzaghi(1.0, 0.2), 77, 0.5)
    check("base pressure at T = 0.2, t = 150 s (kPa, about 77)", pressure[base][i] / 1e3, 77, 1.5)
    # The settlement on the way to the drained q H / E_oed: Terzaghi's degree
    # of consolidation times it, once the drained zone spans a few bricks.
    later = T >= 0.1
    check("largest difference of the settlement from U(T) q H / E_oed for T >= 0.1, over it",
          max(abs(settlement[i] / (terzaghi_degree(T[i]) * q * H / E_oed) - 1) for i in np.nonzero(later)[0]),
          0.0, 0.01)
    check_between("largest settlement over the drained q H / E_oed", settlement.max() / (q * H / E_oed), 0.0, 1.0)


@holds("consolidation.zuv")
def consolidation():
    consolidation_column("consolidation", "clay_consolidation", 81)


@holds("graded_consolidation.zuv")
def graded_consolidation():
    consolidation_column("graded_consolidation", "clay_graded_consolidation", 1073)


@holds("graded_saturated_wave.zuv")
def graded_saturated_wave():
    V, B, _ = biot_fast_wave(100e6, 0.3, 0.4, 2650, 1000, 36e9, 2.2e9)
    check("printed V (m/s)", printed_value("graded_saturated_wave", "V ="), V, 1e-4 * V)
    check("printed H / V (s)", printed_value("graded_saturated_wave", "H / V (s):"), 20 / V, 1e-4 * 20 / V)
    check("printed B x 50 kPa (Pa)", printed_value("graded_saturated_wave", "B x 50 kPa (Pa):"), B * 50e3, 1.0)
    check("B (%, examples/README.md)", 100 * B, 97, 0.5)
    with result("sand_graded_wave") as f:
        t = f["time"][:]
        # Above 5 m: below it the reflection from the base, half the pulse's
        # 16 m away, adds to the pulse.
        on_the_way = [n for n in nodes_with(f, 7) if z_of(f, n) >= 5.0]
        peaks = [disp(f, n, 3).max() for n in on_the_way]
        base = disp(f, 1, 3)
    # Behind the front the water carries B times the pulse.
    check("lowest peak pore pressure on the way down (kPa, about 48.7)", min(peaks) / 1e3, 48.7, 1.0)
    check("highest peak pore pressure on the way down (kPa, about 48.7)", max(peaks) / 1e3, 48.7, 1.0)
    # The middle of the pulse (5 ms) reaches the base after H / V, where the
    # reflection doubles the pressure.
    check("time of the base's peak pressure, 5 ms + H / V (s)", t[base.argmax()], 0.005 + 20 / V, 3e-4)
    check("base's peak pressure, twice B x 50 kPa (kPa)", base.max() / 1e3, 2 * B * 50, 0.02 * 2 * B * 50)


@holds("saturated_wave.zuv")
def saturated_wave():
    V, B, rho = biot_fast_wave(100e6, 0.3, 0.4, 2650, 1000, 36e9, 2.2e9)
    H = 40.0
    check("printed V (m/s)", printed_value("saturated_wave", "V ="), V, 1e-4 * V)
    check("printed H / V (s)", printed_value("saturated_wave", "H / V (s):"), H / V, 1e-4 * H / V)
    # The 10 kN sin^2 pulse of 10 ms on a free end: its impulse, 50 N s, over
    # the column's impedance rho V A is the displacement step the wave
    # carries; the free surface doubles it.
    step = 10e3 * 0.005 / (rho * V * 1.0)
    with result("sand_wave") as f:
        t = f["time"][:]
        surface = disp(f, 321, 2)
        middle = disp(f, 161, 2)
        pressure = disp(f, 161, 3)
        base, base_water = disp(f, 1, 2), disp(f, 1, 6)
    check("displacement step at mid-height (m)", middle[int(np.argmin(abs(t - 0.035)))], step, 0.01 * step)
    check("surface's rise, twice the step (m)", surface[-1], 2 * step, 0.01 * 2 * step)
    rising = t[np.argmax(surface > step)]
    check("time the surface passes half its rise, 5 ms + H / V (s, about 30 ms)", rising, 0.03, 0.001)
    check("the same against 5 ms + H / V (s)", rising, 0.005 + H / V, 3e-4)
    end_of_pulse = int(np.argmin(abs(t - 0.01)))
    check_that("the base's skeleton moves further than the step, its water less, at the pulse's end",
               base[end_of_pulse] > 1.1 * step and base_water[end_of_pulse] < step,
               f"{base[end_of_pulse]:.3g} m and {base_water[end_of_pulse]:.3g} m, step {step:.3g} m")
    check("base's displacement at the pulse's end (m)", base[end_of_pulse], 1.8e-5, 0.05e-5)
    # The pore pressure rises where the wave passes: B times the wave's 10 kPa.
    check("peak pore pressure at mid-height, B x 10 kPa (kPa)", pressure.max() / 1e3, B * 10, 0.02 * B * 10)


@holds("hydrostatic_fluid_column.zuv")
def hydrostatic_fluid_column():
    rho, g, H = 1000.0, 9.81, 10.0
    with result("water_column_gravity") as f:
        worst = max(abs(disp(f, n, 3)[-1] - rho * g * (H - z_of(f, n))) for n in nodes_with(f, 4))
        base = [disp(f, n, 3)[-1] for n in (1, 2, 3, 4)]
    check("largest difference from rho g (H - z) (Pa)", worst, 0.0, 1.0)
    check("base pressure (kPa)", np.mean(base) / 1e3, 98.1, 0.05)
    # The base supports carry the base pressure over the 1 m^2 base.
    check("force of the base pressure on the supports, rho g H A (kN)", np.mean(base) * 1.0 / 1e3, 98.1, 0.05)
    check("printed base pressure (kPa)", printed_value("hydrostatic_fluid_column", "rho g H (kPa):"), 98.1, 0.05)


def westergaard_added_mass(rho=1000.0, b=1.0, H=10.0, L=30.0, terms=2000):
    lam = (2 * np.arange(1, terms + 1) - 1) * np.pi / (2 * H)
    return float(np.sum(2 * rho * b / (H * lam ** 3) / np.tanh(lam * L)))


@holds("wall_and_reservoir.zuv")
def wall_and_reservoir():
    k, M, F, dt = 1e7, 24000.0, 100e3, 0.01
    Ma = westergaard_added_mass()
    period = 2 * math.pi * math.sqrt((M + Ma) / k)
    check("Westergaard's added mass (t)", Ma / 1e3, 54.3, 0.05)
    check("printed added mass (kg)", printed_value("wall_and_reservoir", "added_mass ="), Ma, 1.0)
    check("its period 2 pi sqrt((M + Ma) / k) (s)", period, 0.5559, 5e-5)
    check("printed period (s)", printed_value("wall_and_reservoir", "swing_period ="), period, 5e-5)
    check("hydrostatic force rho g H^2 b / 2 (kN, docs/guide.md)", 1000 * 9.81 * 100 / 2 / 1e3, 490.5, 0.05)
    with result("wall_and_reservoir_gravity") as f:
        weight = disp(f, 2, 0)[-1]
    check("the wall pushed away by the water's weight, rho g H^2 b / (2 k) (mm)", -weight * 1e3, 49.05, 0.005)
    with result("wall_and_reservoir_push") as f:
        t = f["time"][:]
        x = disp(f, 2, 0)
        fluid = [n for n in nodes_with(f, 4) if abs(f["Model/Nodes/Coordinates"][f["Model/Nodes/Index_to_Coordinates"][n]]) < 1e-9]
        lowest = min(disp(f, n, 3).min() for n in fluid if z_of(f, n) < 9.99)
    # The step force swings the wall by F / k about F / k beyond where the
    # water's weight put it, towards the water (2 F / k from crest to trough).
    check("swing, half of crest to trough (mm)", (x.max() - x.min()) / 2 * 1e3, F / k * 1e3, 0.02)
    check("middle of the swing beyond where the water's weight put it (mm)", ((x.max() + x.min()) / 2 - weight) * 1e3,
          F / k * 1e3, 0.02)
    swing = x - (x.max() + x.min()) / 2
    measured = np.diff(upward_zero_crossings(t, swing)).mean()
    check("period the wall swings with (s, docs/guide.md)", measured, 0.5547, 5e-5)
    # Newmark's average acceleration lengthens a period by its step: the
    # natural frequency is (2 / dt) tan(pi dt / T).
    check("the series' period after Newmark's lengthening (s, docs/guide.md)",
          math.pi * dt / math.atan(math.pi * dt / period), 0.5565, 5e-5)
    w = 2 / dt * math.tan(math.pi * dt / measured)
    added = k / w ** 2 - M
    check("added mass the swing gives (t, docs/guide.md)", added / 1e3, 53.8, 0.05)
    check("its shortfall from the series (%, docs/guide.md: 1.0)", 100 * (1 - added / Ma), 1.0, 0.05)
    check_between("its shortfall from the series (%, examples/README.md: within 1.2)", 100 * (1 - added / Ma), -1.2, 1.2)
    check_that("the pressures at the wall stay above zero with the weight stage", lowest > 0, f"{lowest:.4g} Pa at least")
    # The hydrodynamic pressure at the wall's base (node 10020, z = 0): the
    # run's less the hydrostatic one it starts the stage from. The water is
    # linear, so this is what a run without the weight stage gives.
    with result("wall_and_reservoir_push") as f:
        base = disp(f, 10020, 3)
        at_rest = base[0]
        swing = base - at_rest
        t = f["time"][:]
        wall = f["Model/Nodes/Generalized_Accelerations"][rows(f, 2), :][0].astype(float)
    check("hydrostatic pressure at the base, rho g H (kPa, docs/guide.md)", at_rest / 1e3, 98.1, 0.05)
    H, L, rho = 10.0, 30.0, 1000.0
    n = np.arange(1, 2001)
    lam = (2 * n - 1) * np.pi / (2 * H)
    per_acceleration = rho * H * float(np.sum(2 * (-1.0) ** (n + 1) / (H * lam) ** 2 / np.tanh(lam * L)))
    peak_acceleration = F / (M + Ma)
    check("Westergaard's base pressure over rho a H (docs/guide.md)", per_acceleration / (rho * H), 0.743, 5e-4)
    check("the wall's peak acceleration F / (M + Ma) (m/s^2, docs/guide.md)", peak_acceleration, 1.28, 5e-3)
    check("Westergaard's base pressure at that acceleration (kPa, docs/guide.md)",
          per_acceleration * peak_acceleration / 1e3, 9.49, 5e-3)
    check("the base pressure's swing below the hydrostatic one (kPa, docs/guide.md)", -swing.min() / 1e3, 9.55, 5e-3)
    check("and above it (kPa, docs/guide.md)", swing.max() / 1e3, 9.55, 5e-3)
    check("the swing over Westergaard's, less 1 (%, docs/guide.md: 0.7)",
          100 * (-swing.min() / (per_acceleration * peak_acceleration) - 1), 0.7, 0.05)
    check("the wall's peak acceleration in the run over F / (M + Ma), less 1 (%, docs/guide.md: 0.7)",
          100 * (np.abs(wall).max() / peak_acceleration - 1), 0.7, 0.05)
    troughs = [t[k] for k in range(1, len(t) - 1) if swing[k] < swing[k - 1] and swing[k] <= swing[k + 1]]
    check_that("the swing's troughs at t = 0.28, 0.83 and 1.39 s (docs/guide.md)",
               np.allclose(troughs, [0.28, 0.83, 1.39], atol=0.005), f"{troughs}")
    check("the lowest at (s, docs/guide.md)", t[swing.argmin()], 0.83, 0.005)
    check("the pressure at the stage's end without the weight (kPa, docs/guide.md)", swing[-1] / 1e3, -2.71, 5e-3)


@holds("solid_fluid_interface.zuv")
def solid_fluid_interface():
    check("thrust rho g H^2 / 2 * 2 m (kN)", 1000 * 9.81 * 4 / 2 * 2 / 1e3, 39.24, 5e-3)
    check("the two loads' sum (kN)", (14.715 + 4.905) * 2, 39.24, 5e-3)
    with result("wall_water") as f:
        check("top node 11's x displacement (m)", disp(f, 11, 0)[-1], 4.8e-6, 0.05e-6)


@holds("saturated_column_earthquake.zuv")
def saturated_column_earthquake():
    # The eight-node bricks give the closed forms exactly at the nodes and at
    # mid-height of each brick (docs/guide.md, task 1).
    rho_f, n, rho_s, g, H, E, nu = 1000.0, 0.4, 2650.0, 9.81, 10.0, 100e6, 0.3
    rho_sat = (1 - n) * rho_s + n * rho_f
    check("rho_sat (kg/m^3)", rho_sat, 1990, 0.0)
    for what, label, stated, expected in (
            ("base pore pressure rho_f g H (kPa)", "rho_f g H:", 98.1, rho_f * g * H / 1e3),
            ("effective vertical stress of the lowest brick (kPa)", "(H - 0.5 m), compression:", 92.263,
             (rho_sat - rho_f) * g * (H - 0.5) / 1e3),
            ("effective horizontal stress there (kPa)", "nu / (1 - nu) times it:", 39.541,
             nu / (1 - nu) * (rho_sat - rho_f) * g * (H - 0.5) / 1e3),
            ("surface settlement (mm)", "/ (2 E_oed):", 3.6073,
             (rho_sat - rho_f) * g * H ** 2 / (2 * constrained_modulus(E, nu)) * 1e3)):
        check(f"printed {what}", printed_value("saturated_column_earthquake", label), stated, 5e-4)
        check("the same by hand", expected, stated, 5e-4)
    with result("saturated_column_gravity") as f:
        worst = max(abs(disp(f, node, 3)[-1] - rho_f * g * (H - z_of(f, node))) for node in nodes_with(f, 4))
        check("largest difference of the pore pressure from rho_f g (H - z) (Pa)", worst, 0.0, 1.0)
        for brick in range(1, 11):
            s = stress(f, brick)[:, -1]
            expected = (rho_sat - rho_f) * g * (H - (brick - 0.5))
            check(f"effective vertical stress of brick {brick} (Pa)", -s[2], expected, 1e-5 * 92263)
            check(f"effective horizontal stress of brick {brick} (Pa)", -s[0], nu / (1 - nu) * expected, 1e-5 * 92263)
        check("surface settlement (mm)", -disp(f, 41, 2)[-1] * 1e3, 3.6073, 5e-4)
    with result("saturated_column_shaking") as f:
        worst = max(np.abs(disp(f, node, 3) - rho_f * g * (H - z_of(f, node))).max() for node in nodes_with(f, 4))
    check("largest change of the pore pressure from hydrostatic while shaking (Pa)", worst, 0.0, 1.0)


@holds("drained_excavation.zuv")
def drained_excavation():
    # Hydrostatic water below the drained new surface, 8 m above the base,
    # and the buoyant weight of the 2 m dug away taken off the soil below
    # (docs/guide.md, section 10).
    rho_f, n, rho_s, g, E, nu = 1000.0, 0.4, 2650.0, 9.81, 100e6, 0.3
    rho_sat = (1 - n) * rho_s + n * rho_f
    heave = (rho_sat - rho_f) * g * 2.0 * 8.0 / constrained_modulus(E, nu)
    for what, label, stated, expected in (
            ("base pore pressure rho_f g 8 m (kPa)", "rho_f g 8 m:", 78.48, rho_f * g * 8 / 1e3),
            ("effective vertical stress of the lowest brick (kPa)", "7.5 m, compression:", 72.839,
             (rho_sat - rho_f) * g * 7.5 / 1e3),
            ("heave of the new surface (mm)", "/ E_oed:", 1.1543, heave * 1e3)):
        check(f"printed {what}", printed_value("drained_excavation", label), stated, 5e-4)
        check("the same by hand", expected, stated, 5e-4)
    with result("drained_excavation_gravity") as f:
        check("base pore pressure under gravity (kPa)", disp(f, 1, 3)[-1] / 1e3, 98.1, 5e-4)
        check("pore pressure at the new surface's level before the dig (kPa)", disp(f, 33, 3)[-1] / 1e3, 19.62, 5e-3)
        before = disp(f, 33, 2)[-1]
    with result("drained_excavation_dig") as f:
        worst = max(abs(disp(f, node, 3)[-1] - rho_f * g * (8.0 - z_of(f, node))) for node in nodes_with(f, 4))
        check("largest difference of the pore pressure from rho_f g (8 m - z) (Pa)", worst, 0.0, 1.0)
        check("effective vertical stress of the lowest brick (kPa)", -stress(f, 1)[2, -1] / 1e3, 72.84, 5e-3)
        check("heave of the new surface (mm)", (disp(f, 33, 2)[-1] - before) * 1e3, 1.154, 5e-4)


@holds("saturated_sand_liquefaction.zuv")
def saturated_sand_liquefaction():
    rho_f, n, rho_s, g, H, k = 1000.0, 0.4, 2650.0, 9.81, 4.0, 1e-7
    rho_sat = (1 - n) * rho_s + n * rho_f
    buoyant = (rho_sat - rho_f) * g
    check("gamma' (kN/m^3, docs/guide.md)", buoyant / 1e3, 9.71, 0.005)
    with result("saturated_sand_gravity") as f:
        check("base pore pressure after gravity (kPa)", disp(f, 1, 3)[-1] / 1e3, 39.24, 0.005)
        worst = max(abs(disp(f, node, 3)[-1] - rho_f * g * (H - z_of(f, node))) for node in nodes_with(f, 4))
        check("largest difference of the pore pressure from rho_f g (H - z) (Pa)", worst, 0.0, 1.0)
        check_between("surface movement under gravity (m, below 1e-6)", abs(disp(f, 33, 2)[-1]), 0, 1e-6)
    with result("saturated_sand_shaking") as f:
        t = f["time"][:]
        ratio = {}
        for node in range(1, 33, 4):
            z = z_of(f, node)
            ratio[z] = (disp(f, node, 3) - rho_f * g * (H - z)) / (buoyant * (H - z))
        surface = -disp(f, 33, 2)
        plane = -(disp(f, 29, 2) + disp(f, 33, 2)) / 2
        gradient = (disp(f, 33, 3) - disp(f, 29, 3)) / 0.5 + rho_f * g
    for z in (2.0, 2.5, 3.0, 3.5):
        check_between(f"largest r_u at z = {z} m, above mid-depth (0.9 and more)", ratio[z].max(), 0.9, 1.0)
    check("largest r_u at mid-depth (about 0.95, docs/guide.md)", ratio[2.0].max(), 0.95, 0.02)
    check_between("largest r_u anywhere (below 1 but for a few per cent of inertia)",
                  max(r.max() for r in ratio.values()), 0.0, 1.0)
    # The column settles by the water that leaves: Darcy's flow through the
    # mid-plane of the top brick, k (-dp/dz) of the excess pressure,
    # integrated over time.
    darcy = np.concatenate([[0.0], np.cumsum((-k * gradient[1:] - k * gradient[:-1]) / 2 * np.diff(t))])
    check("Darcy's outflow through the top brick's mid-plane at 2 s (mm, docs/guide.md)", darcy[-1] * 1e3, 0.73, 0.01)
    check("settlement of that plane (mm, docs/guide.md)", plane[-1] * 1e3, 0.74, 0.01)
    check("the plane's settlement over the outflow", plane[-1] / darcy[-1], 1.0, 0.05)
    check("surface settlement (mm, docs/guide.md)", surface[-1] * 1e3, 0.86, 0.01)
    text = printed("saturated_sand_liquefaction")
    iterations = iterations_per_step(text[text.index("Starting sequential transient"):])
    liquefying = [i for step, i in enumerate(iterations, 1) if max(r[step] for r in ratio.values()) > 0.9]
    check_between("Newton iterations a step while the sand liquefies, fewest (three to five)", min(liquefying), 3, 5)
    check_between("the same, most (three to five)", max(liquefying), 3, 5)
    check_between("Newton iterations a step, most (docs/guide.md: at most 6)", max(iterations), 1, 6)


@holds("frame_on_soil.zuv")
def frame_on_soil():
    EI, H, L, m = 200e9 * 8e-5, 3.0, 2.0, 10000.0
    k = 3 * EI / (H ** 2 * (H + L))
    check("top stiffness on a rigid soil, 3 E I / (H^2 (H + L)) (N/m)", k, 1.0667e6, 50)
    rigid = math.sqrt(k / m) / (2 * math.pi)
    fixed = math.sqrt(3 * EI / (H ** 3 * m)) / (2 * math.pi)
    check("its frequency (Hz)", rigid, 1.6437, 5e-5)
    check("frequency of a column fixed at the surface (Hz)", fixed, 2.122, 5e-4)
    check("printed rigid-soil frequency (Hz)", printed_value("frame_on_soil", "(H + L) m)) / (2 pi):"), rigid, 1e-4)
    check("printed fixed-column frequency (Hz)", printed_value("frame_on_soil", "(H^3 m)) / (2 pi):"), fixed, 1e-4)
    with result("frame_on_soil_modes") as f:
        frequencies = f["Eigen_Mode_Analysis/Eigen_Frequencies"][1:]
    check("first sway frequency (Hz)", frequencies[0], 1.6017, 5e-5)
    check("second sway frequency (Hz)", frequencies[1], 1.6017, 5e-5)
    check("third frequency (Hz, docs/guide.md)", frequencies[2], 9.39, 5e-3)
    check_that("the soil lowers the sway below the rigid-soil value", frequencies[0] < rigid,
               f"{frequencies[0]:.5g} Hz below {rigid:.5g} Hz")


@holds("truss.zuv")
def truss():
    # Statically determinate: the bar forces follow from equilibrium, the
    # deflection from the unit-load method, sum N n L / (E A).
    EA = 200e9 * 20e-4
    forces = {1: 50e3 * 4 / 3, 2: 50e3 * 4 / 3, 3: -50e3 * 5 / 3, 4: -50e3 * 5 / 3, 5: 100e3}
    lengths = {1: 4.0, 2: 4.0, 3: 5.0, 4: 5.0, 5: 3.0}
    deflection = sum(N * (N / 100e3) * lengths[bar] / EA for bar, N in forces.items())
    check("deflection by the unit-load method (mm)", deflection * 1e3, 3.375, 5e-4)
    with result("truss_static") as f:
        for bar, stated in zip(range(1, 6), (66.7, 66.7, -83.3, -83.3, 100)):
            N = element_outputs(f, bar)[1, -1]
            check(f"axial force of bar {bar} (kN)", N / 1e3, stated, 0.05)
            check("the same against equilibrium (N)", N, forces[bar], 1e-5 * 100e3)
        check("deflection of node 2 (mm)", disp(f, 2, 2)[-1] * 1e3, -3.375, 5e-4)


def bilinear_bearing_swing(ground, dt, steps, m, k_init, strength, alpha):
    """A mass on a bilinear bearing (elastic k_init, then the post-yield
    branch (1 - alpha) strength + alpha k_init u) under a ground
    acceleration, by Newmark's average acceleration: the mass's displacement
    relative to the ground, and the bearing's plastic shear, at each step."""
    k0, k2, q_yield = (1 - alpha) * k_init, alpha * k_init, (1 - alpha) * strength

    def force(u, plastic):
        trial = k0 * (u - plastic)
        if abs(trial) > q_yield:
            sign = math.copysign(1.0, trial)
            return q_yield * sign + k2 * u, k2, plastic + (abs(trial) - q_yield) / k0 * sign
        return trial + k2 * u, k_init, plastic

    u = v = plastic = 0.0
    a = -ground[0]
    history, plastic_history = [0.0], [0.0]
    for step in range(1, steps + 1):
        ag = ground[step] if step < len(ground) else 0.0
        u_new = u
        for _ in range(50):
            a_new = (u_new - u - dt * v - dt * dt / 4 * a) / (dt * dt / 4)
            q, tangent, _ = force(u_new, plastic)
            residual = -m * ag - q - m * a_new
            if abs(residual) < 1e-6:
                break
            u_new += residual / (tangent + 4 * m / dt ** 2)
        a_new = (u_new - u - dt * v - dt * dt / 4 * a) / (dt * dt / 4)
        v += dt / 2 * (a + a_new)
        a, u = a_new, u_new
        plastic = force(u, plastic)[2]
        history.append(u)
        plastic_history.append(plastic)
    return np.array(history), np.array(plastic_history)


@holds("base_isolated_mass.zuv")
def base_isolated_mass():
    m, k_init, strength, alpha, dt = 200000.0, 19.7e6, 100e3, 0.1, 0.01
    check("shear at yield, strength / kInit (mm)", strength / k_init * 1e3, 5.1, 0.05)
    check("post-yield stiffness alpha1 kInit (MN/m)", alpha * k_init / 1e6, 1.97, 5e-3)
    check("post-yield period 2 pi sqrt(m / (alpha1 kInit)) (s)", 2 * math.pi * math.sqrt(m / (alpha * k_init)), 2.0, 0.05)
    check("elastic period 2 pi sqrt(m / kInit) (s)", 2 * math.pi * math.sqrt(m / k_init), 0.63, 5e-3)
    with result("isolated_mass_shaking") as f:
        t = f["time"][:]
        x = disp(f, 2, 0)
    # The same mass (and half the bearing's 500 kg) on the bearing's
    # bilinear law, by hand.
    ground = 10 * np.loadtxt("examples/ground_acceleration.txt")
    model, plastic = bilinear_bearing_swing(ground, dt, len(t) - 1, m + 250, k_init, strength, alpha)
    check("largest difference from the bilinear mass, over its peak", np.abs(x - model).max() / np.abs(model).max(), 0, 0.01)
    check("peak displacement (mm)", np.abs(x).max() * 1e3, 56, 0.5)
    check("the bilinear bearing's plastic shear after 0.8 s, over the peak (elastic from then on)",
          np.ptp(plastic[t >= 0.8]) / np.abs(model).max(), 0, 1e-3)
    back = (t >= 0.2) & (t < 0.8)
    check_that("it yields on while the mass swings back, 0.2 to 0.8 s", np.ptp(plastic[back]) > 0.01,
               f"its plastic shear changes by {np.ptp(plastic[back]) * 1e3:.3g} mm")
    after = t >= 1.0
    crossings = upward_zero_crossings(t[after], x[after] - (x[after].max() + x[after].min()) / 2)
    check("period of the swing after 1 s (s)", np.diff(crossings).mean(), 0.63, 0.01)
    check("its amplitude (mm)", (x[after].max() - x[after].min()) / 2 * 1e3, 4.9, 0.1)
    check("its offset (mm)", -(x[after].max() + x[after].min()) / 2 * 1e3, 1.9, 0.1)
    first, last = (t >= 1.0) & (t < 2.0), t >= 2.0
    check("amplitude of the last second over that of the second before (no decay)",
          np.ptp(x[last]) / np.ptp(x[first]), 1.0, 0.05)


@holds("sliding_block.zuv")
def sliding_block():
    W = 2400 * 9.81
    check("mu W (N)", 0.3 * W, 7063.2, 0.05)
    check("printed mu W (N)", printed_value("sliding_block", "while the block slides:"), 0.3 * W, 0.05)
    with result("sliding_block_push") as f:
        horizontal = -reactions(f, 0, BASE)
        # The imposed motions of the top nodes push with what the base holds.
        check("largest difference of the push (the reactions of the DOFs the motions drive) from the base's (N)",
              np.abs(reactions(f, 0, [1, 2, 3, 4]) - horizontal).max(), 0.0, 0.05)
        sliding = np.nonzero(abs(horizontal - 0.3 * W) < 1.0)[0]
        check_that("the block slides and goes on sliding to the end", len(sliding) > 0 and sliding[-1] == len(horizontal) - 1,
                   f"from step {sliding[0]} of {len(horizontal) - 1}")
        check("largest difference of the horizontal base reactions from mu W while it slides (N)",
              np.abs(horizontal[sliding[0]:] - 0.3 * W).max(), 0.0, 0.05)
        # Each contact's friction work grows by mu times its normal force
        # times its slip, and their sum by mu W times the push while it
        # slides (0.05 mm a step).
        work = sum(energy(f, contact, 1) for contact in range(2, 6))
        step_work = np.diff(work)[sliding[0] + 1:]
        check("largest difference of a sliding step's friction work from mu W x 0.05 mm (J)",
              np.abs(step_work - 0.3 * W * 5e-5).max(), 0.0, 1e-4)
        for contact in range(2, 6):
            out = element_outputs(f, contact)
            share = np.sum(0.3 * np.abs(out[5]) * np.abs(out[6]))
            check(f"friction work of contact {contact} against mu N times its slip (J)",
                  energy(f, contact, 1)[-1], share, 1e-3)


def rigid_plastic_block_on_spring(record, record_step, m, k, mu, duration, dt=1e-5, g=9.81):
    """A block on a shear spring of stiffness k that slides at mu m g, its
    ground accelerating by the record (linear between values): its
    displacement relative to the ground at the end."""
    capacity = mu * m * g
    times = np.arange(int(round(duration / dt))) * dt
    ground = np.interp(times, np.arange(len(record)) * record_step, record, right=0.0)
    x = v = plastic = 0.0
    for ag in ground:
        spring = k * (x - plastic)
        if abs(spring) > capacity:
            plastic = x - math.copysign(capacity, spring) / k
            spring = math.copysign(capacity, spring)
        v += (-ag - spring / m) * dt
        x += v * dt
    return x


@holds("sliding_block_shaking.zuv")
def sliding_block_shaking():
    g, mu, A, t0, m, k = 9.81, 0.3, 0.6 * 9.81, 0.2, 2400.0, 4e8
    rigid = (A * t0) ** 2 / (2 * mu * g) * (1 - mu * g / A)
    check("rigid block's slip V^2 / (2 mu g) (1 - mu g / A) (mm)", rigid * 1e3, 117.7, 0.05)
    check("printed rigid slip (mm)", printed_value("sliding_block_shaking", "(backwards, -x):"), rigid * 1e3, 0.005)
    # The springs carry the block until their force m A (1 - cos w t)
    # reaches mu m g.
    check("slip starts late by acos(1 - mu g / A) / sqrt(k / m) (ms)", math.acos(1 - mu * g / A) / math.sqrt(k / m) * 1e3,
          2.6, 0.05)
    check("sqrt(4 kt / m) (rad/s, docs/guide.md)", math.sqrt(k / m), 408, 0.5)
    check("axial dashpot near 0.2 sqrt(kn m) (N s/m)", 0.2 * math.sqrt(1e10 * 600), 5e5, 0.2e5)
    spring_block = -rigid_plastic_block_on_spring(g * np.loadtxt("examples/sliding_block_pulse.txt"), 1e-3, m, k, mu, 0.6)
    with result("sliding_block_shaking_pulse") as f:
        slip = -disp(f, 5, 0)[-1]
    check("slip of node 5 (mm)", slip * 1e3, 119.7, 0.05)
    check("the same against the rigid-plastic block on its springs (mm)", slip * 1e3, spring_block * 1e3, 0.3)
    check("beyond the rigid block (mm)", (slip - rigid) * 1e3, 2.0, 0.05)


def hardening_softening_curve(strains, ha, peak, residual, Sb, n):
    """The mobilised friction of the hardening-softening law along a straight
    slide from rest at the given gap strains: the back stress's rate da/dg =
    ha (1 - a / sat) N0 / (N0 + 1 - a / sat), N0 = (1 + a^2)^-1/2, sat = peak
    / 0.95, integrated by Runge-Kutta steps of 1e-6 up to the peak; past it
    peak - Sa atan(Sb kappa)^n, Sa = (peak - residual) (2/pi)^n, kappa the
    slide beyond the peak."""
    sat, Sa = peak / 0.95, (peak - residual) * (2 / math.pi) ** n

    def advance(a, h):
        def rate(x):
            N0 = 1 / math.sqrt(1 + x * x)
            return ha * (1 - x / sat) * N0 / (N0 + 1 - x / sat)
        k1 = rate(a); k2 = rate(a + h / 2 * k1); k3 = rate(a + h / 2 * k2); k4 = rate(a + h * k3)
        return a + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4)

    a, slid, kappa, values = 0.0, 0.0, None, []
    for strain in strains:
        while slid < strain - 1e-15:
            h = min(1e-6, strain - slid)
            if kappa is not None:
                kappa += h
            elif advance(a, h) < peak:
                a = advance(a, h)
            else:
                low, high = 0.0, h  # the slide within h at which a meets the peak
                for _ in range(60):
                    middle = 0.5 * (low + high)
                    low, high = (middle, high) if advance(a, middle) < peak else (low, middle)
                a, kappa = peak, h - low
            slid += h
        values.append(a if kappa is None else max(residual, peak - Sa * math.atan(Sb * kappa) ** n))
    return np.array(values)


@holds("stress_contact_block.zuv")
def stress_contact_block():
    W = 2400 * 9.81
    check("W (N)", W, 23544, 0.5)
    check("0.6 W (N)", 0.6 * W, 14126, 0.5)
    check("0.4 W (N)", 0.4 * W, 9418, 0.5)
    with result("stress_contact_block_push") as f:
        horizontal = np.abs(reactions(f, 0, BASE))
        across = max(np.abs(disp(f, node, 1)).max() for node in range(5, 9))
    # The law's curve at each step's slide, 5 um of the 10 mm shear zone a
    # step (ha = 1e7 Pa / 100 kPa, the pressure 23.5 kPa below 100 kPa, so
    # the peak is the limit 0.6); the block's Poisson spread under its weight
    # leaves a back stress across the push that does not move the curve.
    law = W * hardening_softening_curve(np.arange(len(horizontal)) * 5e-6 / 0.01, 100.0, 0.6, 0.4, 500.0, 1.0)
    sat = 0.6 / 0.95
    to_peak = (-sat * math.log1p(-0.6 / sat) + 0.5 * (0.6 * math.sqrt(1.36) + math.asinh(0.6))) / 100.0 * 0.01
    check("the law's slide to the peak, the integral of its rate (mm)", to_peak * 1e3, 0.2526, 5e-5)
    check("step 49 by the law (N)", law[49], 14036.8, 0.05)
    check("step 50 by the law (N)", law[50], 14096.6, 0.05)
    check("step 100 by the law (N)", law[100], 9659.4, 0.05)
    check_that("step 50 holds the law's largest step end", int(law.argmax()) == 50, f"step {int(law.argmax())}")
    # The reactions are written in single precision: 1e-6 of W.
    worst = int(np.abs(horizontal - law).argmax())
    check("the base reaction at every step, off the law's curve (N)", horizontal[worst] - law[worst], 0.0, 1e-6 * W)
    # Free across the push, the block stays where the symmetry of the model
    # holds it: within a thousandth of the 0.5 mm push.
    check_that("the pushed nodes keep their place across the push", across < 1e-3 * 5e-4, f"{across:.3g} m")
    peak = int(horizontal.argmax())
    check("peak base reaction (N, about 0.6 W)", horizontal[peak], 0.6 * W, 0.02 * 0.6 * W)
    check_that("after the peak the reactions fall", np.all(np.diff(horizontal[peak:]) <= 1e-6 * W),
               f"from {horizontal[peak]:.5g} N to {horizontal[-1]:.5g} N")
    check_between("last base reaction, towards 0.4 W (N)", horizontal[-1], 0.4 * W, 0.45 * W)


@holds("saturated_block_on_plate.zuv")
def saturated_block_on_plate():
    Ws, fluid = 0.6 * 2650 * 9.81, 0.4 * 1000 * 9.81 / 2
    check("W_s (N)", Ws, 15598, 0.5)
    check("bottom half of the fluid's weight (N)", fluid, 1962, 0.5)
    with result("saturated_block_gravity") as f:
        normal = -sum(element_outputs(f, contact)[5, -1] for contact in range(2, 6))
    check("the contacts' normal forces, W_s (N)", normal, Ws, 0.5)
    with result("saturated_block_push") as f:
        vertical, horizontal = reactions(f, 2, BASE), -reactions(f, 0, BASE)
    check("vertical plate reactions, W_s and the fluid penalties' 1962 N (N)", vertical[-1], Ws + fluid, 0.5)
    check("horizontal base reactions at the end, 0.3 W_s (N)", horizontal[-1], 0.3 * Ws, 0.5)
    check("printed 0.3 W_s (N)", printed_value("saturated_block_on_plate", "sliding_reaction ="), 4679.4, 0.05)


@holds("auto_contact_interface.zuv")
def auto_contact_interface():
    check("printed contact area (m^2)", printed_value("auto_contact_interface", "Surface Area ="), 0.25, 0.0)
    with result("auto_contact_interface_gravity") as f:
        check("vertical base reactions, the two blocks' weight (N)", reactions(f, 2)[-1], 2 * 2400 * 9.81, 0.5)
    check("printed base reaction (N)", printed_value("auto_contact_interface", "base_reaction ="), 47088, 0.5)


@holds("cosserat_shear_layer.zuv")
def cosserat_shear_layer():
    h, tau, mu, chi = 1.0, 10e3, 10e6, 5e6
    w = 6 / h
    U = tau * h / (mu + chi) + chi * tau / ((mu + chi) * (2 * mu + chi)) * (h - (2 / w) * math.tanh(w * h / 2))
    check("closed form U (m)", U, 0.000756, 5e-7)
    check("grains free to turn, tau h / (mu + chi / 2) (m)", tau * h / (mu + chi / 2), 0.0008, 5e-8)
    check("grains held, tau h / (mu + chi) (m)", tau * h / (mu + chi), 0.000667, 5e-7)
    with result("cosserat_layer_shear") as f:
        top = disp(f, 81, 0)[-1]
    check("top displacement over the closed form (within 1 %)", top / U, 1.0, 0.01)


@holds("drained_triaxial.zuv")
def drained_triaxial():
    stress_lines, strain = text_table("drained_triaxial", "Stress"), text_table("drained_triaxial", "Strain")
    check("lines of Stress.zuvoutput (docs/guide.md)", len(stress_lines), 101, 0)
    check("axial stress at 1 % (kPa)", stress_lines[-1, 0] / 1e3, -600, 1e-6)
    check("lateral stress at 1 % (kPa)", stress_lines[-1, 1] / 1e3, -100, 1e-6)
    check("axial strain (%)", strain[-1, 0] * 100, -1, 1e-9)
    check("lateral strain", strain[-1, 1], 0.003, 1e-9)


def critical_void_ratio(p, ec_ref=0.934, lambda_c=0.019, xi=0.7, Pat=101325.0):
    return ec_ref - lambda_c * (p / Pat) ** xi


@holds("sanisand_triaxial.zuv")
def sanisand_triaxial():
    # The largest explicit sub-increment the cone keeps stable at the start,
    # m p / (6 G), G = G0 Pat (2.97 - e)^2 / (1 + e) sqrt(p / Pat).
    e, p, Pat = 0.8, 100e3, 101325.0
    G = 125 * Pat * (2.97 - e) ** 2 / (1 + e) * math.sqrt(p / Pat)
    check("stable sub-increment m p / (6 G)", 0.01 * p / (6 * G), 5.1e-6, 0.05e-6)
    check_between("the example's sub-increment 2e-4 / 50", 2e-4 / 50, 0, 0.01 * p / (6 * G))
    s, eps = text_table("sanisand_triaxial", "Stress"), text_table("sanisand_triaxial", "Strain")
    ratio, axial, volume = s[:, 6] / s[:, 4], eps[:, 0], eps[:, 4]
    peak = int(ratio.argmax())
    check("peak stress ratio (near 1.4: 1.38)", ratio[peak], 1.38, 0.005)
    check("its axial strain (%)", axial[peak] * 100, 3.7, 0.05)
    check("stress ratio at 10 % (1.34)", ratio[-1], 1.34, 0.005)
    check("axial strain at the end (%)", axial[-1] * 100, 10, 1e-6)
    check_that("it contracts, then dilates", volume.max() > 0 and volume[-1] < 0,
               f"volumetric strain up to {volume.max():.3g}, then {volume[-1]:.3g}")
    check("mean pressure at the end (kPa)", s[-1, 4] / 1e3, 180, 1.0)
    check("critical void ratio there", critical_void_ratio(s[-1, 4]), 0.906, 5e-4)
    void = 0.8 - (1 + 0.8) * volume
    check_that("the void ratio grows towards it", void[-1] > void[-50] and void[-1] < critical_void_ratio(s[-1, 4]),
               f"{void[-50]:.4f}, then {void[-1]:.4f}")


@holds("sanisand2008_triaxial.zuv")
def sanisand2008_triaxial():
    s, eps = text_table("sanisand2008_triaxial", "Stress"), text_table("sanisand2008_triaxial", "Strain")
    ratio, axial, volume = s[:, 6] / s[:, 4], eps[:, 0], eps[:, 4]
    peak = int(ratio.argmax())
    check("peak stress ratio (near 1.35)", ratio[peak], 1.35, 0.01)
    check("its axial strain (%, about 11)", axial[peak] * 100, 11, 1.0)
    check("largest departure of the cell pressure from 100 kPa (Pa)", np.abs(s[:, 2] - 100e3).max(), 0, 1.0)
    check_that("it contracts, then dilates", volume.max() > 0 and volume[-1] < 0,
               f"volumetric strain up to {volume.max():.3g}, then {volume[-1]:.3g}")
    check("axial strain at the end (%)", axial[-1] * 100, 40, 0.02)
    check("stress ratio at 40 % over alpha_cc + m = 1.25 (within 2 %)", ratio[-1] / 1.25, 1.0, 0.02)
    void = 0.8 - (1 + 0.8) * volume
    check("void ratio at 40 % over the critical one (within 1 %)", void[-1] / critical_void_ratio(s[-1, 4]), 1.0, 0.01)
    # The critical state of a 100 kPa cell, by hand.
    q = 3 * 1.25 * 100 / (3 - 1.25)
    values = printed_numbers("sanisand2008_triaxial", "p and q):", 4)
    for what, printed_value_, stated, expected in zip(
            ("critical stress ratio", "critical deviator (kPa)", "critical mean pressure (kPa)", "critical void ratio"),
            values, (1.25, 214.286, 171.429, 0.906546), (1.25, q, 100 + q / 3, critical_void_ratio((100 + q / 3) * 1e3))):
        check(f"printed {what}", printed_value_, stated, 5e-6 * stated)
        check("the same by hand", expected, stated, 5e-6 * stated)


def triaxial_brick(name):
    """Deviator, mean pressure, axial and volumetric strain of one brick,
    compression positive."""
    with result(name) as f:
        g = gauss(f, 1)
    s, e = g[:, 12:18, :].mean(axis=0), g[:, 0:6, :].mean(axis=0)
    return s[0] - s[2], -(s[0] + s[1] + s[2]) / 3, -e[2], -(e[0] + e[1] + e[2]), np.abs(g[:, 6:12, :]).max(axis=(0, 1))


@holds("soil_triaxial_brick.zuv")
def soil_triaxial_brick():
    k, E = 0.8, 100e6
    yield_q = k * 100e3 / (1 - k / 3)
    check("yield deviator k 100 kPa / (1 - k / 3) (kPa)", yield_q / 1e3, 109.1, 0.05)
    check("its axial strain q / E (%)", yield_q / E * 100, 0.109, 5e-4)
    check("printed yield deviator (kPa)", printed_value("soil_triaxial_brick", "compression stage):"), yield_q / 1e3, 0.01)
    q, p, axial, volume, plastic = triaxial_brick("triaxial_sand_compress")
    strain = axial - axial[0]
    elastic = strain < yield_q / E
    check("largest difference of q from E times the axial strain before the cone (kPa)",
          np.abs(q[elastic] - E * strain[elastic]).max() / 1e3, 0.0, 0.01)
    after = ~elastic
    check("deviator at the first step past the cone over the yield deviator", q[after][0] / yield_q, 1.0, 0.005)
    check_that("then q grows slowly", np.all(np.diff(q[after]) > 0) and q[-1] < 1.05 * yield_q,
               f"to {q[-1] / 1e3:.4g} kPa")
    check_that("and the brick dilates", np.all(np.diff(volume[after]) < 0), f"volumetric strain {volume[-1]:.3g} at the end")


@holds("clay_triaxial_brick.zuv")
def clay_triaxial_brick():
    M = 1.2
    p_c = 100e3 / (1 - M / 3)
    check("critical p = 100 kPa / (1 - M / 3) (kPa)", p_c / 1e3, 166.7, 0.05)
    check("critical q = M p (kPa)", M * p_c / 1e3, 200, 0.05)
    name = "clay_triaxial_brick"
    check("printed critical p (kPa)", printed_value(name, "compression stage):"), p_c / 1e3, 0.01)
    q, p, axial, volume, plastic = triaxial_brick("clay_triaxial_compress")
    ratio = q[1:] / p[1:]
    check_that("it yields from the first step", plastic[1] > 0, f"plastic strain {plastic[1]:.3g}")
    check_that("its stress ratio climbs towards M", np.all(np.diff(ratio) > 0) and ratio[-1] < M,
               f"to {ratio[-1]:.4g}")
    check("stress ratio at 30 % over M", ratio[-1] / M, 1.0, 0.05)
    check_that("on the drained path p = 100 kPa + q / 3", np.abs(p - 100e3 - q / 3).max() < 1.0,
               f"within {np.abs(p - 100e3 - q / 3).max():.2g} Pa")


@holds("sand_triaxial_brick.zuv")
def sand_triaxial_brick():
    Mc = 1.25
    q_c = 3 * Mc * 100 / (3 - Mc)
    p_c = 100 + q_c / 3
    e_c = 0.934 - 0.019 * (p_c / 101) ** 0.7
    check("critical q (kPa)", q_c, 214.3, 0.05)
    check("critical p (kPa)", p_c, 171.4, 0.05)
    check("critical void ratio", e_c, 0.9065, 5e-5)
    q, p, axial, volume, plastic = triaxial_brick("sand_triaxial_compress")
    peak = int(q.argmax())
    check_that("the sand contracts, then dilates", volume.max() > 0 and volume[-1] < 0,
               f"volumetric strain up to {volume.max():.3g}, then {volume[-1]:.3g}")
    check_that("its deviator peaks and falls back", 0 < peak < len(q) - 50 and q[-1] < 0.9 * q[peak],
               f"{q[peak] / 1e3:.4g} kPa at {axial[peak] * 100:.3g} %, {q[-1] / 1e3:.4g} kPa at the end")
    check("deviator at 40 % (kPa, about 218)", q[-1] / 1e3, 218, 1.0)
    check("mean pressure at 40 % over the critical", p[-1] / 1e3 / p_c, 1.0, 0.01)
    # The material's void ratio follows the brick's volumetric strain.
    void = 0.75 - (1 + 0.75) * volume
    check_that("the void ratio still approaches e_c", void[-1] > void[-50] and void[-1] < e_c,
               f"{void[-50]:.4f}, then {void[-1]:.4f}")


@holds("strip_footing.zuv")
def strip_footing():
    c = 100e3
    prandtl = (2 + math.pi) * c
    check("Prandtl's (2 + pi) c (kPa)", prandtl / 1e3, 514.2, 0.05)
    with result("strip_footing_load") as f:
        pressure = f["time"][:]
    check("pressure at 48 mm (kPa, about 527)", pressure[-1] / 1e3, 527, 1.0)
    check("its excess over Prandtl's (%, about 2.5)", (pressure[-1] / prandtl - 1) * 100, 2.5, 0.3)
    check_between("the same (%, docs/guide.md: within 2.5)", (pressure[-1] / prandtl - 1) * 100, 0, 2.55)
    check_between("growth of the last step (%, levelled off)", (pressure[-1] / pressure[-2] - 1) * 100, 0, 0.5)
    iterations = iterations_per_step(printed("strip_footing"))
    check_between("Newton iterations of the plastic steps, fewest (4 or 5)", min(iterations[1:]), 4, 5)
    check_between("the same, most", max(iterations[1:]), 4, 5)


@holds("liquefying_sand_column.zuv")
def liquefying_sand_column():
    with result("liquefying_column_shaking") as f:
        t = f["time"][:]
        mean = [-stress(f, brick)[0:3].mean(axis=0) for brick in range(1, 6)]
    lowest = mean[0]
    check_that("the mean effective stress falls most in the lowest brick",
               all(mean[b].min() < mean[b + 1].min() for b in range(4)),
               ", ".join(f"{m.min() / 1e3:.3g}" for m in mean) + " kPa at least, from the lowest up")
    # Falls cycle by cycle: the lowest value of each 2 Hz cycle.
    cycles = [lowest[(t >= c) & (t < c + 0.5)].min() for c in np.arange(1.0, 6.0, 0.5)]
    check_that("cycle by cycle", np.all(np.diff(cycles) < 0), ", ".join(f"{c / 1e3:.3g}" for c in cycles) + " kPa")
    near_zero = t[np.argmax(lowest < 0.1 * 100e3)]
    check("time the lowest brick's p' falls below 10 kPa (s, about 6)", near_zero, 6, 0.75)
    check("largest pore-pressure ratio 1 - p' / 100 kPa there (close to 1)", 1 - lowest.min() / 100e3, 1, 0.02)
    # Each half cycle after, p' climbs back to more than twice its low.
    halves = [lowest[(t >= c) & (t < c + 0.25)] for c in np.arange(near_zero, t[-1] - 0.25, 0.25)]
    check_that("p' climbs back briefly each half cycle after (the butterfly loops)",
               len(halves) >= 4 and all(h.max() > 2 * h.min() for h in halves),
               ", ".join(f"{h.min() / 1e3:.2g} to {h.max() / 1e3:.2g}" for h in halves) + " kPa")


@holds("fibre_pushover.zuv")
def fibre_pushover():
    fy, b, h, H = 355e6, 0.3, 0.3, 3.0
    mechanism = 4 * fy * b * h ** 2 / 4 / H
    check("sway mechanism 4 Mp / h (MN)", mechanism / 1e6, 3.19, 0.006)
    with result("fibre_pushover_push") as f:
        shear = f["time"][:] * 1e3
        top = disp(f, 5, 0)
    for at, stated in ((0.04, 2.5), (0.12, 3.6)):
        check(f"base shear at {at * 1e3:.0f} mm (MN, about)", shear[int(np.argmin(abs(top - at)))] / 1e6, stated, 0.1)
    check_that("the base shear passes the mechanism load", shear[-1] > mechanism,
               f"{shear[-1] / 1e6:.4g} MN past {mechanism / 1e6:.4g} MN")


def imperfect_column_ratio(delta, L=3.0):
    """P / Pcr of a cantilever whose top carries P and P / 1000 across, at a
    top deflection delta, by the closed form (tan kL - kL) L / (1000 kL)."""
    low, high = 1e-9, 1.0 - 1e-12
    for _ in range(200):
        ratio = (low + high) / 2
        kL = np.pi / 2 * np.sqrt(ratio)
        if L * (np.tan(kL) - kL) / (1000 * kL) < delta:
            low = ratio
        else:
            high = ratio
    return ratio


@holds("column_buckling.zuv")
def column_buckling():
    Pcr = math.pi ** 2 * 200e9 * 8e-5 / (4 * 9) / 1e3
    check("Euler load (kN)", Pcr, 4386, 0.5)
    with result("column_buckling_push") as f:
        factor = f["time"][:]
        top = disp(f, 11, 0)
    for at, closed, run in ((0.005, 0.672, 0.674), (0.010, 0.804, 0.807), (0.030, 0.925, 0.929), (0.300, None, 0.999)):
        if closed is not None:
            check(f"closed form's P / Pcr at {at * 1e3:.0f} mm", imperfect_column_ratio(at), closed, 5e-4)
        check(f"P / Pcr at {at * 1e3:.0f} mm", factor[int(np.argmin(abs(top - at)))] / Pcr, run, 5e-4)


@holds("rolled_cantilever.zuv")
def rolled_cantilever():
    L = 10.0
    with result("rolled_cantilever_roll") as f:
        tip = disp(f, 21)
    # Half-way the strip is a half circle: its tip at (0, 2 L / pi) from the root.
    check("2 L / pi (m)", 2 * L / math.pi, 6.366, 5e-4)
    check("tip's ux half-way (m)", tip[0, 20], -L, 1e-3)
    check("tip's uy half-way over 2 L / pi (twenty elements)", tip[1, 20] / (2 * L / math.pi), 1.0, 0.002)
    check("tip's ux at the end (m)", tip[0, -1], -L, 1e-4)
    check("tip's uy at the end (m)", tip[1, -1], 0, 1e-4)
    check("tip's rotation about Z at the end (rad)", tip[5, -1], 2 * math.pi, 1e-5)


@holds("portal_frame_earthquake.zuv")
def portal_frame_earthquake():
    EI, h, m = 210e9 * 8.36e-5, 4.0, 40000.0
    rigid = 2 * math.pi * math.sqrt(m / (24 * EI / h ** 3))
    flexible = 2 * math.pi * math.sqrt(m / (6 * EI / h ** 3))
    check("period with a rigid girder (s)", rigid, 0.49, 5e-3)
    check("period with a girder without bending stiffness (s)", flexible, 0.98, 5e-3)
    with result("portal_frame_shaking") as f:
        t = f["time"][:]
        sway = disp(f, 2, 0)
    period = np.diff(upward_zero_crossings(t[t > 1.6], sway[t > 1.6])).mean()
    check("sway period (s)", period, 0.614, 5e-4)
    check_that("between the two, closer to the first", rigid < period < flexible and period - rigid < flexible - period,
               f"{rigid:.3g} < {period:.4g} < {flexible:.3g} s")
    w = 2 * math.pi / 0.614
    check("a0 / (2 w) (%)", 0.3 / (2 * w) * 100, 1.47, 5e-3)
    check("a1 w / 2 (%)", 0.001 * w / 2 * 100, 0.51, 5e-3)


@holds("slab.zuv")
def slab():
    E, nu, t, rho, b = 30e9, 0.2, 0.2, 2500.0, 4.0
    D = E * t ** 3 / (12 * (1 - nu ** 2))
    plate = 0.00772 * rho * 9.81 * t * b ** 4 / D
    check("plate theory's centre deflection (mm)", plate * 1e3, 0.47, 0.005)
    with result("slab_self_weight") as f:
        check("centre deflection over plate theory's", -disp(f, 59, 2)[-1] / plate, 1.0, 0.01)


@holds("mitc4_slab.zuv")
def mitc4_slab():
    E, nu, t, q, a = 30e9, 0.2, 0.2, 10e3, 4.0
    D = E * t ** 3 / (12 * (1 - nu ** 2))
    plate = 0.00406 * q * a ** 4 / D
    check("plate theory's centre deflection (mm)", plate * 1e3, 0.50, 0.005)
    with result("mitc4_slab_pressure") as f:
        centre = -disp(f, 41, 2)[-1]
    check("centre deflection (mm)", centre * 1e3, 0.51, 0.005)
    check_between("over plate theory's (a little more)", centre / plate, 1.0, 1.05)


def free_surface_motion(angle, nu):
    """The free surface's displacement (x, z up) under a plane SV wave of
    unit amplitude arriving at the angle from the vertical, its particle
    motion (cos, -sin): the sum of the incident wave and the SV and P waves
    the surface reflects, whose amplitudes make the surface traction-free."""
    ratio = math.sqrt(2 * (1 - nu) / (1 - 2 * nu))  # Vp / Vs
    mu, lam = 1.0, ratio ** 2 - 2
    j, i = angle, math.asin(ratio * math.sin(angle))
    waves = [(np.array([math.sin(j), math.cos(j)]), np.array([math.cos(j), -math.sin(j)])),
             (np.array([math.sin(j), -math.cos(j)]), np.array([math.cos(j), math.sin(j)])),
             (np.array([math.sin(i), -math.cos(i)]) / ratio, np.array([math.sin(i), -math.cos(i)]))]

    def traction(slowness, polarisation):
        return np.array([mu * (polarisation[0] * slowness[1] + polarisation[1] * slowness[0]),
                         lam * (polarisation @ slowness) + 2 * mu * polarisation[1] * slowness[1]])

    reflected = np.linalg.solve(np.column_stack([traction(*waves[1]), traction(*waves[2])]), -traction(*waves[0]))
    return waves[0][1] + reflected[0] * waves[1][1] + reflected[1] * waves[2][1], math.asin(1 / ratio)


@holds("inclined_wave.zuv")
def inclined_wave():
    surface, critical = free_surface_motion(math.radians(20), 0.3)
    check("critical angle (degrees)", math.degrees(critical), 32.3, 0.05)
    check("surface over incident displacement along x", surface[0], 1.876, 5e-4)
    check("downward", -surface[1], 0.688, 5e-4)
    # The pulse's 0.5 s plus its travel from the source 50 m down, under the
    # corner, to the centre (6 m, 6 m) along the wave's direction.
    arrival = 0.5 + (6 * math.sin(math.radians(20)) + 50 * math.cos(math.radians(20))) / 200
    check("arrival at the centre (s)", arrival, 0.75, 0.01)
    with result("inclined_box_shaking") as f, h5py.File("examples/drm_box_layer.h5", "r") as layer:
        t = f["time"][:]
        x, z = disp(f, 270, 0), disp(f, 270, 2)
        drm = set(layer["DRM Nodes"][:])
        outside = [1 + i + 7 * (j + 7 * k) for k in range(1, 6) for j in range(7) for i in range(7)
                   if (i in (0, 6) or j in (0, 6)) and 1 + i + 7 * (j + 7 * k) not in drm]
        outside_motion = max(np.abs(disp(f, n)).max() for n in outside)
    check("node 270 along x (cm, about 1.9)", x[np.abs(x).argmax()] * 100, 1.9, 0.05)
    check("the same over 1.876 cm", x[np.abs(x).argmax()] / 0.01876, 1.0, 0.02)
    check("node 270 down (cm, about 0.7)", -z[np.abs(z).argmax()] * 100, 0.7, 0.05)
    check("the same over 0.688 cm", -z[np.abs(z).argmax()] / 0.00688, 1.0, 0.02)
    check("time of its peak along x (s)", t[np.abs(x).argmax()], 0.75, 0.01)
    check_between("nodes outside the DRM layer, over the peak (below 1 %)", outside_motion / np.abs(x).max(), 0, 0.01)


@holds("cyclic_shear_column.zuv")
def cyclic_shear_column():
    first_yield = 2000 * 150 ** 2 * 0.95 * 1e-5
    check("first knot's shear stress Gmax (G/Gmax)_1 gamma_1 (kPa)", first_yield / 1e3, 0.4275, 5e-5)
    check("printed first yield (kPa)", printed_value("cyclic_shear_column", "first yields:"), first_yield / 1e3, 5e-5)
    with result("cyclic_shear_column_shaking") as f:
        g = gauss(f, 1)
    check_that("the base of the column passes it and yields", np.abs(g[:, 16, :]).max() > first_yield
               and np.abs(g[:, 6:12, :]).max() > 0,
               f"shear stress up to {np.abs(g[:, 16, :]).max() / 1e3:.3g} kPa")


@holds("random_variables.zuv")
def random_variables():
    sigma2 = math.log(1 + 0.3 ** 2)
    exact = [30 * sigma2 ** (k / 2) / math.factorial(k) for k in range(5)]
    with h5py.File("modulus_pc.h5", "r") as f:
        coefficients = f["PC Coefficients"][:]
    for k, stated in enumerate((30, 8.8068, 1.2927, 0.1265, 0.0093)):
        check(f"m sigma^k / k!, k = {k}", exact[k], stated, 5e-5)
        check(f"coefficient {k} of the file", coefficients[k], exact[k], 1e-6 * 30)
    carried = sum(math.factorial(k) * c ** 2 for k, c in enumerate(coefficients) if k > 0)
    check("variance the expansion carries (MPa^2)", carried, 81, 0.01)


@holds("random_field.zuv")
def random_field():
    # The Karhunen-Loeve modes of the variables' correlation exp(-d / 5 m),
    # one metre apart: the share of each variable's variance that the first
    # r modes carry.
    z = np.arange(11.0)
    values, vectors = np.linalg.eigh(np.exp(-abs(z[:, None] - z[None, :]) / 5))
    order = np.argsort(values)[::-1]
    values, vectors = values[order], vectors[:, order]
    share = {r: (vectors[:, :r] ** 2 * values[:r]).sum(axis=1) for r in (4, 5)}
    check("least share of five modes (%, 90 or more)", 100 * share[5].min(), 90.75, 0.05)
    check("least share of four modes (%)", 100 * share[4].min(), 86.6, 0.05)
    # (Variables 3 and 9 stand alike in the column: four carry least at both.)
    check("share of four modes at variable 3 less the least", 100 * (share[4][2] - share[4].min()), 0, 1e-9)
    check("terms of order 3 in five dimensions, (5 + 3)! / (5! 3!)", math.comb(8, 3), 56, 0)
    with h5py.File("modulus_field.h5", "r") as f:
        captured, terms = f["Captured Variance"][:], f["PC Coefficients"].shape[1]
    check_between("least captured variance in the file", captured.min(), 0.90, 1.0)
    check("largest difference of the file's captured variances from the modes'", np.abs(captured - share[5]).max(), 0, 1e-6)
    check("terms per variable in the file", terms, 56, 0)


@holds("stochastic_shear_beam.zuv")
def stochastic_shear_beam():
    # u = F L / (E0 A X), 1/X lognormal: mean (1 + cv^2) and standard
    # deviation (1 + cv^2) cv, times F L / (E0 A) = 0.04 m.
    scale = 10e3 * 2 / (1e6 * 0.5)
    check("mean", (1 + 0.3 ** 2) * scale, 0.0436, 5e-5)
    check("standard deviation", (1 + 0.3 ** 2) * 0.3 * scale, 0.01308, 5e-6)
    with result("stochastic_beam_push") as f:
        c = disp(f, 2)[:5, -1]
    check("c_0, the mean (m)", c[0], 0.0436, 5e-6)
    check("sqrt(sum k! c_k^2), the standard deviation (m, order 4)",
          math.sqrt(sum(math.factorial(k) * c[k] ** 2 for k in range(1, 5))), 0.01308, 5e-6)


def main():
    global current, failures
    source = sys.argv[1] if len(sys.argv) > 1 else "."
    examples = sorted(os.path.basename(p) for p in os.listdir(os.path.join(source, "examples")) if p.endswith(".zuv"))
    for name in examples:
        current = name
        if name in NO_STATED_RESULTS:
            print(f"{name}: states no result ({NO_STATED_RESULTS[name]})")
            continue
        if name not in CHECKS:
            failures += 1
            print(f"FAIL {name}: neither held here nor named in NO_STATED_RESULTS  <-- differs")
            continue
        try:
            CHECKS[name]()
        except Exception as error:  # a missing file or dataset fails the example, not the script
            failures += 1
            print(f"FAIL {name}: {type(error).__name__}: {error}  <-- differs")
    for name in sorted(set(CHECKS) | set(NO_STATED_RESULTS)):
        if name not in examples:
            failures += 1
            print(f"FAIL {name}: held here but not in examples/  <-- differs")
    print("every stated result as the runs give it" if failures == 0 else f"{failures} stated result(s) differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
