// The variable-node u-p brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/VariableNodeBrickUp.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_VARIABLE_NODE_UP_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(VariableNodeBrick_up, 12);
VESK_REGISTER_BRICK(VariableNodeBrickOrderOne_up, 24);
VESK_REGISTER_BRICK(VariableNodeBrickOrderTwo_up, 36);
VESK_REGISTER_BRICK(VariableNodeBrickOrderThree_up, 48);
