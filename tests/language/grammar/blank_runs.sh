#!/usr/bin/env bash
# blank_runs.sh VESK WORKDIR
# A run of blanks or tabs is read in time linear in its length, wherever it
# stands (after a statement, opening a line, inside a statement, as a line of
# its own, before an include line), and the statements around it read as
# without it; a request to end the run that comes while vesk reads an input
# of blanks that never ends is honoured there.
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

# A run of $2 characters $1.
run_of() { head -c "$2" /dev/zero | tr '\0' "$1"; }

# Two million a run: read one character at a time, a few hundredths of a
# second; a scan that reads the rest of the run again at each of them would
# take days. The bound is for a scan that never gets to the end of its input.
printf 'print k;\n' >inc.zuv
for kind in blank tab; do
  c=' '
  [ "$kind" = tab ] && c='\t'
  {
    printf 'model name "t";\nk = 1;'
    run_of "$c" 2000000
    printf '\n'
    run_of "$c" 2000000
    printf 'q = k +'
    run_of "$c" 2000000
    printf '1;\n'
    run_of "$c" 2000000
    printf '\n'
    run_of "$c" 2000000
    printf 'include "inc.zuv";\nprint q;\nprint undefined_name;\nbye;\n'
  } >"$kind.zuv"
  timeout -k 5 20 "$VESK" -n -f "$kind.zuv" >"$kind.out" 2>&1
  status=$?
  # A scan that does not end ignores the timeout's SIGTERM as well: killed.
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    fail "$kind: the runs of ${kind}s were not read within 20 s"
    continue
  fi
  # The last statement fails: the run ends with status 1 (a failed statement).
  [ "$status" = 1 ] || fail "$kind: status $status, expected 1 (one failed statement)"
  grep -q '^k = 1 \[\]' "$kind.out" || fail "$kind: the included file did not run"
  grep -q '^q = 2 \[\]' "$kind.out" || fail "$kind: q is not 2"
  # The lines are counted through the runs: the failed statement is on line 7.
  grep -q "at line 7 of \"$kind.zuv\": print undefined_name;" "$kind.out" || fail "$kind: the failed statement is not named at line 7: $(grep -i 'line' "$kind.out" | tail -3)"
done

# An input of blanks that never ends: vesk reads it until SIGTERM, which ends
# the run with the signal's report and number.
rm -f vesk_*.log
tr '\0' ' ' </dev/zero | "$VESK" -n >endless.out 2>&1 &
pid=$!
deadline=$((SECONDS + 300))
while [ "$SECONDS" -lt "$deadline" ] && ! compgen -G "vesk_*.log" >/dev/null; do sleep 0.1; done
sleep 1
kill -TERM "$pid"
deadline=$((SECONDS + 50))
while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  fail "endless blanks: still reading 50 s after SIGTERM"
  kill -KILL "$pid"
fi
wait "$pid"
status=$?
[ "$status" = 15 ] || fail "endless blanks: status $status, expected 15"
grep -q "Caught SIGTERM! Program ending." endless.out || fail "endless blanks: no report of the signal"

[ "$FAILED" = 0 ] && echo "blank runs: every run read, the endless one ended by SIGTERM"
exit "$FAILED"
