// The twenty-seven-node u-p brick classes of Gauss orders four to six: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentySevenNodeBrickUp.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_SEVEN_NODE_UP_BRICKS_HIGH_ORDER(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderFour_up, 57);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderFive_up, 69);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderSix_up, 81);
