#!/usr/bin/env bash
# result_file_after_failures.sh VESK WORKDIR
# A run that fails or is killed never leaves an unreadable result file under
# the stage file's name:
# - a write that fails (here past a file size limit, as on a full disk) at
#   any point: before the mesh is on disk the message says that no readable
#   file is left and no file (nor a partial one) remains; after it, the file
#   keeps what was written and opens in h5dump as it is;
# - a kill (SIGKILL) while the mesh is written leaves no file under the
#   stage file's name; a kill later leaves one that opens after "h5clear -s".
set -u
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2

source "$(dirname "${BASH_SOURCE[0]}")/../shell/shaken_block.sh"
block() { shaken_block full "$1" "$2" ProfileSPD; }

FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}
FILE=full_shake.h5.zuvoutput

# Write failures: file size limits from inside the mesh to the first steps.
block 6 40 >small.zuv
for limit in 8 16 24 32 40 48 56 64 72 96 128 192; do
  rm -f "$FILE" "$FILE.part"
  (ulimit -f "$limit" && exec "$VESK" -n -f small.zuv >out.txt 2>&1)
  status=$?
  [ "$status" = 1 ] || fail "limit $limit KiB: status $status, expected 1"
  grep -q "Error: could not write $FILE: file too large" out.txt || fail "limit $limit KiB: no message on the failed write"
  [ ! -e "$FILE.part" ] || fail "limit $limit KiB: the partial file is left"
  if [ -e "$FILE" ]; then
    grep -q "The result file keeps the steps written before this failure. The run ends here." out.txt ||
      fail "limit $limit KiB: a file is left without saying so"
    for part in -H "-d /Number_of_Time_Steps" "-d /Model/Nodes/Coordinates" "-d /Model/Elements/Connectivity"; do
      # shellcheck disable=SC2086
      h5dump $part "$FILE" >/dev/null 2>&1 || fail "limit $limit KiB: h5dump $part fails on the file left"
    done
  else
    grep -q "No readable result file is left: the failure came before the mesh of $FILE was complete on disk, and the partial file is removed. The run ends here." out.txt ||
      fail "limit $limit KiB: no file is left without saying so"
  fi
  if [ "$FAILED" != 0 ]; then
    cat out.txt
    exit 1
  fi
done

# Write failures over many flushes of the steps (a band of ten columns at a
# time): the file left holds as many columns in every time history as its
# step count says and as many times, each time that of its step.
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c "import h5py, numpy" 2>/dev/null; then
    python="$candidate"; break
  fi
done
[ -n "$python" ] || fail "no Python with h5py and numpy (Debian: python3-h5py)"
# One brick, whose small chunks make the times' chunk as likely as any to be
# the write that fails.
block 1 300 >steps.zuv
for limit in $(seq 40 4 140); do
  [ -n "$python" ] || break
  rm -f "$FILE" "$FILE.part"
  (ulimit -f "$limit" && exec "$VESK" -n -f steps.zuv 2>&1) | cat >out.txt
  [ -e "$FILE" ] || continue
  "$python" - "$FILE" "$limit" <<'PY' || fail "limit $limit KiB: the file's columns, step count and times disagree"
import sys
import h5py, numpy
f = h5py.File(sys.argv[1], "r")
n = int(f["Number_of_Time_Steps"][0])
time = f["time"][()]
histories = ["Model/Nodes/Generalized_Displacements", "Model/Nodes/Generalized_Accelerations",
             "Model/Nodes/Support_Reactions", "Model/Elements/Gauss_Outputs"]
columns = {h: f[h].shape[1] for h in histories if h in f}
# The first column is the state at t = 0, the steps follow 1 ms apart.
expected = numpy.arange(n) * 1e-3
ok = len(time) == n and all(c == n for c in columns.values()) and numpy.allclose(time, expected, rtol=1e-6, atol=1e-9)
if not ok:
    print("limit", sys.argv[2], "KiB: Number_of_Time_Steps", n, "times", len(time), "columns", columns,
          "times after the first that are not their step's:", int((~numpy.isclose(time, expected, rtol=1e-6, atol=1e-9)).sum()))
sys.exit(0 if ok else 1)
PY
done

# Kills: right after the mesh is begun (twice), and once the steps have begun.
block 14 100000 >large.zuv
for when in "Outputting mesh" "Outputting mesh" "Transient Analysis: \[   *3/"; do
  rm -f "$FILE" "$FILE.part" out.txt
  "$VESK" -n -f large.zuv >out.txt 2>&1 &
  pid=$!
  # The moment is awaited for up to five minutes: a bound for a run that
  # never gets there, which a machine busy with other work does not reach.
  deadline=$((SECONDS + 300))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -q "$when" out.txt 2>/dev/null && break
    sleep 0.005
  done
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  wait_guards "$FILE" || fail "kill at \"$when\": the file is still held open a minute after the kill"
  if [ -e "$FILE" ]; then
    h5clear -s "$FILE" >/dev/null 2>&1 || fail "kill at \"$when\": h5clear -s fails on the file left"
    h5dump -H "$FILE" >/dev/null 2>&1 || fail "kill at \"$when\": the file left does not open after h5clear -s"
  elif [ "$when" != "Outputting mesh" ]; then
    fail "kill at \"$when\": no result file"
  fi
done

exit "$FAILED"
