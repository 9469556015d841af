#!/usr/bin/env bash
# stop_library_writes.sh VESK CONSOLE_LIBRARY WORKDIR LATE_WATCHDOG_LIBRARY
# A request to end the run while a library (CONSOLE_LIBRARY, preloaded) is
# held in a write of its own to a console that takes nothing (a FIFO that
# stays open and that nobody reads), outside any call the program marks:
# straight to descriptor 1 or 2 (as a Fortran runtime's WRITE does), or
# through the C library's stdout or stderr (a library's printf). The
# library writes at a material-point test's first file, between the two
# steps of a stage before it (its result file open) and two after. One
# request ends the run within the bound as one held in the program's own
# write does: the thread is let go 2 s after the request, and the run ends
# at its next safe point with the signal's status, its report in the run
# log and its result file completed; a second request from another process
# a second or more later ends it so at once, not as a crash does. The same
# where the library writes to a duplicate of the descriptor. Beside
# them, standard output a file and standard error the FIFO: the file gets
# the run's later lines whole; and runs started with SIGURG blocked or
# ignored (a mask or a disposition the starter passes on), which the let-go
# must reach all the same. And a library's thread that blocks every signal,
# held in its write to a FIFO or a terminal nobody reads (descriptor 1 or
# 2, or a duplicate of its own, which a let-go puts on /dev/null while the
# write stays held on the FIFO) while the run's thread waits for it (joins
# it): no signal lets it go, and the run ends
# inside that wait 2 s after the request (at once at a second request), its
# result file completed, with the signal's status.
set -u
VESK="$1"
LIBRARY="$2"
LATE="$4"
WORK="$3"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python

held_block 'add material No 2 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 2.6e6*Pa poisson_ratio = 0.3;' \
  'simulate constitutive testing strain control pure shear use material No 2 confinement_strain = 0.001 strain_increment_size = 1e-4 maximum_strain = 1e-3 number_of_increment = 2;' \
  'print "after the test";' >held.zuv

# run_case DOES FD SPLIT AGAIN [HOW]: the library does DOES ("write" or
# "printf") to descriptor FD; SPLIT "split": standard output a file,
# standard error the FIFO (else both the FIFO); AGAIN "again": a second
# request from another process 1.2 s after the first; HOW "urg-block" or
# "urg-ignore": the run started with SIGURG so; "dup": the library writes to
# a duplicate of FD of its own; "thread": from a thread of its own that
# blocks every signal, joined by the run's thread; "thread-dup": so, to a
# duplicate of FD of its own (a let-go puts it on /dev/null, while the write
# stays held on the FIFO); "thread-late": so, at 4 threads, the watchdog
# made late (LATE_WATCHDOG_LIBRARY, preloaded beside) and a second request
# from another process past the bound, before the watchdog's first look;
# "thread-pty": so, the console a terminal nobody reads.
run_case() {
  local does="$1" fd="$2" split="$3" again="$4" how="${5:-}" label pid start log vesk_pid preload="$LIBRARY" threads=1
  label="a library's $does to descriptor $fd"
  local started=(env)
  case "$how" in
    dup) label+=" through a duplicate of its own" started=(env LIBRARY_DUP=1) ;;
    urg-block) label+=", SIGURG blocked at the start" started=(env --block-signal=URG) ;;
    urg-ignore) label+=", SIGURG ignored at the start" started=(env --ignore-signal=URG) ;;
    thread) label+=" from a thread that blocks every signal" started=(env LIBRARY_THREAD=1) ;;
    thread-dup) label+=" through a duplicate of its own, from a thread that blocks every signal"
      started=(env LIBRARY_THREAD=1 LIBRARY_DUP=1) ;;
    thread-late) label+=" from a thread that blocks every signal, at 4 threads, the watchdog late"
      started=(env LIBRARY_THREAD=1 LATE_WATCHDOG_FLAG="$PWD/late.flag") preload="$LIBRARY $LATE" threads=4 ;;
    thread-pty) label+=" from a thread that blocks every signal, to a terminal" started=(env LIBRARY_THREAD=1) ;;
  esac
  label+="${split:+ (standard output a file)}${again:+, then a second request}"
  rm -rf held_* paths_* vesk_*.log console.fifo out.txt *.zuvoutput vesk.pid late.flag
  mkfifo console.fifo
  # The console: the FIFO held open here, read by nobody.
  exec 3<>console.fifo
  if [ "$how" = thread-pty ]; then
    # A terminal whose other side nobody reads, held open until the run ends.
    "$python" - "${started[@]}" LIBRARY_AT=stress.zuvoutput LIBRARY_DOES="$does" LIBRARY_FD="$fd" \
      LD_PRELOAD="$preload" OMP_NUM_THREADS=$threads "$VESK" -n -f held.zuv 3<&- <<'PY' &
import os, subprocess, sys
reader, terminal = os.openpty()
run = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=terminal, stderr=terminal)
os.close(terminal)
open("vesk.pid", "w").write("%d\n" % run.pid)
status = run.wait()
sys.exit(status if status >= 0 else 128 - status)
PY
  elif [ -n "$split" ]; then
    "${started[@]}" LIBRARY_AT=stress.zuvoutput LIBRARY_DOES="$does" LIBRARY_FD="$fd" LD_PRELOAD="$preload" \
      OMP_NUM_THREADS=$threads "$VESK" -n -f held.zuv >out.txt 2>console.fifo 3<&- &
  else
    "${started[@]}" LIBRARY_AT=stress.zuvoutput LIBRARY_DOES="$does" LIBRARY_FD="$fd" LD_PRELOAD="$preload" \
      OMP_NUM_THREADS=$threads "$VESK" -n -f held.zuv >console.fifo 2>&1 3<&- &
  fi
  pid=$!
  vesk_pid=$pid
  local deadline=$((SECONDS + 120))
  if [ "$how" = thread-pty ]; then
    while [ ! -s vesk.pid ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
    vesk_pid=$(cat vesk.pid 2>/dev/null)
  fi
  # Held: one of the run's threads waits in a write to the FIFO, or to the
  # terminal (descriptor 1 or 2).
  local look=(wchan pipe_write)
  [ "$how" = thread-pty ] && look=(syscall "^1 0x$fd ")
  while ! grep -q -E "${look[1]}" /proc/"$vesk_pid"/task/*/"${look[0]}" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] &&
    kill -0 "$pid" 2>/dev/null; do
    sleep 0.05
  done
  if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    fail "$label: the run was never held"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    exec 3<&-
    return
  fi
  start=$(now)
  kill -TERM "$vesk_pid"
  if [ "$how" = thread-late ]; then
    # The watchdog, woken by the request, makes no look until 2.8 s after
    # it; the second request comes past the bound, before that look.
    : >late.flag
    sleep 2.46
    /bin/kill -TERM "$vesk_pid"
  elif [ -n "$again" ]; then
    sleep 1.2
    /bin/kill -TERM "$vesk_pid"
  fi
  await_stop "$pid" "$start" "$label" 15
  exec 3<&-
  # The first run that does not end ends the test: each takes 25 s.
  [ "${STILL_RUNNING:-0}" = 1 ] && exit 1
  log=$(ls vesk_*.log)
  local ends=safe
  case "$how" in thread*) ends=inside ;; esac
  # A second request past the bound is no second request to the watchdog
  # that acts late: it ends the run as at the bound.
  local second="${again:+again}"
  [ "$how" = thread-late ] && second=""
  "$python" - "$log" "$ends" "$second" <<'PY' || fail "$label: the run log does not tell a clean end after the request"
import sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
inside, again = sys.argv[2] == "inside", sys.argv[3] == "again"
notes = [k for k, l in enumerate(lines) if l.startswith("Note of the request to end the run, printed as it came: SIGTERM")]
report = [k for k, l in enumerate(lines) if l == "Caught SIGTERM! Program ending."]
if len(notes) != 1 or len(report) != 1 or report[0] < notes[0]:
    sys.exit("the note and the signal's line are not once each, in that order")
rest = lines[report[0] + 1:]
if "Results written to held_shake.h5.zuvoutput" not in rest:
    sys.exit("the stage's file is not said completed after the report")
if any("Stack Trace" in l for l in lines):
    sys.exit("the run ended as a crash does")
told = [l for l in rest if l.startswith("The run ends inside")]
if not inside and told:
    sys.exit("the run did not end at a safe point")
# A thread that no signal lets go holds the run's thread in its wait: the
# run ends there, at the bound or at the second request.
when = "at the second request" if again else "2 s after the request"
if inside and (len(told) != 1 or not told[0].startswith("The run ends inside a wait for another thread") or when not in told[0]):
    sys.exit("the run is not said to end inside the wait %s: %s" % (when, told))
if any(l.startswith("Transient Analysis") or l == "after the test" for l in rest):
    sys.exit("the run went on after the report")
# The library's text reaches the console alone.
if any("a line a library writes" in l for l in lines):
    sys.exit("the run log holds the library's text")
PY
  check_stopped_file held_shake.h5.zuvoutput 3 "$label"
  if [ -n "$split" ]; then
    # The standard output, a file, holds the run's lines to its end.
    grep -q "^Caught SIGTERM! Program ending.$" out.txt ||
      fail "$label: the standard output (a file) lacks the run's last lines"
  fi
  case "$how" in thread-late) ;; thread*) [ -z "$again" ] && check_told_bound "$log" "$label" ;; esac
  [ "$FAILED" = 0 ] || tail -5 "$log"
}

for does in write printf; do
  run_case "$does" 1 "" ""
  run_case "$does" 2 "" ""
  run_case "$does" 2 split ""
done
run_case write 1 "" again
run_case printf 2 split again
run_case write 1 "" "" urg-block
run_case printf 2 split "" urg-block
run_case write 2 "" "" urg-ignore
run_case write 1 "" "" dup
run_case write 2 split "" dup
run_case write 1 "" again dup
run_case write 1 "" "" thread
run_case write 2 "" again thread
run_case write 1 "" "" thread-dup
run_case write 1 "" again thread-dup
run_case write 2 "" "" thread-dup
run_case write 2 "" again thread-dup
run_case write 1 "" again thread-late
run_case printf 1 "" "" thread-pty
run_case write 2 "" again thread-pty
exit "$FAILED"
