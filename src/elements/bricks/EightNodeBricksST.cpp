// The single-precision eight-node brick: the template is compiled here for it.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/EightNodeBrickST.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_EIGHT_NODE_BRICKS_ST(VESK_INSTANTIATE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(EightNodeBrickOrderTwoST, 128);
