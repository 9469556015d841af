#!/usr/bin/env bash
# Runs corotational_frame.zuv (a frame of corotational elastic beams, about
# 20,000 with the defaults, swayed in static Newton steps) with the timing
# report (-p) and prints the time of forming the tangents and residuals
# beside that of the solves. Forming should stay under half of the solve.
#
#   corotational_frame_report.sh VESK_PROGRAM [nx = 25] [ny = 25] [nz = 10] [steps = 4]
set -euo pipefail
VESK="$(realpath "$1")"
NX="${2:-25}"; NY="${3:-25}"; NZ="${4:-10}"; STEPS="${5:-4}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$HERE/corotational_frame.zuv" "$WORK/"
cd "$WORK"
"$VESK" -n -f corotational_frame.zuv -s "nx=$NX,ny=$NY,nz=$NZ,nsteps=$STEPS" -p timing > run.out 2>&1
REPORT=corotational_frame_sway_timing
[ -f "$REPORT" ] || { echo "no timing report; the run said:"; tail -20 run.out; exit 1; }
grep -q "statements failed" run.out && { echo "the script failed:"; grep -B3 "statements failed" run.out; exit 1; }
echo "$(grep -o 'e = [0-9]*' run.out | head -1 | sed 's/e = //') elements, $(grep -o '[0-9]* equations' run.out | head -1), $STEPS steps, $(grep -c 'iteration' run.out) iterations"
awk 'BEGIN { FS = " : " }
     NR > 1 { t[$1] = $2 }
     END {
       form = t["SOE_Form_K"] + t["SOE_Form_b"]; solve = t["SOE_Solve"]
       printf "forming K %.3f s, forming residual %.3f s, element update %.3f s, solve %.3f s\n",
              t["SOE_Form_K"], t["SOE_Form_b"], t["Constitutive_Integration"], solve
       printf "forming / solve = %.2f (should stay under 0.5)\n", form / solve
       exit form < 0.5 * solve ? 0 : 2
     }' "$REPORT"
