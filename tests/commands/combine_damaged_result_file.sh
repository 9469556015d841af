#!/usr/bin/env bash
# combine_damaged_result_file.sh VESK WORKDIR
# "combine elastic load cases" given a result file cut short (a copy that did
# not finish) refuses it as damaged, under its own name, and combines
# nothing; a file that is not there is still reported as missing, and the
# result file of another model (the same cube made 5 m wide) is refused,
# naming it and where its mesh differs; a folder in a file's place and a file
# its user may not read are named as such, not as damaged.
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

# A folder in a file's place is named as a folder, and a file its user may
# not read as such, not as damaged. (Where the tests run as root, who reads
# any file, another user runs the combination, in a folder it may write in.)
mkdir folder.h5.zuvoutput
combine folder.h5.zuvoutput
[ "$status" = 1 ] || fail "a folder: status $status, expected 1"
grep -q 'Error: (combine elastic load cases) the result file folder.h5.zuvoutput cannot be read: "folder.h5.zuvoutput" is a folder, not a file' out.txt ||
  { fail "a folder is not called a folder"; tail -4 out.txt; }
grep -q "damaged or cut short" out.txt && fail "a folder is called damaged"
cp cube_press.h5.zuvoutput locked.h5.zuvoutput
chmod 000 locked.h5.zuvoutput
as_other=()
if [ "$(id -u)" = 0 ]; then
  if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 777 .
    chmod 644 cube_press.h5.zuvoutput
  else
    as_other=(skip)
  fi
fi
if [ "${as_other[0]:-}" = skip ]; then
  echo "skipped: a file its user may not read: the tests run as root, who reads a file of mode 000, and no other user could run vesk"
else
  printf 'combine elastic load cases hdf5_filenames_list = "cube_press.h5.zuvoutput, locked.h5.zuvoutput" load_factors_list = "1, 2" output_filename = "combined.h5.zuvoutput";\nbye;\n' > combine.zuv
  "${as_other[@]}" "$VESK" -n -f combine.zuv < /dev/null > out.txt 2>&1
  status=$?
  [ "$status" = 1 ] || fail "a file its user may not read: status $status, expected 1"
  grep -q "Error: (combine elastic load cases) the result file locked.h5.zuvoutput cannot be read: the user [^ ]* may not read \"locked.h5.zuvoutput\" (Permission denied)" out.txt ||
    { fail "a file its user may not read is not said to be so"; tail -4 out.txt; }
  grep -q "damaged or cut short" out.txt && fail "a file its user may not read is called damaged"
fi
chmod 755 .
[ -e combined.h5.zuvoutput ] && fail "a folder or a file that cannot be read: a combined file was written"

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

[ $FAILED = 0 ] && echo "a cut result file is refused as damaged, a folder as a folder, one its user may not read as such, a missing one as missing, another model's by name"
exit $FAILED
