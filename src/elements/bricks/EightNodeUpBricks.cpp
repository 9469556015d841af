// The eight-node u-p brick classes: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/EightNodeBrickUp.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_BRICK_CLASSES_FILE(VESK_EIGHT_NODE_UP_BRICKS, registerEightNodeUpBrickClasses)
