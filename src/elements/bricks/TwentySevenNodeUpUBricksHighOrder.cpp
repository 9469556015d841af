// The twenty-seven-node u-p-U brick classes of Gauss orders four to six: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentySevenNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_SEVEN_NODE_UPU_BRICKS_HIGH_ORDER(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderFour_upU, 58);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderFive_upU, 70);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderSix_upU, 82);
