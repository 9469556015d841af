// The variable-node u-p-U brick classes of Gauss orders four to six: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/VariableNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_VARIABLE_NODE_UPU_BRICKS_HIGH_ORDER(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(VariableNodeBrickOrderFour_upU, 61);
VESK_REGISTER_BRICK(VariableNodeBrickOrderFive_upU, 73);
VESK_REGISTER_BRICK(VariableNodeBrickOrderSix_upU, 85);
