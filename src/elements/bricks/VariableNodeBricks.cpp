// The variable-node brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_VARIABLE_NODE_BRICKS(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(VariableNodeBrickLT, 11);
VESK_REGISTER_BRICK(VariableNodeBrickOrderOne, 23);
VESK_REGISTER_BRICK(VariableNodeBrickOrderTwo, 35);
VESK_REGISTER_BRICK(VariableNodeBrickOrderThree, 47);
