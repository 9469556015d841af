// The twenty-node u-p brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentyNodeBrickUp.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_NODE_UP_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentyNodeBrick_up, 6);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderOne_up, 18);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderTwo_up, 30);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderThree_up, 42);
