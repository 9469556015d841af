// The instantiated solid brick classes: the template is compiled here once.

#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickTraits>;
template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickOrderTwoTraits>;
