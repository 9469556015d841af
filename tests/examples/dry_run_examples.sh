#!/usr/bin/env bash
# A dry run (-d) reads every statement and runs no command: every script of
# examples/ passes it with status 0, as its real run does, and writes no
# result file. The group statements of a dry run take their lists as
# written (no node or element is made for them to be found in), and a script
# that is wrong still fails its dry run.
# Usage: dry_run_examples.sh VESK SOURCE_DIR WORK_DIR
set -u
vesk="$(realpath "$1")"; source_dir="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
cp -r "$source_dir/examples" examples
passed=0; failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

for script in examples/*.zuv; do
  name=$(basename "$script" .zuv)
  timeout 300 "$vesk" -n -d -f "$script" </dev/null >"$name.dry.out" 2>&1
  status=$?
  written=$(ls ./*.h5.zuvoutput ./*.vesk 2>/dev/null)
  if [ "$status" -ne 0 ]; then
    fail "the dry run of $name.zuv ended with status $status"; tail -20 "$name.dry.out"
  elif grep -qiE 'not found|error' "$name.dry.out"; then
    fail "the dry run of $name.zuv reports a failure:"; grep -iE 'not found|error' "$name.dry.out" | head -5
  elif [ -n "$written" ]; then
    fail "the dry run of $name.zuv wrote $written"; rm -f ./*.h5.zuvoutput ./*.vesk
  else
    passed=$((passed + 1))
  fi
done
echo "dry runs of the examples: $passed passed"

# Small scripts: STATUS WANTED, a text the output must hold ("-" for none), a
# text it must not hold, and the script's statements.
cases=(
  "0|DRY RUN|Not Found|add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
define physical_node_group \"base\";
add nodes (1, 2, 3) to physical_node_group \"base\";
print node No 1;
bye;"
  "0|DRY RUN|Not Found|define physical_element_group \"soil\";
n = 4;
add elements (1, 2, n) to physical_element_group \"soil\";
i = 0;
while (i < 2) {
  add nodes (i + 1, i + 7) to physical_node_group \"top\";
  i = i + 1;
};
bye;"
  "1|syntax error|-|add node No 1 at (0*m, 0*m, 0*m) with 3 dofs
add nodes (1) to physical_node_group \"base\";
bye;"
)
i=0
for entry in "${cases[@]}"; do
  i=$((i + 1))
  IFS='|' read -r want holds lacks body <<<"$entry"
  body="${entry#*|*|*|}"
  printf '%s\n' "$body" >"case$i.zuv"
  "$vesk" -n -d -f "case$i.zuv" </dev/null >"case$i.out" 2>&1
  status=$?
  if { [ "$want" -eq 0 ] && [ "$status" -ne 0 ]; } || { [ "$want" -ne 0 ] && [ "$status" -eq 0 ]; }; then
    fail "dry run of case $i: status $status"; cat "case$i.out"
  elif ! grep -q "$holds" "case$i.out"; then
    fail "dry run of case $i does not say \"$holds\""; cat "case$i.out"
  elif [ "$lacks" != "-" ] && grep -q "$lacks" "case$i.out"; then
    fail "dry run of case $i says \"$lacks\""; cat "case$i.out"
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
