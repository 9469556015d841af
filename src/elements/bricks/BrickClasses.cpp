#include "elements/bricks/BrickClasses.h"

void registerBrickClasses() {
    registerEightNodeBrickClasses();
    registerTwentyNodeBrickClasses();
    registerTwentySevenNodeBrickClasses();
    registerTwentySevenNodeBrickHighOrderClasses();
    registerVariableNodeBrickClasses();
    registerVariableNodeBrickHighOrderClasses();
    registerEightNodeUpBrickClasses();
}
