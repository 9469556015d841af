// The twenty-seven-node brick classes of Gauss orders four to six: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentySevenNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_TWENTY_SEVEN_NODE_BRICKS_HIGH_ORDER(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderFour, 56);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderFive, 68);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderSix, 80);
