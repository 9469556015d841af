#ifndef VESK_ELEMENTS_SHELLS_NEWSHELLMITC4_H
#define VESK_ELEMENTS_SHELLS_NEWSHELLMITC4_H

#include "elements/shells/MITC4Shell.h"

// The MITC4 shell whose shear strains are tied along its edges in closed
// form; it takes the self-weight load.
struct NewShellMITC4Traits {
    static const int classTag;
    static constexpr const char* name = "NewShellMITC4";
    static constexpr const char* title = "MITC4 Non-Locking Four Node Shell";
    static constexpr const char* elLabel = "EL_NewShellMITC4";
    static constexpr const char* propLabel = "PROP_3D";
    static constexpr bool acceptsSelfWeight = true;
    using Shear = mitc4::EdgeTyingShear;
};

using NewShellMITC4 = MITC4Shell<NewShellMITC4Traits>;
extern template class MITC4Shell<NewShellMITC4Traits>;

#endif
