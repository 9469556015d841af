#!/usr/bin/env bash
# The cost of printing: 10^6 lines through print (500,000 passes of a loop of
# two print statements, a text and a variable) with the console a pipe read
# by cat, a file, /dev/null and a terminal read fully, and a script of
# 20,000 statements that each fail (their three lines of refusal each) into
# a pipe; `print node` 100,000 times into a pipe (node) and to /dev/null
# (node_null), 200,000 statements that fail as `print element` of an element
# that does not exist into a pipe (fail200), and material-point tests (MPT,
# 2,000 where unset) into a pipe (mpt), a file (mpt_file) and /dev/null
# (mpt_null). CASES (a list, default the first five) chooses among
# them. Each is timed REPS times (5 where unset) and the median kept; with
# a second vesk (another build) the two builds are run in turn and their
# ratio printed. Beside each print case, the floor: a plain program (Python)
# writing the same bytes (the run's console text, captured once), one write
# a line, to the same kind of console. Where strace is installed, the system
# calls of 20,000 print statements in each build. The runs are made in a
# folder of TMPDIR (a tmpfs, such as /dev/shm, keeps the disk out of the
# file cases).
# Usage: print_cost.sh VESK [OTHER_VESK]
set -euo pipefail
builds=()
for b in "$@"; do builds+=("$(realpath "$b")"); done
[ ${#builds[@]} -ge 1 ] || { echo "usage: print_cost.sh VESK [OTHER_VESK]"; exit 2; }
REPS=${REPS:-5}
CASES=${CASES:-pipe file null terminal failing}
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
export OMP_NUM_THREADS=1
printf 'i = 0; while (i < 500000) { print "a line of text through print, number"; print i; i += 1; };\nbye;\n' >print.zuv
printf 'i = 0; while (i < 10000) { print "a line of text through print, number"; print i; i += 1; };\nbye;\n' >calls.zuv
for k in $(seq 20000); do echo 'q = nothere + 1;'; done >fail.zuv
echo 'bye;' >>fail.zuv
printf 'i = 0; while (i < 200000) { print element No 7; i += 1; };\nbye;\n' >fail200.zuv
cat >node.zuv <<'EOF'
model name "n";
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
i = 0; while (i < 100000) { print node No 1; i += 1; };
bye;
EOF
cat >mpt.zuv <<'EOF'
model name "paths";
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 2.6e6*Pa poisson_ratio = 0.3;
k = 0; while (k < MPTN) {
simulate constitutive testing strain control pure shear use material No 1 confinement_strain = 0.001 strain_increment_size = 1e-4 maximum_strain = 1e-3 number_of_increment = 2;
k += 1; };
bye;
EOF
sed -i "s/MPTN/${MPT:-2000}/" mpt.zuv
cat >on_terminal.py <<'PY'
# Runs the command on a pseudo-terminal read fully; with "floor", writes the
# lines of the file given instead, one write a line.
import os, pty, subprocess, sys, threading
m, s = pty.openpty()
def drain():
    while True:
        try:
            if not os.read(m, 65536):
                return
        except OSError:
            return
t = threading.Thread(target=drain)
t.start()
if sys.argv[1] == "floor":
    for line in open(sys.argv[2], "rb"):
        os.write(s, line)
    os.close(s)
else:
    p = subprocess.Popen(sys.argv[1:], stdout=s, stderr=s, stdin=subprocess.DEVNULL)
    os.close(s)
    p.wait()
t.join()
PY
cat >floor.py <<'PY'
import os, sys
for line in open(sys.argv[1], "rb"):
    os.write(1, line)
PY
seconds() { local s e; s=$(date +%s.%N); "$@" || true; e=$(date +%s.%N); echo "$e - $s" | bc; }
run() { # build case -> seconds
  local b=$1 c=$2
  rm -f vesk_*.log
  case $c in
    pipe) seconds sh -c "'$b' -n -f print.zuv 2>&1 | cat >console.txt" ;;
    file) seconds sh -c "'$b' -n -f print.zuv >console.txt 2>&1" ;;
    null) seconds sh -c "'$b' -n -f print.zuv >/dev/null 2>&1" ;;
    terminal) seconds python3 on_terminal.py "$b" -n -f print.zuv ;;
    failing) seconds sh -c "'$b' -n -f fail.zuv 2>&1 | cat >console.txt" ;;
    fail200) seconds sh -c "'$b' -n -f fail200.zuv 2>&1 | cat >console.txt" ;;
    node) seconds sh -c "'$b' -n -f node.zuv 2>&1 | cat >console.txt" ;;
    node_null) seconds sh -c "'$b' -n -f node.zuv >/dev/null 2>&1" ;;
    mpt) seconds sh -c "'$b' -n -f mpt.zuv 2>&1 | cat >console.txt" ;;
    mpt_file) seconds sh -c "'$b' -n -f mpt.zuv >console.txt 2>&1" ;;
    mpt_null) seconds sh -c "'$b' -n -f mpt.zuv >/dev/null 2>&1" ;;
  esac
}
floor() { # case -> seconds of the plain program
  case $1 in
    pipe) seconds sh -c "python3 floor.py lines.txt | cat >floor.txt" ;;
    file) seconds sh -c "python3 floor.py lines.txt >floor.txt" ;;
    null) seconds sh -c "python3 floor.py lines.txt >/dev/null" ;;
    terminal) seconds python3 on_terminal.py floor lines.txt ;;
  esac
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
"${builds[0]}" -n -f print.zuv >lines.txt 2>&1 || true
echo "builds: ${builds[*]}"
has_floor() { case $1 in pipe | file | null | terminal) return 0 ;; esac; return 1; }
for c in $CASES; do
  declare -a t0=() t1=() f=()
  for r in $(seq "$REPS"); do
    t0+=("$(run "${builds[0]}" $c)")
    [ ${#builds[@]} -gt 1 ] && t1+=("$(run "${builds[1]}" $c)")
    if has_floor $c; then f+=("$(floor $c)"); fi
  done
  m0=$(median "${t0[@]}")
  line=$(printf '%-9s %7.2f s' "$c" "$m0")
  if [ ${#builds[@]} -gt 1 ]; then
    m1=$(median "${t1[@]}")
    line+=$(printf ', other build %7.2f s, ratio %.3f' "$m1" "$(echo "$m0 / $m1" | bc -l)")
  fi
  if has_floor $c; then
    mf=$(median "${f[@]}")
    line+=$(printf ', floor %5.2f s (%.1f times)' "$mf" "$(echo "$m0 / $mf" | bc -l)")
  fi
  echo "$line"
  unset t0 t1 f
done
if command -v strace >/dev/null; then
  for b in "${builds[@]}"; do
    rm -f vesk_*.log
    strace -f -c -o calls.txt "$b" -n -f calls.zuv >/dev/null 2>&1 || true
    awk -v b="$b" '$NF == "total" { t = $4 } $NF == "write" { w = $4 } END {
      printf "system calls of 20,000 print statements: %d, of which %d writes (%s)\n", t, w, b }' calls.txt
  done
fi
