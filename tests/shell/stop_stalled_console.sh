#!/usr/bin/env bash
# stop_stalled_console.sh VESK HELD_CALL_LIBRARY WORKDIR
# A request to end the run while the console takes nothing (a FIFO that
# stays open and that nobody reads, as a pager not scrolled or a terminal
# paused by Ctrl-S) ends the run as the program's page says, within the
# bound, and a second request from another process at once: nothing on the
# way out waits on the console. The run's thread, held in a write to the
# console (a script that prints more than the console holds), ends as
# inside a call that cannot be interrupted; held inside a factorisation
# (HELD_CALL_LIBRARY, preloaded) while the console is full, so too. The run
# log holds the whole report, in order after everything the run printed,
# and every result file is complete; the console's copy is the start of the
# run log, cut short. Beside it, a console that goes away after the request
# (its reader ended): the run ends at its next safe point, or inside the
# call 2 s after the request. At 1, 4 and the default thread count.
set -u
VESK="$1"
HELD="$2"
WORK="$3"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python

# A stage of two steps, its file open, then more lines than a pipe holds,
# then two steps more.
held_block 'i = 0; while (i < 20000) { print "a line of console text to fill the pipe, number"; print i; i += 1; };' >printing.zuv
# The first factorisation of a static stage, on a model that takes a large
# model's path (factorised by subtrees where there are threads).
held_factorisation >factorised.zuv

# fill_fifo FIFO: writes into the FIFO until it holds no more.
fill_fifo() {
  "$python" - "$1" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
for size in (4096, 256, 16, 1):
    try:
        while True:
            os.write(fd, b"f" * (size - 1) + b"\n")
    except BlockingIOError:
        pass
PY
}

# drain_fifo FIFO OUT: what the FIFO holds, into OUT.
drain_fifo() {
  "$python" - "$1" "$2" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
with open(sys.argv[2], "wb") as out:
    try:
        while True:
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            out.write(chunk)
    except BlockingIOError:
        pass
PY
}

# run_case SCRIPT THREADS HOW: HOW is "stays" (the console takes nothing),
# "again" (and a second request from another process 1.2 s after the first)
# or "goes" (its reader goes away 0.5 s after the request).
run_case() {
  local script="$1" threads="$2" how="$3" label
  label="$script at ${threads:-the default count}${threads:+ threads}, the console $how"
  rm -rf held_* vesk_*.log inside console.fifo console.txt start
  mkfifo console.fifo
  # The console: the FIFO held open here, read by nobody.
  exec 3<>console.fifo
  local extra=()
  if [ "$script" = factorised ]; then
    : >start
    extra=(HELD_CALL_NAME=dpotrf_ HELD_CALL_TRIGGER="$PWD/start" HELD_CALL_INSIDE="$PWD/inside" LD_PRELOAD="$HELD")
  fi
  env -u OMP_NUM_THREADS ${threads:+OMP_NUM_THREADS=$threads} "${extra[@]}" "$VESK" -n -f "$script.zuv" \
    >console.fifo 2>&1 3<&- &
  local pid=$!
  # Held: in the write to the full console, or inside the factorisation
  # with the console filled meanwhile.
  local deadline=$((SECONDS + 120))
  if [ "$script" = factorised ]; then
    while [ ! -e inside ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    fill_fifo console.fifo
  else
    while ! grep -q pipe_write "/proc/$pid/wchan" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] &&
      kill -0 "$pid" 2>/dev/null; do
      sleep 0.05
    done
  fi
  if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    fail "$label: the run was never held"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    exec 3<&-
    return
  fi
  local start
  start=$(now)
  kill -TERM "$pid"
  case "$how" in
    again) sleep 1.2; /bin/kill -TERM "$pid" ;;
    goes) sleep 0.5; exec 3<&- ;;
  esac
  await_stop "$pid" "$start" "$label" 15
  local log
  log=$(ls vesk_*.log)
  if [ "$how" = goes ]; then
    grep -q "Caught SIGTERM! Program ending." "$log" || fail "$label: the run log does not tell the end"
    [ "$script" = factorised ] && ! grep -q "The run ends inside the factorisation" "$log" &&
      fail "$label: the run log does not tell the end inside the call"
  else
    drain_fifo console.fifo console.txt
    exec 3<&-
    local what="a write to the console, which waits for the console to take its text"
    [ "$script" = factorised ] && what="the factorisation of the system of equations, which cannot be interrupted"
    local why="2 s after the request"
    [ "$how" = again ] && why="at the second request"
    # The report, whole and in order, after the last line the run printed.
    "$python" - "$log" "The run ends inside $what, $why" "$script" <<'PY' || fail "$label: the run log does not hold the report in order"
import sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
lines = text.split("\n")
report = next((k for k, l in enumerate(lines) if l == "Caught SIGTERM! Program ending."), None)
if report is None:
    sys.exit("no signal line of its own")
rest = lines[report + 1:]
if not rest or not rest[0].startswith(sys.argv[2]):
    sys.exit("no line '%s' after the signal line: %r" % (sys.argv[2], rest[:2]))
if "Results written to held_shake.h5.zuvoutput" not in rest:
    sys.exit("the stage's file is not said completed after the report")
if any("a line of console text" in l or l.startswith("Transient Analysis") for l in rest):
    sys.exit("the run went on after the report")
PY
    [ "$how" = stays ] && check_told_bound "$log" "$label"
    # The console's copy: what the run printed, from its start, cut short
    # (the filler written into the full FIFO and the lines it took at once
    # of the report aside, and the banner's run-time user and system, which
    # reach the console alone).
    if [ "$script" = printing ]; then
      "$python" - "$log" console.txt <<'PY' || fail "$label: the console's copy is not the start of the run log"
import re, sys
log = open(sys.argv[1], "rb").read()
console = open(sys.argv[2], "rb").read()
cut = console.find(b"Caught SIGTERM")
if cut >= 0:
    console = console[:cut]
console = re.sub(rb"(Runtime (User      |Sysinfo   ): )[^\n]*\n", rb"\1", console)
if len(console) < 60000 or not log.startswith(console[:-200]):
    sys.exit("%d bytes on the console" % len(console))
PY
    fi
  fi
  check_stopped_file held_shake.h5.zuvoutput "$([ "$script" = factorised ] && echo 1 || echo 3)" "$label"
  [ -e Vesk_VERSION_INFO.txt ] && fail "$label: the temporary version file is left"
  [ "$FAILED" = 0 ] || { grep -v "a line of console text\|^i = " "$log" | tail -20; }
}

# (The first case that fails ends the test: a run the console holds takes
# 25 s to be killed.)
for threads in 1 4 default; do
  [ "$threads" = default ] && threads=""
  for case in "printing stays" "factorised stays" "printing goes" "factorised goes"; do
    run_case "${case% *}" "$threads" "${case#* }"
    [ "$FAILED" = 0 ] || exit 1
  done
done
run_case printing 4 again
[ "$FAILED" = 0 ] || exit 1
run_case factorised 4 again
exit "$FAILED"
