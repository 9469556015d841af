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
# The settings of each form, in the order of the forms.
settings=("tolerance maximum_iterations verbose_level" "tolerance maximum_iterations"
  "tolerance minimum_absolute_tolerance maximum_iterations")
# Words of the first list that the second lacks.
less() { local w out=""; for w in $1; do [[ " $2 " == *" $w "* ]] || out+="$w "; done; echo "$out"; }
# "a", "a and b", "a, b and c".
and_list() { local out="" i=1; for w in "$@"; do
  if [ "$i" -eq 1 ]; then out=$w; elif [ "$i" -eq $# ]; then out+=" and $w"; else out+=", $w"; fi; i=$((i + 1)); done; echo "$out"; }
failed=0; count=0
listed=()
for form in "${forms[@]}"; do
  # The syntax line of the form in the reference, then its arguments line.
  pattern="${form%%NAME*}[convergence test name]${form#*NAME}"
  pattern="${pattern//= 1e-6/= {tolerance\}}"; pattern="${pattern//= 1e-4/= {tolerance\}}"
  pattern="${pattern//= 1e-8/= {minimum_absolute_tolerance\}}"
  pattern="${pattern//= 20/= {maximum_iterations\}}"; pattern="${pattern//= 0;/= {verbose_level\};}"
  names=$(grep -F -A2 -- "**\`$pattern\`**" "$reference" | sed -n 's/.*`convergence test name`: one of \([^;]*\);.*/\1/p' | tr -d '`,')
  if [ -z "$names" ]; then
    echo "the reference has no list of names for: $pattern"; failed=$((failed + 1))
  fi
  listed+=("$names")
done
for f in "${!forms[@]}"; do
  form=${forms[$f]}
  for name in $all; do
    count=$((count + 1))
    printf '%s\n' "${form//NAME/$name}" >statement.zuv
    output=$("$vesk" -n -d -f statement.zuv </dev/null 2>&1)
    refused=0; grep -q "defines no test" <<<"$output" && refused=1
    documented=0; grep -qw -- "$name" <<<"${listed[$f]}" && documented=1
    if [ "$refused" -eq "$documented" ]; then
      echo "$name with \"$form\": the reference $([ "$documented" -eq 1 ] && echo lists || echo omits) it, vesk $([ "$refused" -eq 1 ] && echo refuses || echo takes) it"
      failed=$((failed + 1))
    fi
    [ "$refused" -eq 1 ] || continue
    # A refusal opens with what is wrong over all the forms the name takes:
    # the settings every form takes that the statement lacks, and those it
    # gives that no form takes.
    common=""; first=1; union=""
    for g in "${!forms[@]}"; do
      grep -qw -- "$name" <<<"${listed[$g]}" || continue
      lacking=$(less "${settings[$g]}" "${settings[$f]}")
      if [ "$first" -eq 1 ]; then common=$lacking; first=0; else common=$(less "$common" "$(less "$common" "$lacking")"); fi
      union+="${settings[$g]} "
    done
    none=$(less "${settings[$f]}" "$union")
    opening=""
    [ -n "${common// }" ] && opening="the statement lacks $(and_list $common), which every form of this test takes"
    [ -n "${none// }" ] && opening+="$([ -n "$opening" ] && echo ", and gives" || echo "the statement gives") $(and_list $none), which no form of this test takes"
    grep -qF -- "Convergence test $name: $opening; the statement is ignored and defines no test." <<<"$output" ||
      { echo "$name with \"$form\": the refusal does not open with \"$opening\": $output"; failed=$((failed + 1)); }
    # It names, for each form the name takes, the settings the
    # statement lacks of it and those the form does not take.
    for g in "${!forms[@]}"; do
      grep -qw -- "$name" <<<"${listed[$g]}" || continue
      lacking=$(less "${settings[$g]}" "${settings[$f]}"); extra=$(less "${settings[$f]}" "${settings[$g]}")
      for w in $lacking; do
        grep -q "(the statement lacks [a-z_, ]*\b$w\b" <<<"$output" ||
          { echo "$name with \"$form\": the refusal does not say that the statement lacks $w"; failed=$((failed + 1)); }
      done
      for w in $extra; do
        grep -q "this form takes no [a-z_, ]*\b$w\b" <<<"$output" ||
          { echo "$name with \"$form\": the refusal does not say which form takes no $w"; failed=$((failed + 1)); }
      done
    done
  done
done
echo "$count statements, $failed failed"
[ "$failed" -eq 0 ]
