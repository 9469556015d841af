#!/usr/bin/env bash
# stop_console_kinds.sh VESK HELD_CALL_LIBRARY REFUSE_REOPEN_LIBRARY WORKDIR
# A request to end the run while the console takes nothing, for every kind
# of console: a pipe nobody reads, a terminal paused by Ctrl-S, a socket
# nobody reads, and a pipe the run cannot open again (another user's pipe
# or terminal, as under su or setpriv: REFUSE_REOPEN_LIBRARY, preloaded,
# refuses it), each with the request at a safe point (a long while loop,
# the console full), while the run's thread is held in a write to the
# console (a script that prints more than the console holds), and while it
# is held inside a factorisation (HELD_CALL_LIBRARY, preloaded) with the
# console full. The run ends with the signal's status, at once at the safe
# point, 2 s after the request (by its own clock) in the write or the call,
# at once at a second request from another process; the run log holds the
# request's note, on a line of its own where it came, and the report after
# it whole and in order; every result file is complete. Beside them, the
# text printed through the C library's streams (a library's own lines on
# stdout and stderr: HELD_CALL_PRINT has the held call print them), and the
# few texts the run prints to the console alone (a material-point test's
# argument lines, tensors and closing lines, the system's reason an include
# fails, the banner's run-time user and system) reach the console and not
# the run log, while the run's own lines and refusals reach both; a console
# that stops taking one of those holds no request either.
set -u
VESK="$1"
HELD="$2"
REFUSE="$3"
WORK="$4"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python

# Two steps of a stage, its file open, then a while loop of some 30 s, then
# two steps more.
held_block 'print "busy loop starts";' \
  'i = 0; while (i < 200000000) { i += 1; };' >safe.zuv
# Two steps, then more lines than any of the consoles holds.
held_block 'i = 0; while (i < 20000) { print "a line of console text to fill the console, number"; print i; i += 1; };' >write.zuv
# The first factorisation of a static stage, on a model that takes a large
# model's path.
held_factorisation >call.zuv
# A material-point test, whose lines after its title are printed through
# the C library's standard output, after a while loop of a second or two.
cat >clib.zuv <<'EOF'
model name "paths";
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 2.6e6*Pa poisson_ratio = 0.3;
print "busy loop starts";
i = 0; while (i < 10000000) { i += 1; };
simulate constitutive testing strain control pure shear use material No 1 confinement_strain = 0.001 strain_increment_size = 1e-4 maximum_strain = 1e-3 number_of_increment = 100;
bye;
EOF
# An include of a file that cannot be read, after the same loop: the
# system's reason is the first text after the loop.
cat >include.zuv <<'EOF'
print "busy loop starts";
i = 0; while (i < 10000000) { i += 1; };
include "no_such_file.zuv";
bye;
EOF
# A stage whose solver's library prints lines of its own, then a line of
# the run's own and a statement refused.
{ shaken_block lib 2 1 UMFPack | grep -v "^bye;"
  echo 'print "a line of the run'"'"'s own";'
  echo 'add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;'
  echo 'bye;'; } >lib.zuv

"$python" - "$VESK" "$HELD" "$REFUSE" <<'PY'
import errno, fcntl, glob, os, re, signal, socket, subprocess, sys, time
import h5py

VESK, HELD, REFUSE = sys.argv[1:4]
MARK = b"busy loop starts"
failed = []


def fail(label, text):
    print("FAIL: %s: %s" % (label, text))
    failed.append(label)


def clean():
    for pattern in ("held_*", "paths_*", "vesk_*.log", "inside", "start", "*.zuvoutput", "console.txt"):
        for name in glob.glob(pattern):
            os.remove(name)


def fill_fd(fd):
    """Writes into the descriptor (opened without waiting) until it takes no more."""
    for size in (4096, 256, 16, 1):
        try:
            while True:
                os.write(fd, b"f" * (size - 1) + b"\n")
        except BlockingIOError:
            pass


def fill_socket(s):
    for size in (4096, 256, 16, 1):
        try:
            while True:
                s.send(b"f" * (size - 1) + b"\n", socket.MSG_DONTWAIT)
        except (BlockingIOError, OSError):
            pass


class Console:
    """The run's standard output and error, of one kind, that nobody reads."""

    def __init__(self, kind):
        self.kind = kind
        self.keep = []
        if kind in ("pipe", "unreopenable"):
            self.reader, self.child = os.pipe()
            # A description of the pipe of the test's own, that never waits.
            self.filler = os.open("/proc/self/fd/%d" % self.child, os.O_WRONLY | os.O_NONBLOCK)
            self.keep = [self.reader, self.filler]
        elif kind == "socket":
            self.mine, self.its = socket.socketpair()
            self.reader, self.child = self.mine.fileno(), self.its.fileno()
        elif kind == "pty":
            self.reader, self.child = os.openpty()
            self.keep = [self.reader]

    def after_start(self):
        if self.kind == "socket":
            return
        os.close(self.child)

    def stop(self):
        """The console takes nothing from now on."""
        if self.kind in ("pipe", "unreopenable"):
            fill_fd(self.filler)
        elif self.kind == "socket":
            fill_socket(self.its)
        else:
            os.write(self.reader, b"\x13")  # Ctrl-S

    def read_until(self, mark, pid, seconds=120):
        got = b""
        end = time.time() + seconds
        os.set_blocking(self.reader, False)
        while mark not in got and time.time() < end:
            try:
                chunk = os.read(self.reader, 65536)
                if not chunk:
                    break
                got += chunk
            except BlockingIOError:
                if not alive(pid):
                    break
                time.sleep(0.01)
        return mark in got, got

    def drain(self):
        got = b""
        os.set_blocking(self.reader, False)
        try:
            while True:
                chunk = os.read(self.reader, 65536)
                if not chunk:
                    break
                got += chunk
        except (BlockingIOError, OSError):
            pass
        return got

    def close(self):
        for fd in self.keep:
            os.close(fd)
        if self.kind == "socket":
            self.mine.close()
            self.its.close()


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def in_console_write(pid):
    """Whether the run's thread waits in a write to its standard output or error."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return False
    return len(fields) > 1 and fields[0] == "1" and fields[1] in ("0x1", "0x2")


def held_in_write(pid, seconds=120):
    end = time.time() + seconds
    while time.time() < end and alive(pid):
        if in_console_write(pid):
            time.sleep(0.3)
            if in_console_write(pid):
                return True
        time.sleep(0.05)
    return False


def await_end(p, start, label):
    try:
        p.wait(25)
    except subprocess.TimeoutExpired:
        # The first run that does not end ends the test: each takes 25 s.
        fail(label, "still running 25 s after the request")
        p.kill()
        p.wait()
        sys.exit(1)
    took = time.time() - start
    print("%s: the run ended %.2f s after the request, status %d" % (label, took, p.returncode))
    if p.returncode != 15:
        fail(label, "status %d, expected 15" % p.returncode)
    if took >= 8:
        fail(label, "%.2f s, past the bound of 2 s" % took)
    return took


def check_log(label, moment, again, states):
    logs = glob.glob("vesk_*.log")
    if len(logs) != 1:
        return fail(label, "%d run logs" % len(logs))
    lines = open(logs[0], encoding="utf-8", errors="replace").read().split("\n")
    notes = [k for k, l in enumerate(lines)
             if l.startswith("Note of the request to end the run, printed as it came: SIGTERM received: ")]
    if len(notes) != 1:
        return fail(label, "%d notes of the request in the run log" % len(notes))
    report = [k for k, l in enumerate(lines) if l == "Caught SIGTERM! Program ending."]
    if len(report) != 1 or report[0] < notes[0]:
        return fail(label, "the signal's line is not once on a line of its own after the note")
    rest = lines[report[0] + 1:]
    if moment == "safe":
        if any(l.startswith("The run ends inside") for l in rest):
            fail(label, "a run at a safe point said it ended inside a call")
    else:
        what = ("a write to the console, which waits for the console to take its text" if moment == "write"
                else "the factorisation of the system of equations, which cannot be interrupted")
        why = "at the second request" if again else "2 s after the request"
        head = "The run ends inside %s, %s" % (what, why)
        if not rest or not rest[0].startswith(head):
            return fail(label, "no line '%s' after the signal line: %r" % (head, rest[:2]))
        if not again:
            told = re.search(r"\(([0-9.]+) s by the run's clock\)", rest[0])
            if not told or not 2.0 <= float(told.group(1)) < 2.5:
                fail(label, "the end came %s s after the request by the run's clock, not at 2 s"
                     % (told.group(1) if told else "(no time told)"))
    if states is not None:
        if "Results written to held_shake.h5.zuvoutput" not in rest:
            fail(label, "the stage's file is not said completed after the report")
        if any("a line of console text" in l or l.startswith("Transient Analysis") for l in rest):
            fail(label, "the run went on after the report")
        try:
            with h5py.File("held_shake.h5.zuvoutput", "r") as f:
                def read(name, obj):
                    if isinstance(obj, h5py.Dataset):
                        obj[()]
                f.visititems(read)
                steps = int(f["Number_of_Time_Steps"][0])
                if steps != states:
                    fail(label, "%d states in the result file, %d expected" % (steps, states))
        except Exception as e:
            fail(label, "the result file is not complete: %s" % e)
    if os.path.exists("Vesk_VERSION_INFO.txt"):
        fail(label, "the temporary version file is left")
    return lines


# The run log is what the console shows but for the texts of the console
# alone.
def console_alone(shown):
    """The console's text without the texts that reach the console alone."""
    text = re.sub(rb"(Runtime (User      |Sysinfo   ): )[^\n]*\n", rb"\1", shown)
    text = re.sub(rb"(?m)^(confine_strain|strain_incr|max_strain|number_of_incr) += -?[0-9]+\.[0-9]{6} \n", b"", text)
    text = re.sub(rb"(?m)^(stress|strain) = \n", b"", text)
    text = re.sub(rb"(?m)^[\[ ]( +-?[0-9]+\.[0-9]{8} \t){2} +-?[0-9]+\.[0-9]{8}\]? \n", b"", text)
    text = text.replace(b"***  Constitutive Testing Done!  *** \n", b"")
    text = re.sub(rb"(?m)^a library's line \((stdout|stderr)\)\n", b"", text)
    text = text.replace(b"Strain and stress are output to strain.zuvoutput and stress.zuvoutput, respectively.\n", b"")
    return text.replace(b"no_such_file.zuv: No such file or directory\n", b"")


def run_case(kind, moment, again=False):
    label = "%s, the request %s%s" % (
        {"pipe": "a pipe", "pty": "a terminal", "socket": "a socket",
         "unreopenable": "a pipe the run cannot open again"}[kind], {"safe": "at a safe point", "write": "in a write to it", "call": "inside a factorisation"}[moment],
        ", then a second one" if again else "")
    clean()
    console = Console(kind)
    env = dict(os.environ)
    env.pop("OMP_NUM_THREADS", None)
    preload = []
    if kind == "unreopenable":
        preload.append(REFUSE)
    if moment == "call":
        open("start", "w").close()
        preload.append(HELD)
        env.update(HELD_CALL_NAME="dpotrf_", HELD_CALL_TRIGGER=os.path.abspath("start"),
                   HELD_CALL_INSIDE=os.path.abspath("inside"))
    if preload:
        env["LD_PRELOAD"] = ":".join(preload)
    p = subprocess.Popen([VESK, "-n", "-f", moment + ".zuv"], stdin=subprocess.DEVNULL, stdout=console.child,
                         stderr=console.child, env=env)
    console.after_start()
    try:
        held = False
        if moment == "safe":
            # The line whole (its line end may be a write of its own, which
            # a terminal paused by Ctrl-S would hold) before the console stops;
            # a terminal shows a line end as CR LF.
            held, _ = console.read_until(MARK + (b"\r\n" if console.kind == "pty" else b"\n"), p.pid)
            console.stop()
            # The reader may see the line end before the run's write of it
            # has returned and been told done; on a loaded machine the run's
            # thread can wait that long to run again. The request comes once
            # the run has been out of any write to the console for a while.
            quiet_since = time.time()
            end = time.time() + 20
            while time.time() < end and alive(p.pid):
                if in_console_write(p.pid):
                    quiet_since = time.time()
                elif time.time() - quiet_since >= 0.5:
                    break
                time.sleep(0.05)
        elif moment == "write":
            held = held_in_write(p.pid)
        else:
            end = time.time() + 120
            while not os.path.exists("inside") and time.time() < end and alive(p.pid):
                # The console is read meanwhile: it takes nothing only from the call on.
                console.drain()
                time.sleep(0.05)
            held = os.path.exists("inside")
            console.stop()
        if not held or not alive(p.pid):
            fail(label, "the run was never held")
            p.kill()
            p.wait()
            return
        start = time.time()
        p.send_signal(signal.SIGTERM)
        if again:
            time.sleep(1.2)
            subprocess.run(["/bin/kill", "-TERM", str(p.pid)])
        await_end(p, start, label)
        lines = check_log(label, moment, again, {"safe": 3, "write": 3, "call": 1}[moment])
        # The console's copy: the start of the run log, cut short.
        if moment == "write" and kind != "pty" and lines:
            shown = console.drain()
            log = "\n".join(lines).encode()
            # (A socket holds some 200 of the run's writes, a pipe 64 KiB.)
            if len(shown) < 4000 or not log.startswith(console_alone(shown)[:-200]):
                fail(label, "the console's copy (%d bytes) is not the start of the run log" % len(shown))
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        console.close()


for kind in ("pipe", "pty", "socket", "unreopenable"):
    for moment in ("safe", "write", "call"):
        run_case(kind, moment)
run_case("socket", "write", again=True)
run_case("unreopenable", "call", again=True)

def run_to_file(script, env=None):
    clean()
    with open("console.txt", "wb") as out:
        status = subprocess.run([VESK, "-n", "-f", script], stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, env=env).returncode
    shown = open("console.txt", "rb").read()
    logs = glob.glob("vesk_*.log")
    return status, shown, open(logs[0], "rb").read() if len(logs) == 1 else b""


def check_console_alone(label, status, want_status, shown, log, alone, logged):
    if status != want_status:
        fail(label, "status %d, expected %d" % (status, want_status))
    for text in alone + logged:
        if text not in shown:
            fail(label, "the console lacks %r" % text)
    for text in alone:
        if text in log:
            fail(label, "the run log holds %r" % text)
    for text in logged:
        if text not in log:
            fail(label, "the run log lacks %r" % text)
    if console_alone(shown) != log:
        fail(label, "the run log (%d bytes) is not what the console shows (%d bytes) but for the texts of the "
             "console alone" % (len(log), len(shown)))


user = subprocess.run(["whoami"], capture_output=True).stdout
banner_alone = [b"Runtime User      : " + user]

label = "a material-point test, its console a file"
status, clib_shown, log = run_to_file("clib.zuv")
check_console_alone(label, status, 0, clib_shown, log,
                    banner_alone + [b"\nconfine_strain    = 0.001000 \n", b"\nstress = \n", b"\nstrain = \n",
                                    b"\n[      0.00000000 \t       0.00000000 \t       0.00000000 \n",
                                    b"***  Constitutive Testing Done!  *** \n",
                                    b"Strain and stress are output to strain.zuvoutput and stress.zuvoutput"],
                    [b"***  Constitutive Testing ***\n", b"Stress and Strain State before Constitutive Testing\n"])
# The run log holds the banner's labels alone, run on into the next line.
if b"\nRuntime User      : Runtime Sysinfo   : Current Time      : " not in log:
    fail(label, "the run log's banner lacks its run-time labels run on into the next line")

label = "an include of a missing file, its console a file"
status, include_shown, log = run_to_file("include.zuv")
check_console_alone(label, status, 1, include_shown, log, [b"\nno_such_file.zuv: No such file or directory\n"],
                    [b'Error: (include) could not include "no_such_file.zuv", named in "include.zuv" '
                     b'(No such file or directory): give the path'])

label = "a library's own lines on the C library's streams, its console a file"
env = dict(os.environ, LD_PRELOAD=HELD, HELD_CALL_NAME="dpotrf_", HELD_CALL_PRINT="a library's line",
           OMP_NUM_THREADS="1")
status, shown, log = run_to_file("lib.zuv", env)
check_console_alone(label, status, 1, shown, log,
                    [b"\na library's line (stdout)\n", b"\na library's line (stderr)\n"],
                    [b"\na line of the run's own\n", b"\nError: add node # 1: node 1 exists already",
                     b"\nResults written to lib_shake.h5.zuvoutput\n"])


def stop_at_console_alone(label, script, shown, text, before):
    """The run, its console a pipe that takes the run's text up to `text` (of
    the console alone, the first after the loop) and stops there: the request
    ends the run 2 s after it; the run log holds `before`, printed before it,
    and lacks `text`."""
    start_at = shown.index(MARK + b"\n") + len(MARK) + 1
    room = shown.index(text, start_at) - start_at
    clean()
    console = Console("pipe")
    p = subprocess.Popen([VESK, "-n", "-f", script], stdin=subprocess.DEVNULL, stdout=console.child,
                         stderr=console.child)
    console.after_start()
    try:
        seen, got = console.read_until(MARK + b"\n", p.pid)
        if not seen or not got.endswith(MARK + b"\n"):
            return fail(label, "the run's text up to its loop did not come as expected")
        # Full but for the bytes of the lines before it: the pipe's pages
        # full, the last one but for those bytes, which the run's next
        # small writes fill.
        pages = fcntl.fcntl(console.filler, 1032) // 4096  # F_GETPIPE_SZ
        for _ in range(pages - 1):
            os.write(console.filler, b"f" * 4095 + b"\n")
        os.write(console.filler, b"f" * (4096 - room - 1) + b"\n")
        if not held_in_write(p.pid):
            return fail(label, "the run was never held")
        start = time.time()
        p.send_signal(signal.SIGTERM)
        await_end(p, start, label)
        lines = check_log(label, "write", False, None)
        if lines:
            log = "\n".join(lines)
            if text.decode() in log:
                fail(label, "the run log holds the text the console stopped at")
            if before.decode() not in log:
                fail(label, "the run log lacks %r, printed before it" % before)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        console.close()


stop_at_console_alone("a console that stops at a material-point test's line", "clib.zuv", clib_shown,
                      b"confine_strain    = ", b"Test condition: Pure Shear with Strain Control")
stop_at_console_alone("a console that stops at the reason an include fails", "include.zuv", include_shown,
                      b"no_such_file.zuv: No such file or directory", MARK)

sys.exit(1 if failed else 0)
PY
