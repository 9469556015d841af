#!/usr/bin/env bash
# stop_inside_call.sh VESK HELD_CALL_LIBRARY WORKDIR
# A request to end the run that comes while the run is inside a call that
# cannot be interrupted (here a factorisation whose LAPACK call does not
# return: HELD_CALL_LIBRARY, preloaded) ends the run within the bound, 2 s
# after the request, or at once at a second request from another process;
# every file the run had is complete: the result files of the stage before
# and of the stage under way, each with its steps, open as they are, the
# restart file saved before the call reads back, and the run log tells why.
set -u
VESK="$1"
HELD="$2"
WORK="$3"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python

cp "$HERE/../scripts/fixtures/asan_brick.zuv" brick.zuv
# The second stage's second run factorises its system once the restart file
# saved before it exists: that factorisation is held.
cat >held.zuv <<'ZUV'
model name "held";
new loading stage "first";
include "brick.zuv";
add load number 1 to node number 8 type linear Fz = -10*kN;
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 10 steps using transient algorithm time_step = 0.001*s;
new loading stage "second";
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 10 steps using transient algorithm time_step = 0.001*s;
save model;
simulate 10 steps using transient algorithm time_step = 0.001*s;
bye;
ZUV
RESTART=held_second_at_time_0.01second_RESTART.vesk
cat >back.zuv <<ZUV
model name "back";
new loading stage "read";
restart model using file "$RESTART";
bye;
ZUV

# The result file as the stop left it, with the states of its stage before the call.
check_file() { check_stopped_file "$1" 11 "$2"; }

# case SIGNAL SECOND: SIGNAL while the call holds the run; with SECOND
# "again", the same signal again from another process 1.2 s later; with
# "burst", 1.2 s later, six requests at once, each from a process of its own
# (SIGTERM, SIGINT and SIGHUP), while the first of them ends the run: the
# others are let pass, the files completed and the status the first
# request's.
run_case() {
  local signal="$1" second="$2" want label="SIG$1${2:+ and $2}"
  want=15
  [ "$signal" = INT ] && want=2
  [ "$second" = keeper ] && { keeper_case "$signal"; return; }
  rm -f held_* vesk_*.log inside out.txt back.txt
  # SIGINT as from a terminal (a script's background command has it
  # ignored, and a run keeps it ignored then).
  env --default-signal=INT HELD_CALL_TRIGGER="$PWD/$RESTART" HELD_CALL_INSIDE="$PWD/inside" LD_PRELOAD="$HELD" \
    "$VESK" -n -f held.zuv >out.txt 2>&1 &
  local pid=$!
  local deadline=$((SECONDS + 120))
  while [ ! -e inside ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  if [ ! -e inside ]; then
    fail "$label: the run never reached the held call"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    return
  fi
  local start
  start=$(now)
  kill -s "$signal" "$pid"
  # Another process, a second or more after the first request.
  [ "$second" = again ] && { sleep 1.2; /bin/kill -s "$signal" "$pid"; }
  if [ "$second" = burst ]; then
    sleep 1.2
    local s
    for s in TERM INT HUP TERM INT HUP; do /bin/kill -s "$s" "$pid" & done
    wait $(jobs -p | grep -v "^$pid$") 2>/dev/null
  fi
  await_stop "$pid" "$start" "$label" "$want"
  local why="2 s after the request"
  [ -n "$second" ] && why="at the second request"
  grep -q "Caught SIG$signal! Program ending." out.txt || fail "$label: no report"
  grep -q "The run ends inside the factorisation of the system of equations, which cannot be interrupted, $why" out.txt ||
    fail "$label: the end inside the call is not told"
  grep -q "The run ends inside the factorisation" vesk_*.log || fail "$label: the run log does not tell the end"
  [ -z "$second" ] && check_told_bound out.txt "$label"
  grep -q "Stack Trace" out.txt && fail "$label: ended as a crash"
  grep -q "Results written to held_second.h5.zuvoutput" out.txt || fail "$label: the stage's file is not completed"
  [ -e Vesk_VERSION_INFO.txt ] && fail "$label: the temporary version file is left"
  check_file held_first.h5.zuvoutput "$label"
  check_file held_second.h5.zuvoutput "$label"
  "$VESK" -n -f back.zuv >back.txt 2>&1 || { fail "$label: the restart file does not read back"; cat back.txt; }
  [ "$FAILED" = 0 ] || cat out.txt
}

# keeper_case SIGNAL: as run_case, and the completion of the files that the
# end inside the call makes is held in its turn (a write of the stage's
# result file that does not return, once the call is held): the end makes
# no progress, and the process ends a few seconds later all the same, with
# the signal's status, saying the files not said written are left marked
# open; the stage before's file, completed earlier, stays whole.
keeper_case() {
  local signal="$1" label="SIG$1, the completion held" pid start end status took
  rm -f held_* vesk_*.log inside out.txt back.txt
  env HELD_CALL_NAME=dpotrf_,pwrite HELD_CALL_FILE=held_second.h5.zuvoutput HELD_CALL_FILE_AFTER="$PWD/inside" \
    HELD_CALL_TRIGGER="$PWD/$RESTART" HELD_CALL_INSIDE="$PWD/inside" LD_PRELOAD="$HELD" \
    "$VESK" -n -f held.zuv >out.txt 2>&1 &
  pid=$!
  local deadline=$((SECONDS + 120))
  while [ ! -e inside ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  if [ ! -e inside ]; then
    fail "$label: the run never reached the held call"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    return
  fi
  start=$(now)
  kill -s "$signal" "$pid"
  deadline=$((SECONDS + 30))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
  end=$(now)
  kill -0 "$pid" 2>/dev/null && { fail "$label: still running 30 s after the request"; kill -KILL "$pid"; }
  wait "$pid"
  status=$?
  took=$("$python" -c "print('%.2f' % ($end - $start))")
  echo "$label: the run ended $took s after the request, status $status"
  [ "$status" = 15 ] || fail "$label: status $status, expected 15"
  # The bound, the keeper's while, and what a busy machine adds.
  "$python" -c "import sys; sys.exit(0 if $took < 14 else 1)" || fail "$label: $took s after the request"
  grep -q "The run ends inside the factorisation of the system of equations, which cannot be interrupted, 2 s after" \
    out.txt || fail "$label: the end inside the call is not told"
  grep -q "^The end of the run made no progress for 5 s: the result files not said written above (held_second.h5.zuvoutput) are left" out.txt ||
    fail "$label: the overdue end is not told"
  grep -q "^The end of the run made no progress" vesk_*.log || fail "$label: the run log does not tell the overdue end"
  grep -q "Results written to held_second.h5.zuvoutput" out.txt && fail "$label: the held file is said completed"
  grep -q "Stack Trace" out.txt && fail "$label: ended as a crash"
  check_file held_first.h5.zuvoutput "$label"
  [ -e Vesk_VERSION_INFO.txt ] && fail "$label: the temporary version file is left"
  [ "$FAILED" = 0 ] || cat out.txt
}

run_case TERM ""
run_case INT again
run_case TERM burst
run_case TERM keeper
exit "$FAILED"
