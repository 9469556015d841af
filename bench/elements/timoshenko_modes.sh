#!/usr/bin/env bash
# The first bending frequency of a deep concrete cantilever (L =
# 2 m, width 1 m along Y, depth 0.5 m along Z, E = 30 GPa, nu = 0.2, rho =
# 2500 kg/m^3), fixed at x = 0, from twenty beam_elastic_Timoshenko members
# (shear coefficient 5/6) and from twenty three-node B32 Timoshenko beams in
# CalculiX. Prints both, the Euler-Bernoulli value and the ratio, which
# should stay within 2% of 1; exit status 2 otherwise.
#
#   timoshenko_modes.sh VESK_PROGRAM
set -euo pipefail
VESK="$(realpath "$1")"
command -v ccx > /dev/null || { echo "CalculiX (ccx, Debian package calculix-ccx) is not installed"; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
L=2; N=20
awk -v L=$L -v n=$N 'BEGIN {
  print "*NODE"
  for (k = 0; k <= 2 * n; ++k) printf "%d,%.12f,0.,0.\n", k + 1, L * k / (2 * n)
  print "*ELEMENT,TYPE=B32,ELSET=EALL"
  for (e = 0; e < n; ++e) printf "%d,%d,%d,%d\n", e + 1, 2 * e + 1, 2 * e + 2, 2 * e + 3
  print "*MATERIAL,NAME=M"; print "*ELASTIC"; print "3e10,0.2"; print "*DENSITY"; print "2500"
  print "*BEAM SECTION,ELSET=EALL,MATERIAL=M,SECTION=RECT"; print "0.5,1.0"; print "0.,0.,1."
  print "*BOUNDARY"; print "1,1,6"
  print "*STEP"; print "*FREQUENCY"; print "4"; print "*END STEP"
}' > cantilever.inp
ccx cantilever > ccx.out 2>&1
CCX=$(awk '/E I G E N V A L U E/ { on = 1 } on && $1 == 1 && NF == 5 { print $4 + 0; exit }' cantilever.dat)

# The same cantilever in vesk: Iy = b h^3 / 12 for bending in the x-z plane,
# G = E / (2 (1 + nu)), the torsion constant of a 2:1 rectangle 0.229 b h^3.
{
  echo 'model name "deep";'
  for k in $(seq 0 $N); do echo "add node # $((k + 1)) at ($(awk -v k=$k -v L=$L -v n=$N 'BEGIN { printf "%.12f", L * k / n }')*m, 0*m, 0*m) with 6 dofs;"; done
  for k in $(seq 1 $N); do
    echo "add element # $k type beam_elastic_Timoshenko with nodes ($k, $((k + 1))) cross_section = 0.5*m^2
      elastic_modulus = 30*GPa shear_modulus = 12.5*GPa torsion_Jx = 0.028625*m^4 bending_Iy = 0.0104166666666667*m^4
      bending_Iz = 0.0416666666666667*m^4 mass_density = 2500*kg/m^3 shear_correction_coefficient = 0.833333333333333
      xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);"
  done
  echo 'fix node # 1 dofs all;'
  echo 'new loading stage "modes";'
  echo 'simulate using eigen algorithm number_of_modes = 4;'
  echo 'bye;'
} > deep.zuv
"$VESK" -n -f deep.zuv > vesk.out 2>&1
VESKF=$(h5dump -d /Eigen_Mode_Analysis/Eigen_Frequencies deep_modes.h5.zuvoutput | awk '/DATA/ { on = 1; next } on { gsub(/[(),:0-9]+:/, ""); for (i = 1; i <= NF; ++i) { v = $i; gsub(/,/, "", v); if (v + 0 > 0) { print v + 0; exit } } }')
awk -v c="$CCX" -v v="$VESKF" 'BEGIN {
  eb = 1.8751040687 ^ 2 / (2 * 3.14159265358979) * sqrt(3e10 * 0.0104166666666667 / (2500 * 0.5 * 16))
  printf "first bending frequency: vesk %.3f Hz, CalculiX B32 %.3f Hz, Euler-Bernoulli %.3f Hz\n", v, c, eb
  printf "vesk / CalculiX = %.4f (should stay within 2%% of 1)\n", v / c
  exit (v / c > 0.98 && v / c < 1.02) ? 0 : 2
}'
