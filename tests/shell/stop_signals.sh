#!/usr/bin/env bash
# stop_signals.sh VESK WORKDIR
# A request to end the run (SIGTERM, SIGINT) may come at any moment, also
# while memory is being allocated or as the run ends: the run ends at the next command or
# analysis step with the signal's report and the signal's number as status,
# never with a crash of the allocator or a hang. One that comes during an
# analysis leaves the result file complete: it opens as it is, with the steps
# done.
set -u
VESK="$1"
WORK="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
FIXTURES="$HERE/../scripts/fixtures"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"

# The waits below end as soon as what they wait for comes; their bounds, of
# minutes, are for a run that never gets there, and a machine busy with other
# work does not reach them.

# Starts vesk on a script in the background; waits until its run log exists
# (main has started) or the text $2 is in its output, or the run has ended.
# The run takes SIGINT as from a terminal (a script's background command
# has it ignored, and a run keeps it ignored then).
start() {
  env --default-signal=INT "$VESK" -n -f "$1" >out.txt 2>&1 &
  pid=$!
  local deadline=$((SECONDS + 300))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
    if [ -n "$2" ]; then
      grep -q "$2" out.txt 2>/dev/null && return
    else
      compgen -G "vesk_*.log" >/dev/null && return
    fi
    sleep 0.01
  done
}

# Waits at most two minutes for the run to end; sets status.
finish() {
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$1: still running two minutes after the signal"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
}

cat >nodes.zuv <<'EOF'
k = 0;
while (k < 4000000) {
    add node number k + 1 at (k*m, 0*m, 0*m) with 3 dofs;
    k += 1;
};
bye;
EOF
for run in "0 TERM" "0.05 INT" "0.1 TERM" "0.2 INT" "0.3 TERM" "0.5 INT" "0.7 TERM"; do
  read -r delay signal <<<"$run"
  rm -f vesk_*.log
  start nodes.zuv ""
  sleep "$delay"
  kill -s "$signal" "$pid"
  finish "SIG$signal after $delay s"
  want=15
  [ "$signal" = INT ] && want=2
  [ "$status" = "$want" ] || fail "SIG$signal after $delay s: status $status, expected $want"
  grep -q "Caught SIG$signal! Program ending." out.txt || fail "SIG$signal after $delay s: no report"
  if grep -q "malloc\|Caught SIGSEGV\|Caught SIGABRT" out.txt; then
    fail "SIG$signal after $delay s: the run crashed"
  fi
  if [ "$FAILED" != 0 ]; then
    cat out.txt
    exit 1
  fi
done

# During an analysis: the steps done are in the completed result file.
cat >shake.zuv <<'EOF'
model name "stopped";
new loading stage "shake";
include "brick.zuv";
add load number 1 to node number 8 type linear Fz = -10*kN;
define algorithm With_no_convergence_check;
define solver ProfileSPD;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 10000000 steps using transient algorithm time_step = 0.001*s;
bye;
EOF
cp "$FIXTURES/asan_brick.zuv" brick.zuv
rm -f vesk_*.log
start shake.zuv "Transient Analysis: \[   *10/"
kill -s TERM "$pid"
finish "SIGTERM during an analysis"
[ "$status" = 15 ] || fail "SIGTERM during an analysis: status $status, expected 15"
grep -q "Caught SIGTERM! Program ending." out.txt || fail "SIGTERM during an analysis: no report"
grep -q "Results written to stopped_shake.h5.zuvoutput" out.txt || fail "SIGTERM during an analysis: file not completed"
if h5dump -d /Number_of_Time_Steps stopped_shake.h5.zuvoutput >h5dump.txt 2>&1; then
  steps=$(sed -n 's/^ *(0): \([0-9]*\).*/\1/p' h5dump.txt)
  [ "${steps:-0}" -ge 10 ] || fail "SIGTERM during an analysis: $steps steps in the file, at least 10 expected"
else
  fail "SIGTERM during an analysis: the result file does not open as it is"
fi
[ "$FAILED" = 0 ] || { cat out.txt; exit 1; }

# A short run, SIGTERM at moments spread over its whole life (loading,
# start-up, the analysis, writing and closing its file, the end of the
# process): it ends each time, with the signal's report and status 15 (or,
# before the handlers are installed or after the last check at the end, by
# the signal itself, status 143), never with a crash or a hang. A run that
# ended before the signal came ends 0.
cat >short.zuv <<'EOF'
model name "short";
new loading stage "s";
include "brick.zuv";
add load number 1 to node number 8 type linear Fz = -10*kN;
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 20 steps using transient algorithm time_step = 0.001*s;
bye;
EOF
for delay in 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0.08 0.09 0.10 0.11 0.12 0.13 0.14 0.15 0.17 0.2 0.25 0.3; do
  rm -f out.txt
  "$VESK" -n -f short.zuv >out.txt 2>&1 &
  pid=$!
  sleep "$delay"
  sent=yes
  kill -s TERM "$pid" 2>/dev/null || sent=no
  finish "SIGTERM $delay s into a short run"
  case "$sent $status" in
    "yes 15") grep -q "Caught SIGTERM! Program ending." out.txt || fail "SIGTERM $delay s into a short run: status 15 without the report" ;;
    "yes 143" | "no 0") ;;
    "yes 0") grep -q "Results written to short_s.h5.zuvoutput" out.txt || fail "SIGTERM $delay s into a short run: status 0 before the run was done" ;;
    *) fail "SIGTERM $delay s into a short run: status $status" ;;
  esac
  if grep -q "malloc\|Caught SIGSEGV\|Caught SIGABRT\|AddressSanitizer\|runtime error" out.txt; then
    fail "SIGTERM $delay s into a short run: the run crashed"
  fi
  if [ "$FAILED" != 0 ]; then
    cat out.txt
    exit 1
  fi
done
exit 0
