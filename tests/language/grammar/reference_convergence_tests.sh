#!/usr/bin/env bash
# Each form of "define convergence test" in the language reference lists the
# test names it takes: every listed name is taken by that form, and every
# other name of the group is refused by it (vesk says so while it reads the
# statement, so a dry run shows it).
# Usage: reference_convergence_tests.sh VESK LANGUAGE_MD WORK_DIR
set -u
vesk="$(realpath "$1")"; reference="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

all="Absolute_Norm_Unbalanced_Force Absolute_Norm_Displacement_Increment Average_Norm_Unbalanced_Force
Average_Norm_Displacement_Increment Relative_Norm_Unbalanced_Force Relative_Norm_Displacement_Increment
Norm_Displacement_Increment Norm_Unbalance Energy_Increment Relative_Norm_Unbalance Relative_Energy_Increment"
# Each form, with NAME where the test's name goes.
forms=(
  "define convergence test NAME tolerance = 1e-6 maximum_iterations = 20 verbose_level = 0;"
  "define convergence test NAME tolerance = 1e-6 maximum_iterations = 20;"
  "define convergence test NAME tolerance = 1e-4 minimum_absolute_tolerance = 1e-8 maximum_iterations = 20;"
)
failed=0; count=0
for form in "${forms[@]}"; do
  # The syntax line of the form in the reference, then its arguments line.
  pattern="${form%%NAME*}[convergence test name]${form#*NAME}"
  pattern="${pattern//= 1e-6/= {tolerance\}}"; pattern="${pattern//= 1e-4/= {tolerance\}}"
  pattern="${pattern//= 1e-8/= {minimum_absolute_tolerance\}}"
  pattern="${pattern//= 20/= {maximum_iterations\}}"; pattern="${pattern//= 0;/= {verbose_level\};}"
  listed=$(grep -F -A2 -- "**\`$pattern\`**" "$reference" | sed -n 's/.*`convergence test name`: one of \([^;]*\);.*/\1/p' | tr -d '`,')
  if [ -z "$listed" ]; then
    echo "the reference has no list of names for: $pattern"; failed=$((failed + 1)); continue
  fi
  for name in $all; do
    count=$((count + 1))
    printf '%s\n' "${form//NAME/$name}" >statement.zuv
    output=$("$vesk" -n -d -f statement.zuv </dev/null 2>&1)
    refused=0; grep -q "does not take these settings" <<<"$output" && refused=1
    documented=0; grep -qw -- "$name" <<<"$listed" && documented=1
    if [ "$refused" -eq "$documented" ]; then
      echo "$name with \"$form\": the reference $([ "$documented" -eq 1 ] && echo lists || echo omits) it, vesk $([ "$refused" -eq 1 ] && echo refuses || echo takes) it"
      failed=$((failed + 1))
    fi
  done
done
echo "$count statements, $failed failed"
[ "$failed" -eq 0 ]
