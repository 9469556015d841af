#include "elements/bricks/BrickClasses.h"

void registerBrickClasses() {
    registerEightNodeBrickClasses();
    registerTwentyNodeBrickClasses();
}
