#ifndef VESK_ANALYSIS_DRIVERSUPPORT_H
#define VESK_ANALYSIS_DRIVERSUPPORT_H

#include <iostream>

#include "domain/Domain.h"
#include "domain/ResultOutput.h"

// What the analysis drivers share of the domain beyond its public surface.
namespace driver_support {

// The model's flag that the next run of a stage writes the initial state
// first.
struct InitialOutputFlag {
    static bool& of(Domain& d) { return d.results().write_initial_conditions; }
};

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
