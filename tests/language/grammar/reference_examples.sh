#!/usr/bin/env bash
# Runs every example line of the language reference through vesk in a dry run
# (commands are parsed, not called) and fails when one is not accepted by the
# grammar. Usage: reference_examples.sh VESK EXAMPLES_FILE WORK_DIR
# EXAMPLES_FILE holds "grammar-file:line<TAB>example" lines, written by the build.
set -u
vesk="$(realpath "$1")"; examples="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
[ -s "$examples" ] || { echo "no examples in $examples"; exit 1; }
failed=0; count=0
while IFS=$'\t' read -r where example; do
  count=$((count + 1))
  printf '%s\n' "$example" > example.zuv
  output=$("$vesk" -n -d -f example.zuv </dev/null 2>&1)
  if grep -q 'Error at --->' <<<"$output"; then
    echo "$where: the reference example does not parse: $example"
    grep -A3 'Error at --->' <<<"$output"
    failed=$((failed + 1))
  fi
done < "$examples"
echo "$((count - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
