#!/usr/bin/env bash
# two_runs_one_result_name.sh VESK WORKDIR
# Two runs in one folder with the same model and stage names: the second does
# not take the result file that the first is writing (it fails, naming the
# file and the first run's process), and the first completes its file under
# its name. A run that has ended, even by SIGKILL, blocks nothing.
set -u
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2

FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

source "$(dirname "${BASH_SOURCE[0]}")/../shell/shaken_block.sh"
shaken_block twice 1 1000000 ProfileSPD >long.zuv
shaken_block twice 1 20 ProfileSPD >short.zuv
FILE=twice_shake.h5.zuvoutput

start_long long.zuv first.txt
first=$pid
"$VESK" -n -f short.zuv >second.txt 2>&1
status=$?
[ "$status" = 1 ] || fail "second run beside a running one: status $status, expected 1"
grep -q "Error: $FILE is being written by another run (process $first): this run does not take it." second.txt ||
  fail "second run beside a running one: no message naming the file and the process"
grep -q "Results written to" second.txt && fail "second run beside a running one: says it wrote results"
kill -s TERM "$first"
wait "$first"
status=$?
[ "$status" = 15 ] || fail "the first run, ended by SIGTERM: status $status, expected 15"
grep -q "Results written to $FILE" first.txt || fail "the first run did not complete its file"
if h5dump -d /Number_of_Time_Steps "$FILE" >h5dump.txt 2>&1; then
  steps=$(sed -n 's/^ *(0): \([0-9]*\).*/\1/p' h5dump.txt)
  [ "${steps:-0}" -ge 20 ] || fail "the first run's file holds $steps steps, at least 20 expected"
else
  fail "the first run's file does not open"
fi
[ "$FAILED" = 0 ] || { cat second.txt first.txt | grep -v "Transient Analysis"; exit 1; }

# Once that run has ended, and after one killed without warning, the file
# is free for the next run.
for ended in "by SIGTERM" "by SIGKILL"; do
  if [ "$ended" = "by SIGKILL" ]; then
    start_long long.zuv first.txt
    first=$pid
    kill -s KILL "$first"
    wait "$first" 2>/dev/null
  fi
  "$VESK" -n -f short.zuv >second.txt 2>&1
  status=$?
  [ "$status" = 0 ] || fail "a run after one ended $ended: status $status, expected 0"
  grep -q "Results written to $FILE" second.txt || fail "a run after one ended $ended: no file written"
done
[ "$FAILED" = 0 ] || cat second.txt
exit "$FAILED"
