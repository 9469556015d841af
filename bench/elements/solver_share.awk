# Reads a timing report (-p) and prints the share of the analysis spent
# outside the solver (forming tangents and residuals, the domain's step and
# output), and of the whole process given as -v wall=SECONDS. Exit status 2
# when the analysis share reaches the limit (-v limit=PERCENT, 15 when not
# given).
BEGIN { FS = " : " }
NR > 1 { t[$1] = $2 }
END {
    run = t["Domain_Step"] + t["Integrator_Step"] + t["SOE_Solution"] + t["Output"]
    solve = t["SOE_Solve"]
    printf "forming K %.3f s, forming residual %.3f s, solve %.3f s, update %.3f s, output %.3f s\n",
           t["SOE_Form_K"], t["SOE_Form_b"], solve, t["SOE_Update"], t["Output"]
    if (limit == "") limit = 15
    printf "analysis %.3f s; outside the solver: %.1f%% of the analysis (should stay below %s%%)\n",
           run, 100 * (run - solve) / run, limit
    printf "whole process %.3f s (script, model building and numbering included): outside the solver %.1f%%\n",
           wall, 100 * (wall - solve) / wall
    exit 100 * (run - solve) / run < limit ? 0 : 2
}
