// The twenty-seven-node u-p brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentySevenNodeBrickUp.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_SEVEN_NODE_UP_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentySevenNodeBrick_up, 9);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderOne_up, 21);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderTwo_up, 33);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderThree_up, 45);
