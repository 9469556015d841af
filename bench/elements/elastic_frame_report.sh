#!/usr/bin/env bash
# Runs elastic_frame.zuv (a 3-D building frame of elastic beams, about
# 100,000 equations with the defaults) with the timing report (-p): a static
# stage of two Newton steps and a transient stage of Newmark steps. For each
# stage it prints the share of the analysis spent outside the solver (forming
# tangents and residuals, the domain's step, output), which should stay below
# 10%, and the peak memory of the run.
#
#   elastic_frame_report.sh VESK_PROGRAM [nx = 25] [ny = 25] [nz = 24] [transient steps = 10]
set -euo pipefail
VESK="$(realpath "$1")"
NX="${2:-25}"; NY="${3:-25}"; NZ="${4:-24}"; STEPS="${5:-10}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$HERE/elastic_frame.zuv" "$WORK/"
cd "$WORK"
/usr/bin/time -v "$VESK" -n -f elastic_frame.zuv -s "nx=$NX,ny=$NY,nz=$NZ,ntime=$STEPS" -p timing > run.out 2> time.out || true
grep -q "statements failed" run.out && { echo "the script failed:"; grep -B3 "statements failed" run.out; exit 1; }
echo "$(grep -ow 'e = [0-9]*' run.out | head -1 | sed 's/e = //') elements, $(grep -o '[0-9]* equations' run.out | head -1), peak memory $(awk '/Maximum resident/ { printf "%.0f MiB", $6 / 1024 }' time.out)"
status=0
for stage in static shaking; do
  REPORT="elastic_frame_${stage}_timing"
  [ -f "$REPORT" ] || { echo "no timing report for $stage; the run said:"; tail -20 run.out; exit 1; }
  awk -v stage="$stage" 'BEGIN { FS = " : " }
       NR > 1 { t[$1] = $2 }
       END {
         run = t["Domain_Step"] + t["Integrator_Step"] + t["SOE_Solution"] + t["Output"]
         solve = t["SOE_Solve"]
         printf "%s: forming K %.3f s, forming residual %.3f s, solve %.3f s, output %.3f s\n",
                stage, t["SOE_Form_K"], t["SOE_Form_b"], solve, t["Output"]
         printf "%s: analysis %.3f s, outside the solver %.1f%% (should stay below 10%%)\n",
                stage, run, 100 * (run - solve) / run
         exit (run - solve) / run < 0.10 ? 0 : 2
       }' "$REPORT" || status=2
done
exit $status
