#!/usr/bin/env bash
# Every material-point test of the language reference, its example as given,
# on an elastic material No 1 (E = 26 MPa, nu = 0.3, so G = 10 MPa), with the
# series file it names: each runs to its end (status 0, no error, no stop)
# and writes its start and at least one step. The undrained triaxial test
# under stress control turns where the axial strain reaches maximum_strain,
# at the deviator 3 G maximum_strain: its largest deviator lies within one
# increment above that.
# Usage: material_point_examples_run.sh VESK EXAMPLES_FILE WORK_DIR
set -u
vesk="$(realpath "$1")"; examples="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0; count=0
while IFS=$'\t' read -r where example; do
  case "$example" in "simulate constitutive testing "*) ;; *) continue ;; esac
  count=$((count + 1))
  dir="example_$count"; mkdir -p "$dir"
  series=$(sed -nE 's/.*series_file = "([^"]+)".*/\1/p' <<<"$example")
  if [ -n "$series" ]; then
    case "$example" in
      *DIRECT_STRAIN*) printf '%s\n' "1e-4 0 0 0 0 0" "1e-4 0 0 0 0 0" > "$dir/$series" ;;
      *) printf '%s\n' 1 1 1 > "$dir/$series" ;;
    esac
  fi
  cat > "$dir/test.zuv" <<SCRIPT
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 26*MPa poisson_ratio = 0.3;
$example
bye;
SCRIPT
  (cd "$dir" && OMP_NUM_THREADS=1 timeout 120 "$vesk" -n -f test.zuv </dev/null > out.txt 2>&1)
  status=$?
  file=$(ls "$dir" | grep -m1 -E '^(stress|Stress)\.zuvoutput$')
  lines=$( [ -n "$file" ] && wc -l < "$dir/$file" || echo 0)
  verdict=ok
  if [ "$status" != 0 ] || grep -q -E 'Error|the test stops|did not' "$dir/out.txt"; then
    verdict="status $status"
  elif [ "$lines" -lt 2 ]; then
    verdict="$lines lines in ${file:-no result file}"
  fi
  case "$verdict:$example" in
    "ok:simulate constitutive testing undrained triaxial stress control"*)
      step=$(sed -nE 's/.*strain_increment_size = ([^ ]+) .*/\1/p' <<<"$example")
      maximum=$(sed -nE 's/.*maximum_strain = ([^ ]+) .*/\1/p' <<<"$example")
      # Column 6 of Stress.zuvoutput is s(1,1) - s(0,0).
      verdict=$(awk -v dq="$step" -v e="$maximum" '{ q = -$6; if (q > top) top = q }
          END { turn = 3 * 10e6 * e; if (top >= turn - 1e-6 * turn && top <= turn + dq) print "ok";
                else print "largest deviator " top " Pa, where it turns at " turn " Pa" }' "$dir/Stress.zuvoutput") ;;
  esac
  if [ "$verdict" != ok ]; then
    echo "$where: $example"; echo "  $verdict"
    grep -m3 -E 'Error|stops|did not' "$dir/out.txt"
    failed=$((failed + 1))
  fi
done < "$examples"
[ "$count" -gt 0 ] || { echo "no material-point test in $examples"; exit 1; }
echo "$((count - failed)) of $count material-point examples ran"
[ "$failed" -eq 0 ]
