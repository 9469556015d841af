#!/usr/bin/env bash
# The command lists of the pages a new user reads first (README.md,
# docs/guide.md, examples/README.md) run as they are written: the commands
# of each page in the order it gives them, in one fresh folder holding a
# copy of examples/, each with status 0 and without a check that differs or
# a file that is missing. A command list is an indented line that starts with
# ./run, python3 or h5dump; `./run FILE` stands for the built program with
# -n -f FILE (what ./run does once the program is built), `./run` alone for
# ./run examples/static_brick.zuv. Lines with a stand-in name (FILE.zuv,
# model_stage) and ./test are not commands to run as written.
# Usage: command_lists.sh VESK SOURCE_DIR WORK_DIR
set -u
vesk="$(realpath "$1")"; source_dir="$(realpath "$2")"; work="$3"
rm -rf "$work" && mkdir -p "$work" || exit 1
passed=0; failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c "import h5py, numpy" 2>/dev/null; then
    python="$candidate"; break
  fi
done
[ -n "$python" ] || { echo "FAIL: no Python with h5py and numpy (Debian: python3-h5py)"; exit 1; }

for page in README.md docs/guide.md examples/README.md; do
  folder="$work/$(echo "$page" | tr '/.' '__')"
  mkdir -p "$folder" && cp -r "$source_dir/examples" "$folder/examples"
  mapfile -t commands < <(grep -E '^    (\./run|python3|h5dump)( |$)' "$source_dir/$page" | sed -E 's/^ +//; s/ +#.*$//')
  ran=0; step=0
  for command in "${commands[@]}"; do
    if [[ "$command" =~ FILE|model_stage|^\./test ]]; then
      continue
    fi
    step=$((step + 1)); ran=$((ran + 1))
    read -r -a words <<<"$command"
    case "${words[0]}" in
      ./run) [ "${#words[@]}" -gt 1 ] || words+=(examples/static_brick.zuv)
             words=("$vesk" -n -f "${words[@]:1}") ;;
      python3) words[0]="$python" ;;
    esac
    out="$folder/step$step.out"
    (cd "$folder" && OMP_NUM_THREADS=1 timeout 300 "${words[@]}" </dev/null >"$out" 2>&1)
    status=$?
    if [ "$status" -ne 0 ]; then
      fail "$page, step $step, \`$command\`: status $status"; tail -15 "$out"
    elif grep -qE '<-- (differs|missing)' "$out"; then
      fail "$page, step $step, \`$command\`:"; grep -E '<-- (differs|missing)' "$out"
    else
      passed=$((passed + 1))
    fi
  done
  [ "$ran" -gt 0 ] || fail "$page has no command list to run"
  echo "$page: $ran commands run in order"
done

# Step 4 of the guide, run where the guide runs it (after tasks 1 to 3),
# checks the files of tasks 1 and 2 and names the two it reads only when
# they are there, with the scripts that write them.
guide="$work/docs_guide_md"
step4=$(grep -nE '^    ' "$source_dir/docs/guide.md" | grep -E '^[0-9]+:    (\./run|python3)' | \
        grep -n 'read_results.py' | head -1 | cut -d: -f1)
if [ -n "$step4" ] && [ -f "$guide/step$step4.out" ]; then
  for wanted in "pore pressure at the base" "natural frequencies" "damping ratio of the portal frame" \
                "not checked, no result file here: portal_frame_shaking.h5.zuvoutput (examples/portal_frame_earthquake.zuv)" \
                "not checked, no result file here: column_buckling_push.h5.zuvoutput (examples/column_buckling.zuv)"; do
    case "$wanted" in
      "damping ratio"*) ! grep -qF "$wanted" "$guide/step$step4.out" ;;
      *) grep -qF "$wanted" "$guide/step$step4.out" ;;
    esac && passed=$((passed + 1)) || fail "step $step4 of the guide (read_results.py): \"$wanted\" is not as expected"
  done
else
  fail "the guide's command list does not run examples/read_results.py"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
