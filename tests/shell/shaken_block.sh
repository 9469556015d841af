# Sourced by the tests that stop, kill or share transient runs.
# shaken_block MODEL N STEPS SOLVER writes a script to standard output: an
# N x N x N block of 1 m bricks on a fixed base, 10 kN down on its top
# corner, model MODEL, stage "shake", STEPS transient steps of 1 ms solved
# with SOLVER. start_long SCRIPT OUT starts vesk on SCRIPT in the background,
# its output in OUT and its process in $pid, and returns once its steps have
# begun or the run has ended. The run takes SIGINT and SIGQUIT as a run
# started from a terminal does (a shell script's background command would
# have them ignored, and a signal ignored at the start stays ignored).
shaken_block() {
  cat <<EOF
model name "$1";
new loading stage "shake";
n = $2;
add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 20*MPa poisson_ratio = 0.25;
k = 0;
while (k <= n) { j = 0; while (j <= n) { i = 0; while (i <= n) {
    add node number 1 + i + (n + 1)*j + (n + 1)*(n + 1)*k at (i*m, j*m, k*m) with 3 dofs;
    i += 1; }; j += 1; }; k += 1; };
k = 0;
while (k < n) { j = 0; while (j < n) { i = 0; while (i < n) {
    a = 1 + i + (n + 1)*j + (n + 1)*(n + 1)*k;
    b = a + (n + 1)*(n + 1);
    add element number 1 + i + n*j + n*n*k type 8NodeBrick with nodes (b + n + 2, b + n + 1, b, b + 1, a + n + 2, a + n + 1, a, a + 1) use material number 1;
    i += 1; }; j += 1; }; k += 1; };
j = 0;
while (j <= n) { i = 0; while (i <= n) { fix node number 1 + i + (n + 1)*j dofs ux uy uz; i += 1; }; j += 1; };
add load number 1 to node number (n + 1)*(n + 1)*(n + 1) type linear Fz = -10*kN;
define algorithm With_no_convergence_check;
define solver $4;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate $3 steps using transient algorithm time_step = 0.001*s;
bye;
EOF
}

# held_block LINE... writes the script of a 3 x 3 x 3 shaken_block, model
# "held": two steps of its stage (its file open), the Zuv lines LINE..., then
# two steps more.
held_block() {
  shaken_block held 3 2 UMFPack | grep -v "^bye;"
  printf '%s\n' "$@"
  echo 'simulate 2 steps using transient algorithm time_step = 0.001*s;'
  echo 'bye;'
}

# held_factorisation writes the script of the first factorisation of a
# static stage (model "held") on a 20 x 20 x 20 shaken_block, a model that
# takes a large model's path.
held_factorisation() {
  shaken_block held 20 2 UMFPack | sed -n '1,/^add load/p'
  cat <<'EOF'
define algorithm Linear_Elastic;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;
bye;
EOF
}

start_long() {
  env --default-signal=INT,QUIT "$VESK" -n -f "$1" >"$2" 2>&1 &
  pid=$!
  # A bound for a run that never gets there; a busy machine does not reach it.
  local deadline=$((SECONDS + 300))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
    grep -q "Transient Analysis: \[ *20/" "$2" 2>/dev/null && return
    sleep 0.01
  done
}

# wait_guards FILE waits until no vesk_guard holds FILE (or FILE.part) open:
# the guard of a run killed in a flush completes the flush a moment after.
# Each process's name and state ("PID (NAME) STATE ..." in its stat) are
# read by the shell itself, and the files of a guard looked at only while
# it runs (one that has ended holds none, though it stays listed until it
# is reaped): a command started for each of the machine's hundreds of
# processes made a look take most of a second, and the tests that kill runs
# by the hundred ran past their time under load.
wait_guards() {
  local target deadline=$((SECONDS + 60)) guard held stat
  case "$1" in /*) target="$1" ;; *) target="$PWD/$1" ;; esac
  while [ "$SECONDS" -lt "$deadline" ]; do
    held=""
    for guard in /proc/[0-9]*; do
      stat=""
      read -r stat 2>/dev/null <"$guard/stat"
      case "$stat" in
        *" (vesk_guard) "[ZX]*) continue ;;
        *" (vesk_guard) "*) ;;
        *) continue ;;
      esac
      ls -l "$guard/fd" 2>/dev/null | grep -q -F -- "$target" && held=1
    done
    [ -z "$held" ] && return 0
    sleep 0.01
  done
  return 1
}

# in_work_folder DIR starts a test in DIR, emptied, as the current folder,
# with no failure yet; fail MESSAGE says a failure and marks the test failed.
in_work_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  cd "$1" || exit 2
  FAILED=0
}

fail() {
  echo "FAIL: $*"
  FAILED=1
}

# await_stop PID START LABEL STATUS waits for the run PID, asked to stop at
# START (now's seconds), to end: one that does not end within 25 s is killed
# and fails, so that the test fails within a minute. It says how long the
# run took and fails where it did not end with STATUS or within the bound
# (2 s, and what the end of a call on a busy machine may add to it). A run
# it had to kill sets STILL_RUNNING=1.
now() { date +%s.%N; }
await_stop() {
  local pid="$1" start="$2" label="$3" want="$4" deadline end status took
  deadline=$((SECONDS + 25))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.02; done
  end=$(now)
  if kill -0 "$pid" 2>/dev/null; then
    fail "$label: still running 25 s after the request"
    STILL_RUNNING=1
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
  took=$("$python" -c "print('%.2f' % ($end - $start))")
  echo "$label: the run ended $took s after the request, status $status"
  [ "$status" = "$want" ] || fail "$label: status $status, expected $want"
  "$python" -c "import sys; sys.exit(0 if $took < 8 else 1)" || fail "$label: $took s, past the bound of 2 s"
}

# check_told_bound FILE LABEL: the end inside a call "2 s after the request"
# in FILE tells by the run's own clock when it came: at the bound and within
# half a second of it (a watchdog that waited 3 s fails). The run's clock
# leaves out what the test's processes take on a busy machine.
check_told_bound() {
  local told
  told=$(sed -n "s/.*, 2 s after the request (\([0-9.]*\) s by the run's clock).*/\1/p" "$1" | head -1)
  if [ -z "$told" ] || ! "$python" -c "import sys; sys.exit(0 if 2.0 <= $told < 2.5 else 1)"; then
    fail "$2: the end inside the call came ${told:-(no time told)} s after the request by the run's clock, not at 2 s"
  fi
}

# check_stopped_file FILE STATES LABEL: every dataset of the result file
# FILE reads whole (the file opens as it is, without h5clear), it counts
# STATES states (the start and the steps before the run was stopped), and
# its histories hold them all.
check_stopped_file() {
  "$python" - "$1" "$2" <<'PY' || fail "$3: $1 is not complete"
import sys
import h5py
problems = []
states = int(sys.argv[2])
with h5py.File(sys.argv[1], "r") as f:
    def read(name, obj):
        if isinstance(obj, h5py.Dataset):
            try:
                obj[()]
            except Exception as e:
                problems.append("%s does not read whole: %s" % (name, e))
    f.visititems(read)
    steps = int(f["Number_of_Time_Steps"][0])
    if steps != states:
        problems.append("%d states counted, %d expected" % (steps, states))
    if f["time"].shape[0] < states or f["Model/Nodes/Generalized_Displacements"].shape[1] < states:
        problems.append("the histories hold fewer than %d states" % states)
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
}

# find_python sets $python to a Python with h5py and numpy, or fails the test.
find_python() {
  python=""
  local candidate
  for candidate in python3 /usr/bin/python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c "import h5py, numpy" 2>/dev/null; then
      python="$candidate"; return 0
    fi
  done
  echo "FAIL: no Python with h5py and numpy (Debian: python3-h5py)"
  exit 1
}

# kill_over_earlier COUNT EARLIER FILE SCRIPT WHAT runs vesk on SCRIPT once
# for each write that the tearing library counted in COUNT (its count
# file), killed at that write (in the middle of a write that spans a page
# boundary and before it), each time over a copy of EARLIER under the name
# FILE; the file under the name must be EARLIER byte for byte after every
# kill. Prints the kills and those that left it whole, WHAT naming the
# writes; sets FAILED=1 on a failure. Needs $VESK and $TEAR.
kill_over_earlier() {
  local count=$1 earlier=$2 file=$3 script=$4 what=$5 writes spanning at page pages status kill
  local kills=0 whole=0
  writes=$(sed -n 1p "$count")
  spanning=" $(sed -n 2p "$count") "
  for at in $(seq 1 "$writes"); do
    pages=1
    case "$spanning" in *" $at "*) pages="1 0" ;; esac
    for page in $pages; do
      cp "$earlier" "$file"
      rm -f "$file.part"
      VESK_TEAR_AT=$at VESK_TEAR_PAGE=$page LD_PRELOAD="$TEAR" "$VESK" -n -f "$script" >out.txt 2>&1 &
      wait $! 2>/dev/null
      status=$?
      kills=$((kills + 1))
      kill="killed at write $at of $writes of $what (page $page)"
      [ "$status" = 137 ] || { echo "FAIL: $kill: status $status, not a kill"; FAILED=1; continue; }
      wait_guards "$file.part" || { echo "FAIL: $kill: the file is still held a minute after the kill"; FAILED=1; }
      if cmp -s "$file" "$earlier"; then
        whole=$((whole + 1))
      else
        echo "FAIL: $kill: $file is not the earlier file ($(stat -c %s "$file" 2>/dev/null || echo no) bytes)"
        FAILED=1
      fi
    done
  done
  echo "$kills kills in $what: $whole left the earlier file whole"
}
