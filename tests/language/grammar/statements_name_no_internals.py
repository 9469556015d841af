#!/usr/bin/env python3
"""Every statement of the language, as the language reference gives it and
with each of its numbers replaced in turn by 0, -1 and 1e30, run in an empty
model and in a small model (a brick on eight nodes, four nodes of six DOFs,
a loading stage begun): whatever it makes or refuses, no line of the run
names the program's own internals, which a user cannot act on: a class and
its member ("Domain::addElement"), a command function of the language (the
names the run's transcript, -c, writes for the statements, "add_node"), the
language's own error class, the tags of an element in the older forms
("FATAL ERROR 8NodeBrick (tag: 3)"), and the library's conversions (stoi,
stod). The language's own words for a user's mistake (" Potential User Input
ERROR!", "ERROR!! User Input ERROR!"), which some refusals print before their
cause, name nothing of the program; nor does the wave field's line of a soil
profile with an empty column, printed whole. The lines that quote the script (the
statement that failed) are left out. A run that a huge count keeps going
(1e30 steps) is judged by what it printed in its first 20 s.

usage: statements_name_no_internals.py VESK EXAMPLES_FILE WORK_DIR
Prints each offending line with the statement that gave it; exits 1 when
there is one."""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

vesk, examples_file, work = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

INTERNAL = [re.compile(p) for p in (
    r"FATAL ERROR", r"\(tag: ", r"\b[A-Za-z_]\w*::~?[A-Za-z_]\w*", r"\bsto[idfl]\b", r"ZuvRunTimeError",
    r"Domain-Specific-Language", r"User Input DSL")]
QUOTING = ("The statement that failed", "The first failed statement", "Including:")
# The wave fields' lines of a soil profile with an empty column and of a
# profile or record file they cannot open, printed whole with the class and
# method they are written with, before the line naming the file.
OWN_LINES = re.compile(r" ERROR!! in (WaveField|InclinePlaneWaveField)::set_soil_profile: at least one soil "
                       r"properties is empty|ERROR!!! - (WaveField|InclinePlaneWaveField)::(set_soil_profile|"
                       r"set_soil_profile_Vs_and_Vp|set_motions)\(\) - could not open (soil profile file|"
                       r"(acceleration|displacement) file:) .*")

SMALL_MODEL = """model name "walk";
add node No 1 at (0*m, 0*m, 1*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 1*m) with 3 dofs;
add node No 3 at (1*m, 1*m, 1*m) with 3 dofs;
add node No 4 at (0*m, 1*m, 1*m) with 3 dofs;
add node No 5 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 6 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 7 at (1*m, 1*m, 0*m) with 3 dofs;
add node No 8 at (0*m, 1*m, 0*m) with 3 dofs;
add node No 11 at (0*m, 0*m, 2*m) with 6 dofs;
add node No 12 at (1*m, 0*m, 2*m) with 6 dofs;
add node No 13 at (1*m, 1*m, 2*m) with 6 dofs;
add node No 14 at (0*m, 1*m, 2*m) with 6 dofs;
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3;
add element No 1 type 8NodeBrick with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material No 1;
fix node No 5 dofs all;
fix node No 6 dofs all;
fix node No 7 dofs all;
fix node No 8 dofs all;
new loading stage "walk";
"""
CONTEXTS = {"empty": "", "small": SMALL_MODEL}

# A number of the statement: not part of a name, a unit's power excepted.
NUMBER = re.compile(r'(?<![\w.])(\d+(?:\.\d+)?(?:e[-+]?\d+)?)(?![\w.])')


def mutants(example):
    # Numbers inside quotes (file names, lists) are left as written.
    quoted = [m.span() for m in re.finditer(r'"[^"]*"', example)]
    found = [example]
    for m in NUMBER.finditer(example):
        if any(a <= m.start() < b for a, b in quoted):
            continue
        for value in ("0", "-1", "1e30"):
            found.append(example[:m.start()] + value + example[m.end():])
    return found


def run(job):
    index, where, example, context = job
    folder = os.path.join(work, "%d_%s" % (index, context))
    os.makedirs(folder)
    with open(os.path.join(folder, "walk.zuv"), "w") as f:
        f.write(CONTEXTS[context] + "\n".join(mutants(example)) + "\nbye;\n")
    try:
        p = subprocess.run([vesk, "-n", "-c", "-f", "walk.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=20, env=dict(os.environ, OMP_NUM_THREADS="1"))
        output = (p.stdout + p.stderr).decode("utf-8", "replace")
    except subprocess.TimeoutExpired as timeout:
        # A statement given a huge count (a material-point test of 1e30
        # steps) runs on; what it printed so far is judged.
        output = ((timeout.stdout or b"") + (timeout.stderr or b"")).decode("utf-8", "replace")
    names = set()
    try:
        with open(os.path.join(folder, "walk.zuv.cpp"), errors="replace") as transcript:
            for line in transcript:
                m = re.match(r"\s*(\w+)\(", line)
                if m and "_" in m.group(1):
                    names.add(m.group(1))
    except OSError:
        pass
    shutil.rmtree(folder, ignore_errors=True)
    return where, example, context, output, names


with open(examples_file) as f:
    lines = [line.rstrip("\n").split("\t", 1) for line in f if "\t" in line]
jobs = [(i, where, example, context) for i, (where, example) in enumerate(lines) for context in CONTEXTS]
results = []
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    results = list(pool.map(run, jobs))
commands = set()
for _, _, _, _, names in results:
    commands |= names
command_name = re.compile(r"\b(" + "|".join(sorted(map(re.escape, commands), key=len, reverse=True)) + r")\b") \
    if commands else None
offending = {}
for where, example, context, output, _ in results:
    for line in output.splitlines():
        if line.startswith(QUOTING) or not line.strip() or OWN_LINES.fullmatch(line):
            continue
        if any(p.search(line) for p in INTERNAL) or (command_name is not None and command_name.search(line)):
            key = re.sub(r"-?\d+(\.\d+)?(e[-+]?\d+)?", "N", line.strip())
            offending.setdefault(key, (where, example, context, line.strip()))
for where, example, context, line in offending.values():
    print("%s (%s model): %s\n    from: %s" % (where, context, line[:300], example[:200]))
print("%d statements walked in %d contexts, %d command functions named in their transcripts; %d texts name "
      "internals" % (len(lines), len(CONTEXTS), len(commands), len(offending)))
if len(lines) < 300 or len(commands) < 100:
    print("the reference's examples were not all read or run")
    sys.exit(1)
sys.exit(1 if offending else 0)
