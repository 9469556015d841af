#ifndef VESK_ANALYSIS_DRIVERSUPPORT_H
#define VESK_ANALYSIS_DRIVERSUPPORT_H

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/IncrementalIntegrator.h"
#include "analysis/StaticIntegrators.h"
#include "domain/Domain.h"
#include "domain/StepRefusal.h"
#include "output/ResultOutput.h"
#include "restart/RestartFile.h"
#include "restart/RestartTrailer.h"

// What the analysis drivers share.
namespace driver_support {

// Takes the model back to its last converged commit, its loads too: the
// revert gives back the nodes' and elements' states and the time, and leaves
// the patterns' factors and the nodes' loads at the step that failed; the
// loads applied at the commit's time set them back (and the second revert
// the trial state that applying them may have written, as imposed motions
// do), so that a restart file written then holds the loads of its state.
inline void revertWithLoads(Domain& d) {
    d.revertToLastCommit();
    d.applyLoad(d.getcommittedTime());
    d.revertToLastCommit();
}

// Writes the restart file of the last converged state, named after the
// stage's result file (with empty names when the run writes no results),
// with what the run's end left of the equation of motion and its scheme's
// history where given.
inline void saveModel(Domain& d, const ResultOutput* results, const restart_trailer::NodeRows* defect = nullptr,
                      const restart_trailer::SchemeHistory* history = nullptr) {
    if (results != nullptr)
        restart::save(d, results->currentModelName(), results->currentStageName(), defect, history);
    else
        restart::save(d, std::string(), std::string(), defect, history);
}

// Values by node as a restart file keeps them: rows in tag order.
inline restart_trailer::NodeRows rowsOf(const NodeValues& values) {
    restart_trailer::NodeRows rows;
    for (const auto& [tag, node] : values)
        rows.emplace_back(tag, std::vector<double>(node.getData(), node.getData() + node.size()));
    std::ranges::sort(rows, {}, &std::pair<int, std::vector<double>>::first);
    return rows;
}

// A scheme's history as a restart file keeps it: the nodes whose two rows
// (displacements and velocities, or a path's step and reference load) are
// both there and of one size, in tag order.
inline restart_trailer::SchemeHistory schemeHistoryOf(int scheme, int kind, double step, const NodeValues& disp,
                                                      const NodeValues& vel) {
    restart_trailer::SchemeHistory history;
    history.scheme = scheme;
    history.kind = kind;
    history.step = step;
    for (const auto& [tag, d] : disp) {
        const auto v = vel.find(tag);
        if (v != vel.end() && v->second.size() == d.size()) history.tags.push_back(tag);
    }
    std::ranges::sort(history.tags);
    for (int tag : history.tags) {
        const Vector& d = disp.at(tag);
        const Vector& v = vel.at(tag);
        history.disp.emplace_back(d.getData(), d.getData() + d.size());
        history.vel.emplace_back(v.getData(), v.getData() + v.size());
    }
    return history;
}

// A path's travel as a restart file keeps it, under arc length's tag
// whichever control (arc length or displacement control) took the step, so
// that files of either read alike: the section's two rows of a node are the
// last step's displacement increment and the reference load.
inline restart_trailer::SchemeHistory schemeHistoryOf(const PathTravel& path) {
    return schemeHistoryOf(ArcLength::classTag, 0, path.lambdaStep, path.step, path.reference);
}

// Whether a step from `from` by `step` (a load factor increment, or a time
// step in s) that did not converge is taken again in two halves:
// sub-increments are on and the half is not below their smallest step, up
// to the rounding of the halvings; a step of the smallest size is so the
// last one tried, and none is smaller. Where sub-increments are on and the
// half would be below the smallest step, says so once (with `tell`: a run
// that tells its failed step whole says it there), naming the setting to
// lower.
struct StepKind {
    const char* clock;  // "load factor " or "time "
    const char* size;   // "increment" or "time step"
    const char* unit;   // "" or " s"
};
inline constexpr StepKind loadStep{"load factor ", "increment", ""};
inline constexpr StepKind timeStep{"time ", "time step", " s"};

inline bool halvesFailedStep(ResultOutput* results, double from, double step, const StepKind& kind,
                             bool tell = true, const char* failure = "did not converge") {
    // A step the model refused is refused in halves too.
    if (step_refusal::noted()) return false;
    if (results == nullptr || !results->whether_sub_stepping_is_enabled()) return false;
    const double smallest = results->get_Minimum_SubStepping_Size();
    const double half = std::fabs(step) / 2;
    if (half >= smallest * (1.0 - 1e-9)) return true;
    if (!tell) return false;
    const char* u = kind.unit;
    // The convergence tests' lines leave the stream at 5 digits: a load
    // factor of 0.390625 is told whole.
    const std::streamsize kept = std::cerr.precision(10);
    std::cerr << "The step from " << kind.clock << from << u << " to " << from + step << u << " (" << kind.size
              << " " << step << u << ") " << failure << ", and its half, " << half << u
              << ", would be below minimum_time_step = " << smallest << u
              << ", the smallest step a failing step is cut to: the run ends at its last converged step (give a "
                 "smaller minimum_time_step to cut the step further, where the model can take the load it was "
                 "going to)\n";
    std::cerr.precision(kept);
    return false;
}

// Puts piece in slot, deleting the piece it replaces: the driver owns its
// pieces.
template <class T>
void replacePiece(T*& slot, T& piece) {
    if (slot != &piece) delete slot;
    slot = &piece;
}

// Deletes the pieces in the order given and leaves their slots empty.
template <class... T>
void deletePieces(T*&... slots) {
    ((delete slots, slots = nullptr), ...);
}

}  // namespace driver_support

#endif
