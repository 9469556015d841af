#!/usr/bin/python3
"""Where the whole run of a VESK script goes, phase by phase.

Runs VESK on the script under `perf record` (sampled call graphs, DWARF
unwinding, 500 samples a second), then puts every sample in the first phase
whose function is on its call stack, in the order of the table below (the
factorisation before the solve that calls it, forming the tangent before the
analysis command, ...). Prints a Markdown table of each phase's share of
the samples and its seconds (the share of the run's wall time), and the
share outside the factorisation.

Usage: time_split.py VESK SCRIPT [--keep DIR]
The script runs in a temporary folder (or DIR), with `-n -p timing.txt`.
Needs `perf` (Debian `linux-perf`) and a build with debugging information
(RelWithDebInfo, the default of ./test).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# (phase, functions that mark it); the first phase found on a sample's stack
# takes the sample.
PHASES = [
    ("factorisation (ordering, symbolic and numeric)", ["SparseFactorisation::factor"]),
    ("forward and back substitution", ["SparseFactorisation::solve", "EquiSolnAlgo::solveTimed"]),
    ("forming K: element matrices", ["FE_Element::getTangent"]),
    ("forming K: assembly", ["EquiSolnAlgo::formTangentTimed"]),
    ("residual", ["EquiSolnAlgo::formUnbalanceTimed"]),
    ("update", ["EquiSolnAlgo::updateTimed"]),
    ("commit", ["AnalysisModel::commitDomain"]),
    ("numbering and sizing the system", ["Analysis::rebuildDOFMapping", "AnalysisModel::releaseGraphs"]),
    ("result file: mesh, initial state and steps", ["AnalysisModel::Output_Domain_Step",
                                                     "Analysis::writeInitialState"]),
    ("result file: end of the run (compression, writing)", ["end_of_analysis_run"]),
    ("rest of the analysis commands", ["simulate_using_"]),
    ("exit: freeing the model and the factors", ["exit_word"]),
    ("building the model (statements run)", ["run_top_level_statement"]),
    ("reading (lexer, parser)", ["yy::zuvparser::parse"]),
    ("process start and the rest", [""]),
]
FACTOR = PHASES[0][0]


def samples(text):
    """The call stacks of `perf script -F comm,ip,sym` output, innermost first."""
    stack = []
    for line in text.splitlines():
        if not line.strip():
            if stack:
                yield stack
            stack = []
        elif line[0] in " \t":
            parts = line.split(None, 1)
            stack.append(re.sub(r"\(inlined\)", "", parts[1] if len(parts) > 1 else "").strip())
    if stack:
        yield stack


def phase_of(stack):
    for name, marks in PHASES:
        if any(frame.startswith(mark) for frame in stack for mark in marks):
            return name
    return PHASES[-1][0]


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("vesk")
    p.add_argument("script")
    p.add_argument("--keep", help="folder for the run (kept); a temporary one otherwise")
    args = p.parse_args()
    if shutil.which("perf") is None:
        sys.exit("perf not found")
    vesk, script = os.path.abspath(args.vesk), os.path.abspath(args.script)
    workdir = args.keep or tempfile.mkdtemp(prefix="vesk_split_")
    os.makedirs(workdir, exist_ok=True)
    shutil.copy(script, os.path.join(workdir, os.path.basename(script)))
    start = time.monotonic()
    with open(os.path.join(workdir, "vesk.log"), "w") as log:
        r = subprocess.run(["perf", "record", "-q", "-F", "500", "--call-graph", "dwarf,16384", "-o", "perf.data",
                            vesk, "-n", "-p", "timing.txt", "-f", os.path.basename(script)],
                           cwd=workdir, stdout=log, stderr=subprocess.STDOUT)
    wall = time.monotonic() - start
    if r.returncode != 0:
        sys.exit("the run failed (status %d); see %s/vesk.log" % (r.returncode, workdir))
    text = subprocess.run(["perf", "script", "-i", "perf.data", "-F", "comm,ip,sym"], cwd=workdir,
                          capture_output=True, text=True).stdout
    counts = {name: 0 for name, _ in PHASES}
    total = 0
    for stack in samples(text):
        counts[phase_of(stack)] += 1
        total += 1
    if total == 0:
        sys.exit("no samples")
    print("| phase | share of the run | s |")
    print("|---|---|---|")
    for name, _ in PHASES:
        share = counts[name] / total
        print("| %s | %.1f%% | %.2f |" % (name, 100 * share, share * wall))
    print("\n%d samples, %.2f s under perf; outside the factorisation: %.1f%%"
          % (total, wall, 100 * (1 - counts[FACTOR] / total)))
    if not args.keep:
        shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
