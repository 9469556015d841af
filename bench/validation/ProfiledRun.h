#ifndef VESK_BENCH_VALIDATION_PROFILEDRUN_H
#define VESK_BENCH_VALIDATION_PROFILEDRUN_H

// Runs the program on a generated script with the timing report (-p) and
// reads the report back: the seconds of each timed phase, the wall time and
// the peak memory of the whole process.
#include <map>
#include <string>

#include "../../tests/validation/VeskRun.h"

struct ProfiledRun {
    VeskRun run;
    std::map<std::string, double> phases;  // seconds per timed phase, from the report

    bool ok() const { return run.status == 0 && phases.count("SOE_Solve") > 0; }
    double phase(const std::string& name) const {
        const auto found = phases.find(name);
        return found == phases.end() ? 0.0 : found->second;
    }
    // The analysis steps: the domain's step, the integrator's, the solution and the output.
    double analysis() const {
        return phase("Domain_Step") + phase("Integrator_Step") + phase("SOE_Solution") + phase("Output");
    }
    double solve() const { return phase("SOE_Solve"); }
    double outsideSolver() const { return (analysis() - solve()) / analysis(); }
};

// Runs `script` (model `model`, stage `stage`) in work/NAME with the timing
// report and collects the report; on failure says why on the error stream and
// keeps the folder, otherwise removes it unless `keep` (its result file to be read).
ProfiledRun runProfiled(const std::string& name, const std::string& script, const std::string& model,
                        const std::string& stage, const std::vector<InputFile>& files = {}, bool keep = false);

#endif
