// The single-precision eight-node brick: the template is compiled here for it.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/EightNodeBrickST.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_BRICK_CLASSES_FILE(VESK_EIGHT_NODE_BRICKS_ST, registerEightNodeBrickSTClasses)
