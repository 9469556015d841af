#!/usr/bin/env bash
# read_out_of_memory.sh VESK WORKDIR
# A script far larger than the address-space limit leaves room for (a block
# of 160 x 16 x 16 bricks, 46,529 nodes, under ulimit -v of 5,000 to 40,000
# KiB above the least at which the run starts): once a statement is refused
# for memory, the reading of the next ones (or the report of the refusal)
# finds none either. The run ends with status 1
# and says why, in seconds: it neither aborts nor reads the same place again
# for ever, writing the same refusal to the console and the run log.
set -u
# A vesk built with the address sanitizer maps the shadow of the whole address
# space as it starts, which no address-space limit leaves room for: this test
# is skipped there (status 77, which CTest counts as skipped).
if [ -n "${VESK_ADDRESS_SANITIZER:-}" ]; then
  echo "SKIPPED: a vesk built with the address sanitizer cannot start under an address-space limit (ulimit -v)"
  exit 77
fi
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2

awk 'BEGIN {
  nx = 160; ny = 16; nz = 16
  print "model name \"block\";"
  print "add material # 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 30*GPa poisson_ratio = 0.2;"
  for (k = 0; k <= nz; k++) for (j = 0; j <= ny; j++) for (i = 0; i <= nx; i++) {
    n = 1 + i + (nx + 1) * (j + (ny + 1) * k)
    printf "add node # %d at (%g*m, %g*m, %g*m) with 3 dofs;\n", n, 0.05 * i, 0.05 * j, 0.05 * k
    if (i == 0) printf "fix node # %d dofs ux uy uz;\n", n
  }
  up = (nx + 1) * (ny + 1); e = 0
  for (k = 0; k < nz; k++) for (j = 0; j < ny; j++) for (i = 0; i < nx; i++) {
    b = 1 + i + (nx + 1) * (j + (ny + 1) * k); e++
    printf "add element # %d type 8NodeBrick with nodes (%d, %d, %d, %d, %d, %d, %d, %d) use material # 1;\n", e, b + up + nx + 2, b + up + nx + 1, b + up, b + up + 1, b + nx + 2, b + nx + 1, b, b + 1
  }
  print "new loading stage \"push\";"
  printf "add load # 1 to node # %d type linear Fz = -1000*kN;\n", (nx + 1) * (ny + 1) * (nz + 1)
  print "define algorithm Linear_Elastic;"
  print "define solver UMFPack;"
  print "define load factor increment 1;"
  print "simulate 1 steps using static algorithm;"
  print "bye;"
}' >big.zuv

# The least limit, in steps of 5,000 KiB, at which the run starts at all
# (below it the run is refused before its first statement): the program's
# own size differs from machine to machine, the script's needs do not.
start=150000
while [ "$start" -lt 400000 ]; do
  (ulimit -v "$start"; OMP_NUM_THREADS=1 timeout -s KILL 60 "$VESK" -n -f big.zuv >out.txt 2>&1)
  grep -q "no room" out.txt || break
  start=$((start + 5000))
done

FAILED=0
for limit in $((start + 5000)) $((start + 20000)) $((start + 40000)); do
  rm -f out.txt vesk_*.log
  # A run that reads the same place for ever is ended by the kill.
  (ulimit -v "$limit"; OMP_NUM_THREADS=1 timeout -s KILL 120 "$VESK" -n -f big.zuv >out.txt 2>&1)
  status=$?
  if [ "$status" -ne 1 ]; then
    echo "FAIL: ulimit -v $limit: status $status, not 1"
    FAILED=1
  fi
  # (A statement refused, or the reading of the next one, which the limit
  # may leave without memory first.)
  if ! grep -q -e "needs more memory" -e "no room" -e "the memory left is too little for its next statement" out.txt; then
    echo "FAIL: ulimit -v $limit: no line says the memory is too little"
    FAILED=1
  fi
  if grep -q -e "terminate called" -e "Caught SIGABRT" out.txt; then
    echo "FAIL: ulimit -v $limit: the run aborted"
    FAILED=1
  fi
  refusals=$(grep -c "needs more memory" out.txt)
  if [ "$refusals" -gt 10 ]; then
    echo "FAIL: ulimit -v $limit: the refusal is told $refusals times"
    FAILED=1
  fi
  [ "$FAILED" -ne 0 ] && tail -c 2000 out.txt
done
rm -f big.zuv out.txt vesk_*.log
exit $FAILED
