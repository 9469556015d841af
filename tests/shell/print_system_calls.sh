#!/usr/bin/env bash
# print_system_calls.sh VESK WORKDIR
# What a print statement costs in system calls, counted by strace over the
# whole process (its threads too): runs of N and 2N passes of a loop of two
# print statements (a text, a variable), the console a file and a pipe, differ
# by writes alone, two for each line printed: one to the console and one to
# the run log. Any other call made per line (a look at which thread writes,
# a second write of a line in pieces) shows in the difference. Counts calls,
# not time. Skipped (77) where strace is not installed or may not trace.
set -u
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }
strace -f -c -o /dev/null true 2>/dev/null || { echo "strace may not trace here: skipped"; exit 77; }
FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

# calls N CONSOLE: "TOTAL WRITES", the system calls and the writes of a run
# of N passes, its console CONSOLE ("file" or "pipe").
calls() {
  local n=$1 console=$2
  printf 'i = 0; while (i < %d) { print "a line of text through print, number"; print i; i += 1; };\nbye;\n' \
    "$n" >"p$n.zuv"
  rm -f vesk_*.log
  if [ "$console" = file ]; then
    OMP_NUM_THREADS=1 strace -f -c -o "calls$n.txt" "$VESK" -n -f "p$n.zuv" >console.txt 2>&1 </dev/null
  else
    OMP_NUM_THREADS=1 strace -f -c -o "calls$n.txt" "$VESK" -n -f "p$n.zuv" 2>&1 </dev/null | cat >console.txt
  fi
  grep -q "^i = $((n - 1)) \[\]$" console.txt || fail "$console, $n passes: the run did not print its last line"
  awk '$NF == "total" { total = $4 } $NF == "write" { writes = $4 } END { print total + 0, writes + 0 }' "calls$n.txt"
}

n=2000
for console in file pipe; do
  read -r total writes <<<"$(calls $n $console)"
  read -r total2 writes2 <<<"$(calls $((2 * n)) $console)"
  lines=$((2 * n))
  echo "$console: $n passes $total calls ($writes writes), $((2 * n)) passes $total2 calls ($writes2 writes)"
  [ $((total2 - total)) = $((writes2 - writes)) ] ||
    fail "$console: $lines more lines cost $((total2 - total)) more system calls, of which $((writes2 - writes)) writes"
  [ $((writes2 - writes)) = $((2 * lines)) ] ||
    fail "$console: $lines more lines cost $((writes2 - writes)) more writes, not two a line"
done
exit "$FAILED"
