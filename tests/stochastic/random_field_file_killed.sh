#!/usr/bin/env bash
# random_field_file_killed.sh VESK TEAR_LIBRARY SOURCE_DIR WORKDIR
# A run killed while it writes a random field's expansion file (at each of
# its writes in turn, by the preloaded TEAR_LIBRARY of the test torn_writes,
# in the middle of a write that spans a page boundary) leaves no file cut
# short under the file's name: the file of an earlier run stays there whole.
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
find_python
export OMP_NUM_THREADS=1
cp "$SOURCE/examples/random_field.zuv" run.zuv
FILE=modulus_field.h5

VESK_TEAR_COUNT="$WORK/count" LD_PRELOAD="$TEAR" "$VESK" -n -f run.zuv >full.txt 2>&1 ||
  { cat full.txt; echo "FAIL: the uninterrupted run failed"; exit 1; }
writes=$(sed -n 1p count)
[ "$writes" -ge 5 ] || { echo "FAIL: $writes writes: the library does not see the run's writes"; exit 1; }
mv "$FILE" earlier.h5

FAILED=0
for at in $(seq 1 "$writes"); do
  cp earlier.h5 "$FILE"
  rm -f "$FILE.part"
  VESK_TEAR_AT=$at VESK_TEAR_PAGE=1 LD_PRELOAD="$TEAR" "$VESK" -n -f run.zuv >out.txt 2>&1 &
  wait $! 2>/dev/null
  status=$?
  [ "$status" = 137 ] || { echo "FAIL: killed at write $at of $writes: status $status, not a kill"; FAILED=1; continue; }
  "$python" - "$FILE" earlier.h5 "killed at write $at of $writes" <<'PY' || FAILED=1
import sys
import h5py, numpy
try:
    with h5py.File(sys.argv[1], "r") as f, h5py.File(sys.argv[2], "r") as earlier:
        names = []
        earlier.visit(lambda name: names.append(name) if isinstance(earlier[name], h5py.Dataset) else None)
        for name in names:
            if not numpy.array_equal(f[name][()], earlier[name][()]):
                raise ValueError("%s differs from the earlier file's" % name)
except Exception as e:
    print("FAIL: %s: the file under the name is not the earlier one, whole: %s" % (sys.argv[3], str(e).splitlines()[0][:100]))
    sys.exit(1)
PY
done
exit "$FAILED"
