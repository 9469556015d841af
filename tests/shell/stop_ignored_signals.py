#!/usr/bin/env python3
"""stop_ignored_signals.py VESK WORKDIR

A hang-up, an interrupt or a quit that the run was started with ignored
stays ignored:
- under nohup, on a terminal that then closes (the hang-up reaches the run):
  the run goes on, its output in nohup.out;
- SIGHUP, SIGINT or SIGQUIT ignored by the one who started the run (as a
  shell script's background command has SIGINT and SIGQUIT ignored, and
  `trap '' INT` has its commands start so): the signal sent later leaves the
  run going.
Each run then still ends for a request (SIGTERM) as any run does, with its
status. Beside them, the same signals not ignored end the run with theirs
(1, 2 and 3), its note and report in the run log."""
import glob
import os
import pty
import shutil
import signal
import subprocess
import sys
import time

VESK, WORK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
os.chdir(WORK)
# A loop far longer than the test waits (minutes), after a mark.
open("s.zuv", "w").write('print "busy loop starts";\ni = 0; while (i < 2000000000) { i += 1; };\nprint "done";\nbye;\n')
failed = []


def fail(label, text):
    print("FAIL: %s: %s" % (label, text))
    failed.append(label)


def clean():
    for name in glob.glob("vesk_*.log") + glob.glob("nohup.out"):
        os.remove(name)


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_for(path, text, pid, seconds=120):
    end = time.time() + seconds
    while time.time() < end and alive(pid):
        try:
            if text in open(path, "rb").read():
                return True
        except OSError:
            pass
        time.sleep(0.02)
    return False


def ended(pid, seconds=25):
    """The exit status of the child pid, once it ends (killed and None past `seconds`)."""
    end = time.time() + seconds
    while time.time() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.02)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return None


def log_text():
    logs = glob.glob("vesk_*.log")
    return open(logs[0], encoding="utf-8", errors="replace").read() if len(logs) == 1 else ""


def check_going_on_then_stop(label, pid, signum):
    """The run is alive a second after the signal; a SIGTERM then ends it with 15."""
    time.sleep(1.0)
    if not alive(pid):
        status = ended(pid)
        fail(label, "the run ended after the signal it was started with ignored (status %s); the log ends %r"
             % (status, log_text().rstrip().split("\n")[-1:]))
        return
    os.kill(pid, signal.SIGTERM)
    status = ended(pid)
    if status != 15:
        fail(label, "the run did not end with status 15 at SIGTERM after it (status %s)" % status)
    text = log_text()
    if "Caught %s!" % signal.Signals(signum).name in text:
        fail(label, "the run log tells the ignored signal")
    if "Caught SIGTERM! Program ending.\n" not in text:
        fail(label, "the run log does not tell the end by SIGTERM")


# nohup on a terminal that closes.
label = "nohup, the terminal closed"
clean()
pid, master = pty.fork()
if pid == 0:
    os.environ["OMP_NUM_THREADS"] = "1"
    os.execvp("nohup", ["nohup", VESK, "-n", "-f", "s.zuv"])
if not wait_for("nohup.out", b"busy loop starts", pid):
    fail(label, "the run never started its loop")
    os.kill(pid, signal.SIGKILL)
else:
    os.close(master)  # the terminal goes: the hang-up reaches the run
    master = None
    check_going_on_then_stop(label, pid, signal.SIGHUP)
if master is not None:
    os.close(master)


def start(ignored):
    """The run, its console a file, started with the signals `ignored` ignored."""
    def setup():
        # (The test itself may have been started with them ignored.)
        for signum in (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            signal.signal(signum, signal.SIG_IGN if signum in ignored else signal.SIG_DFL)
    with open("console.txt", "wb") as out:
        p = subprocess.Popen([VESK, "-n", "-f", "s.zuv"], stdin=subprocess.DEVNULL, stdout=out,
                             stderr=subprocess.STDOUT, preexec_fn=setup,
                             env=dict(os.environ, OMP_NUM_THREADS="1"))
    return p.pid


for signum, status in ((signal.SIGHUP, 1), (signal.SIGINT, 2), (signal.SIGQUIT, 3)):
    name = signal.Signals(signum).name
    label = "%s ignored at the start" % name
    clean()
    pid = start([signum])
    if not wait_for("console.txt", b"busy loop starts", pid):
        fail(label, "the run never started its loop")
        os.kill(pid, signal.SIGKILL)
        ended(pid)
        continue
    os.kill(pid, signum)
    check_going_on_then_stop(label, pid, signum)

    label = "%s not ignored" % name
    clean()
    pid = start([])
    if not wait_for("console.txt", b"busy loop starts", pid):
        fail(label, "the run never started its loop")
        os.kill(pid, signal.SIGKILL)
        ended(pid)
        continue
    os.kill(pid, signum)
    got = ended(pid)
    if got != status:
        fail(label, "status %s, expected %d" % (got, status))
    text = log_text()
    if ("Note of the request to end the run, printed as it came: %s received" % name) not in text or \
            ("Caught %s! Program ending.\n" % name) not in text:
        fail(label, "the run log lacks the note or the report of %s" % name)

sys.exit(1 if failed else 0)
