// The eight-node u-p-U brick classes: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/EightNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_BRICK_CLASSES_FILE(VESK_EIGHT_NODE_UPU_BRICKS, registerEightNodeUpUBrickClasses)
