#!/usr/bin/env python3
"""What a failed static step's account costs beside the step itself, on two
builds side by side (NEW, and OLD: the build of an earlier commit).

Each case is a script whose static step fails: the project's u-p column under
a gravity field pointing up (tests/scripts/liquefaction_sand_gravity_up.zuv)
at maximum_iterations = 10 and 100, three more failing scripts of
tests/scripts (a shell whose tolerance is below round-off, sub-increments
switched off by define algorithm, a static step told in one line), and the
von Mises footing of bench/peer/footing.py (refine REFINE, default 3; 9 gives
its 99,609 equations) pressed in ten steps of imposed motion at
maximum_iterations = 100: under Modified_Newton and BFGS its second step's
iterations run out; under Newton a point's return fails within a few.

Each run writes its timing report (-p): SOE_Solution is the step's own
iterations (the run's steps' all, where it took others before); the account
of the failed step (Newton's smaller steps from its start, the rerun with
more iterations) runs outside the report's lines, so the run's wall time less
the lines' sum (the program's start and end among it) holds it. Printed per
case and build, best of REPS runs (default 3): wall time, the step's own
time, the rest, and the rest over the step's own; and NEW's wall over OLD's.

Run from the top folder: bench/analysis/failed_step_cost.py NEW OLD [WORK]
(REFINE=9 for the large footing, REPS=N)."""
import os
import re
import shutil
import subprocess
import sys
import time

new, old = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
work = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else "failed_step_cost_runs")
top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
refine = int(os.environ.get("REFINE", "3"))
reps = int(os.environ.get("REPS", "3"))
scripts = os.path.join(top, "tests", "scripts")
TOP_LINES = ("Parsing", "Model_Building", "DOF_Numbering", "SOE_Size", "Domain_Step", "Integrator_Step",
             "SOE_Solution", "Output")


def cases():
    liquefaction = open(os.path.join(scripts, "liquefaction_sand_gravity_up.zuv")).read()
    yield "u-p column, 10 iterations", liquefaction, {}
    yield "u-p column, 100 iterations", liquefaction.replace("maximum_iterations = 10;", "maximum_iterations = 100;"), {}
    for name in ("shell_tolerance_below_round_off_says_so", "subincrement_switched_off_by_algorithm",
                 "static_step_failure_told_in_one_line"):
        yield name, open(os.path.join(scripts, name + ".zuv")).read(), {}
    sys.path.insert(0, os.path.join(top, "bench", "peer"))
    import footing
    footing.STEPS = 10
    folder = os.path.join(work, "footing_input")
    os.makedirs(folder, exist_ok=True)
    s = footing.Slice(refine)
    footing.write_vesk(s, folder)
    text = open(os.path.join(folder, "footing.zuv")).read()
    text = text.replace("maximum_iterations = 50;\ndefine algorithm", "maximum_iterations = 100;\ndefine algorithm")
    path = {"foot_path.txt": os.path.join(folder, "foot_path.txt")}
    # Its second step under Modified_Newton and BFGS runs out of its 100
    # iterations; under Newton a point's return fails within a few.
    for algorithm in ("Modified_Newton", "BFGS", "Newton"):
        yield ("footing refine %d, 10 steps, %s" % (refine, algorithm),
               text.replace("define algorithm Newton;", "define algorithm %s;" % algorithm), path)


def run(vesk, name, text, files):
    folder = os.path.join(work, re.sub(r"[^A-Za-z0-9]+", "_", name) + "_" + ("new" if vesk == new else "old"))
    best = None
    for _ in range(reps):
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(os.path.join(scripts, "fixtures"), folder)
        for target, source in files.items():
            shutil.copy(source, os.path.join(folder, target))
        with open(os.path.join(folder, "m.zuv"), "w") as f:
            f.write(text)
        start = time.monotonic()
        r = subprocess.run([vesk, "-n", "-p", "report", "-f", "m.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, env=dict(os.environ, OMP_NUM_THREADS="1"))
        wall = time.monotonic() - start
        lines = {}
        for report in (p for p in os.listdir(folder) if p.endswith("_report")):
            for line in open(os.path.join(folder, report)):
                m = re.match(r"(\S+) : (\S+)", line.strip())
                if m and m.group(1) in TOP_LINES:
                    lines[m.group(1)] = max(lines.get(m.group(1), 0.0), float(m.group(2)))
        own = lines.get("SOE_Solution", 0.0)
        rest = wall - sum(lines.values())
        if best is None or wall < best[0]:
            best = (wall, own, rest, r.returncode)
    return best


os.makedirs(work, exist_ok=True)
print("%-48s %-4s %8s %8s %8s %6s %s" % ("case", "", "wall s", "own s", "rest s", "rest/own", "status"))
for name, text, files in cases():
    figures = {}
    for build in (old, new):
        wall, own, rest, status = run(build, name, text, files)
        figures[build] = wall
        print("%-48s %-4s %8.3f %8.3f %8.3f %6.2f %d" % (name, "new" if build == new else "old", wall, own, rest,
                                                        rest / own if own > 0 else float("nan"), status))
    print("%-48s new/old wall %.2f" % ("", figures[new] / figures[old]))
