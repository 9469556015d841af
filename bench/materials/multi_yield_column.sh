#!/usr/bin/env bash
# A 20-layer soil column of eight-node bricks (1 m layers, the nodes of a
# level tied so the column shears as one-dimensional) of a clay given by its
# G/Gmax curve (10 nested von Mises surfaces), shaken at its base by the
# synthetic rock-outcrop record of examples/site_response (1200 steps of
# 0.01 s, scaled by SCALE). Runs vesk with its timing report and prints the
# Newton iterations per step (mean and largest) and the time spent inside
# the linear solver (SOE_Solve, the factorisations included) and outside it
# (the rest of the steps: forming K and the residual, the Gauss-point
# updates, the integrator, the output), with the Gauss-point updates alone.
#
#   bench/materials/multi_yield_column.sh VESK [SCALE, default 1: the record as it is, 2.67 m/s^2 at its peak]
set -euo pipefail
vesk="$(realpath "$1")"
scale="${2:-1}"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
grep -v '^//' "$source_dir/examples/site_response/outcrop_acc.txt" | awk '{print $2}' > motion.txt
steps=$(wc -l < motion.txt)
cat > column.zuv <<EOF
model name "mys_column";
rho = 2000*kg/m^3;
Gmax = rho*(200*m/s)^2;
add material No 1 type vonMisesMultipleYieldSurfaceGoverGmax mass_density = rho initial_shear_modulus = Gmax poisson_ratio = 0.3 total_number_of_shear_modulus = 11 GoverGmax = "1 0.98 0.95 0.9 0.8 0.7 0.55 0.4 0.28 0.18 0.1" ShearStrainGamma = "0 3e-6 1e-5 3e-5 1e-4 2e-4 5e-4 1e-3 2e-3 5e-3 1e-2";
define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 30;
k = 0;
while k < 21 {
    add node No 1 + 4*k at (0*m, 0*m, k*m) with 3 dofs;
    add node No 2 + 4*k at (1*m, 0*m, k*m) with 3 dofs;
    add node No 3 + 4*k at (0*m, 1*m, k*m) with 3 dofs;
    add node No 4 + 4*k at (1*m, 1*m, k*m) with 3 dofs;
    k += 1;
};
k = 0;
while k < 20 {
    n = 4*k;
    add element No k + 1 type 8NodeBrick with nodes (n + 8, n + 7, n + 5, n + 6, n + 4, n + 3, n + 1, n + 2) use material No 1;
    k += 1;
};
fix node No 1 dofs all;
fix node No 2 dofs all;
fix node No 3 dofs all;
fix node No 4 dofs all;
k = 1;
while k < 21 {
    add constraint equal_dof with master node No 1 + 4*k and slave node No 2 + 4*k dof to constrain ux uy uz;
    add constraint equal_dof with master node No 1 + 4*k and slave node No 3 + 4*k dof to constrain ux uy uz;
    add constraint equal_dof with master node No 1 + 4*k and slave node No 4 + 4*k dof to constrain ux uy uz;
    k += 1;
};
new loading stage "shaking";
add uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s scale_factor = ${scale}*m/s^2 initial_velocity = 0*m/s acceleration_file = "motion.txt";
define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 200;
define algorithm Newton;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate ${steps} steps using transient algorithm time_step = 0.01*s;
bye;
EOF
"$vesk" -n -p timing.txt -f column.zuv > run.txt 2>&1 || { tail -20 run.txt; exit 1; }
report=$(ls ./*_timing.txt | head -1)
# The iteration numbers count up within a step: the last one before a drop
# is the step's count.
iterations=$(grep -oE '\[iteration +[0-9]+ ' run.txt | awk '{print $2}' |
  awk 'NR > 1 && $1 <= prev { n++; sum += prev; if (prev > mx) mx = prev } { prev = $1 }
       END { n++; sum += prev; if (prev > mx) mx = prev; printf "%d steps, %.1f Newton iterations a step on average, %d at most", n, sum / n, mx }')
value() { awk -F' : ' -v k="$1" 'index($1, k) == 1 { s += $2 } END { printf "%.3f", s + 0 }' "$report"; }
solution=$(value SOE_Solution)
solve=$(value SOE_Solve)
integrator=$(value Integrator_Step)
domain=$(value Domain_Step)
output=$(value Output)
material=$(value Constitutive_Integration)
outside=$(awk -v a="$solution" -v b="$integrator" -v c="$domain" -v d="$output" -v s="$solve" 'BEGIN { printf "%.3f", a + b + c + d - s }')
echo "20-layer column, 10 surfaces, record times ${scale}: $iterations"
echo "time in the linear solver (SOE_Solve): ${solve} s; outside it: ${outside} s, of which Gauss-point updates ${material} s"
