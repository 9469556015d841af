// The eight-node brick classes: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_EIGHT_NODE_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(EightNodeBrick, 2);
VESK_REGISTER_BRICK(EightNodeBrickOrderOne, 14);
VESK_REGISTER_BRICK(EightNodeBrickOrderTwo, 26);
VESK_REGISTER_BRICK(EightNodeBrickOrderThree, 38);
VESK_REGISTER_BRICK(EightNodeBrickOrderFour, 50);
VESK_REGISTER_BRICK(EightNodeBrickOrderFive, 62);
VESK_REGISTER_BRICK(EightNodeBrickOrderSix, 74);
