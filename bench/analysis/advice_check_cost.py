#!/usr/bin/env python3
"""What a failed static step costs where its account checks the advice to
allow more iterations (it takes the smaller steps again as a run given ten
times the convergence test's maximum_iterations would), on two builds side by
side (NEW, and OLD: the build of an earlier commit), the builds alternated.

Cases: the u-p column of tests/scripts/liquefaction_sand_gravity_up.zuv at
maximum_iterations = 10 (its smaller steps stopped at their first piece); a
block of 20 x 20 x 15 von Mises bricks (19,845 equations, below the size at
which the account is bounded by time) under Modified_Newton at 8 iterations,
its smaller steps stopped at load factor 0.375 (three pieces converged
first); a layer of 82 x 82 x 1 bricks (20,667 equations, bounded by time)
under Modified_Newton at 4 iterations, a step of 0.25.

Printed per run: each build's wall time, status and what its line advises
("names N": the maximum_iterations that tells; "smaller": the smaller steps
advised before); then NEW over OLD, the median of the runs.

Run from the top folder: bench/analysis/advice_check_cost.py NEW OLD [WORK]
(REPS=N, default 3; THREADS=N, default 1)."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

new, old = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
work = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else "advice_check_cost_runs")
top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
reps = int(os.environ.get("REPS", "3"))
threads = os.environ.get("THREADS", "1")
sys.path.insert(0, os.path.join(top, "tests", "analysis"))
from von_mises_block import block  # noqa: E402

NAMED = re.compile(r"allows maximum_iterations = (\d+) \(define convergence test")


def cases():
    yield "u-p column, 10 iterations", open(os.path.join(top, "tests", "scripts",
                                                            "liquefaction_sand_gravity_up.zuv")).read()
    yield "block 20x20x15, Modified_Newton, 8", block(20, 20, 15, 80 * 400, 8, "Modified_Newton",
                                                      "Absolute_Norm_Unbalanced_Force", 1e-6, 1, "0.1*MPa", "UMFPack")
    yield "layer 82x82x1, Modified_Newton, 4", block(82, 82, 1, 200 * 82 * 82, 4, "Modified_Newton",
                                                     "Relative_Norm_Displacement_Increment", 1e-8, 0.25, "10*kPa",
                                                     "UMFPack")


def run(vesk, name, text):
    folder = os.path.join(work, re.sub(r"[^A-Za-z0-9]+", "_", name) + "_" + ("new" if vesk == new else "old"))
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(top, "tests", "scripts", "fixtures"), folder)
    with open(os.path.join(folder, "m.zuv"), "w") as f:
        f.write(text)
    start = time.monotonic()
    r = subprocess.run([vesk, "-n", "-f", "m.zuv"], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                       text=True, env=dict(os.environ, OMP_NUM_THREADS=threads))
    wall = time.monotonic() - start
    error = [line for line in (r.stdout + r.stderr).splitlines() if line.startswith("Error")]
    named = NAMED.search(error[-1]) if error else None
    advice = ("names %s" % named.group(1) if named else
              "smaller" if error and "a run with a smaller load factor increment" in error[-1] else "other")
    return wall, r.returncode, advice


os.makedirs(work, exist_ok=True)
for name, text in cases():
    walls = {new: [], old: []}
    for i in range(reps):
        for build in (new, old) if i % 2 == 0 else (old, new):
            wall, status, advice = run(build, name, text)
            walls[build].append(wall)
            print("%-36s run %d %-3s %7.2f s  status %d  %s" % (name, i + 1, "new" if build == new else "old", wall,
                                                                status, advice), flush=True)
    print("%-36s new/old wall (medians) %.2f" % (name, statistics.median(walls[new]) / statistics.median(walls[old])))
