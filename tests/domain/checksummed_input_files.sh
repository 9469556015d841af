#!/usr/bin/env bash
# checksummed_input_files.sh VESK FIXTURES WORKDIR
# The HDF5 files this program writes for itself to read back keep HDF5's own
# Fletcher-32 checksum in every chunk of their datasets, so that a value
# changed on disk is refused when the file is read instead of shaking a model
# by it; files made by other programs are read as they are:
# - the motions written into a DRM file from a one-dimensional wave field are
#   checksummed (the file's own datasets, made by another program, are left
#   as they were) and a DRM load reads them; one byte changed in a chunk of
#   "Accelerations" is refused when the load reads the file, naming the
#   dataset and the checksum;
# - the same DRM file made by another program with compressed chunks and no
#   checksum is read as it is;
# - the DRM motions of an inclined wave field are checksummed;
# - a random-field file is checksummed and read back; one byte changed in a
#   chunk of "PC Coefficients" is refused, naming the dataset.
# Each such dataset also keeps the digest of its whole content, which ties
# every value to its place: chunks of equal size that trade places (each
# still passing its checksum), or a chunk that reads back as zeros, are
# refused naming the dataset; a file whose datasets keep no digest (another
# program's, or one written before the digest) is read as it is.
set -u
VESK="$1"
FIXTURES="$2"
WORK="$3"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
for f in drm_wave_column.zuv drm_wave_layer.h5 inclined_layer.h5 wave_acc.txt wave_dis.txt wave_soil.txt wave_soil5.txt; do
  cp "$FIXTURES/$f" .
done

FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c "import h5py, numpy" 2>/dev/null; then
    python="$candidate"; break
  fi
done
if [ -z "$python" ]; then
  echo "FAIL: no Python with h5py and numpy (Debian: python3-h5py)"
  exit 1
fi
run() { # script, expected status, output file
  "$VESK" -n -f "$1" >"$3" 2>&1
  local status=$?
  [ "$status" = "$2" ] || { fail "$1: status $status, expected $2"; cat "$3"; }
}
# checksummed FILE DATASET... : each dataset carries the checksum filter;
# plain FILE DATASET... : none does.
checksums() {
  "$python" - "$@" <<'PY'
import sys, h5py
want, path, names = sys.argv[1] == "checksummed", sys.argv[2], sys.argv[3:]
f = h5py.File(path, "r")
wrong = [n for n in names if f[n].fletcher32 != want]
if wrong:
    print(path, "datasets", wrong, "checksummed" if not want else "not checksummed")
sys.exit(1 if wrong else 0)
PY
}
# refused SCRIPT PATTERN WHAT: the script fails with status 1 and says PATTERN.
refused() {
  local out="${1%.zuv}.txt"
  run "$1" 1 "$out"
  grep -q "$2" "$out" || { fail "$3"; cat "$out"; }
}
# digests FILE DATASET... : each dataset keeps the digest of its content.
digests() {
  "$python" - "$@" <<'PY'
import sys, h5py
f = h5py.File(sys.argv[1], "r")
missing = [n for n in sys.argv[2:] if "VESK digest" not in f[n].attrs]
if missing:
    print(sys.argv[1], "datasets", missing, "keep no digest")
sys.exit(1 if missing else 0)
PY
}
# swap FILE A B: the first chunks of datasets A and B (of equal size) trade
# places on disk, each with its own checksum.
swap() {
  "$python" - "$@" <<'PY'
import sys, h5py
path, a, b = sys.argv[1:4]
with h5py.File(path, "r") as f:
    ca, cb = f[a].id.get_chunk_info(0), f[b].id.get_chunk_info(0)
assert ca.size == cb.size, (ca.size, cb.size)
d = bytearray(open(path, "rb").read())
A, B = bytes(d[ca.byte_offset:ca.byte_offset + ca.size]), bytes(d[cb.byte_offset:cb.byte_offset + cb.size])
d[ca.byte_offset:ca.byte_offset + ca.size], d[cb.byte_offset:cb.byte_offset + cb.size] = B, A
open(path, "wb").write(bytes(d))
PY
}
# zeros FILE DATASET: the first chunk reads back as zeros (stored without the
# checksum filter, as a chunk the library cannot find reads as its fill).
zeros() {
  "$python" - "$@" <<'PY'
import sys, h5py, numpy
with h5py.File(sys.argv[1], "r+") as f:
    d = f[sys.argv[2]]
    f[sys.argv[2]].id.write_direct_chunk((0,) * d.ndim, numpy.zeros(d.chunks, d.dtype).tobytes(), filter_mask=1)
PY
}
# undigested FILE: every digest taken off, as in a file written before them.
undigested() {
  "$python" - "$1" <<'PY'
import sys, h5py
with h5py.File(sys.argv[1], "r+") as f:
    for n in f:
        if "VESK digest" in f[n].attrs:
            del f[n].attrs["VESK digest"]
PY
}
# damage FILE DATASET: one byte in the middle of the dataset's first chunk changes.
damage() {
  "$python" - "$1" "$2" <<'PY'
import sys, h5py
path, name = sys.argv[1], sys.argv[2]
with h5py.File(path, "r") as f:
    chunk = f[name].id.get_chunk_info(0)
with open(path, "r+b") as g:
    at = chunk.byte_offset + chunk.size // 2
    g.seek(at)
    byte = g.read(1)[0]
    g.seek(at)
    g.write(bytes([byte ^ 0x40]))
PY
}

# DRM motions from a one-dimensional wave field.
cat >write.zuv <<'ZUV'
include "drm_wave_column.zuv";
generate domain reduction method motion file from wave field No 1 in direction ux soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";
bye;
ZUV
run write.zuv 0 write.txt
checksums checksummed drm_wave_layer.h5 Accelerations Displacements Time || fail "the DRM motions carry no checksum"
checksums plain drm_wave_layer.h5 Elements "DRM Nodes" "Is Boundary Node" ||
  fail "the DRM file's own datasets were rewritten"
read_with() {
  cat <<ZUV
include "drm_wave_column.zuv";
fix node No 1 dofs all;
fix node No 2 dofs all;
fix node No 3 dofs all;
fix node No 4 dofs all;
new loading stage "shaking";
add domain reduction method loading No 1 hdf5_file = "$1";
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 20 steps using transient algorithm time_step = 0.01*s;
bye;
ZUV
}
cp drm_wave_layer.h5 damaged.h5
damage damaged.h5 Accelerations
# The same file as another program makes it: compressed chunks, no checksum.
"$python" - <<'PY'
import h5py
with h5py.File("drm_wave_layer.h5", "r") as source, h5py.File("compressed.h5", "w") as copy:
    for name in source:
        values = source[name][()]
        if values.size > 8:
            copy.create_dataset(name, data=values, compression="gzip", chunks=True)
        else:
            copy.create_dataset(name, data=values)
PY
read_with drm_wave_layer.h5 >read.zuv
read_with damaged.h5 >read_damaged.zuv
read_with compressed.h5 >read_compressed.zuv
run read.zuv 0 read.txt
run read_damaged.zuv 1 read_damaged.txt
grep -q 'Could not read "Accelerations" of "damaged.h5" (data error detected by Fletcher32 checksum)' \
  read_damaged.txt || { fail "the damaged DRM file is not refused by its checksum"; cat read_damaged.txt; }
run read_compressed.zuv 0 read_compressed.txt
digests drm_wave_layer.h5 Accelerations Displacements Time || fail "the DRM motions keep no digest"
cp drm_wave_layer.h5 swapped.h5
swap swapped.h5 Accelerations Displacements
cp drm_wave_layer.h5 zeroed.h5
zeros zeroed.h5 Accelerations
cp drm_wave_layer.h5 undigested.h5
undigested undigested.h5
for f in swapped zeroed undigested; do read_with $f.h5 >read_$f.zuv; done
refused read_swapped.zuv '"swapped.h5": its dataset "[A-Za-z]*" does not match its digest' \
  "chunks that traded places in the DRM file are not refused"
refused read_zeroed.zuv '"zeroed.h5": its dataset "Accelerations" does not match its digest' \
  "a chunk of the DRM file read back as zeros is not refused"
run read_undigested.zuv 0 read_undigested.txt

# DRM motions of an inclined wave field.
cat >inclined.zuv <<'ZUV'
add wave field No 1 type Inclined_Plane_Wave with Anticlockwise_Angle_From x = 0 SV_Incident_Magnitude = 1*m^2 SV_Incident_Angle = 20 sv_incident_frequency = 2*Hz motion_time_step = 0.01*s no_time_step = 4 soil_profile_filename = "wave_soil5.txt" soil_surface at z = 2*m unit_of_Vs_and_Vp = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = percent unit_of_thickness = 1*m;
generate domain reduction method motion file from inclined wave field No 1 hdf5_file = "inclined_layer.h5";
bye;
ZUV
run inclined.zuv 0 inclined.txt
checksums checksummed inclined_layer.h5 Accelerations Displacements Time ||
  fail "the inclined wave field's motions carry no checksum"
digests inclined_layer.h5 Accelerations Displacements Time || fail "the inclined wave field's motions keep no digest"

# A random-field file.
cat >field.zuv <<'ZUV'
i = 0;
while (i <= 4) {
    add random variable No (i + 1) with Lognormal distribution mean = 30 standard_deviation = 9 at (0*m, 0*m, -i*m);
    i = i + 1;
};
add random field No 1 with Exponential correlation correlation_length = 5*m;
i = 1;
while (i <= 5) {
    add random variable No i to random field No 1;
    i = i + 1;
};
Hermite polynomial chaos karhunen Loeve expansion to random field No 1 with Hermite polynomial chaos dimension 2 order 2;
generate Hermite polynomial chaos karhunen Loeve expansion file from random field No 1 hdf5_file = "field.h5";
bye;
ZUV
run field.zuv 0 field.txt
checksums checksummed field.h5 "PC Coefficients" Correlation PC "Random Variables" || fail "the random-field file carries no checksum"
cp field.h5 field_damaged.h5
damage field_damaged.h5 "PC Coefficients"
for f in field field_damaged; do
  printf 'add random field No 1 with Hermite polynomial chaos karhunen Loeve expansion hdf5_file = "%s.h5";\nbye;\n' "$f" >"read_$f.zuv"
done
run read_field.zuv 0 read_field.txt
run read_field_damaged.zuv 1 read_field_damaged.txt
grep -q 'its dataset "PC Coefficients" cannot be read' read_field_damaged.txt ||
  { fail "the damaged random-field file is not refused by its checksum"; cat read_field_damaged.txt; }
digests field.h5 "PC Coefficients" PC "Random Field" "Random Variables" "PC Order" "PC Dimension" \
  "Index to Global Dimension" "Marginal Mean" "Marginal Variance" Correlation "PC Variance" "Marginal Distributions" \
  "KL Eigenvalues" "Captured Variance" || fail "the random-field file keeps no digests"
cp field.h5 field_swapped.h5
swap field_swapped.h5 "Marginal Mean" "Marginal Variance"
cp field.h5 field_zeroed.h5
zeros field_zeroed.h5 "PC Variance"
cp field.h5 field_undigested.h5
undigested field_undigested.h5
for f in field_swapped field_zeroed field_undigested; do
  printf 'add random field No 1 with Hermite polynomial chaos karhunen Loeve expansion hdf5_file = "%s.h5";\nbye;\n' "$f" >"read_$f.zuv"
done
refused read_field_swapped.zuv 'field_swapped.h5: its dataset "Marginal Mean" does not match its digest' \
  "chunks that traded places in the random-field file are not refused"
refused read_field_zeroed.zuv 'field_zeroed.h5: its dataset "PC Variance" does not match its digest' \
  "a chunk of the random-field file read back as zeros is not refused"
run read_field_undigested.zuv 0 read_field_undigested.txt

exit "$FAILED"
