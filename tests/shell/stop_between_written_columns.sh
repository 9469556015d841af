#!/usr/bin/env bash
# stop_between_written_columns.sh VESK HELD_CALL_LIBRARY WORKDIR
# A transient run that writes one step in every 7 (output every 7 steps),
# asked to end between two written columns, says so as a run that ends
# there does: a note, on the console and in the run log, naming the time of
# the last step it completed and that of the last column its result file
# holds. Where the last completed step is a written one, nothing is noted.
# The request comes at a safe point (SIGTERM, SIGINT as from a terminal) and
# inside a substitution with the factors that does not return (the library
# HELD_CALL_LIBRARY, preloaded, holds it), where the watchdog ends the run.
# The times are checked against the file itself and the step the console
# last announced, each step of the run taking 0.001 s.
set -u
VESK="$1"
HELD="$2"
WORK="$3"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python

cp "$HERE/../scripts/fixtures/asan_brick.zuv" brick.zuv
cat >every7.zuv <<'ZUV'
model name "every";
new loading stage "shake";
include "brick.zuv";
add load number 1 to node number 8 type linear Fz = -10*kN;
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
output every 7 steps;
simulate 200000 steps using transient algorithm time_step = 0.001*s;
bye;
ZUV

# check_note LABEL HELD: the note (or its absence) against the result file
# and the console's last announced step, which is the last one completed at
# a safe point and the one under way when HELD is "held".
check_note() {
  "$python" - "$1" "$2" <<'PY' || FAILED=1
import re
import sys
import glob
import h5py
label, held = sys.argv[1], sys.argv[2] == "held"
out = open("out.txt", errors="replace").read()
log = open(sorted(glob.glob("vesk_*.log"))[-1], errors="replace").read()
steps = [int(k) for k in re.findall(r"Transient Analysis: \[\s*(\d+)/200000\]", out)]
if not steps:
    print("FAIL: %s: the console announced no step" % label)
    sys.exit(1)
done = steps[-1] - (1 if held else 0)
# (The file keeps its times as floats: 1e-6 tells two steps apart.)
with h5py.File("every_shake.h5.zuvoutput", "r") as f:
    times = f["time"][:]
last_column = float(times[-1])
pattern = (r"Note: output every 7 steps: the run was stopped after its step to time ([0-9.e+-]+), a state the "
           r"result file does not hold: the last column the run wrote holds time ([0-9.e+-]+), and the file ends "
           r"there \(one in every 7 output steps is written\)\.")
told = re.findall(pattern, out)
in_log = re.findall(pattern, log)
problems = []
# The columns: the start, then every 7th step.
if abs(last_column - 0.007 * round(last_column / 0.007)) > 1e-6:
    problems.append("the file's last column, t = %g, is not a 7th step" % last_column)
if abs(last_column - 0.001 * done) < 1e-6:
    if told:
        problems.append("the last completed step (t = %g) is written, and a note says it is not" % (0.001 * done))
else:
    if len(told) != 1 or len(in_log) != 1:
        problems.append("%d notes on the console and %d in the log, where step %d (t = %g) is past the last "
                        "column (t = %g)" % (len(told), len(in_log), done, 0.001 * done, last_column))
    else:
        ended, column = (float(v) for v in told[0])
        if abs(ended - 0.001 * done) > 1e-6 or abs(column - last_column) > 1e-6:
            problems.append("the note tells t = %g and the column t = %g, where the run completed t = %g and "
                            "the file ends at t = %g" % (ended, column, 0.001 * done, last_column))
        if out.find(told[0][0]) > out.find("Results written to every_shake.h5.zuvoutput"):
            problems.append("the note comes after the file's completion")
for p in problems:
    print("FAIL: %s: %s" % (label, p))
print("%s: step %d completed, the file ends at t = %g, %s" % (label, done, last_column,
      "noted" if told else "no note"))
sys.exit(1 if problems else 0)
PY
}

# run_case SIGNAL AT [held]: SIGNAL once the console announced step AT, at a
# safe point, or with "held" while the next substitution holds the run.
run_case() {
  local signal="$1" at="$2" held="${3:-}" want=15 label
  label="SIG$signal after step $at${held:+, inside a substitution}"
  [ "$signal" = INT ] && want=2
  rm -f every_* vesk_*.log inside trigger out.txt
  local preload=()
  [ -n "$held" ] && preload=(HELD_CALL_NAME=dtrsv_ HELD_CALL_TRIGGER="$PWD/trigger" HELD_CALL_INSIDE="$PWD/inside"
    LD_PRELOAD="$HELD")
  env --default-signal=INT "${preload[@]}" "$VESK" -n -f every7.zuv >out.txt 2>&1 &
  local pid=$!
  local deadline=$((SECONDS + 60))
  while ! grep -q "Transient Analysis: \[ *$at/" out.txt && [ "$SECONDS" -lt "$deadline" ] &&
    kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
  if [ -n "$held" ]; then
    : >trigger
    while [ ! -e inside ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
  fi
  if ! kill -0 "$pid" 2>/dev/null || { [ -n "$held" ] && [ ! -e inside ]; }; then
    fail "$label: the run never reached the moment of the request"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    return
  fi
  local start
  start=$(now)
  kill -s "$signal" "$pid"
  await_stop "$pid" "$start" "$label" "$want"
  if [ -n "$held" ]; then
    grep -q "The run ends inside the substitution of the system of equations" out.txt ||
      fail "$label: the end inside the call is not told"
  fi
  check_note "$label" "${held:+held}"
  [ "$FAILED" = 0 ] || tail -20 out.txt
}

run_case TERM 40
run_case INT 300
run_case TERM 60 held
exit "$FAILED"
