// The variable-node u-p-U brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/VariableNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_VARIABLE_NODE_UPU_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(VariableNodeBrick_upU, 13);
VESK_REGISTER_BRICK(VariableNodeBrickOrderOne_upU, 25);
VESK_REGISTER_BRICK(VariableNodeBrickOrderTwo_upU, 37);
VESK_REGISTER_BRICK(VariableNodeBrickOrderThree_upU, 49);
