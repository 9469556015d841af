#!/usr/bin/env bash
# Runs isolated_lattice.zuv (a truss lattice on a layer of elastomeric
# bearings, shaken at its base) with the timing report (-p) and prints, from
# the report, the share of the analysis spent outside the solver. It should
# stay below 15%.
#
#   isolated_lattice_report.sh VESK_PROGRAM [nx = 40] [ny = 25] [nz = 33] [steps = 10]
set -euo pipefail
VESK="$(realpath "$1")"
NX="${2:-40}"; NY="${3:-25}"; NZ="${4:-33}"; STEPS="${5:-10}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$HERE/isolated_lattice.zuv" "$WORK/"
cd "$WORK"
# One cycle of a sine of 2 m/s^2 over 0.2 s, then rest, every 0.01 s.
awk 'BEGIN { for (i = 0; i <= 1000; ++i) { t = i * 0.01; print (t <= 0.2 ? 2 * sin(2 * 3.14159265358979 * t / 0.2) : 0) } }' \
    > base_acceleration.txt
start=$(date +%s.%N)
"$VESK" -n -f isolated_lattice.zuv -s "nx=$NX,ny=$NY,nz=$NZ,nsteps=$STEPS" -p timing > run.out 2>&1
end=$(date +%s.%N)
REPORT=lattice_shaking_timing
[ -f "$REPORT" ] || { echo "no timing report; the run said:"; tail -20 run.out; exit 1; }
grep -q "statements failed" run.out && { echo "the script failed:"; grep -B3 "statements failed" run.out; exit 1; }
equations=$(grep -o "[0-9]* equations" run.out | head -1 || true)
echo "lattice $NX x $NY x $NZ on $((NX * NY)) bearings, $STEPS Newmark steps ${equations}"
awk -v wall="$(echo "$end - $start" | bc)" -f "$HERE/solver_share.awk" "$REPORT"
