#!/usr/bin/env bash
# rerun_killed_in_mesh.sh VESK TEAR_LIBRARY WORKDIR
# A run killed while it writes the mesh of its stage file (at each of its
# writes into the file under its writing name FILE.part in turn, by the
# preloaded TEAR_LIBRARY of the test torn_writes, in the middle of a write
# that spans a page boundary and before it) leaves the earlier run's result
# file of that name as it was, byte for byte; the uninterrupted run then
# replaces it with its own.
set -u
VESK="$1"
TEAR="$2"
WORK="$3"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
export OMP_NUM_THREADS=1 VESK_TEAR_NAME=.zuvoutput.part
source "$HERE/../shell/shaken_block.sh"
find_python
shaken_block torn 2 30 UMFPack >run.zuv
FILE=torn_shake.h5.zuvoutput

VESK_TEAR_COUNT="$WORK/count" LD_PRELOAD="$TEAR" "$VESK" -n -f run.zuv >full.txt 2>&1 ||
  { cat full.txt; echo "FAIL: the uninterrupted run failed"; exit 1; }
writes=$(sed -n 1p count)
[ "$writes" -ge 10 ] || { echo "FAIL: $writes writes: the library does not see the mesh's writes"; exit 1; }
cp "$FILE" earlier.h5

FAILED=0
kill_over_earlier count earlier.h5 "$FILE" run.zuv "the mesh"
# Uninterrupted, the new run's file takes the name.
"$VESK" -n -f run.zuv >again.txt 2>&1 || { tail -5 again.txt; echo "FAIL: the run after the kills failed"; FAILED=1; }
[ ! -e "$FILE.part" ] || { echo "FAIL: a whole run left $FILE.part"; FAILED=1; }
"$python" "$HERE/../shell/check_result_file.py" --reference earlier.h5 "$FILE" "FAIL: the run after the kills" ||
  FAILED=1
exit "$FAILED"
