#ifndef VESK_ELEMENTS_BRICKS_EIGHTNODEBRICKUP_H
#define VESK_ELEMENTS_BRICKS_EIGHTNODEBRICKUP_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex8Shape.h"

// The eight-node u-p bricks (solid displacements and pore pressure at every
// node): the default-named class (2x2x2 Gauss points) and the classes of
// Gauss orders one to six. EightNodeBrick_up and EightNodeBrickOrderTwo_up
// are separate classes computing the same numbers. Their members are compiled
// in EightNodeUpBricks.cpp.
#define VESK_EIGHT_NODE_UP_BRICKS(X)                                       \
    X(Hex8Shape, EightNodeBrick_up, 2, EightNodeBrickUpFamily)             \
    X(Hex8Shape, EightNodeBrickOrderOne_up, 1, EightNodeBrickUpFamily)     \
    X(Hex8Shape, EightNodeBrickOrderTwo_up, 2, EightNodeBrickUpFamily)     \
    X(Hex8Shape, EightNodeBrickOrderThree_up, 3, EightNodeBrickUpFamily)   \
    X(Hex8Shape, EightNodeBrickOrderFour_up, 4, EightNodeBrickUpFamily)    \
    X(Hex8Shape, EightNodeBrickOrderFive_up, 5, EightNodeBrickUpFamily)    \
    X(Hex8Shape, EightNodeBrickOrderSix_up, 6, EightNodeBrickUpFamily)

VESK_EIGHT_NODE_UP_BRICKS(VESK_DECLARE_BRICK)

#endif
