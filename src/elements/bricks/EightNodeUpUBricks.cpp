// The eight-node u-p-U brick classes: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/EightNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_EIGHT_NODE_UPU_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(EightNodeBrick_upU, 4);
VESK_REGISTER_BRICK(EightNodeBrickOrderOne_upU, 16);
VESK_REGISTER_BRICK(EightNodeBrickOrderTwo_upU, 28);
VESK_REGISTER_BRICK(EightNodeBrickOrderThree_upU, 40);
VESK_REGISTER_BRICK(EightNodeBrickOrderFour_upU, 52);
VESK_REGISTER_BRICK(EightNodeBrickOrderFive_upU, 64);
VESK_REGISTER_BRICK(EightNodeBrickOrderSix_upU, 76);
