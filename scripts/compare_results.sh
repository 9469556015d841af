#!/usr/bin/env bash
# compare_results.sh BASE_BUILD NEW_BUILD
#
# Checks that two builds wrote the same results, bit for bit, after ./test ran
# in each, on one machine. It is not for files written on two machines: their
# BLAS kernels differ and so do the last bits of the values (the restart
# fixtures are compared by what they hold, with tests/restart_compare). Each
# build's test folders are paired: every result file (*.h5.zuvoutput) and every restart file
# (*_RESTART.vesk) that the tests left in the folders below BUILD/tests/ is
# paired with the file of the same relative path in the other build. Result
# files are compared with h5diff, exactly (no tolerance), leaving out the
# datasets that hold the run's date and time and the program's version;
# restart files byte for byte. Files that only one build has are listed too.
#
# Prints one line per difference and a summary; exits 0 when nothing differs,
# 1 when something does, 2 on a usage error. tests/scripts/README.md says how
# to make the base build.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BASE_BUILD NEW_BUILD  (two builds whose ./test ran on this machine; compares their files bit for bit)" >&2
  exit 2
fi
for b in "$1" "$2"; do
  if [ ! -d "$b/tests" ]; then
    echo "compare_results: $b/tests does not exist (build and run ./test there first)" >&2
    exit 2
  fi
done
command -v h5diff >/dev/null || { echo "compare_results: h5diff is not installed (Debian hdf5-tools)" >&2; exit 2; }
base="$(cd "$1/tests" && pwd)"
new="$(cd "$2/tests" && pwd)"

# Left out, as a matter of timing rather than of results:
# - files directly in BUILD/tests/: unit tests of several programs that ctest
#   runs at once write them into that shared working folder under the same
#   names, so which test wrote a file last depends on timing (every test that
#   keeps its files writes them into a folder of its own below it);
# - the folders of the tests that stop or kill a run at a moment of their
#   choosing, whose files hold as many steps as the run had done by then.
timed_runs=(work/stop_signals work/result_file_after_failures
            scripts/work/killed_run_keeps_flushed_steps scripts/work/signal_terminate)
list() {
  local prune=()
  for d in "${timed_runs[@]}"; do prune+=(-path "./$d" -prune -o); done
  (cd "$1" && find . -mindepth 2 "${prune[@]}" -type f \( -name '*.h5.zuvoutput' -o -name '*_RESTART.vesk' \) \
     -print0 | sort -z)
}

differ=0
results=0
restarts=0
only_base=0
only_new=0
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
list "$base" >"$tmp/base"
list "$new" >"$tmp/new"

# Files one build has and the other lacks.
comm -z -23 "$tmp/base" "$tmp/new" | while IFS= read -r -d '' f; do
  echo "only in the base build: ${f#./}"
done | tee "$tmp/only_base"
comm -z -13 "$tmp/base" "$tmp/new" | while IFS= read -r -d '' f; do
  echo "only in the new build:  ${f#./}"
done | tee "$tmp/only_new"
only_base=$(wc -l <"$tmp/only_base")
only_new=$(wc -l <"$tmp/only_new")

while IFS= read -r -d '' f; do
  case "$f" in
    *.h5.zuvoutput)
      results=$((results + 1))
      h5diff -q --exclude-path /Date_and_Time_Start --exclude-path /Date_and_Time_End \
        --exclude-path "/Version Info" "$base/$f" "$new/$f" >/dev/null 2>&1
      status=$?
      if [ "$status" -eq 1 ]; then
        echo "results differ:         ${f#./} (h5diff the two files to see where)"
        differ=$((differ + 1))
      elif [ "$status" -ne 0 ] && ! cmp -s "$base/$f" "$new/$f"; then
        # A file h5diff cannot open (a run cut short on purpose leaves one)
        # is still the same result when both builds wrote the same bytes.
        echo "cannot compare:         ${f#./} (h5diff could not read one of the files)"
        differ=$((differ + 1))
      fi
      ;;
    *)
      restarts=$((restarts + 1))
      if ! cmp -s "$base/$f" "$new/$f"; then
        echo "restart files differ:   ${f#./}"
        differ=$((differ + 1))
      fi
      ;;
  esac
done < <(comm -z -12 "$tmp/base" "$tmp/new")

echo "compare_results: $results result files and $restarts restart files compared:" \
     "$differ differ, $only_base only in the base build, $only_new only in the new build"
[ "$differ" -eq 0 ] && [ "$only_base" -eq 0 ] && [ "$only_new" -eq 0 ]
