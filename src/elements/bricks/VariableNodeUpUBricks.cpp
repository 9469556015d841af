// The variable-node u-p-U brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/VariableNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_BRICK_CLASSES_FILE(VESK_VARIABLE_NODE_UPU_BRICKS, registerVariableNodeUpUBrickClasses)
