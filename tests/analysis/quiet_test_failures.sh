#!/usr/bin/env bash
# quiet_test_failures.sh VESK BASE WORKDIR
# A convergence test given verbose_level = 0 reports no iteration and says its
# failure in one line, naming its statement and the value it reached. Each
# row runs the loaded brick of BASE (tests/mistakes/base.zuv) with the test of
# the row in place of its own, at a tolerance no iteration reaches, with one
# iteration: the displacement increments are those of the step, far from
# round-off (the brick is linear, so its unbalance and energy after that
# iteration are round-off, which may come out as zero and pass).
set -u
VESK="$1"
BASE="$2"
WORK="$3"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

# test statement name | what its one failure line holds
while IFS='|' read -r name holds; do
  [ -z "$name" ] && continue
  mkdir -p "$name"
  sed "s/^define convergence test .*;/define convergence test $name tolerance = 1e-30 maximum_iterations = 1 verbose_level = 0;/" \
    "$BASE" > "$name/$name.zuv"
  (cd "$name" && "$VESK" -n -f "$name.zuv" </dev/null > out.txt 2>&1)
  out="$name/out.txt"
  lines=$(grep -c "FAILED TO CONVERGE" "$out")
  [ "$lines" = 1 ] || fail "$name: $lines failure lines, not 1"
  grep -qF -- "$holds" "$out" || { fail "$name: no \"$holds\""; grep -F "FAILED" "$out"; }
  # No norm block, no iteration report: the failure line is the test's only line.
  if grep -qE "Norm delta|Norm Energy|dX.dR/dX1.dR1|current ratio" "$out"; then
    fail "$name: prints its norms:"; grep -E "Norm delta|Norm Energy|dX.dR|current ratio" "$out" | head -3
  fi
  [ "$(grep -c "Convergence Test:" "$out")" = 1 ] || fail "$name: more than the failure line names the test"
  grep -q "The Algorithm failed at load factor 1" "$out" || fail "$name: the step does not fail"
done <<'ROWS'
Norm_Displacement_Increment|Convergence Test: Norm_Displacement_Increment (tol: 1e-30, reached 
Relative_Norm_Displacement_Increment|Convergence Test: Relative_Norm_Displacement_Increment (tol: 1e-30, reached 1)
ROWS
exit $FAILED
