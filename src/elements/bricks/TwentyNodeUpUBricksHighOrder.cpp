// The twenty-node u-p-U brick classes of Gauss orders four to six: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentyNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_NODE_UPU_BRICKS_HIGH_ORDER(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentyNodeBrickOrderFour_upU, 55);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderFive_upU, 67);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderSix_upU, 79);
