// The twenty-node brick classes: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentyNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_NODE_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentyNodeBrick, 5);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderOne, 17);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderTwo, 29);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderThree, 41);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderFour, 53);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderFive, 65);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderSix, 77);
