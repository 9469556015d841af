#!/usr/bin/env bash
# Runs static_block.zuv with the timing report (-p) and prints, from the
# report, the share of the analysis spent outside the solver (forming
# tangents and residuals, the domain's step and output; numbering is not
# timed by the report and counts in the process time below). It should stay
# below the limit (15% for the displacement bricks' static_block.zuv, 20% for
# the Cosserat bricks' cosserat_block.zuv).
#
#   static_block_report.sh VESK_PROGRAM [bricks per side = 32] [script = static_block.zuv] [limit % = 15]
set -euo pipefail
VESK="$(realpath "$1")"
N="${2:-32}"
SCRIPT="${3:-static_block.zuv}"
LIMIT="${4:-15}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$HERE/$SCRIPT" "$WORK/"
cd "$WORK"
start=$(date +%s.%N)
"$VESK" -n -f "$SCRIPT" -s "n=$N" -p timing > run.out 2>&1
end=$(date +%s.%N)
REPORT=block_static_timing
[ -f "$REPORT" ] || { echo "no timing report; the run said:"; tail -20 run.out; exit 1; }
grep -q "SOE_Solve" "$REPORT" || { echo "the timing report holds no solver phase (are the analysis timers installed?):"; cat "$REPORT"; exit 1; }
awk -v limit="$LIMIT" -v wall="$(echo "$end - $start" | bc)" -f "$HERE/solver_share.awk" "$REPORT"
