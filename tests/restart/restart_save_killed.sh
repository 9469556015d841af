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
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
source "$HERE/../shell/shaken_block.sh"
export OMP_NUM_THREADS=1 VESK_TEAR_NAME=_RESTART.vesk
cp -r "$SOURCE/examples" .
FILE=continued_shaking_at_time_0.6second_RESTART.vesk

VESK_TEAR_COUNT="$WORK/count" LD_PRELOAD="$TEAR" "$VESK" -n -f examples/continue_run_1_shaking.zuv >full.txt 2>&1 ||
  { cat full.txt; echo "FAIL: the uninterrupted run failed"; exit 1; }
[ -f "$FILE" ] && [ ! -e "$FILE.part" ] || { echo "FAIL: the run left no $FILE, or a $FILE.part"; exit 1; }
writes=$(sed -n 1p count)
[ "$writes" -ge 3 ] || { echo "FAIL: $writes writes: the library does not see the save's writes"; exit 1; }
cp "$FILE" earlier.vesk

FAILED=0
kill_over_earlier count earlier.vesk "$FILE" examples/continue_run_1_shaking.zuv "the save"
# The file the kills left is the one a continuation reads.
"$VESK" -n -f examples/continue_run_2_from_restart.zuv >continued.txt 2>&1 ||
  { tail -5 continued.txt; echo "FAIL: the continuation from the file the kills left failed"; FAILED=1; }
exit "$FAILED"
