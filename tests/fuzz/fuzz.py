#!/usr/bin/env python3
"""Token-mutation fuzzing of vesk scripts.

Takes the example scripts and the script tests as seeds, mutates their tokens
(delete, repeat, swap, replace by another token of the corpus, replace a
number by an edge value, cut the script short), runs each mutant with
`vesk -n -f` in a scratch folder of its own under a time limit, and sorts the
outcome: a crash (a fatal signal, caught by vesk or not), a sanitizer report,
an allocation beyond what a run may take (out-of-memory), a hang (the time limit ran out; a mutant that has a while loop may simply
loop for ever, one still stepping through an analysis was asked for that
many steps: those two are counted apart), or a plain run (whatever its exit status: a refused script is
fine). Every finding is kept with its script and output under OUT/findings.

usage: fuzz.py --vesk BUILD/src/vesk --out DIR [--seconds N] [--jobs N]
               [--runs N] [--seed N] [--timeout S]
Prints the figures at the end and exits 1 when there was a crash, a
sanitizer report or a hang outside a loop.
"""

import argparse
import glob
import hashlib
import concurrent.futures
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
        out.append((os.path.basename(f), tokens(text)))
    return out


OUT_OF_MEMORY_MARKS = ("allocator is out of memory", "allocation-size-too-big", "exceeds maximum supported size",
                       "rss-limit-exceeded", "std::bad_alloc")


def classify(status, output, timed_out, script):
    # An allocation larger than the run may take (a huge tag or count): the
    # sanitizer reports it where the release build would throw bad_alloc.
    if any(m in output for m in OUT_OF_MEMORY_MARKS):
        return "out-of-memory"
    if any(m in output for m in SANITIZER_MARKS):
        return "sanitizer"
    if status is not None and status < 0 and -status not in (signal.SIGKILL,):
        return "crash"
    if any(m in output for m in CRASH_MARKS):
        return "crash"
    if timed_out:
        if re.search(r"\bwhile\b", script):
            return "hang-in-loop"
        # A run still stepping when time ran out was asked for that many
        # steps (say 1e308): the script's own unbounded work. A material-point
        # test prints its header, then steps silently or line by line.
        tail = output[-4000:]
        if re.search(r"Analysis: \[|Analysis Start|Transient Analysis|Static Analysis|iteration"
                     r"|Constitutive Testing|Test condition|Step = ", tail):
            return "long-run"
        return "hang"
    return "ok"


def signature(outcome, output):
    lines = [l for l in output.splitlines() if any(m in l for m in SANITIZER_MARKS + CRASH_MARKS)]
    frames = re.findall(r"#\d+ 0x[0-9a-f]+ in (\S+)", output)[:4]
    text = outcome + "|" + "|".join(lines[:1]) + "|" + "|".join(frames)
    text = re.sub(r"0x[0-9a-f]+", "ADDR", text)
    return hashlib.sha1(text.encode()).hexdigest()[:10]


def run_one(args):
    vesk, out, number, seed_name, script, timeout = args
    work = os.path.join(out, "work", str(os.getpid()))
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(os.path.join(ROOT, "tests", "scripts", "fixtures"), work)
    for extra in glob.glob(os.path.join(ROOT, "examples", "*")):
        if os.path.isdir(extra):
            shutil.copytree(extra, os.path.join(work, os.path.basename(extra)), dirs_exist_ok=True)
    name = "mutant.zuv"
    with open(os.path.join(work, name), "w", encoding="utf-8") as h:
        h.write(script)
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:allocator_may_return_null=1:hard_rss_limit_mb=3000:"
                                   "max_allocation_size_mb=3000:handle_segv=1:abort_on_error=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    timed_out = False
    try:
        proc = subprocess.run(
            ["bash", "-c", 'ulimit -f 204800; exec "$0" -n -f mutant.zuv', vesk],
            cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            timeout=timeout)
        status, output = proc.returncode, proc.stdout.decode(errors="replace")
    except subprocess.TimeoutExpired as e:
        timed_out, status = True, None
        output = (e.stdout or b"").decode(errors="replace")
    outcome = classify(status, output, timed_out, script)
    sig = ""
    if outcome != "ok":
        sig = signature(outcome, output)
        keep = os.path.join(out, "findings", outcome, sig)
        os.makedirs(keep, exist_ok=True)
        if not os.path.exists(os.path.join(keep, "script.zuv")):
            shutil.copy(os.path.join(work, name), os.path.join(keep, "script.zuv"))
            with open(os.path.join(keep, "output.txt"), "w") as h:
                h.write("seed: %s\nstatus: %s\n\n" % (seed_name, status) + output[-200000:])
    shutil.rmtree(work, ignore_errors=True)
    return outcome, sig


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--vesk", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--seconds", type=float, default=60.0)
    p.add_argument("--runs", type=int, default=0, help="stop after this many runs (0: only the time counts)")
    p.add_argument("--jobs", type=int, default=8)
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--timeout", type=float, default=20.0)
    a = p.parse_args()

    vesk = os.path.abspath(a.vesk)
    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    seed = a.seed if a.seed is not None else int(time.time())
    rng = random.Random(seed)
    corpus = seeds()
    pool = sorted({t for _, toks in corpus for t in toks if kind(t) not in ("space", "comment")})
    print("fuzz: %d seed scripts, %d distinct tokens, seed %d, %d processes, %.0f s, time limit %.0f s per run"
          % (len(corpus), len(pool), seed, a.jobs, a.seconds, a.timeout), flush=True)

    def job(n):
        name, toks = rng.choice(corpus)
        return (vesk, out, n, name, "".join(mutate(toks, pool, rng)), a.timeout)

    # At most two runs per process wait at a time, so the mutants are made as
    # they are needed; when time is up, the runs under way are let finish.
    counts, signatures = {}, {}
    start = time.time()
    submitted = 0
    with concurrent.futures.ProcessPoolExecutor(a.jobs) as executor:
        pending = set()
        while True:
            out_of_time = time.time() - start > a.seconds
            while not out_of_time and len(pending) < 2 * a.jobs and (a.runs == 0 or submitted < a.runs):
                pending.add(executor.submit(run_one, job(submitted)))
                submitted += 1
            if not pending:
                break
            done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                outcome, sig = future.result()
                counts[outcome] = counts.get(outcome, 0) + 1
                if sig:
                    signatures.setdefault(outcome, set()).add(sig)
                if sum(counts.values()) % 500 == 0:
                    print("fuzz: %d runs, %s" % (sum(counts.values()), counts), flush=True)
    total = sum(counts.values())
    elapsed = time.time() - start
    print("fuzz: %d runs in %.0f s (%.1f runs/s) on %d processes" % (total, elapsed, total / max(elapsed, 1e-9),
                                                                     a.jobs))
    for outcome in ("ok", "crash", "sanitizer", "out-of-memory", "hang", "hang-in-loop", "long-run"):
        print("  %-13s %6d runs, %d distinct" % (outcome, counts.get(outcome, 0), len(signatures.get(outcome, ()))))
    print("findings, one folder each: %s" % os.path.join(out, "findings"))
    bad = sum(counts.get(k, 0) for k in ("crash", "sanitizer", "out-of-memory", "hang"))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
