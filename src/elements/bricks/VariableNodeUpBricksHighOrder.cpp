// The variable-node u-p brick classes of Gauss orders four to six: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/VariableNodeBrickUp.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_VARIABLE_NODE_UP_BRICKS_HIGH_ORDER(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(VariableNodeBrickOrderFour_up, 60);
VESK_REGISTER_BRICK(VariableNodeBrickOrderFive_up, 72);
VESK_REGISTER_BRICK(VariableNodeBrickOrderSix_up, 84);
