#!/usr/bin/env python3
"""Mutation fuzzing of vesk scripts and of the files they read.

Takes the example scripts and the script tests as seeds, mutates their tokens
(delete, repeat, swap, replace by another token of the corpus, replace a
number by an edge value, repeat a statement, cut the script short), and in
some runs feeds bytes that are not text or files cut short: NUL and other
bytes in the script, a script cut in the middle of a token, a data file the
script reads truncated, overwritten with random or binary bytes or emptied,
an include of a binary file. Each mutant runs with `vesk -n -f` in a scratch
folder of its own that holds the test fixtures and the examples with their
data files (laid out as in the source tree, so that the examples find them),
under a time limit and a file size limit. Each run is sorted into one class:

  refusal            it ended with a non-zero status (a refused or failed
                     script: fine)
  success            status 0, no failure message, every result finite
  non-finite         status 0, but a result file (HDF5 or text) it wrote holds
                     a NaN or an infinity
  failure-status-0   status 0, but it printed a failure ("Error...", "ERROR",
                     "Returning control to user!", an HDF5 error stack)
  unreadable-result  a file it wrote does not read whole: after status 0 as
                     it is, after any other end once "h5clear -s" has
                     cleared a mark of a file left open for writing
  crash              a fatal signal, whether vesk caught it or not
  sanitizer          a report of the address or undefined-behaviour sanitizer
  out-of-memory      an allocation beyond what one run may take (3 GB here),
                     which the sanitizer reports where the release build throws
  hang               the time limit ran out, and again with four times the
                     limit (a run only slow on a busy machine ends then)
  hang-in-loop, long-run   the time limit ran out in a script with a while
                     loop (in the script or in a file it includes), or while an analysis was still stepping (a mutant
                     asking for 1e308 steps): the script's own unbounded work

Every finding is kept once per signature under OUT/findings/<class>/<sig>/
with its script, the data file it corrupted (if any) and its output. With
--plain each seed first runs once unmutated; the examples among them must
succeed (one that cannot find its data files is reported).

usage: fuzz.py --vesk BUILD/src/vesk --out DIR [--checker BUILD/tests/vesk_finite_check]
               [--seconds N] [--runs N] [--jobs N] [--seed N] [--timeout S] [--plain]
Prints the figures at the end (also into OUT/summary.txt) and exits 1 when a
run crashed, drew a sanitizer report, failed with status 0, left a result
file that does not read whole or hung outside a loop.
"""

import argparse
import concurrent.futures
import glob
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

TOKEN = re.compile(
    r'(?P<comment>//[^\n]*)|(?P<string>L?"(?:[^"\\]|\\.)*")'
    r'|(?P<number>(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)'
    r'|(?P<word>[A-Za-z_][A-Za-z0-9_\-]*)|(?P<space>\s+)|(?P<punct>.)', re.S)

EDGE_NUMBERS = ["0", "-1", "1e308", "1e-308", "2147483647", "2147483648", "-2147483649", "4294967296",
                "1e30", "0.0", "7", "100000000", "3.5", "-0.0", "1e400"]

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "ERROR: UndefinedBehaviorSanitizer", "WARNING: AddressSanitizer")
CRASH_MARKS = ("Caught SIGSEGV", "Caught SIGABRT", "Caught SIGILL", "Caught SIGFPE", "terminate called",
               "Segmentation fault", "Aborted")
OUT_OF_MEMORY_MARKS = ("allocator is out of memory", "allocation-size-too-big", "exceeds maximum supported size",
                       "rss-limit-exceeded", "std::bad_alloc", "failed to allocate")
# What a failed statement or command prints: a run of it that ends with
# status 0 has let a failure pass.
FAILURE_LINE = re.compile(r"^\s*(Error|ERROR)\b.*$|^.*\bERROR\b.*$|^.*Returning control to user!.*$"
                          r"|^HDF5-DIAG: Error.*$", re.M)
NON_FINITE_WORD = re.compile(rb"(?<![A-Za-z_])[-+]?(nan|inf|infinity)(?![A-Za-z_])", re.I)

CLASSES = ("refusal", "success", "non-finite", "failure-status-0", "unreadable-result", "crash", "sanitizer",
           "out-of-memory", "hang", "hang-in-loop", "long-run")
FAILING = ("crash", "sanitizer", "failure-status-0", "unreadable-result", "hang")


def tokens(text):
    return [m.group(0) for m in TOKEN.finditer(text)]


def kind(tok):
    m = TOKEN.fullmatch(tok)
    return m.lastgroup if m else "punct"


def mutate(toks, pool, rng):
    toks = list(toks)
    solid = [i for i, t in enumerate(toks) if kind(t) not in ("space", "comment")]
    if not solid:
        return toks
    for _ in range(rng.randint(1, 4)):
        if not solid:
            break
        i = rng.choice(solid)
        op = rng.randrange(7)
        if op == 0:
            toks[i] = ""
        elif op == 1:
            toks[i] = toks[i] + " " + toks[i]
        elif op == 2:
            j = rng.choice(solid)
            toks[i], toks[j] = toks[j], toks[i]
        elif op == 3:
            toks[i] = rng.choice(pool)
        elif op == 4:
            numbers = [k for k in solid if kind(toks[k]) == "number"]
            toks[rng.choice(numbers) if numbers else i] = rng.choice(EDGE_NUMBERS)
        elif op == 5:
            toks[i] = toks[i] + " " + rng.choice(pool)
        else:
            # Repeat a whole statement (up to its ';'), or cut the script short.
            if rng.random() < 0.3:
                return toks[:i]
            end = next((k for k in range(i, len(toks)) if toks[k] == ";"), None)
            start = max([k for k in range(0, i) if toks[k] == ";"] or [-1]) + 1
            if end is not None:
                toks.insert(end + 1, "\n" + "".join(toks[start:end + 1]))
    return toks


def referenced_files(script, work):
    """The files of the work folder that the script names in its strings."""
    names = []
    for literal in re.findall(rb'"([^"\n]{1,200})"', script):
        name = literal.decode(errors="replace")
        if os.path.isfile(os.path.join(work, name)):
            names.append(name)
    return sorted(set(names))


def corrupt(script, work, rng):
    """Feeds bytes that are not text or files cut short; returns the new
    script and a description, with the corrupted data file's name (or None)."""
    op = rng.randrange(6)
    files = referenced_files(script, work)
    binaries = sorted(os.path.relpath(p, work) for p in glob.glob(os.path.join(work, "**", "*.h5"), recursive=True))
    if op <= 2 and files:
        name = rng.choice(files)
        path = os.path.join(work, name)
        with open(path, "rb") as h:
            data = h.read()
        how = rng.randrange(4)
        if how == 0:
            cut = rng.randrange(len(data) + 1)
            data, text = data[:cut], "cut to %d bytes" % cut
        elif how == 1:
            data = bytearray(data)
            for _ in range(rng.randint(1, 8)):
                if data:
                    data[rng.randrange(len(data))] = rng.randrange(256)
            data, text = bytes(data), "random bytes overwritten"
        elif how == 2:
            source = rng.choice(binaries) if binaries else None
            if source:
                with open(os.path.join(work, source), "rb") as h:
                    data = h.read()
            else:
                data = bytes(rng.randrange(256) for _ in range(64))
            text = "replaced by the bytes of %s" % (source or "random data")
        else:
            data, text = b"", "emptied"
        with open(path, "wb") as h:
            h.write(data)
        return script, "data file %s %s" % (name, text), name
    if op == 3 and binaries:
        # An include of a binary file.
        line = b'include "%s";\n' % rng.choice(binaries).encode()
        at = [m.end() for m in re.finditer(rb";\s*\n", script)] or [0]
        pos = rng.choice(at)
        return script[:pos] + line + script[pos:], "include of a binary file", None
    if op == 4:
        # Bytes that are not text in the script: NUL, 0xFF, control bytes.
        pos = rng.randrange(len(script) + 1)
        junk = bytes(rng.choice([0, 0xFF, 0xC3, 1, 0x7F, 0x80, rng.randrange(256)])
                     for _ in range(rng.randint(1, 4)))
        return script[:pos] + junk + script[pos:], "bytes %s at byte %d of the script" % (junk.hex(), pos), None
    # The script cut at any byte, in the middle of a token too.
    cut = rng.randrange(len(script) + 1)
    return script[:cut], "script cut at byte %d" % cut, None


def seeds():
    files = sorted(glob.glob(os.path.join(ROOT, "examples", "*.zuv")) +
                   glob.glob(os.path.join(ROOT, "tests", "scripts", "*.zuv")))
    out = []
    for f in files:
        with open(f, encoding="utf-8", errors="replace") as h:
            text = h.read()
        # Scripts that wait for a signal or need the terminal are no seeds.
        args = " ".join(re.findall(r"^// args:(.*)$", text, re.M))
        if "// signal:" in text or "// stdin:" in text or re.search(r"(^|\s)(-a|--debug-attach)\b", args):
            continue
        example = os.path.dirname(f).endswith("examples")
        # Examples run from the top folder, as a user runs them: examples/NAME.
        run_name = "examples/" + os.path.basename(f) if example else os.path.basename(f)
        # The failure messages a test that ends with status 0 expects.
        status = re.findall(r"^// status:\s*(\S+)", text, re.M)
        expected = () if status and status[0] != "0" else tuple(
            without_numbers(e.strip()) for e in re.findall(r"^// expect:(.*)$", text, re.M)
            if FAILURE_LINE.search(e.strip()))
        out.append((os.path.basename(f), tokens(text), example, run_name, expected))
    return out


def wait_for_guards(folder, bound=60.0):
    """Waits until no vesk_guard process holds a file below folder open."""
    prefix = os.path.realpath(folder) + "/"
    deadline = time.monotonic() + bound
    while time.monotonic() < deadline:
        guards = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/comm" % pid) as f:
                    if f.read().strip() == "vesk_guard":
                        guards.append(pid)
            except OSError:
                pass
        held = False
        for pid in guards:
            try:
                held = held or any(os.readlink("/proc/%s/fd/%s" % (pid, fd)).startswith(prefix)
                                   for fd in os.listdir("/proc/%s/fd" % pid))
            except OSError:
                pass
        if not held:
            return
        time.sleep(0.01)


def prepare_base(vesk, base, timeout):
    """The folder every run starts from: the script-test fixtures at its top,
    the examples (scripts and data) in examples/, and what earlier parts of a
    multi-part example leave for the later ones (NAME_1_... before
    NAME_2_...)."""
    shutil.rmtree(base, ignore_errors=True)
    shutil.copytree(os.path.join(ROOT, "tests", "scripts", "fixtures"), base)
    shutil.copytree(os.path.join(ROOT, "examples"), os.path.join(base, "examples"))
    parts = {}
    for f in sorted(glob.glob(os.path.join(base, "examples", "*.zuv"))):
        m = re.match(r"(.*)_(\d+)_[^/]*\.zuv$", os.path.basename(f))
        if m:
            parts.setdefault(m.group(1), []).append((int(m.group(2)), f))
    for stem, found in parts.items():
        for _, f in sorted(found)[:-1]:
            subprocess.run([vesk, "-n", "-f", os.path.relpath(f, base)], cwd=base, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
    for leftover in glob.glob(os.path.join(base, "vesk_*.log")) + glob.glob(os.path.join(base, "*.h5.zuvoutput")):
        os.remove(leftover)


def written_files(work, since):
    """Files the run wrote: new or changed since it started."""
    found = []
    for folder, _, names in os.walk(work):
        for name in names:
            path = os.path.join(folder, name)
            try:
                if os.path.getmtime(path) >= since:
                    found.append(path)
            except OSError:
                pass
    return found


def check_results(work, since, checker, fed=(), succeeded=True, tally=None):
    """'non-finite', 'unreadable-result' or '' for the files the run wrote,
    with the first problem found. The files the harness itself wrote into
    the folder just before the run (fed: the script and a corrupted data
    file, relative to work) are none of the run's results. Every HDF5 file
    must read whole, every dataset of it; after a run that succeeded its
    values must be finite too (so must the numbers of its text files) and the
    file must open as it is. A run that ended otherwise (refused, crashed,
    killed by the time limit) may leave a file marked as open for writing:
    it is cleared with "h5clear -s" first, as a user is told to, and must
    read whole then. A FILE.part holds a stage's file whose mesh never
    reached the disk: it is no result file. tally, a dict, counts the HDF5
    files checked ("files"), those cleared first ("cleared"), those that did
    not read whole ("unreadable") and the FILE.part left ("part")."""
    hdf5, text = [], []
    tally = {} if tally is None else tally
    fed = {os.path.normpath(os.path.join(work, f)) for f in fed}
    for path in written_files(work, since):
        name = os.path.basename(path)
        if name.startswith("vesk_") and name.endswith(".log") or name == "Vesk_VERSION_INFO.txt" or \
                os.path.normpath(path) in fed:
            continue
        with open(path, "rb") as h:
            head = h.read(8)
        if head == b"\x89HDF\r\n\x1a\n":
            if name.endswith(".part"):
                tally["part"] = tally.get("part", 0) + 1
            else:
                hdf5.append(path)
        elif name.endswith((".txt", ".dat", ".csv", ".out")) and os.path.getsize(path) < 50_000_000:
            text.append(path)
    unreadable, non_finite = None, None
    for path in sorted(hdf5) if checker else ():
        status, detail = read_whole(checker, path, work)
        if status == 2 and not succeeded and detail.endswith("does not open"):
            subprocess.run(["h5clear", "-s", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=120)
            tally["cleared"] = tally.get("cleared", 0) + 1
            status, detail = read_whole(checker, path, work)
            detail = "after h5clear -s: " + detail
        tally["files"] = tally.get("files", 0) + 1
        if status == 2:
            tally["unreadable"] = tally.get("unreadable", 0) + 1
            unreadable = unreadable or detail
        elif status == 1:
            non_finite = non_finite or detail
    if unreadable:
        return "unreadable-result", unreadable
    if not succeeded:
        return "", ""
    if non_finite:
        return "non-finite", non_finite
    for path in text:
        with open(path, "rb") as h:
            m = NON_FINITE_WORD.search(h.read())
        if m:
            return "non-finite", "%s holds %s" % (os.path.relpath(path, work), m.group(0).decode())
    return "", ""


def read_whole(checker, path, work):
    """The checker's status for one HDF5 file read whole (0 finite, 1 a
    value not finite, 2 a dataset or the file does not read) and what it
    said."""
    proc = subprocess.run([checker, "--whole", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    return proc.returncode, proc.stdout.decode(errors="replace").strip().replace(work + "/", "")


def without_numbers(text):
    return re.sub(r"\d+(\.\d+)?(e[-+]?\d+)?", "N", text)


def first_failure(output, expected):
    """The first failure line of the output that the seed script, a test that
    ends with status 0, does not itself expect (its own `// expect:` lines,
    numbers aside): a message the test suite holds for part of a successful
    run is no failure let pass."""
    for m in FAILURE_LINE.finditer(output):
        line = without_numbers(m.group(0))
        if not any(e in line for e in expected):
            return m.group(0)
    return None


# The lines of the script that a syntax error is shown among ("line   12:
# ..."): they quote the script, whose comments may tell of a crash.
SCRIPT_LISTING = re.compile(r"^line +\d+: .*$", re.M)


def own_words(output):
    """The output without the script's lines that vesk shows around a syntax
    error: what the run itself said."""
    return SCRIPT_LISTING.sub("", output)


# An include statement's file, named from the folder vesk runs in.
INCLUDE = re.compile(rb'\binclude\s+"([^"\s]*)"')


def holds_loop(script, folder, depth=0, seen=None):
    """Whether a script, or a file it includes (recursively, as deep as vesk
    reads includes, each named from the folder vesk runs in), holds a while
    loop: a mutant may break the loop of a fixture it includes."""
    if re.search(rb"\bwhile\b", script):
        return True
    if folder is None or depth >= 64:
        return False
    seen = set() if seen is None else seen
    for name in INCLUDE.findall(script):
        path = os.path.realpath(os.path.join(folder, name.decode(errors="replace")))
        if path in seen or not os.path.isfile(path):
            continue
        seen.add(path)
        try:
            with open(path, "rb") as h:
                text = h.read(1 << 24)
        except OSError:
            continue
        if holds_loop(text, folder, depth + 1, seen):
            return True
    return False


def classify(status, output, timed_out, script, expected=(), folder=None):
    """The class of a run; `folder` is the one it ran in, from which the
    files its script includes are named."""
    said = own_words(output)
    # An allocation larger than the run may take (a huge tag or count): the
    # sanitizer reports it where the release build would throw bad_alloc.
    if any(m in said for m in OUT_OF_MEMORY_MARKS):
        return "out-of-memory"
    if any(m in said for m in SANITIZER_MARKS):
        return "sanitizer"
    if status is not None and status < 0 and -status not in (signal.SIGKILL,):
        return "crash"
    if any(m in said for m in CRASH_MARKS):
        return "crash"
    if timed_out:
        if holds_loop(script, folder):
            return "hang-in-loop"
        # A run still stepping when time ran out was asked for that many
        # steps (say 1e308): the script's own unbounded work. A material-point
        # test prints its header, then steps silently or line by line. A step
        # of a verbose model prints its matrices: tens of kB.
        tail = output[-50000:]
        if re.search(r"Analysis: \[|Analysis Start|Transient Analysis|Static Analysis|iteration"
                     r"|Constitutive Testing|Test condition|Step = ", tail):
            return "long-run"
        return "hang"
    if status != 0:
        return "refusal"
    if first_failure(output, expected) is not None:
        return "failure-status-0"
    return "success"


def signature(outcome, output, detail, expected=(), seed_name=""):
    if outcome == "failure-status-0":
        key = first_failure(output, expected)
    elif outcome in ("hang", "hang-in-loop", "long-run"):
        # A run stopped by the time limit says nothing of where it was but
        # what it printed last: kept per seed and last line.
        last = [l for l in output.splitlines() if l.strip()][-1:]
        key = seed_name + "|" + "".join(last)
    elif outcome in ("non-finite", "unreadable-result"):
        key = detail.splitlines()[0] if detail else ""
        key = re.sub(r" at entry \d+| holds \S+", "", key)
    else:
        lines = [l for l in own_words(output).splitlines() if any(m in l for m in SANITIZER_MARKS + CRASH_MARKS)]
        frames = re.findall(r"#\d+ 0x[0-9a-f]+ in (\S+)", output)[:4]
        key = "|".join(lines[:1]) + "|" + "|".join(frames)
    key = without_numbers(re.sub(r"0x[0-9a-f]+", "ADDR", key))
    return hashlib.sha1((outcome + "|" + key).encode()).hexdigest()[:10]


def run_one(args):
    try:
        return run_in_scratch_folder(args)
    except OSError as e:
        # The harness's own folder cannot be made or written (a full disk):
        # no finding of vesk.
        return "harness-error", str(e), args[3], False, {}


# A run that hangs by the time limit is run again, from the same files, with
# four times the limit: a run that was only slow on a machine busy with other
# work ends then, and is sorted by how it ended; a hang hangs again.
RETRY_FACTOR = 4


def run_in_scratch_folder(args):
    vesk, checker, out, seed_name, mutant, run_name, corruption, timeout, feed_seed, expected = args
    work = os.path.join(out, "work", str(os.getpid()))
    for limit in (timeout, RETRY_FACTOR * timeout):
        shutil.rmtree(work, ignore_errors=True)
        shutil.copytree(os.path.join(out, "base"), work)
        script, fed, fed_file = mutant, "", None
        if corruption:
            script, fed, fed_file = corrupt(mutant, work, random.Random(feed_seed))
        path = os.path.join(work, run_name)
        with open(path, "wb") as h:
            h.write(script)
        env = dict(os.environ)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0:allocator_may_return_null=1:hard_rss_limit_mb=3000:"
                                       "max_allocation_size_mb=3000:handle_segv=1:abort_on_error=0")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        timed_out = False
        started = time.time() - 1  # file times have a coarse grain on some file systems
        try:
            proc = subprocess.run(
                ["bash", "-c", 'ulimit -f 65536; exec "$0" -n -f "$1"', vesk, run_name],
                cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                timeout=limit)
            status, output = proc.returncode, proc.stdout.decode(errors="replace")
        except subprocess.TimeoutExpired as e:
            timed_out, status = True, None
            output = (e.stdout or b"").decode(errors="replace")
        outcome = classify(status, output, timed_out, script, expected, work)
        if outcome != "hang":
            break
    # Whatever the end, every file the run left reads whole (once the guard
    # of a file whose run was killed in a flush has completed it); a run that
    # failed otherwise keeps its class.
    wait_for_guards(work)
    tally = {}
    problem, detail = check_results(work, started, checker, [run_name] + ([fed_file] if fed_file else []),
                                    outcome == "success", tally)
    if problem and outcome not in FAILING:
        outcome = problem
    sig = ""
    if outcome not in ("success", "refusal"):
        sig = signature(outcome, output, detail, expected, seed_name)
        keep = os.path.join(out, "findings", outcome, sig)
        os.makedirs(keep, exist_ok=True)
        if not os.path.exists(os.path.join(keep, "script.zuv")):
            with open(os.path.join(keep, "script.zuv"), "wb") as h:
                h.write(script)
            if fed_file:
                shutil.copy(os.path.join(work, fed_file), os.path.join(keep, os.path.basename(fed_file)))
            with open(os.path.join(keep, "output.txt"), "w") as h:
                h.write("seed: %s\nrun as: vesk -n -f %s\nfed: %s\nstatus: %s\n%s\n\n" %
                        (seed_name, run_name, fed or "-", status, detail) + output[-200000:])
    shutil.rmtree(work, ignore_errors=True)
    return outcome, sig, seed_name, bool(fed), tally


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--vesk", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--checker", default=None, help="the result-file checker (vesk_finite_check)")
    p.add_argument("--seconds", type=float, default=60.0)
    p.add_argument("--runs", type=int, default=0, help="stop after this many runs (0: only the time counts)")
    p.add_argument("--jobs", type=int, default=8)
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--timeout", type=float, default=20.0)
    p.add_argument("--feed", type=float, default=0.25, help="share of runs fed bytes that are not text or cut files")
    p.add_argument("--plain", action="store_true", help="run every seed once unmutated first")
    a = p.parse_args()

    vesk = os.path.abspath(a.vesk)
    checker = os.path.abspath(a.checker) if a.checker else None
    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    seed = a.seed if a.seed is not None else int(time.time())
    rng = random.Random(seed)
    corpus = seeds()
    pool = sorted({t for _, toks, _, _, _ in corpus for t in toks if kind(t) not in ("space", "comment")})
    prepare_base(vesk, os.path.join(out, "base"), max(a.timeout, 60))
    print("fuzz: %d seed scripts, %d distinct tokens, seed %d, %d processes, %.0f s, time limit %.0f s per run"
          % (len(corpus), len(pool), seed, a.jobs, a.seconds, a.timeout), flush=True)

    plain = list(corpus) if a.plain else []

    def job(n):
        if n < len(plain):
            name, toks, example, run_name, expected = plain[n]
            # An example under the sanitizers can take minutes.
            return (vesk, checker, out, name, "".join(toks).encode(), run_name, False, 10 * a.timeout, 0, expected)
        name, toks, example, run_name, expected = rng.choice(corpus)
        script = "".join(mutate(toks, pool, rng)).encode()
        return (vesk, checker, out, name, script, run_name, rng.random() < a.feed, a.timeout, rng.randrange(1 << 30),
                expected)

    # At most two runs per process wait at a time, so the mutants are made as
    # they are needed; when time is up, the runs under way are let finish.
    counts, signatures, per_seed = {}, {}, {}
    plain_failures = []
    fed_runs = 0
    files = {}
    harness_errors = []
    start = time.time()
    submitted = 0
    with concurrent.futures.ProcessPoolExecutor(a.jobs) as executor:
        pending = {}
        while True:
            # Ten runs the harness could not set up end the campaign early.
            out_of_time = time.time() - start > a.seconds or len(harness_errors) >= 10
            while (not out_of_time or submitted < len(plain)) and len(pending) < 2 * a.jobs and \
                    (a.runs == 0 or submitted < a.runs + len(plain)):
                pending[executor.submit(run_one, job(submitted))] = submitted
                submitted += 1
            if not pending:
                break
            done, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                number = pending.pop(future)
                outcome, sig, seed_name, was_fed, tally = future.result()
                fed_runs += was_fed
                for k, v in tally.items():
                    files[k] = files.get(k, 0) + v
                if outcome == "harness-error":
                    harness_errors.append(sig)
                    continue
                counts[outcome] = counts.get(outcome, 0) + 1
                per_seed.setdefault(seed_name, {})
                per_seed[seed_name][outcome] = per_seed[seed_name].get(outcome, 0) + 1
                if sig:
                    signatures.setdefault(outcome, set()).add(sig)
                if number < len(plain) and plain[number][2] and outcome not in ("success", "long-run"):
                    plain_failures.append("%s: %s" % (seed_name, outcome))
                if sum(counts.values()) % 500 == 0:
                    print("fuzz: %d runs, %s" % (sum(counts.values()), counts), flush=True)
    total = sum(counts.values())
    elapsed = time.time() - start
    lines = ["fuzz: %d runs in %.0f s (%.1f runs/s) on %d processes, seed %d; %d plain, %d fed bytes that are "
             "not text or cut files" % (total, elapsed, total / max(elapsed, 1e-9), a.jobs, seed, len(plain), fed_runs)]
    for outcome in CLASSES:
        lines.append("  %-17s %6d runs, %d distinct" % (outcome, counts.get(outcome, 0),
                                                        len(signatures.get(outcome, ()))))
    lines.append("HDF5 files the runs wrote, each read whole: %d, of which %d left marked open for writing "
                 "(read after h5clear -s); %d did not read whole; FILE.part left: %d"
                 % (files.get("files", 0), files.get("cleared", 0), files.get("unreadable", 0), files.get("part", 0)))
    if a.plain:
        lines.append("examples that do not succeed as they are: %s" % (", ".join(plain_failures) or "none"))
    if harness_errors:
        lines.append("runs the harness could not set up: %d (%s)" % (len(harness_errors), harness_errors[0]))
    lines.append("seeds with findings (class: runs):")
    for name in sorted(per_seed):
        found = {k: v for k, v in per_seed[name].items() if k not in ("success", "refusal")}
        if found:
            lines.append("  %s: %s" % (name, ", ".join("%s %d" % kv for kv in sorted(found.items()))))
    lines.append("findings, one folder each: %s" % os.path.join(out, "findings"))
    print("\n".join(lines))
    with open(os.path.join(out, "summary.txt"), "w") as h:
        h.write("\n".join(lines) + "\n")
    bad = sum(counts.get(k, 0) for k in FAILING) + len(plain_failures) + len(harness_errors)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
