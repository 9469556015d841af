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

now() { date +%s.%N; }

# Every dataset of the file reads whole (the file opens as it is, without
# h5clear) and it counts the 11 states of its stage: the start and 10 steps.
check_file() {
  "$python" - "$1" <<'PY' || fail "$2: $1 is not complete"
import sys
import h5py
problems = []
with h5py.File(sys.argv[1], "r") as f:
    def read(name, obj):
        if isinstance(obj, h5py.Dataset):
            try:
                obj[()]
            except Exception as e:
                problems.append("%s does not read whole: %s" % (name, e))
    f.visititems(read)
    steps = int(f["Number_of_Time_Steps"][0])
    if steps != 11:
        problems.append("%d steps counted, 11 expected" % steps)
    if f["time"].shape[0] < 11 or f["Model/Nodes/Generalized_Displacements"].shape[1] < 11:
        problems.append("the histories hold fewer than 11 steps")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
}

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
  rm -f held_* vesk_*.log inside out.txt back.txt
  HELD_CALL_TRIGGER="$PWD/$RESTART" HELD_CALL_INSIDE="$PWD/inside" LD_PRELOAD="$HELD" \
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
  local start end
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
  # A run that does not end is stopped here: the test fails within a minute.
  deadline=$((SECONDS + 25))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.02; done
  end=$(now)
  if kill -0 "$pid" 2>/dev/null; then
    fail "$label: still running 25 s after the request"
    kill -KILL "$pid"
  fi
  wait "$pid"
  local status=$?
  local took
  took=$("$python" -c "print('%.2f' % ($end - $start))")
  echo "$label: the run ended $took s after the request, status $status"
  [ "$status" = "$want" ] || fail "$label: status $status, expected $want"
  # The bound, and what the end of a call of a busy machine may add to it.
  "$python" -c "import sys; sys.exit(0 if $took < 8 else 1)" || fail "$label: $took s, past the bound of 2 s"
  local why="2 s after the request"
  [ -n "$second" ] && why="at the second request"
  grep -q "Caught SIG$signal! Program ending." out.txt || fail "$label: no report"
  grep -q "The run ends inside the factorisation of the system of equations, which cannot be interrupted, $why" out.txt ||
    fail "$label: the end inside the call is not told"
  grep -q "The run ends inside the factorisation" vesk_*.log || fail "$label: the run log does not tell the end"
  grep -q "Stack Trace" out.txt && fail "$label: ended as a crash"
  grep -q "Results written to held_second.h5.zuvoutput" out.txt || fail "$label: the stage's file is not completed"
  [ -e Vesk_VERSION_INFO.txt ] && fail "$label: the temporary version file is left"
  check_file held_first.h5.zuvoutput "$label"
  check_file held_second.h5.zuvoutput "$label"
  "$VESK" -n -f back.zuv >back.txt 2>&1 || { fail "$label: the restart file does not read back"; cat back.txt; }
  [ "$FAILED" = 0 ] || cat out.txt
}

run_case TERM ""
run_case INT again
run_case TERM burst
exit "$FAILED"
