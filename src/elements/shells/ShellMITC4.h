#ifndef VESK_ELEMENTS_SHELLS_SHELLMITC4_H
#define VESK_ELEMENTS_SHELLS_SHELLMITC4_H

#include "elements/shells/MITC4Shell.h"

// The MITC4 shell whose covariant shear strains are tied at the mid-sides
// of the parent square; it refuses every elemental load.
struct ShellMITC4Traits {
    static const int classTag;
    static constexpr const char* name = "ShellMITC4";
    static constexpr const char* title = "MITC4 Bbar Non-Locking Four Node Shell";
    static constexpr const char* elLabel = "EL_QUAD4";
    static constexpr const char* propLabel = "PROP_2D";
    static constexpr bool acceptsSelfWeight = false;
    using Shear = mitc4::CovariantTyingShear;
};

using ShellMITC4 = MITC4Shell<ShellMITC4Traits>;
extern template class MITC4Shell<ShellMITC4Traits>;

#endif
