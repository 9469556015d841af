#!/usr/bin/python3
"""Kills a script's run at its writes into HDF5 files, one write a run, and
reads what each run left.

The preloaded library of the test torn_writes (build/tests/libvesk_torn_write.so)
counts the writes vesk makes into files whose names hold ".h5" (result files,
and the DRM files some scripts add to), then, one run for each write chosen,
kills the run at it: in the middle of a write that spans a 4 KiB page
boundary (at its first boundary, as the kernel may stop a write on a fatal
signal), before it otherwise. After each kill, once the guard of the file has
finished, every HDF5 file the run wrote or changed must read whole (with
build/tests/vesk_finite_check --whole), after "h5clear -s" where it was left
marked open for writing.

usage (from the project's top folder):
  /usr/bin/python3 bench/output/torn_campaign.py --vesk build/src/vesk
      --tear build/tests/libvesk_torn_write.so --checker build/tests/vesk_finite_check
      --script examples/frame_on_soil.zuv [--runs 150] [--parallel 4]
The script (a path from the project's top folder) runs in a folder that
holds a copy of examples/, as the examples are run. With
more writes than --runs, the writes are taken at equal strides. Prints the
count of writes, of files checked and of those that did not read whole, and
every failure; exit status 1 when one did not read whole.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The wait for the guards of a killed run, as the kill campaign beside this waits.
from kill_campaign import wait_for_guards

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def hdf5_files(folder, since):
    found = []
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            if ".h5" not in name or name.endswith(".part") or os.path.getmtime(path) < since:
                continue
            with open(path, "rb") as f:
                if f.read(8) == b"\x89HDF\r\n\x1a\n":
                    found.append(path)
    return sorted(found)


def run(a, folder, at):
    env = dict(os.environ, OMP_NUM_THREADS="1", LD_PRELOAD=os.path.abspath(a.tear))
    if at is None:
        env["VESK_TEAR_COUNT"] = os.path.join(folder, "tear_count")
    else:
        env["VESK_TEAR_AT"], env["VESK_TEAR_PAGE"] = str(at), "1"
    started = time.time() - 1
    proc = subprocess.run([os.path.abspath(a.vesk), "-n", "-f", a.script], cwd=folder, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return proc.returncode, started


def check(a, at):
    folder = tempfile.mkdtemp(prefix="torn_", dir=a.scratch)
    try:
        shutil.copytree(os.path.join(ROOT, "examples"), os.path.join(folder, "examples"))
        status, started = run(a, folder, at)
        problems = []
        if not wait_for_guards(folder):
            problems.append("a guard still holds a file a minute after the kill")
        files = hdf5_files(folder, started)
        for path in files:
            out = subprocess.run([a.checker, "--whole", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if out.returncode == 2:
                subprocess.run(["h5clear", "-s", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                out = subprocess.run([a.checker, "--whole", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            # 2: a dataset does not read whole; below 0: the reader crashed on the file.
            if out.returncode == 2 or out.returncode < 0:
                said = out.stdout.decode(errors="replace").strip().splitlines() or [
                    "the reader ended by signal %d" % -out.returncode if out.returncode < 0 else "it does not open"]
                problems.append("%s: %s" % (os.path.relpath(path, folder), said[-1][:120]))
        return at, status, len(files), problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vesk", default=os.path.join(ROOT, "build", "src", "vesk"))
    p.add_argument("--tear", default=os.path.join(ROOT, "build", "tests", "libvesk_torn_write.so"))
    p.add_argument("--checker", default=os.path.join(ROOT, "build", "tests", "vesk_finite_check"))
    p.add_argument("--script", required=True)
    p.add_argument("--runs", type=int, default=150)
    p.add_argument("--parallel", type=int, default=4)
    p.add_argument("--scratch", default=None)
    a = p.parse_args()
    folder = tempfile.mkdtemp(prefix="torn_count_", dir=a.scratch)
    shutil.copytree(os.path.join(ROOT, "examples"), os.path.join(folder, "examples"))
    status, _ = run(a, folder, None)
    with open(os.path.join(folder, "tear_count")) as f:
        writes = int(f.readline())
    shutil.rmtree(folder, ignore_errors=True)
    if status != 0:
        print("the uninterrupted run ended with status %d" % status)
        return 1
    stride = max(1, writes // a.runs)
    chosen = list(range(1, writes + 1, stride))
    failures, files = [], 0
    with concurrent.futures.ThreadPoolExecutor(a.parallel) as pool:
        for at, status, count, problems in pool.map(lambda k: check(a, k), chosen):
            files += count
            failures += ["killed at write %d (status %d): %s" % (at, status, p) for p in problems]
    print("%s: %d writes into HDF5 files; %d runs killed (every %d-th write), %d files checked, %d did not read whole"
          % (a.script, writes, len(chosen), stride, files, len(failures)))
    for f in failures:
        print("  " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
