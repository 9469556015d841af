#!/usr/bin/env bash
# print_system_calls.sh VESK WORKDIR
# What a print statement costs in system calls, counted by strace on the
# run's thread (the process's first, which runs the script and writes its
# lines): runs of N and 2N passes of a loop of print statements (a text and a
# variable; a node's print and a refusal, on the error stream), the console a
# file and a pipe, differ by writes alone, two for each line printed: one to
# the console and one to the run log. Any other call made per line on it (a
# look at which thread writes, a second write of a line in pieces, a lock
# that waits) shows in the difference. The run's other threads (the stop
# watchdog, which waits) are not traced: what calls they make, and when, is
# the machine's timing, not the lines'. Counts calls, not time. Skipped (77)
# where strace is not installed or may not trace.
set -u
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }
strace -c -o /dev/null true 2>/dev/null || { echo "strace may not trace here: skipped"; exit 77; }
FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

# calls N CONSOLE BODY: "TOTAL WRITES", the system calls and the writes of a
# run of N passes of BODY, its console CONSOLE ("file" or "pipe").
calls() {
  local n=$1 console=$2 body=$3
  printf 'add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\ni = 0; while (i < %d) { %s i += 1; };\nprint i;\nbye;\n' \
    "$n" "$body" >"p$n.zuv"
  # The run reads its script again to quote a failed statement, and keeps
  # it open for the next quote only where it was written two seconds or more
  # before: dated an hour back, the script is read so in every run, however
  # long the run takes (a run that passed the two seconds on a busy machine
  # made other calls for its quotes than one that did not).
  touch -d '-1 hour' "p$n.zuv"
  rm -f vesk_*.log
  if [ "$console" = file ]; then
    OMP_NUM_THREADS=1 strace -c -o "calls$n.txt" "$VESK" -n -f "p$n.zuv" >console.txt 2>&1 </dev/null
  else
    OMP_NUM_THREADS=1 strace -c -o "calls$n.txt" "$VESK" -n -f "p$n.zuv" 2>&1 </dev/null | cat >console.txt
  fi
  grep -q "^i = $n \[\]$" console.txt || fail "$console, $n passes of $body: the run did not print its last line"
  awk '$NF == "total" { total = $4 } $NF == "write" { writes = $4 } END { print total + 0, writes + 0 }' "calls$n.txt"
}

# Each body with the lines a pass prints: two prints on the standard output;
# a node's print on the error stream (a blank line, its number, its
# coordinates, a blank line), whose pieces the standard output's flush
# before each of them (the error stream's tie) must not pass on one by one;
# a refusal, one line on the error stream.
n=2000
for case in '2 print "a line of text through print, number"; print i;' '4 print node No 1;' \
  '1 print element No 7;'; do
  per_pass=${case%% *}
  body=${case#* }
  for console in file pipe; do
    read -r total writes <<<"$(calls $n $console "$body")"
    read -r total2 writes2 <<<"$(calls $((2 * n)) $console "$body")"
    lines=$((per_pass * n))
    echo "$body, $console: $n passes $total calls ($writes writes), $((2 * n)) passes $total2 calls ($writes2 writes)"
    [ $((total2 - total)) = $((writes2 - writes)) ] ||
      fail "$body, $console: $lines more lines cost $((total2 - total)) more system calls, of which $((writes2 - writes)) writes"
    [ $((writes2 - writes)) = $((2 * lines)) ] ||
      fail "$body, $console: $lines more lines cost $((writes2 - writes)) more writes, not two a line"
  done
done
exit "$FAILED"
