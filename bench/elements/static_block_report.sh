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
awk -v wall="$(echo "$end - $start" | bc)" -F' : ' '
  NR > 1 { t[$1] = $2 }
  END {
    run = t["Domain_Step"] + t["Integrator_Step"] + t["SOE_Solution"] + t["Output"]
    solve = t["SOE_Solve"]
    printf "forming K %.3f s, forming residual %.3f s, solve %.3f s, update %.3f s, output %.3f s\n",
           t["SOE_Form_K"], t["SOE_Form_b"], solve, t["SOE_Update"], t["Output"]
    printf "analysis %.3f s; outside the solver: %.1f%% of the analysis (should stay below 15%%)\n",
           run, 100 * (run - solve) / run
    printf "whole process %.3f s (script, model building and numbering included): outside the solver %.1f%%\n",
           wall, 100 * (wall - solve) / wall
    exit (run - solve) / run < 0.15 ? 0 : 2
  }' "$REPORT"
