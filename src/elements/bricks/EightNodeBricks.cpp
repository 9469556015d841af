// The eight-node brick classes: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_EIGHT_NODE_BRICKS(VESK_INSTANTIATE_BRICK)

void registerEightNodeBrickClasses() {
    static const bool registered = VESK_EIGHT_NODE_BRICKS(VESK_REGISTER_BRICK) true;
    (void)registered;
}

namespace {
// Also at start-up, for programs that make bricks without calling
// registerBrickClasses.
const bool registeredAtStart = (registerEightNodeBrickClasses(), true);
}  // namespace
