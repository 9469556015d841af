// The twenty-node brick classes: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentyNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_BRICK_CLASSES_FILE(VESK_TWENTY_NODE_BRICKS, registerTwentyNodeBrickClasses)
