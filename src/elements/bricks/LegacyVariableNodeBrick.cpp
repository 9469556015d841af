// The variable-node brick of the older material interface, compiled once.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

VESK_INSTANTIATE_BRICK(Hex8to27Shape, VariableNodeBrick, 3, LegacyVariableNodeBrickFamily)
