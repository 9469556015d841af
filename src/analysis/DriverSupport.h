#ifndef VESK_ANALYSIS_DRIVERSUPPORT_H
#define VESK_ANALYSIS_DRIVERSUPPORT_H

#include <string>

#include "domain/Domain.h"
#include "output/ResultOutput.h"
#include "restart/RestartFile.h"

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
// stage's result file (with empty names when the run writes no results).
inline void saveModel(Domain& d, const ResultOutput* results) {
    if (results != nullptr)
        restart::save(d, results->currentModelName(), results->currentStageName());
    else
        restart::save(d, std::string(), std::string());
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
