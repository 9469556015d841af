#ifndef VESK_ANALYSIS_DRIVERSUPPORT_H
#define VESK_ANALYSIS_DRIVERSUPPORT_H

#include <string>

#include "domain/Domain.h"
#include "output/ResultOutput.h"
#include "restart/RestartFile.h"

// What the analysis drivers share.
namespace driver_support {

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
