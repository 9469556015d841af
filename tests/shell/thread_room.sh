#!/usr/bin/env bash
# thread_room.sh VESK NO_LIMIT_LIBRARY SOURCE_DIR WORKDIR
# The start-up check of the address-space limit (ulimit -v) charges what a
# run takes: the smallest limit it lets a small example run under is within
# the BLAS's work buffer (which the program's thread takes at its first BLAS
# call, and takes at start under a limit) of the smallest limit the example
# needs when the check is hidden from it (NO_LIMIT_LIBRARY), and the example
# runs to its end there; one MiB lower the run is refused with the limit it
# needs; every limit a little above it runs too. A user's
# OPENBLAS_NUM_THREADS that a limit cuts is named in the run log's Threads
# line, with the count taken in its place.
set -u
# A vesk built with the address sanitizer maps the shadow of the whole address
# space as it starts, which no address-space limit leaves room for: this test
# is skipped there (status 77, which CTest counts as skipped).
if [ -n "${VESK_ADDRESS_SANITIZER:-}" ]; then
  echo "SKIPPED: a vesk built with the address sanitizer cannot start under an address-space limit (ulimit -v)"
  exit 77
fi
VESK="$1"
SHIM="$2"
SOURCE="$3"
WORK="$4"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
cp -r "$SOURCE/examples" .
export OMP_NUM_THREADS=1
FAILED=0

# status of one run of EXAMPLE under LIMIT MiB ("ran", "refused" or "failed").
run_under() {
  local limit=$1 example=$2 shim=${3:-}
  rm -f ./*.h5.zuvoutput
  (
    ulimit -v $((limit * 1024))
    if [ -n "$shim" ]; then
      OPENBLAS_NUM_THREADS=1 LD_PRELOAD="$shim" timeout 60 "$VESK" -n -f "examples/$example.zuv" >out.txt 2>&1
    else
      timeout 60 "$VESK" -n -f "examples/$example.zuv" >out.txt 2>&1
    fi
  )
  local status=$?
  if [ "$status" = 0 ] && grep -q "^Results written to" out.txt; then echo ran
  elif [ "$status" = 1 ] && grep -q "leaves no room for one thread" out.txt; then echo refused
  else echo "failed($status)"; fi
}

# smallest LOW HIGH EXAMPLE [SHIM]: the smallest limit in (LOW, HIGH] the
# example runs under (refusals and failures below it).
smallest() {
  local low=$1 high=$2 mid
  while [ $((high - low)) -gt 1 ]; do
    mid=$(((low + high) / 2))
    if [ "$(run_under "$mid" "$3" "${4:-}")" = ran ]; then high=$mid; else low=$mid; fi
  done
  echo "$high"
}

for example in static_brick transient_brick; do
  [ "$(run_under 4096 "$example")" = ran ] || { echo "FAIL: $example does not run under 4 GiB"; FAILED=1; continue; }
  accepted=$(smallest 32 1024 "$example")
  needed=$(smallest 32 "$accepted" "$example" "$SHIM")
  echo "$example: runs under $needed MiB with the check hidden; the check lets it run from $accepted MiB"
  # The check asks at most the BLAS's buffer of 128 MiB beyond what the run
  # takes without it, with a few MiB of slack for what its start-up maps.
  [ $((accepted - needed)) -le 136 ] ||
    { echo "FAIL: $example: the check asks $((accepted - needed)) MiB more than the run takes"; FAILED=1; }
  [ "$(run_under "$accepted" "$example")" = ran ] ||
    { echo "FAIL: $example: not run to its end under the $accepted MiB the check allows"; FAILED=1; }
  # Nor under any limit a little above it: the room kept for the end of a
  # run that runs out of memory is not taken where it would take what the
  # run needs.
  for more in 4 8 12 16 20 24 28 32 36 40; do
    got=$(run_under $((accepted + more)) "$example")
    [ "$got" = ran ] ||
      { echo "FAIL: $example under $((accepted + more)) MiB, above the $accepted MiB it runs under: $got"; FAILED=1; }
  done
  below=$(run_under $((accepted - 1)) "$example")
  [ "$below" = refused ] ||
    { echo "FAIL: $example under $((accepted - 1)) MiB: $below, not refused"; tail -3 out.txt; FAILED=1; }
  grep -q "Raise the limit (ulimit -v) to at least" out.txt ||
    { echo "FAIL: the refusal does not say the limit the run needs"; grep "^Error" out.txt; FAILED=1; }
done
# The limit of 280 MiB under which runs were refused before.
[ "$(run_under 280 static_brick)" = ran ] || { echo "FAIL: static_brick refused under 280 MiB"; FAILED=1; }

# A user's BLAS thread count, cut to fit a limit, is named with the count
# taken in its place.
( ulimit -v 4194304; OPENBLAS_NUM_THREADS=8 OMP_NUM_THREADS=8 timeout 60 "$VESK" -n -f examples/static_brick.zuv \
    >blas.txt 2>&1 ) || { echo "FAIL: the run under 4 GiB with OPENBLAS_NUM_THREADS=8 failed"; FAILED=1; }
line=$(grep "^Threads" blas.txt)
case "$line" in
  *"8 from OMP_NUM_THREADS; "*" fit the address-space limit of 4096 MiB (ulimit -v)"*"; OPENBLAS_NUM_THREADS=8 from the environment: the BLAS started on "*" in its place"*) ;;
  *) echo "FAIL: the Threads line does not name the user's OPENBLAS_NUM_THREADS and the count taken: $line"; FAILED=1 ;;
esac
# The program started again under the limit settles OMP_NUM_THREADS as the
# first start did, from the user's value: the Threads line names it once, as
# a start without a limit does.
for case in "abc|OMP_NUM_THREADS=abc not taken, as it is not a positive whole number" \
            "8,abc|8 from OMP_NUM_THREADS=8,abc by its first entry; " "+8|8 from OMP_NUM_THREADS; "; do
  value=${case%%|*} said=${case#*|}
  ( ulimit -v 4194304; OPENBLAS_NUM_THREADS=8 OMP_NUM_THREADS=$value timeout 60 "$VESK" -n -f examples/static_brick.zuv \
      >count.txt 2>&1 ) || { echo "FAIL: the run under 4 GiB with OMP_NUM_THREADS=$value failed"; FAILED=1; }
  line=$(grep "^Threads" count.txt)
  [ "$(printf '%s' "$line" | grep -o -F -- "$said" | wc -l)" = 1 ] &&
    [ "$(printf '%s' "$line" | grep -o -F OMP_NUM_THREADS | wc -l)" = 1 ] &&
    [[ $line == *"the BLAS started on "* ]] ||
    { echo "FAIL: OMP_NUM_THREADS=$value started again under the limit: $line"; FAILED=1; }
done
# Without a limit the user's count is named too, with the one the BLAS runs on.
OPENBLAS_NUM_THREADS=3 OMP_NUM_THREADS=2 "$VESK" -n -f examples/static_brick.zuv >blas2.txt 2>&1
grep -q "^Threads .*: 2 (OMP_NUM_THREADS; OPENBLAS_NUM_THREADS=3 from the environment: the BLAS runs on 2" blas2.txt ||
  { echo "FAIL: $(grep '^Threads' blas2.txt)"; FAILED=1; }
exit "$FAILED"
