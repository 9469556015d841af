#!/usr/bin/env bash
# combine_damaged_result_file.sh VESK WORKDIR
# "combine elastic load cases" given a result file cut short (a copy that did
# not finish) refuses it as damaged, under its own name, and combines
# nothing; a file that is not there is still reported as missing, and the
# result file of another model (the same cube made 5 m wide) is refused,
# naming it and where its mesh differs.
set -u
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

cat > case.zuv <<'ZUV'
model name "cube";
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 50*MPa poisson_ratio = 0.3;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (0*m, 1*m, 0*m) with 3 dofs;
add node No 4 at (1*m, 1*m, 0*m) with 3 dofs;
add node No 5 at (0*m, 0*m, 1*m) with 3 dofs;
add node No 6 at (1*m, 0*m, 1*m) with 3 dofs;
add node No 7 at (0*m, 1*m, 1*m) with 3 dofs;
add node No 8 at (1*m, 1*m, 1*m) with 3 dofs;
add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;
fix node No 1 dofs ux uy uz; fix node No 2 dofs ux uy uz; fix node No 3 dofs ux uy uz; fix node No 4 dofs ux uy uz;
new loading stage "press";
add load No 1 to node No 8 type linear Fz = -25*kN;
define load factor increment 1;
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;
define algorithm Newton;
define solver UMFPack;
simulate 1 steps using static algorithm;
bye;
ZUV
"$VESK" -n -f case.zuv > case.txt 2>&1 || { fail "the load case does not run"; tail -5 case.txt; }
# Its first 4000 bytes: the superblock and the first groups, far short of the
# space the file says it holds (the HDF5 part of a result file may end
# before the file does, so a cut near the end can leave it whole).
head -c 4000 cube_press.h5.zuvoutput > cut.h5.zuvoutput

combine() {
  printf 'combine elastic load cases hdf5_filenames_list = "cube_press.h5.zuvoutput, %s" load_factors_list = "1, 2" output_filename = "combined.h5.zuvoutput";\nbye;\n' "$1" > combine.zuv
  "$VESK" -n -f combine.zuv < /dev/null > out.txt 2>&1
  status=$?
}

combine cut.h5.zuvoutput
[ "$status" = 1 ] || fail "a cut file: status $status, expected 1"
grep -q "Error: (combine elastic load cases) cut.h5.zuvoutput is there but is not a readable HDF5 file: it is damaged or cut short" out.txt ||
  { fail "a cut file is not called damaged"; cat out.txt | tail -8; }
grep -q "does not exist\|add_load_DRM_from_wave_field\|HDF5-DIAG" out.txt && fail "a cut file is called missing, or named under another command"
[ -e combined.h5.zuvoutput ] && fail "a cut file: a combined file was written"

combine gone.h5.zuvoutput
[ "$status" = 1 ] || fail "a missing file: status $status, expected 1"
grep -q "Error: (combine elastic load cases) the result file gone.h5.zuvoutput does not exist: give in hdf5_filenames_list the result file of each load case" out.txt || fail "a missing file is not called missing"
grep -q "add_load_DRM_from_wave_field" out.txt && fail "a missing file is named under another command"

# The same case on a cube of 5 m, ten times stiffer, in a folder of its own.
mkdir -p wide
sed 's/(1\*m/(5*m/g; s/ 1\*m)/ 5*m)/g; s/, 1\*m,/, 5*m,/g; s/50\*MPa/500*MPa/' case.zuv > wide/case.zuv
(cd wide && "$VESK" -n -f case.zuv > case.txt 2>&1) || fail "the wide cube's case does not run"
cp wide/cube_press.h5.zuvoutput wide_press.h5.zuvoutput
combine wide_press.h5.zuvoutput
[ "$status" = 1 ] || fail "another model's file: status $status, expected 1"
grep -q "Error: (combine elastic load cases) wide_press.h5.zuvoutput is not a result file of the model of cube_press.h5.zuvoutput (its Model/Nodes/Coordinates differs at entry 3 (counted from 0): 5 where cube_press.h5.zuvoutput has 1)" out.txt ||
  { fail "another model's file is not refused by name"; tail -4 out.txt; }
[ -e combined.h5.zuvoutput ] && fail "another model's file: a combined file was written"

[ $FAILED = 0 ] && echo "a cut result file is refused as damaged, a missing one as missing, another model's by name"
exit $FAILED
