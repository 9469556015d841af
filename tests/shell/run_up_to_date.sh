#!/usr/bin/env bash
# ./run on a build that is up to date runs the script at once: it neither
# rebuilds nor says that it does, and standard output holds the run alone.
# Usage: run_up_to_date.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -u
source_dir="$(realpath "$1")"; build_dir="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
VESK_BUILD_DIR="$build_dir" "$source_dir/run" "$source_dir/examples/static_brick.zuv" >out.txt 2>err.txt
status=$?
failed=0
[ "$status" -eq 0 ] || { echo "./run ended with status $status"; failed=1; }
if grep -qE 'Rebuilding|First use|Building|Linking' err.txt out.txt; then
  echo "./run rebuilt, or said it did, on an up-to-date build:"; cat err.txt; failed=1
fi
[ -f block_static.h5.zuvoutput ] || { echo "the example's result file is missing"; failed=1; }
grep -q "The Vesk Simulator" out.txt || { echo "the run's output is not on standard output"; failed=1; }
[ "$failed" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
