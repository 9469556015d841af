#!/usr/bin/env bash
# Runs every script of examples/ as a user does from the top folder (each must
# end with status 0, be named in examples/README.md and keep a sand's explicit
# steps within the stable size the program warns of), runs
# examples/read_results.py on their result files, holds every result that the
# examples' comments, examples/README.md and docs/guide.md state to the runs
# (tests/examples/stated_results.py), checks that the examples docs/guide.md
# names exist, that every group and dataset of the result files they write
# is documented in docs/results.md, and that the files are laid out as it
# says (tests/examples/result_layout.py).
# Usage: run_examples.sh VESK SOURCE_DIR WORK_DIR
set -u
vesk="$(realpath "$1")"; source_dir="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
cp -r "$source_dir/examples" examples
passed=0; failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

# The warnings the examples mean to print, as "SCRIPT:TEXT" (a text of the
# warning's line): a ground motion record that ends before the run does, the
# rest of the run free vibration; a push whose record starts where the bottom
# nodes were made, not where their own weight spread them (the first step
# takes the spread back, as the examples' comments say).
expected_warnings=(
  "base_isolated_mass.zuv:past the end of the acceleration record of uniform acceleration No 1"
  "portal_frame_earthquake.zuv:past the end of the acceleration record of uniform acceleration No 1"
  "saturated_block_on_plate.zuv:imposed motion No 11 gives node 5 ux 0 m at t = 0 s, where this static run starts"
  "stress_contact_block.zuv:imposed motion No 11 gives node 5 ux 0 m at t = 0 s, where this static run starts"
)

# Scripts run in name order, so that a script may use what an earlier one
# wrote (the restart example's second part reads the first part's file).
for script in examples/*.zuv; do
  name=$(basename "$script")
  start=$(date +%s)
  touch .before_run
  # Five minutes: a bound for a run that hangs, far above the longest
  # example (seconds) on a machine busy with other work.
  timeout 300 "$vesk" -n -f "$script" </dev/null >"${name%.zuv}.out" 2>&1
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$name ended with status $status (124: still running after five minutes)"; tail -20 "${name%.zuv}.out"
  else
    echo "ok: $name ($(( $(date +%s) - start )) s)"; passed=$((passed + 1))
  fi
  # The material-point tests write their text files under fixed names, which
  # the next of them replaces or appends to: each script's own go to
  # text/NAME/, so that the next starts without them, as docs/results.md
  # tells a user to.
  for written in *.zuvoutput; do
    if [ -f "$written" ] && [[ "$written" != *.h5.zuvoutput ]] && [ "$written" -nt .before_run ]; then
      mkdir -p "text/${name%.zuv}" && mv "$written" "text/${name%.zuv}/"
    fi
  done
  grep -q "\`$name\`" examples/README.md || fail "$name is not named in examples/README.md"
  # Every setting an example gives is used by a run: none is told that it
  # holds for no run (at a stage's start or at the script's end).
  if grep -q "holds for no run" "${name%.zuv}.out"; then
    fail "$name gives a setting that holds for no run:"; grep "holds for no run" "${name%.zuv}.out"
  fi
  # An example prints no warning but those it means to show (its comments
  # say why), each listed here by a text of it.
  unexpected=$(grep "WARNING" "${name%.zuv}.out" | while IFS= read -r line; do
    meant=0
    for entry in "${expected_warnings[@]}"; do
      [ "${entry%%:*}" = "$name" ] && [[ "$line" == *"${entry#*:}"* ]] && meant=1
    done
    [ "$meant" -eq 1 ] || echo "$line"
  done)
  [ -z "$unexpected" ] || { fail "$name prints a warning it does not mean to:"; echo "$unexpected"; }
  # An example runs as the program advises: its explicit steps of a sand are
  # within the size the yield cone keeps stable, which it would warn of.
  if grep -q "exceeds m p / (6 G)" "${name%.zuv}.out"; then
    fail "$name warns that its explicit step is beyond the stable size:"; grep "exceeds m p / (6 G)" "${name%.zuv}.out"
  fi
done

# The guide's reading of results, on the files the examples wrote: with the
# first Python that has h5py (scripts/setup.sh installs python3-h5py).
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c "import h5py, numpy" 2>/dev/null; then
    python="$candidate"; break
  fi
done
if [ -z "$python" ]; then
  fail "no Python with h5py and numpy to run examples/read_results.py (Debian: python3-h5py)"
elif "$python" examples/read_results.py >read_results.out 2>&1; then
  # After every example, it checks every file it reads.
  if grep -q "not checked" read_results.out; then
    fail "examples/read_results.py left files out:"; grep "not checked" read_results.out
  else
    echo "ok: read_results.py"; passed=$((passed + 1))
  fi
else
  fail "examples/read_results.py found values that differ:"; cat read_results.out
fi
# The results the examples state, each held to its run.
if [ -n "$python" ]; then
  if "$python" "$source_dir/tests/examples/stated_results.py" "$source_dir" >stated_results.out 2>&1; then
    echo "ok: stated_results.py"; passed=$((passed + 1))
  else
    fail "tests/examples/stated_results.py found stated results the runs do not give:"; grep -E 'differs|^FAIL|Error|error' stated_results.out; tail -3 stated_results.out
  fi
fi

# Every result file of the examples laid out as docs/results.md says: its
# datasets' shapes against the counts, the class table read by class tag.
if [ -n "$python" ]; then
  if "$python" "$source_dir/tests/examples/result_layout.py" ./*.h5.zuvoutput >result_layout.out 2>&1; then
    echo "ok: result_layout.py"; passed=$((passed + 1))
  else
    fail "result files differ from the layout of docs/results.md:"; grep -E '^FAIL|Error' result_layout.out
  fi
fi

# Every example the guide names exists.
for named in $(grep -oE 'examples/[A-Za-z0-9_]+\.(zuv|py|txt)' "$source_dir/docs/guide.md" | sort -u); do
  [ -e "$named" ] || fail "docs/guide.md names $named, which does not exist"
done

# The documented paths: the first column of the tables of docs/results.md;
# "<name>" stands for any one name.
documented=$(grep -oE '^\| `[^`]+`' "$source_dir/docs/results.md" | sed -E 's/^\| `//; s/`$//')
patterns=()
while IFS= read -r entry; do
  patterns+=("^$(sed -E 's/<[^>]+>/[^\/]+/g' <<<"$entry")\$")
done <<<"$documented"
is_documented() {
  local pattern
  for pattern in "${patterns[@]}"; do
    [[ "$1" =~ $pattern ]] && return 0
  done
  return 1
}
files=(*.h5.zuvoutput)
[ -e "${files[0]}" ] || fail "the examples wrote no result file"
for file in "${files[@]}"; do
  [ -e "$file" ] || continue
  missing=0
  while IFS= read -r path; do
    is_documented "$path" || { fail "$file holds $path, which docs/results.md does not describe"; missing=1; }
  done < <(h5ls -r "$file" | sed -E 's/ +(Group|Dataset.*)$//; s/\\ / /g; s/^\///' | grep -v '^$')
  [ "$missing" -eq 0 ] && { echo "ok: every dataset of $file is documented"; passed=$((passed + 1)); }
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
