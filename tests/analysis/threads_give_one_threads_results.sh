#!/usr/bin/env bash
# threads_give_one_threads_results.sh VESK SOURCE WORKDIR
# A run on several threads writes what the same run on one thread writes:
# the strip footing (eighty 27-node von Mises bricks past yield, Newton's
# method, twelve steps of displacement control) and a block of 8-node elastic
# bricks with beams on top (elements that run one at a time between the
# bricks) shaken in a transient run. Each runs at OMP_NUM_THREADS=1 and 3,
# with the profile solver (no BLAS, whose threads sum in their own order):
# the result files must be equal to the bit under h5diff (dates and version
# aside), and so must the console output but for the banner's clock and
# thread lines and the wall times of the progress lines.
set -u
VESK="$1"
SOURCE="$2"
WORK="$3"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
failed=0

sed 's/define solver UMFPack;/define solver ProfileSPD;/' "$SOURCE/examples/strip_footing.zuv" > footing.zuv

cat > frame_on_block.zuv <<'ZUV'
model name "frame_on_block";
new loading stage "shake";
n = 6;
add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 20*MPa poisson_ratio = 0.25;
k = 0;
while (k <= 2) { j = 0; while (j <= n) { i = 0; while (i <= n) {
    add node number 1 + i + (n + 1)*j + (n + 1)*(n + 1)*k at (i*m, j*m, k*m) with 3 dofs;
    i += 1; }; j += 1; }; k += 1; };
k = 0;
while (k < 2) { j = 0; while (j < n) { i = 0; while (i < n) {
    a = 1 + i + (n + 1)*j + (n + 1)*(n + 1)*k;
    b = a + (n + 1)*(n + 1);
    add element number 1 + i + n*j + n*n*k type 8NodeBrick with nodes (b + n + 2, b + n + 1, b, b + 1, a + n + 2, a + n + 1, a, a + 1) use material number 1;
    i += 1; }; j += 1; }; k += 1; };
j = 0;
while (j <= n) { i = 0; while (i <= n) { fix node number 1 + i + (n + 1)*j dofs ux uy uz; i += 1; }; j += 1; };
// Trusses between the top corners of neighbouring cells, numbered among
// the bricks' numbers so that they come between bricks in the model's order.
add material number 2 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;
top = 1 + 2*(n + 1)*(n + 1);
t = 0;
while (t < n) {
    add element number 1000 + t type truss with nodes (top + t, top + t + 1 + (n + 1)) use material number 2 cross_section = 1e-3*m^2 mass_density = 7800*kg/m^3;
    t += 1;
}
add load number 1 to node number (n + 1)*(n + 1)*3 type path_time_series Fx = 10*kN series_file = "pulse.txt";
define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-3 maximum_iterations = 20;
define algorithm Newton;
define solver ProfileSPD;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 20 steps using transient algorithm time_step = 0.01*s;
bye;
ZUV
printf '0 0\n0.05 1\n0.1 0\n10 0\n' > pulse.txt

for script in footing frame_on_block; do
  for threads in 1 3; do
    mkdir -p "$script.$threads"
    cp "$script.zuv" pulse.txt "$script.$threads/"
    (cd "$script.$threads" && OMP_NUM_THREADS=$threads "$VESK" -n -f "$script.zuv" > console.txt 2>&1)
    status=$?
    if [ $status -ne 0 ]; then
      echo "FAIL: $script on $threads threads ended with status $status"; tail -20 "$script.$threads/console.txt"; failed=1
    fi
    # A step's progress line ends with the wall time so far, which the
    # threads change: the time the step goes to stays.
    grep -v -E '^(Current Time|Threads|Runtime Sysinfo|Runtime User) ' "$script.$threads/console.txt" |
      sed -E 's/^((Static|Transient) Analysis: \[[^]]*\] (.*, )?)[0-9]+(\.[0-9])? s$/\1/' > "$script.$threads/console.kept"
  done
  if ! grep -q "Threads           : 3 (OMP_NUM_THREADS)" "$script.3/console.txt"; then
    echo "FAIL: $script: the banner does not name 3 threads"; failed=1
  fi
  if ! cmp -s "$script.1/console.kept" "$script.3/console.kept"; then
    echo "FAIL: $script: the console differs between 1 and 3 threads"; diff "$script.1/console.kept" "$script.3/console.kept" | head -20; failed=1
  fi
  files=$(cd "$script.1" && ls *.h5.zuvoutput 2>/dev/null)
  if [ -z "$files" ]; then echo "FAIL: $script wrote no result file"; failed=1; fi
  for f in $files; do
    if ! h5diff -q --exclude-path /Date_and_Time_Start --exclude-path /Date_and_Time_End --exclude-path "/Version Info" \
         "$script.1/$f" "$script.3/$f"; then
      echo "FAIL: $script: $f differs between 1 and 3 threads"; failed=1
    fi
  done
done
[ $failed -eq 0 ] && echo "threads give one thread's results"
exit $failed
