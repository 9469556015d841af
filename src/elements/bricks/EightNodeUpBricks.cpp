// The eight-node u-p brick classes: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/EightNodeBrickUp.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_EIGHT_NODE_UP_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(EightNodeBrick_up, 3);
VESK_REGISTER_BRICK(EightNodeBrickOrderOne_up, 15);
VESK_REGISTER_BRICK(EightNodeBrickOrderTwo_up, 27);
VESK_REGISTER_BRICK(EightNodeBrickOrderThree_up, 39);
VESK_REGISTER_BRICK(EightNodeBrickOrderFour_up, 51);
VESK_REGISTER_BRICK(EightNodeBrickOrderFive_up, 63);
VESK_REGISTER_BRICK(EightNodeBrickOrderSix_up, 75);
