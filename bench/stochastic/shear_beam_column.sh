#!/usr/bin/env bash
# A vertical column of stochastic shear beams (default 1000 elements) whose
# nodes carry 84 polynomial-chaos terms of each displacement (a response basis
# of 6 dimensions and order 3; the lognormal modulus varies in the first of
# them, order 4), fixed at its base and pushed at its top: one static step,
# timed with vesk's profile report. It prints the time to form and assemble
# the stiffness per element against the factorisation and solution of the
# same run, and checks the top's mean displacement against the closed form
# F L n / (E0 A) * 1.09 (the mean of 1/X for X lognormal of sd 0.3).
# Usage: shear_beam_column.sh VESK [elements] [work folder]
set -euo pipefail
vesk="$(realpath "$1")"; n="${2:-1000}"; work="${3:-$(mktemp -d)}"
mkdir -p "$work" && cd "$work"
{
  echo 'model name "column";'
  echo 'add random variable No 1 with Lognormal distribution mean = 1 standard_deviation = 0.3;'
  echo 'Hermite polynomial chaos expansion to random variable No 1 with order 4;'
  echo 'add random field No 1 with Hermite polynomial chaos dimension 1 order 4;'
  echo 'add random field No 2 with Hermite polynomial chaos dimension 6 order 3;'
  echo 'add triple product No 1 with Hermite polynomial chaos from random field (1, 2, 2);'
  echo 'add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 elastic_modulus_scale_factor = 1*MPa;'
  for ((i = 0; i <= n; i++)); do
    echo "add node No $((i + 1)) at (0*m, 0*m, ${i}*m) with 3 dofs polynomial_chaos_terms = 84;"
  done
  for ((i = 1; i <= n; i++)); do
    echo "add element No $i type stochastic_shear_beam with nodes ($i, $((i + 1))) use material No 1 triple product No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;"
  done
  echo 'fix node No 1 dofs all;'
  for ((i = 2; i <= n + 1; i++)); do echo "fix node No $i stochastic dofs uz;"; done
  echo 'new loading stage "push";'
  echo "add load No 1 to node No $((n + 1)) type linear Fx = 1*kN;"
  echo 'define algorithm With_no_convergence_check;'
  echo 'define solver UMFPack;'
  echo 'define load factor increment 1;'
  echo 'simulate 1 steps using static algorithm;'
  echo "print node No $((n + 1));"
  echo 'bye;'
} > column.zuv
start=$(date +%s.%N)
/usr/bin/time -f "%M" -o memory.txt "$vesk" -n -p report.txt -f column.zuv > column.out 2>&1
wall=$(echo "$(date +%s.%N) - $start" | bc)
report=column_push_report.txt
get() { grep "^$1" "$report" | head -1 | awk -F' : ' '{print $NF}'; }
# SOE_Solve holds the factorisation (SOE_Factor) and the substitutions.
form=$(get SOE_Form_K); factor=$(grep "^SOE_Factor" "$report" | awk -F' : ' '{print $NF}'); solve=$(get SOE_Solve)
mean=$(grep -A2 "Node: $((n + 1))" column.out | grep Displacements | awk '{print $3}')
python3 - "$n" "$form" "$factor" "$solve" "$wall" "$mean" "$(cat memory.txt)" <<'PY'
import sys
n, form, factor, solve, wall, mean, kb = int(sys.argv[1]), *map(float, sys.argv[2:7]), float(sys.argv[7])
exact = 1000.0 * n / 1e6 * 1.09
print(f"elements {n}, 84 PC terms per DOF, {3 * 84 * (n + 1)} DOFs; whole run {wall:.2f} s, peak memory {kb / 1e6:.2f} GB")
print(f"form and assemble K: {form:.3f} s ({1e3 * form / n:.3f} ms per element)")
print(f"solve: {solve:.3f} s, of which factorisation {factor:.3f} s; forming / solving = {form / solve:.2f}")
print(f"top mean displacement {mean:.6g} m, closed form {exact:.6g} m")
PY
