// The twenty-seven-node u-p-U brick classes of Gauss orders up to three: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/TwentySevenNodeBrickUpU.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_BRICK_CLASSES_FILE(VESK_TWENTY_SEVEN_NODE_UPU_BRICKS, registerTwentySevenNodeUpUBrickClasses)
