#!/usr/bin/env bash
# stop_inside_each_call.sh VESK HELD_CALL_LIBRARY WORKDIR CALL
# A request to end the run that comes while the run is held inside one of
# the calls it cannot interrupt (HELD_CALL_LIBRARY, preloaded, holds the
# library call the case names) ends it within the bound at 1 thread, at 4
# and at the default count, on a model large enough to take the path a
# large model takes (the factorisation by subtrees, the orderings beside
# each other on two threads), with every result file complete and readable
# as it is; at a second request from another process, at once. CALL is one
# of: factorisation, substitution, metis, amd, lu, lu_analysis, eigen,
# random_field, profile (the profile solver's own loop, which gives up its
# work at the request: nothing is held there).
set -u
VESK="$1"
HELD="$2"
WORK="$3"
CALL="$4"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python

# block N DOFS ELEMENT MATERIAL_ARGUMENTS: the nodes, bricks and base of an
# N x N x N block of 1 m bricks, 10 kN down on its top corner.
block() {
  local n="$1" dofs="$2" element="$3" more="${4:-}"
  cat <<EOF
n = $n;
add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 20*MPa poisson_ratio = 0.25;
k = 0;
while (k <= n) { j = 0; while (j <= n) { i = 0; while (i <= n) {
    add node number 1 + i + (n + 1)*j + (n + 1)*(n + 1)*k at (i*m, j*m, k*m) with $dofs dofs;
    i += 1; }; j += 1; }; k += 1; };
k = 0;
while (k < n) { j = 0; while (j < n) { i = 0; while (i < n) {
    a = 1 + i + (n + 1)*j + (n + 1)*(n + 1)*k;
    b = a + (n + 1)*(n + 1);
    add element number 1 + i + n*j + n*n*k type $element with nodes (b + n + 2, b + n + 1, b, b + 1, a + n + 2, a + n + 1, a, a + 1) use material number 1 $more;
    i += 1; }; j += 1; }; k += 1; };
j = 0;
while (j <= n) { i = 0; while (i <= n) { fix node number 1 + i + (n + 1)*j dofs ux uy uz; i += 1; }; j += 1; };
add load number 1 to node number (n + 1)*(n + 1)*(n + 1) type linear Fz = -10*kN;
EOF
}

transient() {
  cat <<EOF
define algorithm With_no_convergence_check;
define solver $1;
define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;
simulate $2 steps using transient algorithm time_step = 0.001*s;
EOF
}

static() {
  cat <<EOF
define algorithm Linear_Elastic;
define solver UMFPack;
define load factor increment 1;
simulate $1 steps using static algorithm;
EOF
}

UP_BRICK='porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-8*m^3*s/kg k_y = 1e-8*m^3*s/kg k_z = 1e-8*m^3*s/kg K_s = 1e20*Pa K_f = 2.2e9*Pa'
RESTART=held_shake_at_time_0.002second_RESTART.vesk

# The case's script, the call held, the trigger (the restart file saved
# after two steps, or none: the first call is held), the calls of that name
# let pass after the trigger, the call the report names and the states the
# stage's file holds.
steps_before=3
skip=0
trigger="$RESTART"
case "$CALL" in
  factorisation | substitution)
    name=dpotrf_
    what="the factorisation of the system of equations"
    if [ "$CALL" = substitution ]; then
      name=dtrsv_
      what="the substitution of the system of equations"
    fi
    # The first of a static stage: the initial state's outputs wait in the
    # file's bands, which their completion writes on several threads where
    # the run has them.
    trigger=""
    steps_before=1
    { echo 'model name "held";'; echo 'new loading stage "shake";'; block 20 3 8NodeBrick
      static 1; echo 'bye;'; } >held.zuv ;;
  metis | amd)
    name=METIS_NodeND
    [ "$CALL" = amd ] && name=amd_l_order
    what="the ordering of the system of equations"
    # The first, in the first step of a static stage (METIS and AMD beside
    # each other on two threads where there are two).
    trigger=""
    steps_before=1
    { echo 'model name "held";'; echo 'new loading stage "shake";'; block 20 3 8NodeBrick
      static 1; echo 'bye;'; } >held.zuv ;;
  lu | lu_analysis)
    name=umfpack_dl_numeric
    what="the factorisation of the system of equations"
    [ "$CALL" = lu_analysis ] && name=umfpack_dl_symbolic &&
      what="the ordering and symbolic analysis of the system of equations"
    # The first, in the first step of a static stage.
    trigger=""
    steps_before=1
    { echo 'model name "held";'; echo 'new loading stage "shake";'; block 12 4 8NodeBrick_up "$UP_BRICK"
      static 1; echo 'bye;'; } >held.zuv ;;
  eigen)
    name=dsaupd_c
    what="the eigenvalue search"
    { echo 'model name "held";'; echo 'new loading stage "shake";'; block 12 3 8NodeBrick
      transient UMFPack 2; echo 'save model;'; echo 'simulate using eigen algorithm number_of_modes = 10;'
      echo 'bye;'; } >held.zuv ;;
  random_field)
    # The workspace query first, outside the solve.
    name=dsyev_
    skip=1
    what="the eigenvalue solve of the random field's covariance matrix"
    { echo 'model name "held";'; echo 'new loading stage "shake";'; block 6 3 8NodeBrick
      transient UMFPack 2; echo 'save model;'
      cat <<'EOF'
i = 0;
while (i < 40) {
    add random variable No (i + 1) with Lognormal distribution mean = 30 standard_deviation = 9 at (0*m, 0*m, -i*m);
    i = i + 1;
};
add random field No 1 with Exponential correlation correlation_length = 5*m;
i = 1;
while (i <= 40) {
    add random variable No i to random field No 1;
    i = i + 1;
};
Hermite polynomial chaos karhunen Loeve expansion to random field No 1 with Hermite polynomial chaos dimension 4 order 2;
bye;
EOF
    } >held.zuv ;;
  profile)
    name=""
    trigger=""
    steps_before=1
    { echo 'model name "held";'; echo 'new loading stage "shake";'; block 18 3 8NodeBrick
      transient ProfileSPD 2; echo 'bye;'; } >held.zuv ;;
  *)
    echo "unknown case $CALL"
    exit 2 ;;
esac

# The result file as the stop left it, with the states of its stage before the call.
check_file() { check_stopped_file "$1" "$steps_before" "$2"; }

# run_case THREADS [again]: THREADS "" for the default count.
run_case() {
  local threads="$1" second="${2:-}" label
  label="$CALL at ${threads:-the default count}${threads:+ threads}${second:+, a second request}"
  rm -rf held_* vesk_*.log inside out.txt start
  : >start
  local held_trigger="$PWD/start"
  [ -n "$trigger" ] && held_trigger="$PWD/$trigger"
  env -u OMP_NUM_THREADS ${threads:+OMP_NUM_THREADS=$threads} HELD_CALL_NAME="$name" HELD_CALL_SKIP="$skip" \
    HELD_CALL_TRIGGER="$held_trigger" HELD_CALL_INSIDE="$PWD/inside" LD_PRELOAD="$HELD" \
    "$VESK" -n -f held.zuv >out.txt 2>&1 &
  local pid=$!
  local deadline=$((SECONDS + 120))
  if [ -n "$name" ]; then
    while [ ! -e inside ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  else
    # The profile solver's factorisation of the first step, under way a
    # moment after the step begins (its line is shown then). A busy machine
    # may take minutes to build the model: the bound is the test's own.
    deadline=$((SECONDS + 300))
    while ! grep -q "Transient Analysis: \[ *1/" out.txt && [ "$SECONDS" -lt "$deadline" ] &&
      kill -0 "$pid" 2>/dev/null; do
      sleep 0.05
    done
    if ! grep -q "Transient Analysis: \[ *1/" out.txt; then
      fail "$label: the run did not begin its first step within 300 s; its last line: $(tail -1 out.txt)"
      kill -KILL "$pid" 2>/dev/null
      wait "$pid"
      return
    fi
    sleep "$profile_wait"
    : >inside
  fi
  if [ ! -e inside ] || ! kill -0 "$pid" 2>/dev/null; then
    fail "$label: the run never reached the held call"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    cat out.txt
    return
  fi
  local start
  start=$(now)
  kill -TERM "$pid"
  [ -n "$second" ] && { sleep 1.2; /bin/kill -TERM "$pid"; }
  await_stop "$pid" "$start" "$label" 15
  grep -q "Caught SIGTERM! Program ending." out.txt || fail "$label: no report"
  grep -q "Stack Trace" out.txt && fail "$label: ended as a crash"
  if [ -n "$name" ]; then
    local why="2 s after the request"
    [ -n "$second" ] && why="at the second request"
    grep -q "The run ends inside $what, which cannot be interrupted, $why" out.txt ||
      fail "$label: the end inside $what is not told"
    grep -q "The run ends inside" vesk_*.log || fail "$label: the run log does not tell the end"
    [ -z "$second" ] && check_told_bound out.txt "$label"
  else
    # The request came inside the factorisation, which gave up its work:
    # the end says so. A request that came before the factorisation began
    # (on a busy machine the step's assembly may take longer than the wait)
    # or after the step (each step's line is shown as the step begins) did
    # not test it: the case is made again, the request later or sooner.
    if ! grep -q "^The run ends as the factorisation of the system of equations gives up its work at the request" \
      out.txt; then
      local where="before the factorisation began"
      grep -q "Transient Analysis: \[ *2/" out.txt && where="after the first step"
      if [ "${profile_tries:-0}" -lt 3 ]; then
        echo "$label: the request came $where (after $profile_wait s); once more"
        profile_tries=$((${profile_tries:-0} + 1))
        [ "$where" = "after the first step" ] && profile_wait=$(awk "BEGIN {print $profile_wait / 2}") ||
          profile_wait=$(awk "BEGIN {print $profile_wait * 2}")
        run_case "$threads" "$second"
        return
      fi
      fail "$label: the request never came inside the factorisation in 4 tries (the last $where)"
    fi
  fi
  grep -q "Results written to held_shake.h5.zuvoutput" out.txt || fail "$label: the stage's file is not completed"
  check_file held_shake.h5.zuvoutput "$label"
  [ "$FAILED" = 0 ] || cat out.txt
}

# The path a large model takes: the model is factorised by subtrees where
# the run has threads (told once the factorisation is done: by a run that
# holds nothing).
if [ "$CALL" = factorisation ] && [ "$(nproc)" -gt 1 ]; then
  rm -rf held_* vesk_*.log
  OMP_NUM_THREADS=4 "$VESK" -n -f held.zuv >whole.txt 2>&1
  grep -q "Sparse solver: supernodal Cholesky .*subtrees" whole.txt ||
    { fail "the model is not factorised by subtrees at 4 threads"; cat whole.txt; }
fi

# The profile case's wait between the step's line and the request.
profile_wait=0.5
run_case 1
profile_tries=0
run_case 4
profile_tries=0
run_case ""
[ -n "$name" ] && run_case 4 again
exit "$FAILED"
