/*
 * Gathers the registration calls of the brick element classes, grouped by node set and
 * formulation, behind one function without arguments or result.
 */
#include "elements/bricks/BrickClasses.h"

// The rows of VESK_REGISTER_BRICK run as initialisers of namespace-scope constants, so they take
// effect only where their object file is linked; calling a function defined in such a file makes
// the linker take it from a static library.
void registerBrickClasses() {
    registerEightNodeBrickClasses();
    registerEightNodeBrickSTClasses();
    registerTwentyNodeBrickClasses();
    registerTwentySevenNodeBrickClasses();
    registerTwentySevenNodeBrickHighOrderClasses();
    registerVariableNodeBrickClasses();
    registerVariableNodeBrickHighOrderClasses();
    registerEightNodeUpBrickClasses();
    registerTwentyNodeUpBrickClasses();
    registerTwentyNodeUpBrickHighOrderClasses();
    registerTwentySevenNodeUpBrickClasses();
    registerTwentySevenNodeUpBrickHighOrderClasses();
    registerVariableNodeUpBrickClasses();
    registerVariableNodeUpBrickHighOrderClasses();
    registerEightNodeUpUBrickClasses();
    registerTwentyNodeUpUBrickClasses();
    registerTwentyNodeUpUBrickHighOrderClasses();
    registerTwentySevenNodeUpUBrickClasses();
    registerTwentySevenNodeUpUBrickHighOrderClasses();
    registerVariableNodeUpUBrickClasses();
    registerVariableNodeUpUBrickHighOrderClasses();
}
