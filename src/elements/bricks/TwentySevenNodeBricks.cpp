// The twenty-seven-node brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentySevenNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_SEVEN_NODE_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentySevenNodeBrick, 8);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderOne, 20);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderTwo, 32);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderThree, 44);
