// The twenty-node u-p-U brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentyNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_NODE_UPU_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentyNodeBrick_upU, 7);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderOne_upU, 19);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderTwo_upU, 31);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderThree_upU, 43);
