#!/usr/bin/env bash
# Every multiple-yield-surface material of the language (the examples of its
# statements in the language reference) in a drained triaxial material-point
# test from a 100 kPa cell, 20 steps of 1e-4 of axial strain: the test's
# stress conditions hold once the material yields, the lateral stresses at
# the cell pressure within 3 Pa (the models give their elastic stiffness as
# their tangent, and the test iterates on their stress update instead; it once
# let the lateral stresses rise to 160 kPa by 0.1 % of strain), and the axial
# stress is above the cell's (the soil carries a deviator).
# Usage: mixed_control_holds_stress.sh VESK EXAMPLES_FILE WORK_DIR
set -u
vesk="$(realpath "$1")"; examples="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0; count=0
while IFS=$'\t' read -r where example; do
  case "$example" in "add material "*MultipleYieldSurface*) ;; *) continue ;; esac
  count=$((count + 1))
  number=$(sed -E 's/^add material No ([0-9]+) .*/\1/' <<<"$example")
  dir="material_$number"; mkdir -p "$dir"
  for i in $(seq 20); do echo 1; done > "$dir/steps.txt"
  cat > "$dir/test.zuv" <<SCRIPT
define NDMaterial constitutive integration algorithm Forward_Euler;
$example
simulate constitutive testing DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL use material No $number scale_factor = -1e-4 series_file = "steps.txt" sigma0 = (-100*kPa, -100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa) verbose_output = 0;
bye;
SCRIPT
  (cd "$dir" && OMP_NUM_THREADS=1 "$vesk" -n -f test.zuv </dev/null > out.txt 2>&1)
  status=$?
  verdict=$(awk 'END {
      if (NR != 21) { print "wrote " NR " lines, not the start and 20 steps"; exit }
      for (k = 2; k <= 3; ++k) if ($k + 100000 > 3 || $k + 100000 < -3) { print "lateral stress " $k " Pa"; exit }
      if (!($1 < -100000 - 1000)) { print "axial stress " $1 " Pa: no deviator" ; exit }
      print "ok" }' "$dir/Stress.zuvoutput" 2>/dev/null)
  if [ "$status" != 0 ] || [ "$verdict" != ok ]; then
    echo "$where: material $number (status $status): ${verdict:-no Stress.zuvoutput}"
    grep -m3 -i "error\|did not" "$dir/out.txt"
    failed=$((failed + 1))
  fi
done < "$examples"
[ "$count" -gt 0 ] || { echo "no multiple-yield-surface example in $examples"; exit 1; }
echo "$((count - failed)) of $count multiple-yield-surface materials hold the test's stresses"
[ "$failed" -eq 0 ]
