// The twenty-node u-p brick classes of Gauss orders four to six: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentyNodeBrickUp.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_NODE_UP_BRICKS_HIGH_ORDER(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentyNodeBrickOrderFour_up, 54);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderFive_up, 66);
VESK_REGISTER_BRICK(TwentyNodeBrickOrderSix_up, 78);
