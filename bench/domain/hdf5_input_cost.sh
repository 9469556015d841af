#!/usr/bin/env bash
# The cost of the checks every HDF5 input file goes through, measured as
# whole runs of VESK against another build OTHER (the build before a change):
# - combine: three elastic load cases of a brick block of 24^3 elements
#   (15625 nodes, 10 steps each, result files of about 57 MB) combined;
# - drm: a DRM file of 2,800,000 steps (24 x 2.8M motions, chunks of
#   24 x 8192 compressed by gzip at level 1, the oldest format, as another
#   program writes it) read by a DRM load over 4 steps; then the same file
#   with the values' bytes shuffled before gzip (h5py's usual choice);
# - headers: the DRM file as vesk writes it with 20,000 groups of an
#   attribute each beside its datasets (a file that keeps other data of its
#   own), read by the same load: the checks read every object's header once
#   a file; and the random-field file of the fixtures read whole.
# Prints farm-bench's report of each (the A/B lines: VESK over OTHER).
# Usage: hdf5_input_cost.sh VESK OTHER [runs]   (needs farm-bench and h5py)
set -euo pipefail
VESK="$(realpath "${1:?usage: hdf5_input_cost.sh VESK OTHER [runs]}")"
OTHER="$(realpath "${2:?usage: hdf5_input_cost.sh VESK OTHER [runs]}")"
RUNS="${3:-5}"
FIXTURES="$(cd "$(dirname "$0")/../../tests/scripts/fixtures" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export OMP_NUM_THREADS=1

mkdir "$WORK/combine"
cd "$WORK/combine"
awk -v n=24 'BEGIN {
    m = n + 1
    print "model name \"blk\";"
    print "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 20*MPa poisson_ratio = 0.2;"
    for (k = 0; k < m; ++k) for (j = 0; j < m; ++j) for (i = 0; i < m; ++i)
        printf "add node No %d at (%d*m, %d*m, %d*m) with 3 dofs;\n", 1 + i + m * j + m * m * k, i, j, k
    e = 0
    for (k = 0; k < n; ++k) for (j = 0; j < n; ++j) for (i = 0; i < n; ++i) {
        a = 1 + i + m * j + m * m * k; b = a + 1; c = a + m + 1; d = a + m
        printf "add element No %d type 8NodeBrick with nodes (%d, %d, %d, %d, %d, %d, %d, %d) use material No 1;\n",
               ++e, c + m * m, d + m * m, a + m * m, b + m * m, c, d, a, b
    }
    for (t = 1; t <= m * m; ++t) printf "fix node No %d dofs ux uy uz;\n", t
    split("a b c", name, " "); split("Fz = -1000 Fx = 500 Fy = 300", force, " ")
    for (s = 1; s <= 3; ++s) {
        printf "new elastic loading case \"%s\";\n", name[s]
        printf "add load No %d to node No %d type linear %s %s %s*kN;\n", 96 + s, m * m * m, force[3 * s - 2], force[3 * s - 1], force[3 * s]
        print "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\ndefine load factor increment 0.1;"
        print "simulate 10 steps using static algorithm;"
    }
    print "bye;"
}' > cases.zuv
"$VESK" -n -f cases.zuv > cases.txt 2>&1 || { echo "the cases did not run:"; tail cases.txt; exit 1; }
printf '%s\n' 'combine elastic load cases hdf5_filenames_list = "blk_a.h5.zuvoutput, blk_b.h5.zuvoutput, blk_c.h5.zuvoutput" load_factors_list = "1.2, 1.6, 0.5" output_filename = "combined.h5.zuvoutput";' 'bye;' > comb.zuv
echo "== combine elastic load cases of three result files of $(du -ch blk_?.h5.zuvoutput | tail -1 | cut -f1)"
farm-bench -n "$RUNS" --timeout 900 --vs "$OTHER -n -f comb.zuv" -- "$VESK" -n -f comb.zuv
rm -f blk_?.h5.zuvoutput combined.h5.zuvoutput

mkdir "$WORK/drm"
cd "$WORK/drm"
cp "$FIXTURES"/{drm_wave_column.zuv,drm_wave_layer.h5,wave_acc.txt,wave_dis.txt,wave_soil.txt} .
printf '%s\n' 'include "drm_wave_column.zuv";' \
    'generate domain reduction method motion file from wave field No 1 in direction ux soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";' \
    'bye;' > make.zuv
"$VESK" -n -f make.zuv > make.txt 2>&1 || { echo "the DRM file was not made:"; tail make.txt; exit 1; }
# The file as another program writes it: plain gzip, then gzip after the
# shuffle of the values' bytes (h5py's usual choice), one at a time.
write_drm() {
    /usr/bin/python3 - "$1" <<'PY'
import sys, h5py, numpy as np
steps = 2800000
shuffle = sys.argv[1] == "shuffle"
with h5py.File("drm_wave_layer.h5", "r") as s, h5py.File("drm.h5", "w", libver="earliest") as f:
    for n in ["DRM Nodes", "Elements", "Is Boundary Node"]:
        f[n] = s[n][()]
    f["Time"] = np.arange(steps) * (s["Time"][1] - s["Time"][0])
    draw = np.random.default_rng(1)
    for n in ["Accelerations", "Displacements"]:
        v = s[n][()]
        d = f.create_dataset(n, shape=(v.shape[0], steps), dtype="f8", chunks=(v.shape[0], 8192),
                             compression="gzip", compression_opts=1, shuffle=shuffle)
        for c0 in range(0, steps, 8192 * 16):
            c1 = min(steps, c0 + 8192 * 16)
            d[:, c0:c1] = v[:, np.arange(c0, c1) % v.shape[1]] * (1 + 1e-3 * draw.standard_normal((v.shape[0], c1 - c0)))
PY
}
printf '%s\n' 'include "drm_wave_column.zuv";' 'fix node No 1 dofs all;' 'fix node No 2 dofs all;' \
    'fix node No 3 dofs all;' 'fix node No 4 dofs all;' 'new loading stage "shaking";' \
    'add domain reduction method loading No 1 hdf5_file = "drm.h5";' \
    'define algorithm With_no_convergence_check;' 'define solver UMFPack;' \
    'define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;' \
    'simulate 4 steps using transient algorithm time_step = 0.01*s;' 'bye;' > run.zuv
for form in plain shuffle; do
    write_drm "$form"
    echo "== a DRM load read from a gzip DRM file ($form) of $(du -h drm.h5 | cut -f1)"
    farm-bench -n "$RUNS" --timeout 900 --vs "$OTHER -n -f run.zuv" -- "$VESK" -n -f run.zuv
    rm -f drm.h5
done

# The checks of the headers: every object of the file read once, before the
# library is asked of any.
/usr/bin/python3 - <<'PY'
import shutil, h5py
shutil.copy("drm_wave_layer.h5", "drm.h5")
with h5py.File("drm.h5", "a") as f:
    extra = f.create_group("extra")
    for i in range(20000):
        extra.create_group("g%06d" % i).attrs["n"] = i
PY
echo "== a DRM load read from the DRM file vesk writes, with 20,000 groups beside its datasets ($(du -h drm.h5 | cut -f1))"
farm-bench -n "$RUNS" --timeout 900 --vs "$OTHER -n -f run.zuv" -- "$VESK" -n -f run.zuv
rm -f drm.h5
mkdir "$WORK/rf"
cd "$WORK/rf"
cp "$FIXTURES/random_field_shared_globals.h5" rf.h5
printf '%s\n' 'add random field No 2 with Hermite polynomial chaos karhunen Loeve expansion hdf5_file = "rf.h5";' \
    'generate Hermite polynomial chaos karhunen Loeve expansion file from random field No 2 hdf5_file = "out.h5";' \
    'bye;' > rf.zuv
echo "== the random-field file of the fixtures read whole and written out again"
farm-bench -n "$RUNS" --timeout 900 --vs "$OTHER -n -f rf.zuv" -- "$VESK" -n -f rf.zuv
