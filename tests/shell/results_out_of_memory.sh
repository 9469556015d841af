#!/usr/bin/env bash
# results_out_of_memory.sh VESK WORKDIR
# A block of NX x 16 x 16 bricks built by while loops, pushed by one static
# step, under address-space limits (ulimit -v) swept in steps of 2,000 KiB
# over the 120,000 KiB above the least at which the run starts: near
# these limits the memory runs out while the result file is made, while the
# step runs, or while the file is completed at the end. At every limit the
# run ends with status 1 or 0, never by a signal or an abort; a statement
# refused for memory names the limit to raise in full; every result file
# left opens as it is (no h5clear), and the file of a stage whose run was
# refused for memory counts that statement among its failed ones.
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
command -v h5dump >/dev/null || { echo "h5dump is not installed"; exit 2; }

NX=${NX:-40}
cat >block.zuv <<'EOF'
model name "block";
add material # 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 30*GPa poisson_ratio = 0.2;
ny = 16; nz = 16; h = 0.05*m;
k = 0;
while (k <= nz) { j = 0; while (j <= ny) { i = 0; while (i <= nx) {
    add node # 1 + i + (nx + 1) * (j + (ny + 1) * k) at (i * h, j * h, k * h) with 3 dofs;
    i += 1; } j += 1; } k += 1; }
j = 0;
while (j <= ny) { k = 0; while (k <= nz) { fix node # 1 + (nx + 1) * (j + (ny + 1) * k) dofs ux uy uz; k += 1; } j += 1; }
up = (nx + 1) * (ny + 1);
k = 0; e = 0;
while (k < nz) { j = 0; while (j < ny) { i = 0; while (i < nx) {
    b = 1 + i + (nx + 1) * (j + (ny + 1) * k); e += 1;
    add element # e type 8NodeBrick with nodes (b + up + nx + 2, b + up + nx + 1, b + up, b + up + 1, b + nx + 2, b + nx + 1, b, b + 1) use material # 1;
    i += 1; } j += 1; } k += 1; }
new loading stage "push";
add load # 1 to node # (nx + 1) * (ny + 1) * (nz + 1) type linear Fz = -1000*kN;
define algorithm Linear_Elastic;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;
bye;
EOF

run_at() {
  rm -rf run && mkdir run && cd run || exit 2
  (ulimit -v "$1"; OMP_NUM_THREADS=1 timeout -s KILL 60 "$VESK" -n -f ../block.zuv -s nx="$NX" >out.txt 2>&1)
  status=$?
  cd ..
}

# The least limit, in steps of 5,000 KiB, at which the run starts at all:
# the program's own size differs from machine to machine.
start=150000
while [ "$start" -lt 600000 ]; do
  run_at "$start"
  grep -q "no room" run/out.txt || break
  start=$((start + 5000))
done

FAILED=0
fail() {
  echo "FAIL: ulimit -v $limit: $1"
  FAILED=1
}
limit=$start
while [ "$limit" -lt $((start + 120000)) ]; do
  run_at "$limit"
  out=run/out.txt
  [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || fail "status $status"
  grep -q -e "Caught SIG" -e "terminate called" $out && fail "the run ended by a signal or an abort"
  grep -q "needs more memory than *$" $out && fail "a refusal for memory does not name the limit"
  if grep -q "needs more memory than" $out && ! grep -q "needs more memory than the address-space limit of this run allows (ulimit -v: $limit KiB)" $out; then
    fail "a refusal for memory names another limit than ulimit -v $limit KiB"
  fi
  [ -e run/block_push.h5.zuvoutput.part ] && fail "a partial result file is left"
  if [ -e run/block_push.h5.zuvoutput ]; then
    if ! h5dump -a /Failed_Statements -d /Number_of_Time_Steps run/block_push.h5.zuvoutput >run/h5dump.txt 2>&1; then
      fail "the result file does not open as it is"
    elif grep -q "The statement that failed, at line 21 of" $out && ! grep -q "could not be completed" $out; then
      # The simulate (line 21) failed, and the file was completed: it
      # counts that statement with the others the run's last line counts.
      told=$(sed -n 's/^\([0-9]*\) statements\{0,1\} failed;.*/\1/p' $out)
      counted=$(grep -A4 'ATTRIBUTE "Failed_Statements"' run/h5dump.txt | sed -n 's/^ *(0): \([0-9]*\).*/\1/p')
      [ -z "$told" ] || [ "$told" = "$counted" ] ||
        fail "the result file counts ${counted:-no} failed statements, the run $told"
    fi
  fi
  [ "$FAILED" -ne 0 ] && { tail -c 1500 $out; break; }
  [ "$status" -eq 0 ] && break
  limit=$((limit + 2000))
done
rm -rf run block.zuv
exit $FAILED
