#!/usr/bin/python3
"""Ends a transient run at random moments, by each way a run is ended from
outside, and reads what it left.

Kinds of end (each --runs times, the moment uniform over the run's length,
model building and the writing of the mesh included):
  term-twice    two kill() calls of SIGTERM back to back from this process
                (their gap is measured and printed)
  term-timeout  GNU timeout -s TERM, which signals vesk and then its own
                process group, vesk in it
  hup, quit     one SIGHUP or SIGQUIT
  kill          SIGKILL
TERM, HUP and QUIT end the run after the step under way, the result file
completed (it opens as it is); SIGKILL leaves it marked open for writing.
After every end the stage's file, where it was left open, is cleared with
"h5clear -s" (as the README tells the user), and then must read whole: every
dataset, the times and every time history holding the steps that
Number_of_Time_Steps counts, each time its step's and every column equal to
the same column of an uninterrupted run of the same script (the same build
on this machine, so the same floats). A FILE.part (a run ended before its
mesh was on disk) is counted, as is a run ended before its file existed.

usage (from the project's top folder, a Python with h5py and numpy):
  /usr/bin/python3 bench/output/kill_campaign.py --vesk build/src/vesk
      [--runs 40] [--parallel 2] [--threads 2] [--script FILE.zuv] [--kinds term-twice,hup,...] [--seed N]
The default script is a 4 x 4 x 4 block of bricks shaken at its base by
examples/ground_acceleration.txt for 3000 steps of 1 ms; a script given
instead runs in a folder that holds it and the project's examples/ folder.
Prints a table of the ends by kind and every failure; exit status 1 when a
file did not read whole or a stop signal did not complete its file.
"""

import argparse
import concurrent.futures
import glob
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import h5py
import numpy

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

BLOCK = """model name "kill";
new loading stage "shake";
add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 50*MPa poisson_ratio = 0.3;
n = 4;
k = 0;
while k < (n + 1) { j = 0; while j < (n + 1) { i = 0; while i < (n + 1) {
  add node number 1 + i + (n + 1)*j + (n + 1)*(n + 1)*k at (i*m, j*m, k*m) with 3 dofs;
  i += 1; }; j += 1; }; k += 1; };
e = 0;
k = 0;
while k < n { j = 0; while j < n { i = 0; while i < n {
  a = 1 + i + (n + 1)*j + (n + 1)*(n + 1)*k;
  b = a + (n + 1)*(n + 1);
  e += 1;
  add element number e type 8NodeBrick with nodes (b, b + 1, b + n + 2, b + n + 1, a, a + 1, a + n + 2, a + n + 1) use material number 1;
  i += 1; }; j += 1; }; k += 1; };
i = 1;
while i < ((n + 1)*(n + 1) + 1) { fix node number i dofs ux uy uz; i += 1; };
add uniform acceleration number 1 to all nodes dof ux time_step = 0.01*s scale_factor = 2*m/s^2 initial_velocity = 0*m/s acceleration_file = "examples/ground_acceleration.txt";
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 3000 steps using transient algorithm time_step = 0.001*s;
bye;
"""

KINDS = ("term-twice", "term-timeout", "hup", "quit", "kill")
STOP = {"term-twice": "TERM", "term-timeout": "TERM", "hup": "HUP", "quit": "QUIT"}
STATUS = {"term-twice": 15, "hup": 1, "quit": 3}


def prepare(script_text, folder):
    os.makedirs(os.path.join(folder, "examples"))
    for f in glob.glob(os.path.join(ROOT, "examples", "*")):
        if os.path.isfile(f):
            shutil.copy(f, os.path.join(folder, "examples"))
    with open(os.path.join(folder, "run.zuv"), "w") as h:
        h.write(script_text)


def wait_for_guards(folder, bound=60.0):
    """Waits until no vesk_guard process holds a file of the folder open;
    False when one still does after `bound` seconds."""
    folder = os.path.realpath(folder)
    deadline = time.monotonic() + bound
    while time.monotonic() < deadline:
        held = False
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/comm" % pid) as f:
                    if f.read().strip() != "vesk_guard":
                        continue
                for fd in os.listdir("/proc/%s/fd" % pid):
                    if os.readlink("/proc/%s/fd/%s" % (pid, fd)).startswith(folder + "/"):
                        held = True
            except OSError:
                continue
        if not held:
            return True
        time.sleep(0.01)
    return False


def result_files(folder):
    return sorted(glob.glob(os.path.join(folder, "*.h5.zuvoutput")))


def start(vesk, folder, env, timeout_after=None):
    command = [vesk, "-n", "-f", "run.zuv"]
    if timeout_after is not None:
        command = ["timeout", "-s", "TERM", "%.3f" % timeout_after] + command
    out = open(os.path.join(folder, "out.txt"), "wb")
    proc = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=out,
                            stderr=subprocess.STDOUT)
    out.close()
    return proc


def opens_as_it_is(path):
    try:
        with h5py.File(path, "r"):
            return True
    except OSError:
        return False


def read_whole(path, reference, dt):
    """The problems of a result file read whole, and its step count."""
    problems = []
    with h5py.File(path, "r") as f:
        def read(name, obj):
            if isinstance(obj, h5py.Dataset):
                try:
                    obj[()]
                except Exception as e:
                    problems.append("%s does not read whole: %s" % (name, str(e).splitlines()[0][:100]))
        f.visititems(read)
        if "Number_of_Time_Steps" not in f:
            return problems + ["no Number_of_Time_Steps"], None
        n = int(f["Number_of_Time_Steps"][0])
        if problems:
            return problems, n
        t = f["time"][()]
        if len(t) < n or not numpy.allclose(t[:n], numpy.arange(n) * dt, rtol=1e-6, atol=1e-9):
            problems.append("the step count is %d, the times are %d, not all of them their step's" % (n, len(t)))
        with h5py.File(reference, "r") as r:
            def compare(name, obj):
                if not isinstance(obj, h5py.Dataset) or name not in r:
                    return
                ref = r[name]
                # The time histories: one column a step.
                if len(obj.shape) == 2 and len(ref.shape) == 2 and ref.shape[1] == r["time"].shape[0] and \
                        ref.shape[1] > 1:
                    if obj.shape[1] < n:
                        problems.append("%s has %d columns for a step count of %d" % (name, obj.shape[1], n))
                        return
                    a, b = obj[:, :n], ref[:, :n]
                    what = "in its first %d columns" % n
                elif obj.dtype.kind in "iuf" and name not in ("time", "Number_of_Time_Steps"):
                    # The mesh and what the run counts.
                    a, b, what = obj[()], ref[()], "(the mesh or a count)"
                else:
                    return
                scale = max(float(numpy.max(numpy.abs(b))) if b.size else 0.0, 1e-30)
                if a.shape != b.shape or not numpy.allclose(a, b, rtol=1e-6, atol=1e-6 * scale):
                    problems.append("%s differs from the uninterrupted run's %s" % (name, what))
            f.visititems(compare)
    return problems, n


def one_run(a, kind, moment, reference, dt, env, number):
    folder = tempfile.mkdtemp(prefix="kill_%s_" % kind, dir=a.scratch)
    prepare(a.script_text, folder)
    record = {"kind": kind, "moment": moment, "number": number, "problems": [], "gap_ns": None}
    if kind == "term-timeout":
        proc = start(a.vesk, folder, env, timeout_after=moment)
        status = proc.wait()
    else:
        proc = start(a.vesk, folder, env)
        time.sleep(moment)
        if kind == "term-twice":
            t0 = time.perf_counter_ns()
            os.kill(proc.pid, signal.SIGTERM)
            t1 = time.perf_counter_ns()
            os.kill(proc.pid, signal.SIGTERM)
            t2 = time.perf_counter_ns()
            record["gap_ns"] = t2 - t1
        else:
            os.kill(proc.pid, {"hup": signal.SIGHUP, "quit": signal.SIGQUIT, "kill": signal.SIGKILL}[kind])
        status = proc.wait()
    with open(os.path.join(folder, "out.txt"), "rb") as h:
        output = h.read().decode(errors="replace")
    record["status"] = status
    # A signal sent after the run ended (its process not yet waited for) ends
    # nothing; one that comes once the result file is completed, as the
    # process ends, ends it as the signal does by default.
    record["ended-before"] = "Caught SIG" not in output and (status == 0 or "Results written to" in output)
    # A signal that comes before vesk has printed anything (its handlers not
    # yet in place) ends it by the signal's default action, before any file.
    record["early"] = not output.strip()
    # The guard of a run killed in a flush completes the flush a moment after.
    wait_for_guards(folder)
    record["parts"] = len(glob.glob(os.path.join(folder, "*.h5.zuvoutput.part")))
    files = result_files(folder)
    record["file"] = bool(files)
    record["left-open"] = 0
    record["steps"] = None
    if kind in STOP and not record["ended-before"] and not record["early"]:
        if "Caught SIG%s! Program ending." % STOP[kind] not in output:
            record["problems"].append("no report of SIG%s" % STOP[kind])
        if "Stack Trace" in output:
            record["problems"].append("the run ended at once (a call stack)")
        expected = 124 if kind == "term-timeout" else STATUS[kind]
        if status != expected:
            record["problems"].append("status %s, expected %d" % (status, expected))
        if record["parts"]:
            record["problems"].append("a FILE.part left")
    for path in files:
        if not opens_as_it_is(path):
            record["left-open"] += 1
            if kind in STOP:
                record["problems"].append("%s left marked open" % os.path.basename(path))
            subprocess.run(["h5clear", "-s", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            problems, steps = read_whole(path, reference, dt)
        except Exception as e:
            problems, steps = ["does not open after h5clear -s: %s" % str(e).splitlines()[0][:100]], None
        record["problems"] += problems
        record["steps"] = steps
    record["files"] = len(files)
    if record["problems"] and a.keep:
        record["folder"] = folder
    else:
        shutil.rmtree(folder, ignore_errors=True)
    return record


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--vesk", default=os.path.join(ROOT, "build", "src", "vesk"))
    p.add_argument("--runs", type=int, default=40, help="runs of each kind")
    p.add_argument("--parallel", type=int, default=2, help="runs at once")
    p.add_argument("--threads", type=int, default=2, help="OMP_NUM_THREADS of each run")
    p.add_argument("--script", default=None)
    p.add_argument("--time-step", type=float, default=1e-3, help="the script's time step in s")
    p.add_argument("--kinds", default=",".join(KINDS))
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--keep", action="store_true", help="keep the folders of runs with problems")
    p.add_argument("--scratch", default=None)
    a = p.parse_args()
    a.vesk = os.path.abspath(a.vesk)
    a.script_text = open(a.script).read() if a.script else BLOCK
    a.scratch = a.scratch or tempfile.mkdtemp(prefix="kill_campaign_")
    os.makedirs(a.scratch, exist_ok=True)
    seed = a.seed if a.seed is not None else int(time.time())
    rng = random.Random(seed)
    env = dict(os.environ, OMP_NUM_THREADS=str(a.threads))

    # The uninterrupted run: its length sets the moments, its file the values.
    reference_folder = os.path.join(a.scratch, "reference")
    shutil.rmtree(reference_folder, ignore_errors=True)
    prepare(a.script_text, reference_folder)
    began = time.time()
    status = start(a.vesk, reference_folder, env).wait()
    length = time.time() - began
    files = result_files(reference_folder)
    if status != 0 or len(files) != 1:
        print("the uninterrupted run ended with status %d and %d result files" % (status, len(files)))
        return 2
    reference = files[0]
    with h5py.File(reference, "r") as f:
        reference_steps = int(f["Number_of_Time_Steps"][0])
    print("kill campaign: %s, seed %d, uninterrupted run %.2f s (%d steps and the start), %d runs of each of %s, "
          "%d at once, %d threads each" % (a.script or "the shaken block", seed, length, reference_steps - 1, a.runs,
                                           a.kinds, a.parallel, a.threads), flush=True)

    jobs = []
    for kind in a.kinds.split(","):
        for number in range(a.runs):
            jobs.append((kind, rng.uniform(0.0, length), number))
    rng.shuffle(jobs)
    records = []
    with concurrent.futures.ThreadPoolExecutor(a.parallel) as pool:
        futures = [pool.submit(one_run, a, kind, moment, reference, a.time_step, env, number)
                   for kind, moment, number in jobs]
        for future in concurrent.futures.as_completed(futures):
            records.append(future.result())

    print("%-13s %5s %8s %6s %7s %6s %9s %6s %9s %9s  %s" % ("kind", "runs", "finished", "early", "no file",
                                                              ".part", "left open", "whole", "failures", "steps",
                                                              "statuses"))
    failed = 0
    for kind in a.kinds.split(","):
        rs = [r for r in records if r["kind"] == kind]
        steps = [r["steps"] for r in rs if r["steps"] is not None]
        statuses = {}
        for r in rs:
            statuses[r["status"]] = statuses.get(r["status"], 0) + 1
        bad = [r for r in rs if r["problems"]]
        failed += len(bad)
        whole = sum(1 for r in rs if r["files"] and not r["problems"])
        print("%-13s %5d %8d %6d %7d %6d %9d %6d %9d %9s  %s" % (
            kind, len(rs), sum(r["ended-before"] for r in rs), sum(r["early"] for r in rs),
            sum(not r["file"] for r in rs),
            sum(r["parts"] for r in rs), sum(r["left-open"] for r in rs), whole, len(bad),
            "%d-%d" % (min(steps), max(steps)) if steps else "-",
            ", ".join("%s: %d" % kv for kv in sorted(statuses.items(), key=lambda kv: str(kv[0])))))
    gaps = [r["gap_ns"] for r in records if r["gap_ns"] is not None]
    if gaps:
        print("term-twice: the second kill() returned %.1f us after the first (median; largest %.1f us)"
              % (statistics.median(gaps) / 1000, max(gaps) / 1000))
    print("columns: finished = the run had completed its file when the signal came (no report of it); "
          "early = the run had printed nothing when the signal came (a stop signal then ends it by its default "
          "action, vesk's handlers not yet in place); no file = ended before the stage's file existed; "
          "left open = files marked open for writing (cleared with h5clear -s); whole = runs whose file read "
          "whole and agreed with the uninterrupted run; steps = Number_of_Time_Steps found")
    for r in sorted(records, key=lambda r: (r["kind"], r["number"])):
        if r["problems"]:
            print("FAIL %s at %.3f s: status %s: %s%s" % (r["kind"], r["moment"], r["status"], "; ".join(r["problems"]),
                                                         " (kept in %s)" % r["folder"] if "folder" in r else ""))
    if not a.keep:
        shutil.rmtree(a.scratch, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
