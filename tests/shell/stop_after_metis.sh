#!/usr/bin/env bash
# stop_after_metis.sh VESK WORKDIR
# METIS, as UMFPACK's ordering calls it, puts back the handlers it found
# with a call that leaves them to be used once: two SIGTERMs from one sender
# to a run past such an ordering (a u-p cube on the LU solver) must still be
# one request, ending the run with the signal's report, status 15 and its
# result file complete (it opens as it is), not by the raw signal.
set -u
VESK="$1"
WORK="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python

# A cube of 8 x 8 x 8 u-p bricks, its base held, its top drained and loaded;
# far more steps than the test waits for.
cat >cube.zuv <<'ZUV'
model name "cube";
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 1e8*Pa poisson_ratio = 0.3;
nn = 8;
k = 0;
while k <= nn {
  j = 0;
  while j <= nn {
    i = 0;
    while i <= nn {
      add node No 1 + i + (nn+1)*j + (nn+1)*(nn+1)*k at (i*m, j*m, k*m) with 4 dofs;
      i += 1;
    };
    j += 1;
  };
  k += 1;
};
e = 1;
k = 0;
while k < nn {
  j = 0;
  while j < nn {
    i = 0;
    while i < nn {
      n1 = 1 + i + (nn+1)*j + (nn+1)*(nn+1)*k;
      n2 = n1 + 1; n3 = n1 + nn + 2; n4 = n1 + nn + 1;
      n5 = n1 + (nn+1)*(nn+1); n6 = n5 + 1; n7 = n5 + nn + 2; n8 = n5 + nn + 1;
      add element No e type 8NodeBrick_up with nodes (n7, n8, n5, n6, n3, n4, n1, n2)
        use material No 1 porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3
        k_x = 1e-8*m^3*s/kg k_y = 1e-8*m^3*s/kg k_z = 1e-8*m^3*s/kg K_s = 1e20*Pa K_f = 2.2e9*Pa;
      e += 1;
      i += 1;
    };
    j += 1;
  };
  k += 1;
};
new loading stage "load";
j = 0;
while j <= nn {
  i = 0;
  while i <= nn {
    fix node No 1 + i + (nn+1)*j dofs ux uy uz;
    fix node No 1 + i + (nn+1)*j + (nn+1)*(nn+1)*nn dofs p;
    add load number 1 + i + (nn+1)*j to node number 1 + i + (nn+1)*j + (nn+1)*(nn+1)*nn type linear Fz = -1*kN;
    i += 1;
  };
  j += 1;
};
define convergence test Norm_Displacement_Increment tolerance = 1e-8 maximum_iterations = 10 verbose_level = 0;
define algorithm Newton;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.6 beta = 0.3026;
simulate 10000000 steps using transient algorithm time_step = 0.001*s;
bye;
ZUV

# SIGINT and SIGQUIT as a terminal gives them (a script's background
# command has them ignored, and a run keeps SIGQUIT ignored then).
env --default-signal=INT,QUIT "$VESK" -n -f cube.zuv >out.txt 2>&1 &
pid=$!
deadline=$((SECONDS + 40))
until grep -q "LU (UMFPACK, METIS ordering)" out.txt 2>/dev/null; do
  kill -0 "$pid" 2>/dev/null || break
  [ "$SECONDS" -lt "$deadline" ] || break
  sleep 0.05
done
grep -q "LU (UMFPACK, METIS ordering)" out.txt || fail "no LU with METIS ordering: $(tail -3 out.txt)"
# Every stop signal, SIGABRT and SIGSEGV still caught past the ordering.
caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
if [ -n "$caught" ]; then
  for s in 1 2 3 6 11 15; do
    (( (16#$caught >> (s - 1)) & 1 )) || fail "signal $s no longer caught after the ordering (SigCgt $caught)"
  done
fi
# The second as soon as the first was taken (its notice printed), while the
# run ends for it.
"$python" - "$pid" <<'PY'
import os, signal, sys, time
pid = int(sys.argv[1])
os.kill(pid, signal.SIGTERM)
end = time.monotonic() + 20
while time.monotonic() < end:
    with open("out.txt") as f:
        if "SIGTERM received" in f.read():
            break
    time.sleep(0.001)
try:
    os.kill(pid, signal.SIGTERM)
except ProcessLookupError:
    pass
PY
deadline=$((SECONDS + 40))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
if kill -0 "$pid" 2>/dev/null; then
  fail "still running 40 s after the signals"
  kill -KILL "$pid"
fi
wait "$pid"
status=$?
[ "$status" -eq 15 ] || fail "status $status after two SIGTERMs, 15 expected"
grep -q "Caught SIGTERM! Program ending." out.txt || fail "no report of the SIGTERM: $(tail -3 out.txt)"
"$python" - cube_load.h5.zuvoutput <<'PY' || fail "the result file is not complete"
import sys
import h5py
with h5py.File(sys.argv[1], "r") as f:
    def read(name, obj):
        if isinstance(obj, h5py.Dataset):
            obj[()]
    f.visititems(read)
    assert int(f["Number_of_Time_Steps"][0]) >= 1
PY
[ "$FAILED" -eq 0 ] && echo "PASS"
exit "$FAILED"
