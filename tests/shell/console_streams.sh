#!/usr/bin/env bash
# console_streams.sh VESK CONSOLE_LIBRARY WORKDIR
# What reaches the console and the run log in three cases the console
# streams must hold:
# - a request to end the run while the console has a little room left (a
#   pager that stopped): the console's copy is the start of what the run
#   printed, cut short, and nothing of the report after a piece it did not
#   take (the report's short lines would fit in the room that is left);
# - a run started with its standard output, error or both closed: its run
#   log reads as a normal run's, each line once;
# - a library (CONSOLE_LIBRARY, preloaded) that does to the C library's
#   standard output what a C program may: reopens it with freopen (the run
#   goes on, the library's line and the run's later lines go to the file it
#   named; the run log keeps the run's lines, not the library's, which reach
#   the console alone, here that file); silences it for a while and
#   restores it (dup, freopen, dup2: the file holds only what was printed
#   meanwhile, the console every later line); or looks at its descriptors
#   (1 and 2, a terminal where the run's console is one).
set -u
VESK="$1"
LIBRARY="$2"
WORK="$3"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python

# Two steps of a stage, its file open, a loop of some seconds, a line
# longer than the room left on the console, then two steps more.
held_block 'print "busy loop starts";' \
  'i = 0; while (i < 3000000) { i += 1; };' \
  "print \"a line longer than the console's room: $(printf 'x%.0s' $(seq 300)) end of that line\";" >held.zuv

# The console a pipe, read until the loop starts, then filled but for ROOM
# bytes; the request while the run is held writing its long line.
for room in 1 64 250; do
  rm -rf held_* vesk_*.log
  "$python" - "$VESK" "$room" <<'PY' || fail "room $room: the console's copy is not the start of the run's output"
import glob, os, signal, subprocess, sys, time
vesk, room = sys.argv[1], int(sys.argv[2])
r, w = os.pipe()
p = subprocess.Popen([vesk, "-n", "-f", "held.zuv"], stdout=w, stderr=w, stdin=subprocess.DEVNULL)
os.close(w)
got = b""
deadline = time.time() + 40
while b"busy loop starts\n" not in got and time.time() < deadline:
    got += os.read(r, 65536)
os.set_blocking(r, False)
try:
    while True:
        got += os.read(r, 65536)
except BlockingIOError:
    pass
own = os.open("/proc/self/fd/%d" % r, os.O_WRONLY | os.O_NONBLOCK)
size = __import__("fcntl").fcntl(r, 1032)  # F_GETPIPE_SZ
pages = size // 4096
for k in range(pages - 1):
    os.write(own, b"f" * 4095 + b"\n")
os.write(own, b"f" * (4096 - room - 1) + b"\n")
while "pipe_write" not in open("/proc/%d/wchan" % p.pid).read() and time.time() < deadline:
    if p.poll() is not None:
        break
    time.sleep(0.02)
if p.poll() is not None or time.time() >= deadline:
    p.kill()
    sys.exit("the run was never held in its write")
p.send_signal(signal.SIGTERM)
status = p.wait(20)
try:
    while True:
        b = os.read(r, 65536)
        if not b:
            break
        got += b
except BlockingIOError:
    pass
if status != signal.SIGTERM:
    sys.exit("status %d" % status)
after = got[got.index(b"busy loop starts\n") + len(b"busy loop starts\n"):]
after = b"\n".join(l for l in after.split(b"\n") if not (l and set(l) == {ord("f")}))
log = open(glob.glob("vesk_*.log")[0], "rb").read()
told = log[log.rindex(b"busy loop starts\n") + len(b"busy loop starts\n"):]
if b"Caught SIGTERM! Program ending.\n" not in told:
    sys.exit("the run log does not tell the end")
# The note of the request stands in the run log on a line of its own.
told = b"".join(l for l in told.splitlines(True) if not l.startswith(b"Note of the request"))
if not told.startswith(after):
    sys.exit("after the loop the console shows %r; the run printed %r" % (after[:200], told[:200]))
PY
done

# A run with its standard output, error or both closed, beside one with
# both on /dev/null: the same run log, but for the times and sizes.
shaken_block closed 3 2 UMFPack >closed.zuv
masked_log() { sed -e 's/[0-9][0-9.e+-]*/N/g' -e 's/\(Runtime\|Current Time\|Host\).*//' vesk_*.log; }
for how in reference stdout stderr both; do
  rm -rf closed_* vesk_*.log
  case $how in
    reference) "$VESK" -n -f closed.zuv >/dev/null 2>&1 ;;
    stdout) "$VESK" -n -f closed.zuv >&- 2>err.txt ;;
    stderr) "$VESK" -n -f closed.zuv 2>&- >out.txt ;;
    both) "$VESK" -n -f closed.zuv >&- 2>&- ;;
  esac
  status=$?
  [ "$status" = 0 ] || fail "$how closed: status $status"
  if [ "$how" = reference ]; then
    masked_log >reference.txt
    grep -q "Results written to closed_" reference.txt || fail "the reference run log has no result line"
  else
    masked_log >closed.txt
    cmp -s reference.txt closed.txt || { fail "$how closed: the run log is not a normal run's";
                                         diff reference.txt closed.txt | head -5; }
  fi
done

# A library that reopens stdout at a material-point test's first file.
cat >reopen.zuv <<'EOF'
model name "paths";
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 2.6e6*Pa poisson_ratio = 0.3;
simulate constitutive testing strain control pure shear use material No 1 confinement_strain = 0.001 strain_increment_size = 1e-4 maximum_strain = 1e-3 number_of_increment = 100;
print "the run's line after the test";
bye;
EOF
rm -rf vesk_*.log reopened.txt
LIBRARY_AT=stress.zuvoutput LIBRARY_DOES=reopen LIBRARY_TO="$PWD/reopened.txt" LD_PRELOAD="$LIBRARY" \
  "$VESK" -n -f reopen.zuv >console.txt 2>&1
status=$?
[ "$status" = 0 ] || { fail "a library's freopen of stdout: status $status"; grep -a "Caught\|freopen" console.txt | head -3; }
grep -q "freopen returned the stream" console.txt || fail "freopen did not return the stream it reopened"
for line in "printed after freopen" "the run's line after the test" "How polite! Bye, have a nice day!"; do
  grep -q "^$line\$" reopened.txt 2>/dev/null || fail "the reopened stdout does not hold \"$line\""
  grep -q "^$line\$" console.txt && fail "\"$line\" reached the console, not the file stdout was reopened on"
done
grep -q "^the run's line after the test\$" vesk_*.log || fail "the run log does not hold the run's line after freopen"
grep -q "printed after freopen" vesk_*.log && fail "the run log holds the library's own line"

# The same library silences stdout around one line and restores it.
rm -rf vesk_*.log redirected.txt
LIBRARY_AT=stress.zuvoutput LIBRARY_DOES=restore LIBRARY_TO="$PWD/redirected.txt" LD_PRELOAD="$LIBRARY" \
  "$VESK" -n -f reopen.zuv >console.txt 2>&1
status=$?
[ "$status" = 0 ] || fail "a library's redirect and restore of stdout: status $status"
grep -q "^fileno 1, dup a descriptor, freopen the stream, dup2 the descriptor\$" console.txt ||
  fail "the library's calls on stdout did not do what they do in a C program: $(grep -a "^fileno" console.txt)"
[ "$(cat redirected.txt 2>/dev/null)" = "printed while redirected" ] ||
  fail "the redirected file holds more or less than the line printed meanwhile: $(head -c 300 redirected.txt)"
for line in "printed after the restore" "stress = " "strain = " "***  Constitutive Testing Done!  *** " \
  "the run's line after the test" "How polite! Bye, have a nice day!"; do
  grep -qxF "$line" console.txt || fail "after the restore the console lacks \"$line\""
done
for line in "the run's line after the test" "How polite! Bye, have a nice day!"; do
  grep -qxF "$line" vesk_*.log || fail "after the restore the run log lacks \"$line\""
done

# What the library finds of stdout and stderr: descriptors 1 and 2, a
# terminal where the run's console is one (a pseudo-terminal here), not
# where it is a pipe.
rm -rf vesk_*.log
"$python" - "$VESK" "$LIBRARY" <<'PY' || fail "the C library's stdout and stderr are not the descriptors a C program has"
import os, pty, subprocess, sys
vesk, library = sys.argv[1:3]
env = dict(os.environ, LIBRARY_AT="stress.zuvoutput", LIBRARY_DOES="look", LD_PRELOAD=library)
problems = []
for kind, expected in (("a terminal", b"stdout: fileno 1, isatty 1; stderr: fileno 2, isatty 1"),
                       ("a pipe", b"stdout: fileno 1, isatty 0; stderr: fileno 2, isatty 0")):
    if kind == "a terminal":
        reader, child = pty.openpty()
    else:
        reader, child = os.pipe()
    p = subprocess.Popen([vesk, "-n", "-f", "reopen.zuv"], stdin=subprocess.DEVNULL, stdout=child, stderr=child,
                         env=env)
    os.close(child)
    got = b""
    while True:
        try:
            chunk = os.read(reader, 65536)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    os.close(reader)
    status = p.wait(60)
    if status != 0 or expected not in got:
        problems.append("%s: status %d, the library found %r" % (
            kind, status, [l for l in got.split(b"\n") if l.startswith(b"stdout:")]))
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PY
exit "$FAILED"
