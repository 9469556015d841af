// The twenty-seven-node u-p-U brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentySevenNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_SEVEN_NODE_UPU_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentySevenNodeBrick_upU, 10);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderOne_upU, 22);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderTwo_upU, 34);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderThree_upU, 46);
