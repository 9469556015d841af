#!/usr/bin/env python3
"""Load control past a collapse on two full models, against each model's own
limit by displacement control: what a failed step is told, as ratios to that
limit.

- frame: a two-storey, two-bay steel frame of displacement-based fibre
  beam-columns (3.5 m storeys, 6 m bays; columns 0.35 x 0.35 m in ten
  elements a storey, beams 0.35 x 0.25 m in sixteen a bay, 20 x 4 fibres of
  steel01 at 355 MPa without hardening), 300 kN on each joint in a gravity
  stage, then pushed by 100 kN at the first floor and 200 kN at the roof of
  its left column a load factor: Newton to 0.75 of the limit in steps of 1,
  then the algorithm in steps of 1.0, 0.7, 0.5, 0.3, 0.25, 0.2, 0.15 and 0.1.
  Its limit: displacement control of the roof, 2 cm a step to 3 m (the sway
  mechanism by hand, 4 Mp of the columns and 6 Mp of the beams, is printed
  beside it).
- footing: the mesh and loads of examples/strip_footing.zuv (von Mises soil,
  Prandtl's (2 + pi) c = 514.2 kPa), Newton to 350 kPa in steps of 50 kPa,
  then the algorithm in steps of 50, 20, 10 and 5 kPa. Its limit: the
  example's own displacement control, 4 mm a step to 0.4 m.

Each run prints its status and what it was told: a bracket of the limit
(its bounds over the limit), the collapse where the step began (that load
factor over the limit), the most carried not known (the load factor over the
limit, and the displacement control named, run in place of the failed run,
its most over the limit), or smaller steps that reach the failed step's load
(its end over the limit). A bracket holds the limit where its bounds lie on
either side of 1, to the half per cent the displacement control's own steps
leave.

Run from the top folder: bench/analysis/limits_load_control.py build/src/vesk
[WORK_DIR] [frame|footing ...]; JOBS=N runs N at once (default 4),
ALGORITHMS="Newton BFGS" picks the algorithms (default Newton,
NewtonLineSearch, BFGS and Modified_Newton). Needs h5dump (hdf5-tools). The
whole runs take some ten minutes on 16 cores."""
import concurrent.futures
import math
import os
import re
import subprocess
import sys
import time

vesk = os.path.abspath(sys.argv[1])
work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "limits_load_control_runs")
models = sys.argv[3:] or ["frame", "footing"]
jobs = int(os.environ.get("JOBS", "4"))
algorithms = os.environ.get("ALGORITHMS", "Newton NewtonLineSearch BFGS Modified_Newton").split()
top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# ---- the frame ---------------------------------------------------------------
H, L, NC, NB, NFD, NFW, FY = 3.5, 6.0, 10, 16, 20, 4, 355e6
SECTIONS = {1: (0.35, 0.35), 2: (0.35, 0.25)}


def frame(drive):
    nodes = {}

    def node(x, z):
        key = (round(x, 6), round(z, 6))
        nodes.setdefault(key, len(nodes) + 1)
        return nodes[key]

    elements = []
    for x in (0.0, L, 2 * L):
        for storey in range(2):
            for k in range(NC):
                z0 = storey * H + k * H / NC
                elements.append((node(x, z0), node(x, z0 + H / NC), 1))
    for level in (1, 2):
        for bay in range(2):
            for k in range(NB):
                x0 = bay * L + k * L / NB
                elements.append((node(x0, level * H), node(x0 + L / NB, level * H), 2))
    w = ['model name "frame";', 'new loading stage "gravity";',
         "add material # 1 type uniaxial_steel01 yield_strength = %g*Pa elastic_modulus = 200e9*Pa "
         "strain_hardening_ratio = 0 a1 = 0 a2 = 1 a3 = 0 a4 = 1;" % FY]
    for sec, (d, b) in SECTIONS.items():
        w.append("add section # %d type FiberSection TorsionConstant_GJ = %g*N*m^2;"
                 % (sec, 80e9 * 0.141 * min(d, b) ** 3 * max(d, b)))
        f = 0
        for i in range(NFD):
            for j in range(NFW):
                f += 1
                w.append("add fiber # %d using material # 1 to section # %d fiber_cross_section = %.12g*m^2 "
                         "fiber_location = (%.12g*m, %.12g*m);"
                         % (sec * 1000 + f, sec, d * b / (NFD * NFW), -d / 2 + (i + 0.5) * d / NFD,
                            -b / 2 + (j + 0.5) * b / NFW))
    for (x, z), t in sorted(nodes.items(), key=lambda kv: kv[1]):
        w.append("add node # %d at (%.9g*m, 0*m, %.9g*m) with 6 dofs;" % (t, x, z))
    for e, (a, b, sec) in enumerate(elements, 1):
        w.append("add element # %d type BeamColumnDispFiber3d with nodes (%d, %d) number_of_integration_points = 5 "
                 "section_number = %d mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = "
                 "(0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);" % (e, a, b, sec))
    for (x, z), t in sorted(nodes.items(), key=lambda kv: kv[1]):
        w.append("fix node # %d dofs %s;" % (t, "all" if abs(z) < 1e-9 else "uy rx rz"))
    load = 100
    for level in (1, 2):
        for x in (0.0, L, 2 * L):
            w.append("add load # %d to node # %d type linear Fz = -300000*N;" % (load, node(x, level * H)))
            load += 1
    w += [newton(1e-2) + "define load factor increment 1;", "simulate 1 steps using static algorithm;",
          'new loading stage "push";',
          "add load # 1 to node # %d type linear Fx = 100000*N;" % node(0.0, H),
          "add load # 2 to node # %d type linear Fx = 200000*N;" % node(0.0, 2 * H), drive, "bye;"]
    return "\n".join(w) + "\n", node(0.0, 2 * H)


def newton(tolerance, test="Absolute_Norm_Unbalanced_Force"):
    return ("define convergence test %s tolerance = %g maximum_iterations = 50;\ndefine algorithm Newton;\n"
            "define solver UMFPack;\n" % (test, tolerance))


def load_control(algorithm, steps, increment, tolerance, test="Absolute_Norm_Unbalanced_Force"):
    return ("define convergence test %s tolerance = %g maximum_iterations = 50;\ndefine algorithm %s;\n"
            "define solver UMFPack;\ndefine load factor increment %.10g;\nsimulate %d steps using static "
            "algorithm;" % (test, tolerance, algorithm, increment, steps))


# ---- the footing --------------------------------------------------------------
FOOTING_TEST = "Absolute_Norm_Displacement_Increment"


def footing(drive):
    text = open(os.path.join(top, "examples", "strip_footing.zuv")).read()
    head = text[:text.index("define static integrator")]
    return head + drive + "\nbye;\n"


# ---- runs -----------------------------------------------------------------------
def run(name, script):
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    for f in os.listdir(folder):
        os.remove(os.path.join(folder, f))
    open(os.path.join(folder, "m.zuv"), "w").write(script)
    env = dict(os.environ, OMP_NUM_THREADS="1")
    start = time.time()
    done = subprocess.run([vesk, "-n", "-f", "m.zuv"], cwd=folder, capture_output=True, text=True, env=env)
    return folder, done.returncode, done.stdout + done.stderr, time.time() - start


def most_reached(folder, model, stage):
    path = os.path.join(folder, "%s_%s.h5.zuvoutput" % (model, stage))
    if not os.path.exists(path):
        return float("nan")
    out = subprocess.run(["h5dump", "-y", "-w", "0", "-d", "/time", path], capture_output=True, text=True).stdout
    m = re.search(r"DATA \{(.*?)\}", out, re.S)
    values = [float(x) for x in m.group(1).replace("\n", " ").split(",") if x.strip()] if m else []
    return max(values) if values else float("nan")


def number_after(text, key):
    at = text.find(key)
    if at < 0:
        return None
    m = re.match(r"\s*([-+0-9.eE]+)", text[at + len(key):])
    return float(m.group(1)) if m else None


def told(output):
    """What the run was told: ("bracket", a, b), ("unknown", carried, statements), ("reach",), ("quiet",) or
    ("other", first error line)."""
    for key in ("The most the model carries lies between load factor ", "collapse load, which then lies between "
                "load factor ", "A limit or a bifurcation of the model's path lies between load factor "):
        at = output.find(key)
        if at >= 0:
            m = re.match(r"\s*([-+0-9.eE]+) and ([-+0-9.eE]+)", output[at + len(key):])
            if m:
                return ("bracket", float(m.group(1)), float(m.group(2)))
    near = output.find("lies near this step (load factor ")
    if near >= 0:
        m = re.match(r"([-+0-9.eE]+) to ([-+0-9.eE]+)", output[near + len("lies near this step (load factor "):])
        if m:
            return ("bracket", float(m.group(1)), float(m.group(2)))
    carried = number_after(output, "The most the model carries is not known: it carries load factor ")
    if carried is not None:
        key = "To tell it, drive the run by the DOF the path moved most instead ("
        at = output.find(key) + len(key)
        first = output.find(";", at)
        sim = output.find("simulate ", first)
        last = output.find(";", sim)
        return ("unknown", carried, output[at:first + 1] + "\n" + output[sim:last + 1] + "\n")
    began = number_after(output, "The model is at its collapse where the step began, at load factor ")
    if began is not None:
        return ("collapse", began)
    if "though smaller steps from its start reach its load" in output:
        m = re.search(r"from load factor ([-+0-9.eE]+) to ([-+0-9.eE]+)", output[output.find("Error: "):])
        return ("reach", float(m.group(2)) if m else float("nan"))
    errors = [line for line in output.splitlines() if line.startswith("Error")]
    return ("other", errors[0][:200]) if errors else ("quiet",)


def walk(label, make, limit_script, limit_stage, before, sizes, tolerance, test, model, stage, by_hand=None):
    folder, status, output, seconds = run(label + "_limit", limit_script)
    limit = most_reached(folder, model, limit_stage)
    print("%s: own limit by displacement control, load factor %.5g (%.0f s)%s"
          % (label, limit, seconds, "" if by_hand is None else ", %.4f times %s" % (limit / by_hand[1], by_hand[0])))
    cases = [(size, algorithm) for size in sizes for algorithm in algorithms]

    def one(case):
        size, algorithm = case
        name = "%s_%g_%s" % (label, size, algorithm)
        steps_before, size_before = before(limit)
        drive = (load_control("Newton", steps_before, size_before, tolerance, test) + "\n"
                 + load_control(algorithm, int(math.ceil((1.1 * limit - steps_before * size_before) / size)), size,
                                tolerance, test))
        return case, run(name, make(drive))

    named = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(one, cases))
    holding = 0
    for (size, algorithm), (folder, status, output, seconds) in results:
        what = told(output)
        line = "  step %-6g %-18s status %d, %5.0f s: " % (size, algorithm, status, seconds)
        if what[0] == "bracket":
            holds = what[1] <= limit * 1.005 and what[2] >= limit * 0.995
            holding += holds
            line += "bracket %.4f-%.4f of the limit%s" % (what[1] / limit, what[2] / limit, "" if holds else " (misses it)")
        elif what[0] == "unknown":
            holding += 1
            statements = what[2]
            if statements not in named:
                # In place of the run that failed: after Newton's steps before it.
                steps_before, size_before = before(limit)
                f, s, o, t = run("%s_named_%d" % (label, len(named)),
                                 make(load_control("Newton", steps_before, size_before, tolerance, test) + "\n"
                                      + newton(tolerance, test) + statements))
                named[statements] = (most_reached(f, model, stage), t)
            most, t = named[statements]
            line += ("not known, carries %.4f of the limit; the control named (%s) reaches %.4f of it in %.0f s"
                     % (what[1] / limit, statements.replace("\n", " ").strip(), most / limit, t))
        elif what[0] == "collapse":
            holds = abs(what[1] / limit - 1) <= 0.005
            holding += holds
            line += "at its collapse where the step began, %.4f of the limit" % (what[1] / limit)
        elif what[0] == "reach":
            holds = what[1] <= limit * 1.005
            holding += holds
            line += "smaller steps reach the failed step's load, %.4f of the limit" % (what[1] / limit)
        else:
            line += what[0] + ("" if len(what) < 2 else ": " + what[1])
        print(line, flush=True)
    print("  %d of %d runs told a bracket that holds the limit, the collapse at the load factor where the step "
          "began, that smaller steps reach a failed step's load below the limit, or that the most the model "
          "carries is not known with the control that tells it" % (holding, len(results)))


if "frame" in models:
    Mpc = FY * 0.35 ** 3 / 4
    Mpb = FY * 0.25 * 0.35 ** 2 / 4
    mechanism = (4 * Mpc + 6 * Mpb) / (100e3 * H + 200e3 * 2 * H)
    _, roof = frame("")
    walk("frame", lambda drive: frame(drive)[0],
         frame(newton(1e-2) + "define static integrator displacement_control using node # %d dof ux increment "
               "0.02*m;\nsimulate 150 steps using static algorithm;" % roof)[0], "push",
         lambda limit: (int(math.floor(0.75 * limit)), 1.0), [1.0, 0.7, 0.5, 0.3, 0.25, 0.2, 0.15, 0.1], 1e-2,
         "Absolute_Norm_Unbalanced_Force", "frame", "push", ("the sway mechanism by hand", mechanism))

if "footing" in models:
    prandtl = (2 + math.pi) * 100e3
    walk("footing", footing,
         footing("define static integrator displacement_control using node No 1 + 63 * 2 * nz dof uz increment "
                 "-4*mm;\n" + newton(1e-10, FOOTING_TEST) + "simulate 100 steps using static algorithm;"), "load",
         lambda limit: (7, 50e3), [50e3, 20e3, 10e3, 5e3], 1e-10, FOOTING_TEST, "strip_footing", "load",
         ("Prandtl's (2 + pi) c", prandtl))
