#ifndef VESK_ELEMENTS_BRICKS_EIGHTNODEBRICKST_H
#define VESK_ELEMENTS_BRICKS_EIGHTNODEBRICKST_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex8Shape.h"

// The single-precision eight-node brick (2x2x2 Gauss points): the brick
// template in float arithmetic on single-precision materials
// (EightNodeBrickSTFamily). Compiled in EightNodeBricksST.cpp.
#define VESK_EIGHT_NODE_BRICKS_ST(X) X(Hex8Shape, EightNodeBrickOrderTwoST, 2, EightNodeBrickSTFamily)

VESK_EIGHT_NODE_BRICKS_ST(VESK_DECLARE_BRICK)

#endif
