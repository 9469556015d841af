#ifndef VESK_ANALYSIS_DRIVERSUPPORT_H
#define VESK_ANALYSIS_DRIVERSUPPORT_H

#include <iostream>

#include "domain/Domain.h"

// What the analysis drivers share.
namespace driver_support {

// Writes the restart file of the last converged state.
template <class D>
void saveModel(D& d) {
    if constexpr (requires { d.save_model(); }) {
        d.save_model();
    } else {
        std::cerr << " Restart files are not available in this build: no restart file written.\n";
    }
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
