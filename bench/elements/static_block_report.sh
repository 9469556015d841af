#!/usr/bin/env bash
# Runs static_block.zuv with the timing report (-p) and prints, from the
# report, the share of the analysis spent outside the solver (forming
# tangents and residuals, the domain's step and output; numbering is not
# timed by the report and counts in the process time below). It should stay
# below 15%.
#
#   static_block_report.sh VESK_PROGRAM [bricks per side = 32]
set -euo pipefail
VESK="$(realpath "$1")"
N="${2:-32}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$HERE/static_block.zuv" "$WORK/"
cd "$WORK"
start=$(date +%s.%N)
"$VESK" -n -f static_block.zuv -s "n=$N" -p timing > run.out 2>&1
end=$(date +%s.%N)
REPORT=block_static_timing
[ -f "$REPORT" ] || { echo "no timing report; the run said:"; tail -20 run.out; exit 1; }
grep -q "SOE_Solve" "$REPORT" || { echo "the timing report holds no solver phase (are the analysis timers installed?):"; cat "$REPORT"; exit 1; }
awk -v wall="$(echo "$end - $start" | bc)" -f "$HERE/solver_share.awk" "$REPORT"
