#!/usr/bin/env bash
# restart_save_killed.sh VESK TEAR_LIBRARY SOURCE_DIR WORKDIR
# A run killed while it saves its restart file (at each of its writes into
# the file in turn, by the preloaded TEAR_LIBRARY of the test torn_writes, in
# the middle of a write that spans a page boundary and before it) leaves the
# earlier restart file of that name as it was, byte for byte, and a run that
# continues from it reads it.
set -u
VESK="$1"
TEAR="$2"
SOURCE="$3"
WORK="$4"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
export OMP_NUM_THREADS=1 VESK_TEAR_NAME=_RESTART.vesk
cp -r "$SOURCE/examples" .
FILE=continued_shaking_at_time_0.6second_RESTART.vesk

VESK_TEAR_COUNT="$WORK/count" LD_PRELOAD="$TEAR" "$VESK" -n -f examples/continue_run_1_shaking.zuv >full.txt 2>&1 ||
  { cat full.txt; echo "FAIL: the uninterrupted run failed"; exit 1; }
[ -f "$FILE" ] && [ ! -e "$FILE.part" ] || { echo "FAIL: the run left no $FILE, or a $FILE.part"; exit 1; }
writes=$(sed -n 1p count)
spanning=" $(sed -n 2p count) "
[ "$writes" -ge 3 ] || { echo "FAIL: $writes writes: the library does not see the save's writes"; exit 1; }
cp "$FILE" earlier.vesk

FAILED=0
kills=0
whole=0
for at in $(seq 1 "$writes"); do
  pages=1
  case "$spanning" in *" $at "*) pages="1 0" ;; esac
  for page in $pages; do
    cp earlier.vesk "$FILE"
    VESK_TEAR_AT=$at VESK_TEAR_PAGE=$page LD_PRELOAD="$TEAR" "$VESK" -n -f examples/continue_run_1_shaking.zuv \
      >out.txt 2>&1 &
    wait $! 2>/dev/null
    status=$?
    kills=$((kills + 1))
    what="killed at write $at of $writes (page $page)"
    [ "$status" = 137 ] || { echo "FAIL: $what: status $status, not a kill"; FAILED=1; continue; }
    cmp -s "$FILE" earlier.vesk && whole=$((whole + 1)) ||
      { echo "FAIL: $what: $FILE is not the earlier file ($(stat -c %s "$FILE" 2>/dev/null || echo no) bytes)"; FAILED=1; }
  done
done
# The file the kills left is the one a continuation reads.
"$VESK" -n -f examples/continue_run_2_from_restart.zuv >continued.txt 2>&1 ||
  { tail -5 continued.txt; echo "FAIL: the continuation from the file the kills left failed"; FAILED=1; }
echo "$kills kills in the save: $whole left the earlier file whole"
exit "$FAILED"
