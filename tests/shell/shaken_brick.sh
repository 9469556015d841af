# Sourced by the tests that stop, kill or share transient runs. In the
# current folder, shaken_brick MODEL STEPS writes long.zuv (a million steps)
# and short.zuv (STEPS steps): one brick on a fixed base with a load on its
# top, model MODEL, stage "shake", steps of 1 ms. start_long OUT starts the
# long run in the background, its output in OUT and its process in $pid, and
# returns once its steps have begun.
shaken_brick() {
  cp "$(cd "$(dirname "${BASH_SOURCE[0]}")/../scripts/fixtures" && pwd)/asan_brick.zuv" brick.zuv
  local steps
  for steps in "long 1000000" "short $2"; do
    set -- "$1" $steps
    cat >"$2.zuv" <<EOF
model name "$1";
new loading stage "shake";
include "brick.zuv";
add load number 1 to node number 8 type linear Fz = -10*kN;
define algorithm With_no_convergence_check;
define solver ProfileSPD;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate $3 steps using transient algorithm time_step = 0.001*s;
bye;
EOF
  done
}

start_long() {
  "$VESK" -n -f long.zuv >"$1" 2>&1 &
  pid=$!
  # A bound for a run that never gets there; a busy machine does not reach it.
  local deadline=$((SECONDS + 300))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -q "Transient Analysis: \[ *20/" "$1" 2>/dev/null && return
    sleep 0.01
  done
}
