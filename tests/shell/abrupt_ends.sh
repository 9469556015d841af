#!/usr/bin/env bash
# abrupt_ends.sh VESK WORKDIR
# However a run is ended, its result file tells the truth:
# - GNU timeout signals vesk and then its own process group, so two SIGTERMs
#   arrive microseconds apart: one request, the run ends at the next step
#   with its file completed (no call stack, the signal's status);
# - SIGHUP (the terminal closed) and SIGQUIT end the run as SIGTERM does;
# - a console that goes away (vesk ... | head) does not end the analysis: the
#   run log and the result file are completed;
# - a kill at any moment (SIGKILL, or any of the above) leaves a file whose
#   every dataset reads whole after "h5clear -s", holding every step its step
#   count tells of.
set -u
VESK="$1"
WORK="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# A 2 x 2 x 2 block, whose equations are ordered by METIS among others (which
# puts signal handlers of its own in place while it runs).
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python
shaken_block abrupt 2 1000000 UMFPack >long.zuv
shaken_block abrupt 2 300 UMFPack >short.zuv
FILE=abrupt_shake.h5.zuvoutput

# Every dataset of the file reads whole; the times and every time history
# hold at least the steps the step count tells of, each time its step's
# (the first column is the state at t = 0, the steps 1 ms apart).
check_file() {
  "$python" "$HERE/check_result_file.py" "$FILE" "$1"
}

start() {
  rm -f "$FILE" "$FILE.part" out.txt
  start_long long.zuv out.txt
}

# A moment between 0.05 and 0.5 s.
moment() { awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.3f", 0.05 + 0.45 * rand() }'; }

# Under GNU timeout (not --foreground): one request, a clean end.
rm -f "$FILE" out.txt
timeout 1.5 "$VESK" -n -f long.zuv >out.txt 2>&1
status=$?
[ "$status" = 124 ] || fail "under timeout: status $status, expected 124 (the command timed out)"
grep -q "Caught SIGTERM! Program ending." out.txt || fail "under timeout: no report of the signal"
grep -q "Stack Trace" out.txt && fail "under timeout: the second SIGTERM ended the run at once"
grep -q "Results written to $FILE" out.txt || fail "under timeout: the file was not completed"
check_file "under timeout" || fail "under timeout: the completed file does not tell its steps"
[ "$FAILED" = 0 ] || { cat out.txt; exit 1; }

# Stop signals at random moments: the run ends at its next step with the
# signal's report and number, and the file is completed. Two SIGTERMs from
# one sender, or from two within a second, are one request.
#
# Two senders are one request only when their signals leave within a second
# of each other, which a busy machine may not give: the second sender is
# forked before the moment and waits on a pipe, each sender notes when its
# signal left, and a try whose signals left 0.8 s or more apart tells nothing
# of the rule and is made again (up to five times).
for run in "HUP 1" "QUIT 3" "TERM 15 twice" "TERM 15 two-senders" "INT 2 twice"; do
  read -r signal number how <<<"$run"
  for try in 1 2 3 4 5; do
    start
    if [ "$how" = two-senders ]; then
      rm -f go.fifo sent.txt && mkfifo go.fifo
      (read -r _ <go.fifo; kill -s "$signal" "$pid"; echo "$EPOCHREALTIME" >sent.txt) &
      sender=$!
    fi
    when=$(moment)
    sleep "$when"
    case "$how" in
      twice) kill -s "$signal" "$pid" "$pid" ;;
      two-senders) echo go >go.fifo; kill -s "$signal" "$pid"; sent=$EPOCHREALTIME; wait "$sender" ;;
      *) kill -s "$signal" "$pid" ;;
    esac
    wait "$pid"
    status=$?
    what="SIG$signal ${how:-once} after $when s"
    if [ "$how" = two-senders ]; then
      apart=$(awk -v a="$sent" -v b="$(cat sent.txt 2>/dev/null || echo 1e30)" 'BEGIN { d = a - b; if (d < 0) d = -d; print d }')
      if awk -v d="$apart" 'BEGIN { exit !(d >= 0.8) }'; then
        echo "note: $what, try $try: the two signals left $apart s apart; the try is made again"
        [ "$try" = 5 ] && echo "note: $what: the machine never sent both within 0.8 s; the rule was not tried"
        continue
      fi
    fi
    [ "$status" = "$number" ] || fail "$what: status $status, expected $number"
    grep -q "Caught SIG$signal! Program ending." out.txt || fail "$what: no report of the signal"
    grep -q "Stack Trace" out.txt && fail "$what: the run ended at once"
    grep -q "Results written to $FILE" out.txt || fail "$what: the file was not completed"
    check_file "$what" || fail "$what: the completed file does not tell its steps"
    [ "$FAILED" = 0 ] || { cat out.txt; exit 1; }
    break
  done
done

# Kills at random moments: after h5clear -s the file reads whole, with
# every step its count tells of.
for try in $(seq 1 12); do
  start
  when=$(moment)
  sleep "$when"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  wait_guards "$FILE" || fail "SIGKILL after $when s: the file is still held open a minute after the kill"
  h5clear -s "$FILE" >/dev/null 2>&1 || fail "SIGKILL after $when s: h5clear -s fails on the file left"
  check_file "SIGKILL after $when s" || fail "SIGKILL after $when s: the file left does not read whole"
done
[ "$FAILED" = 0 ] || exit 1

# A console that goes away: the analysis goes on, and its log and result
# file are completed.
rm -f "$FILE" vesk_*.log
"$VESK" -n -f short.zuv 2>/dev/null | head -c 1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || fail "console closed: status $status, expected 0"
grep -q "Results written to $FILE" vesk_*.log || fail "console closed: the run log does not tell of the completed file"
check_file "console closed" || fail "console closed: the file does not tell its steps"
"$python" -c "import h5py, sys; sys.exit(0 if int(h5py.File('$FILE', 'r')['Number_of_Time_Steps'][0]) == 301 else 1)" ||
  fail "console closed: the file does not hold the 300 steps and the start"

exit "$FAILED"
