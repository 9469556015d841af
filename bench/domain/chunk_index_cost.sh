#!/usr/bin/env bash
# The cost of the checks of a chunked dataset's chunk index, as whole runs of
# VESK beside another build OTHER, each a median of RUNS runs:
# - texts: two elastic case files, each given by h5py a dataset of N texts of
#   variable length in gzip chunks of one value (N = 4,000, 8,000, 16,000),
#   combined: the check of the texts' heap IDs reads every chunk;
# - sparse: the first case file given by h5py a dataset of float32 values in
#   chunks of 1 x 1 of which 1,000 (drawn with a fixed seed) are written, over
#   a grid of 1,000 x 100 and of 100,000 x 100 places (a fixed array of pages
#   of 1,024 entries, most never written), combined.
# Prints each time, VESK over OTHER, and for the sparse dataset the time of
# the larger grid over the smaller one's.
# Usage: chunk_index_cost.sh VESK OTHER [runs]   (needs h5py: PYTHON, default
#        /usr/bin/python3)
set -euo pipefail
VESK="$(realpath "${1:?usage: chunk_index_cost.sh VESK OTHER [runs]}")"
OTHER="$(realpath "${2:?usage: chunk_index_cost.sh VESK OTHER [runs]}")"
RUNS="${3:-5}"
PY="${PYTHON:-/usr/bin/python3}"
TESTS="$(cd "$(dirname "$0")/../../tests/domain" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export OMP_NUM_THREADS=1
cd "$WORK"
# The case files of the tests of HDF5 inputs (a cube of one brick, two
# elastic cases).
"$PY" - "$TESTS" <<'PY'
import sys
folder = sys.argv[1]
sys.argv = [sys.argv[0], "", "", ""]
sys.path.insert(0, folder)
import damaged_hdf5_inputs
open("cases.zuv", "w").write(damaged_hdf5_inputs.CUBE)
PY
"$VESK" -n -f cases.zuv > cases.txt 2>&1 || { echo "the cases did not run:"; tail cases.txt; exit 1; }
printf '%s\n' 'combine elastic load cases hdf5_filenames_list = "cube_down.h5.zuvoutput, cube_side.h5.zuvoutput" load_factors_list = "2, 1" output_filename = "combined.h5.zuvoutput";' 'bye;' > comb.zuv

# The median wall time of RUNS combinations in folder $2 by build $1.
median() {
    "$PY" - "$1" "$2" "$RUNS" <<'PY'
import os, statistics, subprocess, sys, time
vesk, folder, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
times = []
for _ in range(runs):
    if os.path.exists(os.path.join(folder, "combined.h5.zuvoutput")):
        os.remove(os.path.join(folder, "combined.h5.zuvoutput"))
    start = time.perf_counter()
    done = subprocess.run([vesk, "-n", "-f", "comb.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times.append(time.perf_counter() - start)
    if done.returncode != 0:
        sys.exit("%s: status %d in %s" % (vesk, done.returncode, folder))
print("%.3f" % statistics.median(times))
PY
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

for n in 4000 8000 16000; do
    mkdir "texts_$n" && cp cube_down.h5.zuvoutput cube_side.h5.zuvoutput comb.zuv "texts_$n"
    "$PY" - "texts_$n" "$n" <<'PY'
import h5py, numpy, os, sys
for f in ("cube_down.h5.zuvoutput", "cube_side.h5.zuvoutput"):
    with h5py.File(os.path.join(sys.argv[1], f), "a") as h:
        texts = numpy.array(["entry %d" % i for i in range(int(sys.argv[2]))], dtype=object)
        h.create_dataset("user_log", data=texts, dtype=h5py.string_dtype(), chunks=(1,), compression="gzip")
PY
    a=$(median "$VESK" "texts_$n"); b=$(median "$OTHER" "texts_$n")
    echo "texts in $n chunks of one: VESK $a s, OTHER $b s, VESK / OTHER $(ratio "$a" "$b")"
done

for rows in 1000 100000; do
    mkdir "sparse_$rows" && cp cube_down.h5.zuvoutput cube_side.h5.zuvoutput comb.zuv "sparse_$rows"
    "$PY" - "sparse_$rows" "$rows" <<'PY'
import h5py, numpy, os, sys
rows = int(sys.argv[2])
with h5py.File(os.path.join(sys.argv[1], "cube_down.h5.zuvoutput"), "r+") as f:
    peaks = f.create_dataset("Postprocessing/Peaks", shape=(rows, 100), dtype="f4", chunks=(1, 1))
    draw = numpy.random.default_rng(0)
    places = set()
    while len(places) < 1000:
        places.add((int(draw.integers(rows)), int(draw.integers(100))))
    for p in sorted(places):
        peaks[p] = 1.0
PY
    a=$(median "$VESK" "sparse_$rows"); b=$(median "$OTHER" "sparse_$rows")
    eval "sparse_$rows=$a"
    echo "1,000 chunks over $rows x 100 places: VESK $a s, OTHER $b s, VESK / OTHER $(ratio "$a" "$b")"
done
echo "the grid of 10^7 places over that of 10^5: VESK $(ratio "$sparse_100000" "$sparse_1000")"
