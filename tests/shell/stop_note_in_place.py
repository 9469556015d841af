#!/usr/bin/env python3
"""stop_note_in_place.py VESK WORKDIR

A run printing numbered lines (print "n"; print i;) on a console read fully
(a pipe, a terminal) is asked to end at moments spread over its printing.
The request's note stands on a line of its own on the console as in the run
log, at the same place of the run's output: the console's copy is the run
log from its start, but for the lead the log gives the note and the banner's
run-time user and system, which reach the console alone. The log's numbers
run from 0 with no gap up to the note; the run ends with the signal's
status. A request while a line is half printed (the prompt of a run that
waits for the terminal) gets the note at the start of the next line, on the
console and in the run log."""
import glob
import os
import pty
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import threading
import time

VESK, WORK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
SCRIPT = 'i = 0; while (i < 100000000) { print "n"; print i; i += 1; };\nbye;\n'
LEAD = "Note of the request to end the run, printed as it came: "
rng = random.Random(173)
failed = 0

for k in range(12):
    kind = ("pipe", "terminal")[k % 2]
    sig = (signal.SIGTERM, signal.SIGINT)[k // 2 % 2]
    at = rng.uniform(0.3, 1.5)
    folder = os.path.join(WORK, "run%02d" % k)
    os.makedirs(folder)
    open(os.path.join(folder, "p.zuv"), "w").write(SCRIPT)
    if kind == "terminal":
        reader, child = pty.openpty()
    else:
        reader, child = os.pipe()
    # SIGINT as a terminal gives it (a run started with it ignored keeps it
    # ignored, and this test may have been started so).
    p = subprocess.Popen([VESK, "-n", "-f", "p.zuv"], cwd=folder, stdout=child, stderr=child,
                         stdin=subprocess.DEVNULL, env=dict(os.environ, OMP_NUM_THREADS="1"),
                         preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    os.close(child)
    got = bytearray()
    done = threading.Event()

    def read_all():
        while True:
            if not select.select([reader], [], [], 0.05)[0]:
                if done.is_set():
                    return
                continue
            try:
                chunk = os.read(reader, 65536)
            except OSError:
                return
            if not chunk:
                return
            got.extend(chunk)

    thread = threading.Thread(target=read_all)
    thread.start()
    time.sleep(at)
    p.send_signal(sig)
    try:
        status = p.wait(25)
    except subprocess.TimeoutExpired:
        p.kill()
        status = p.wait()
    done.set()
    thread.join()
    os.close(reader)

    problems = []
    if status != sig:
        problems.append("status %d, expected %d" % (status, sig))
    logs = glob.glob(os.path.join(folder, "vesk_*.log"))
    log = open(logs[0], "rb").read().decode("utf-8", "replace") if len(logs) == 1 else ""
    lines = log.split("\n")
    notes = [n for n, l in enumerate(lines) if l.startswith(LEAD + signal.Signals(sig).name + " received: ")]
    if len(notes) != 1:
        problems.append("%d notes in the run log, each at the start of a line" % len(notes))
    else:
        numbers = []
        for n in range(1, notes[0]):
            m = re.fullmatch(r"i = (\d+) \[\]", lines[n])
            if m and lines[n - 1] == "n":
                numbers.append(int(m.group(1)))
        if not numbers or numbers[0] != 0 or numbers != list(range(len(numbers))):
            problems.append("the log's numbers before the note do not run from 0 without a gap")
    console = got.decode("utf-8", "replace").replace("\r\n", "\n")
    console = re.sub(r"(Runtime (User      |Sysinfo   ): )[^\n]*\n", r"\1", console)
    note_at = console.find(signal.Signals(sig).name + " received: ")
    if note_at <= 0 or console[note_at - 1] != "\n":
        problems.append("the console's note does not stand at the start of a line")
    if not log.replace(LEAD, "").startswith(console):
        told = log.replace(LEAD, "")
        at_byte = next((j for j in range(min(len(console), len(told))) if console[j] != told[j]),
                       min(len(console), len(told)))
        problems.append("the console's copy is not the start of the run log from byte %d: console %r, log %r" % (
            at_byte, console[at_byte - 40:at_byte + 40], told[at_byte - 40:at_byte + 40]))
    print("%2d %-8s %-7s at %.2f s: status %d, console %d bytes%s" % (
        k, kind, signal.Signals(sig).name, at, status, len(console), "" if not problems else ": " + "; ".join(problems)))
    if problems:
        failed += 1
    else:
        shutil.rmtree(folder)

# A request while a line is half printed: the prompt of a run that waits for
# the terminal's input ("VESK> ", no line end yet; its input a pipe kept open
# and empty). The note begins a line of its own after it, on the console as
# in the run log.
for k, (kind, sig) in enumerate([("pipe", signal.SIGTERM), ("terminal", signal.SIGINT),
                                 ("terminal", signal.SIGTERM), ("pipe", signal.SIGINT)]):
    folder = os.path.join(WORK, "prompt%d" % k)
    os.makedirs(folder)
    if kind == "terminal":
        reader, child = pty.openpty()
    else:
        reader, child = os.pipe()
    given, keep = os.pipe()
    p = subprocess.Popen([VESK], cwd=folder, stdout=child, stderr=child, stdin=given,
                         env=dict(os.environ, OMP_NUM_THREADS="1"),
                         preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    os.close(child)
    os.close(given)
    got = bytearray()
    problems = []
    # Until the prompt stands on the console, the run waiting after it.
    deadline = time.time() + 60
    while b"VESK> " not in got and time.time() < deadline and p.poll() is None:
        if select.select([reader], [], [], 0.05)[0]:
            try:
                got.extend(os.read(reader, 65536))
            except OSError:
                break
    if b"VESK> " not in got:
        problems.append("no prompt on the console")
    time.sleep(0.3)
    p.send_signal(sig)
    try:
        status = p.wait(25)
    except subprocess.TimeoutExpired:
        p.kill()
        status = p.wait()
    while select.select([reader], [], [], 0.2)[0]:
        try:
            chunk = os.read(reader, 65536)
        except OSError:
            break
        if not chunk:
            break
        got.extend(chunk)
    os.close(reader)
    os.close(keep)
    name = signal.Signals(sig).name
    if status != sig:
        problems.append("status %d, expected %d" % (status, sig))
    logs = glob.glob(os.path.join(folder, "vesk_*.log"))
    log = open(logs[0], "rb").read().decode("utf-8", "replace") if len(logs) == 1 else ""
    console = got.decode("utf-8", "replace").replace("\r\n", "\n")
    note = name + " received: "
    if not re.search(r"(^|\n)VESK> \n" + re.escape(LEAD + note), log):
        problems.append("the run log's note does not begin the line after the prompt: %r" % log[-700:-300])
    if not re.search(r"(^|\n)VESK> \n" + re.escape(note), console):
        problems.append("the console's note does not begin the line after the prompt: %r" % console[-700:-300])
    print("prompt %d %-8s %-7s: status %d%s" % (k, kind, name, status, "" if not problems else ": " + "; ".join(problems)))
    if problems:
        failed += 1
    else:
        shutil.rmtree(folder)
print("%d runs with a problem" % failed)
sys.exit(1 if failed else 0)
