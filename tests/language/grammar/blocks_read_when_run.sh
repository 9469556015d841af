#!/usr/bin/env bash
# A statement inside an if or while block reads its values when it runs, as
# the same statement does at the level of the script: a variable first made
# earlier in the block is found, a node made earlier in the block is there,
# and an operand that does something when read (n += 1) does it once. Every
# case runs at the level of the script, in an if block, in a while block and
# nested (while in if, with an if inside), and prints the same, as written
# below by hand (an assignment to a unit is not made, and is no failure). A
# statement that fails fails the run in every form as it does at the level
# of the script: status 1, one failed statement, its
# message, and the statements after it still run (the closing mark); the
# failure is counted at the line of the statement that failed, in the file
# that holds it, not at the end of the block around it (the forms over
# several lines, and a block that includes a file).
# Usage: blocks_read_when_run.sh VESK WORK_DIR
set -u
vesk="$(realpath "$1")"; work="$2"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

# The statements of a case, and what they print, lines joined by "|".
values=$(cat <<'TABLE'
nn = 2; vv = vector(nn, 1); print vv;	vv = 2 []
nn = 2; vv = vector(1, nn); print vv;	vv = 1 []
nn = 2; vv = 3 + vector(nn, 0) * 2; print vv;	vv = 7 []
nn = 2*m; vv = 3*m + vector(nn, 1*m, nn); print vv;	vv = 5 [m]
nn = 3; vv = -vector(nn, 1) + 1; print vv;	vv = -2 []
nn = 2; vv = vector(vector(nn, 1), 3); print vv;	vv = 2 []
nn = 2; print vector(nn, 5);	nn = 2 []
uu = 1*m; uu = 2*s; vv = vector(uu, 1); print vv;	vv = 2 [s]
nb = 2; zz = 3 + -nb; print zz;	zz = 1 []
nn = 4; vv = sqrt(nn) + sqrt(vector(nn, 1)); print vv;	vv = 4 []
kk = 0; vv = vector(kk += 1, kk += 10); print kk; print vv;	kk = 11 []|vv = 11 []
kk = 0; vv = vector(1, kk += 1); print kk;	kk = 1 []
add node No 7 at (0*m, 0*m, 0*m) with 3 dofs; tag = 7; add nodes (tag) to physical_node_group "g"; print physical_node_group "g";	PHYSICAL_NODE_GROUP g|[ 7 ]
add node No 7 at (0*m, 0*m, 0*m) with 3 dofs; add node No 8 at (1*m, 0*m, 0*m) with 3 dofs; kk = 6; add nodes (kk += 1, kk += 1) to physical_node_group "g"; print kk; print physical_node_group "g";	kk = 8 []|PHYSICAL_NODE_GROUP g|[ 7 8 ]
nn = 2; add node No nn at (nn*m, 0*m, 0*m) with 3 dofs; print NUMBER_OF_NODES;	1 []
nn = 0; add node No (nn += 1) at (0*m, 0*m, 0*m) with 3 dofs; print nn; print NUMBER_OF_NODES;	nn = 1 []|1 []
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs; nn = 1; fix node No nn dofs ux uy; print NUMBER_OF_SP_CONSTRAINTS;	2 []
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs; nn = 0; fix node No (nn += 1) dofs ux uy uz; print nn; print NUMBER_OF_SP_CONSTRAINTS;	nn = 1 []|3 []
m = 3; print m;	 Cannot assign to m variable is locked.|m = 1 [m]
TABLE
)

# A failing statement and a text its message holds.
failures=$(cat <<'TABLE'
vv = vector(never_made, 1);	'never_made' not found
vv = vector(1, never_made);	'never_made' not found
vv = -never_made;	'never_made' not found
vv = 3 + -vector(1, never_made);	'never_made' not found
vv = vector("t", 1);	is given where a number is expected
add nodes (never_made) to physical_node_group "g";	'never_made' not found
add nodes (99) to physical_node_group "g";	Node Tag 99 Not Found
fix node No never_made dofs ux uy;	'never_made' not found
fix node No 77 dofs ux uy;	node 77 does not exist: add it (add node No 77 ...) before the statement that uses it; nothing is held.
add node No 1 at (0, 0*m, 0*m) with 3 dofs;	should have unit of Length
add node No (3e9) at (0*m, 0*m, 0*m) with 3 dofs;	cannot be taken as a whole number
add node No (1/0) at (0*m, 0*m, 0*m) with 3 dofs;	a division by 0 has no value
vv = 1*m in kPa;	cannot be expressed in kPa
vv = sqrt(1*m);	not supported for non-adimensional units
if 3 { print 1; };	If statement requires a comparison
TABLE
)

forms="top if while nested lines included"
# The statements `2` in form `1` (the included form writes them into
# part.zuv, line 2).
in_form() {
  case "$1" in
    top) printf '%s\n' "$2" ;;
    if) printf 'if 1 == 1 { %s };\n' "$2" ;;
    while) printf 'ii = 0;\nwhile ii < 1 { %s ii += 1; };\n' "$2" ;;
    nested) printf 'if 1 == 1 { jj = 0; while jj < 1 { if jj == 0 { %s }; jj += 1; }; };\n' "$2" ;;
    lines) printf 'ii = 0;\nwhile ii < 1 {\n    if 1 == 1 {\n        %s\n    } else {\n        print "never";\n    };\n    ii += 1;\n};\n' "$2" ;;
    included)
      printf '// a part of the model\n%s\n' "$2" >part.zuv
      printf 'if 1 == 1 {\n    ii = 0;\n    while ii < 1 {\n        include "part.zuv";\n        ii += 1;\n    };\n};\n' ;;
  esac
}
# Where a failure of the statements is counted in form `1`: the line of the
# statement (the file begins with two lines of its own).
failure_place() {
  case "$1" in
    top | if | nested) echo 'line 3 of "case.zuv"' ;;
    while) echo 'line 4 of "case.zuv"' ;;
    lines) echo 'line 6 of "case.zuv"' ;;
    included) echo 'line 2 of "part.zuv"' ;;
  esac
}

# Runs the statements `2` in form `1` between the marks "<<" and ">>" (a group
# "g" defined before them); sets output and status.
run_case() {
  { echo 'define physical_node_group "g";'; echo 'print "<<";'; in_form "$1" "$2"; echo 'print ">>";'; echo 'bye;'; } >case.zuv
  output=$("$vesk" -n -f case.zuv </dev/null 2>&1)
  status=$?
  count=$((count + 1))
}

failed=0; count=0
while IFS=$'\t' read -r statements expected; do
  for form in $forms; do
    run_case "$form" "$statements"
    # (without the notes of the included form's include, nor the line
    # that names where an assignment to a unit stands)
    got=$(sed -n '/^<<$/,/^>>$/p' <<<"$output" | sed '1d;$d' | grep -v '^$' |
      grep -vE '^(Including: "part.zuv"|Done including: "part.zuv"|Continuing with "case.zuv"|m is a unit of the language)' | paste -sd '|')
    if [ "$status" -ne 0 ] || [ "$got" != "$expected" ]; then
      echo "($form) $statements"
      echo "  expected: $expected"
      echo "  got:      $got (status $status)"
      grep -E 'not found|Error|ERROR|failed' <<<"$output" | head -4 | sed 's/^/  /'
      failed=$((failed + 1))
    fi
  done
done <<<"$values"

while IFS=$'\t' read -r statement message; do
  for form in $forms; do
    run_case "$form" "$statement"
    if [ "$status" -ne 1 ] || ! grep -qF "$message" <<<"$output" || ! grep -qx '>>' <<<"$output" ||
       ! grep -qF "1 statement failed; the first at $(failure_place "$form")." <<<"$output"; then
      echo "($form) $statement: expected status 1, one failed statement at $(failure_place "$form") and \"$message\""
      echo "  got status $status:"
      grep -E 'not found|rror|failed|^>>$' <<<"$output" | head -6 | sed 's/^/  /'
      failed=$((failed + 1))
    fi
  done
done <<<"$failures"

echo "$count cases, $failed failed"
[ "$failed" -eq 0 ]
