#ifndef VESK_ANALYSIS_DRIVERSUPPORT_H
#define VESK_ANALYSIS_DRIVERSUPPORT_H

#include <string>

#include "domain/Domain.h"
#include "output/ResultOutput.h"

// What the analysis drivers share.
namespace driver_support {

// Writes the restart file of the last converged state, named after the
// stage's result file (with empty names when the run writes no results).
inline void saveModel(Domain& d, const ResultOutput* results) {
    if (results != nullptr)
        d.save_model(results->currentModelName(), results->currentStageName());
    else
        d.save_model(std::string(), std::string());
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
