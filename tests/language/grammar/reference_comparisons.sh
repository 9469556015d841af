#!/usr/bin/env bash
# Runs every example of the language reference that holds a comparison (>, <,
# >=, <=, ==, <>, & or |) and checks that it does what its entry says, for the
# values given below; any unit warning, refused condition or failed statement
# fails the example. An example with a comparison that is not in the table
# below fails too: add what it does.
# Usage: reference_comparisons.sh VESK EXAMPLES_FILE WORK_DIR
# EXAMPLES_FILE holds "grammar-file:line<TAB>example" lines, written by the build.
set -u
vesk="$(realpath "$1")"; examples="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

# example<TAB>program<TAB>expected output, lines joined by "|". In the program
# @E@ stands for the example without its closing ";".
cases=$(cat <<'TABLE'
(a > (2*m)) & (a < (5*m));	a = 3*m; print @E@;	1 []
(a > (2*m)) & (a < (5*m));	a = 6*m; print @E@;	0 []
(a > (2*m)) & (a < (5*m));	a = 1*m; print @E@;	0 []
!(a > (2*m));	a = 3*m; print @E@;	0 []
!(a > (2*m));	a = 1*m; print @E@;	1 []
if a > (1*m) { print a; }	a = 3*m; @E@;	a = 3 [m]
if a > (1*m) { print a; }	a = 50*cm; @E@;	
if a > (1*m) { print a; } else { print 0; }	a = 3*m; @E@;	a = 3 [m]
if a > (1*m) { print a; } else { print 0; }	a = 50*cm; @E@;	0 []
while i < 4 { i += 1; }	i = 0; @E@; print i;	i = 4 []
TABLE
)

has_comparison() { # outside quoted text
  local bare
  bare=$(sed -E 's/"[^"]*"//g' <<<"$1")
  [[ "$bare" =~ [\<\>\&\|]|== ]]
}

failed=0; count=0
while IFS=$'\t' read -r where example; do
  has_comparison "$example" || continue
  count=$((count + 1))
  matched=0
  while IFS=$'\t' read -r case_example program expected; do
    [ "$case_example" = "$example" ] || continue
    matched=1
    body="${example%;}"
    run="${program%%@E@*}$body${program#*@E@}"
    printf '%s\nprint "<<";\n%s\nprint ">>";\n' "// $where" "$run" >example.zuv
    output=$("$vesk" -n -f example.zuv </dev/null 2>&1)
    status=$?
    got=$(sed -n '/^<<$/,/^>>$/p' <<<"$output" | sed '1d;$d' | paste -sd '|')
    if [ "$status" -ne 0 ] || [ "$got" != "$expected" ] ||
       grep -qE 'Warning!|requires a comparison|failed' <<<"$output"; then
      echo "$where: the reference example does not do what its entry says: $example"
      echo "  run:      $run"
      echo "  expected: $expected"
      echo "  got:      $got (status $status)"
      grep -E 'Warning!|comparison|Hint|failed|Error' <<<"$output" | head -5 | sed 's/^/  /'
      failed=$((failed + 1))
    fi
  done <<<"$cases"
  if [ "$matched" -eq 0 ]; then
    echo "$where: the reference example holds a comparison but no case here says what it does: $example"
    failed=$((failed + 1))
  fi
done < "$examples"
echo "$count examples with comparisons, $failed failed"
[ "$count" -gt 0 ] && [ "$failed" -eq 0 ]
