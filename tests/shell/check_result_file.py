"""check_result_file.py [--reference REFERENCE] [--jobs N] FILE LABEL [FILE LABEL ...]

The result file of a shaken block (shaken_block.sh), however its run ended:
every dataset reads whole; the times and every time history hold at least
the steps that Number_of_Time_Steps counts. With REFERENCE (the file of the
same run uninterrupted, on this machine) those steps equal its steps; without,
each time is its step's (the first the state at t = 0, the steps 1 ms apart)
and the last step counted has a displacement. Each file is read in a process
of its own, N at a time (one by default). Prints each problem after the
file's LABEL; exit status 1 when there is one."""
import os
import sys

import h5py
import numpy

HISTORIES = ["Model/Nodes/Generalized_Displacements", "Model/Nodes/Generalized_Accelerations",
             "Model/Nodes/Support_Reactions", "Model/Elements/Gauss_Outputs"]


def check(f, reference, problems):
    def read(name, obj):
        if isinstance(obj, h5py.Dataset):
            try:
                obj[()]
            except Exception as e:
                problems.append("%s does not read whole: %s" % (name, str(e).splitlines()[0][:80]))
    f.visititems(read)
    n = int(f["Number_of_Time_Steps"][0])
    time = f["time"][()]
    if reference is not None:
        expected = reference["time"][:n]
        agree = len(time) >= n and numpy.array_equal(time[:n], expected)
    else:
        agree = len(time) >= n and numpy.allclose(time[:n], numpy.arange(n) * 1e-3, rtol=1e-6, atol=1e-9)
    if not agree:
        problems.append("the step count is %d, the times are %d, not all of them their step's" % (n, len(time)))
    for h in HISTORIES:
        if h not in f:
            continue
        if f[h].shape[1] < n:
            problems.append("%s has %d columns for a step count of %d" % (h, f[h].shape[1], n))
        elif reference is not None and n > 0:
            left, whole = f[h][:, :n], reference[h][:, :n]
            scale = max(float(numpy.abs(whole).max()), 1e-30)
            if not numpy.allclose(left, whole, rtol=1e-6, atol=1e-6 * scale):
                problems.append("%s differs from the uninterrupted run's in its %d steps counted" % (h, n))
    if reference is None and n > 1 and HISTORIES[0] in f and not numpy.any(f[HISTORIES[0]][:, n - 1]):
        problems.append("the last step counted has no displacement")


def check_file(path, label, reference_path):
    problems = []
    try:
        with h5py.File(path, "r") as f:
            if reference_path:
                with h5py.File(reference_path, "r") as reference:
                    check(f, reference, problems)
            else:
                check(f, None, problems)
    except Exception as e:
        problems.append("it does not read: %s" % str(e).splitlines()[0][:80])
    for p in problems:
        print(label + ": " + p)
    sys.stdout.flush()
    return not problems


def main():
    args = sys.argv[1:]
    reference = None
    jobs = 1
    while args[:1] in (["--reference"], ["--jobs"]):
        if args[0] == "--reference":
            reference = args[1]
        else:
            jobs = max(1, int(args[1]))
        args = args[2:]
    whole = True
    running = {}  # the readers at work: their labels by process

    def reap():
        nonlocal whole
        pid, status = os.wait()
        label = running.pop(pid)
        if os.WIFSIGNALED(status):
            print("%s: the reader crashed on it (signal %d)" % (label, os.WTERMSIG(status)))
            sys.stdout.flush()
        whole = whole and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0

    for k in range(0, len(args) - 1, 2):
        # Each file read in a process of its own: a reader that crashes on a
        # damaged file does not take the others with it.
        while len(running) >= jobs:
            reap()
        sys.stdout.flush()
        pid = os.fork()
        if pid == 0:
            os._exit(0 if check_file(args[k], args[k + 1], reference) else 1)
        running[pid] = args[k + 1]
    while running:
        reap()
    return 0 if whole else 1


if __name__ == "__main__":
    sys.exit(main())
