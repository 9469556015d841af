#!/usr/bin/env bash
# endless_number_file.sh VESK WORKDIR
# A number file that never ends is read to a stated bound and refused there
# with a message; the statement fails and the script goes on. A pipe whose
# writer never stops (here a FIFO fed by `yes 0`) used to be read until the
# address space ran out; it is stopped past the most numbers a file may hold
# (50,000,000). (A device such as /dev/zero is refused at its first byte: a
# script test.)
set -u
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2

cat >endless.zuv <<'ZUV'
add node number 1 at (0*m, 0*m, 0*m) with 3 dofs;
new loading stage "shaking";
add load number 1 type uniform acceleration to all nodes dof ux time_step = 0.01*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = "endless_pipe";
print "after";
bye;
ZUV
mkfifo endless_pipe || exit 2
yes 0 >endless_pipe 2>/dev/null &
writer=$!
# Reading to the bound takes seconds; the limit of the run, minutes, is for
# a reader that never stops, and a machine busy with other work does not
# reach it.
timeout 400 "$VESK" -n -f endless.zuv >out.txt 2>&1
status=$?
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null

FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}
[ "$status" = 1 ] || fail "status $status, expected 1 (124: still reading after 400 s)"
grep -q 'file "endless_pipe", line 50000001: the file holds more than 50000000 numbers, the most a number file may hold; it is not read further' out.txt ||
  fail "no message at the bound"
grep -q 'the acceleration file "endless_pipe" cannot be used' out.txt || fail "the statement does not say that the file is not used"
grep -q '^after$' out.txt || fail "the script did not go on"
grep -q '1 statement failed; the first at line 3' out.txt || fail "the statement is not counted as failed"
grep -q "needs more memory" out.txt && fail "the file was read until memory ran out"
[ "$FAILED" = 0 ] || cat out.txt
exit "$FAILED"
