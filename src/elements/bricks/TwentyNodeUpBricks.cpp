// The twenty-node u-p brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentyNodeBrickUp.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_BRICK_CLASSES_FILE(VESK_TWENTY_NODE_UP_BRICKS, registerTwentyNodeUpBrickClasses)
