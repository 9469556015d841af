#ifndef VESK_ELEMENTS_BRICKS_EIGHTNODEBRICKUPU_H
#define VESK_ELEMENTS_BRICKS_EIGHTNODEBRICKUPU_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex8Shape.h"

// The eight-node u-p-U bricks (solid displacements, pore pressure and fluid
// displacements at every node): the default-named class (2x2x2 Gauss points)
// and the classes of Gauss orders one to six. EightNodeBrick_upU and
// EightNodeBrickOrderTwo_upU are separate classes computing the same numbers.
// Their members are compiled in EightNodeUpUBricks.cpp.
#define VESK_EIGHT_NODE_UPU_BRICKS(X)                                       \
    X(Hex8Shape, EightNodeBrick_upU, 2, EightNodeBrickUpUFamily)            \
    X(Hex8Shape, EightNodeBrickOrderOne_upU, 1, EightNodeBrickUpUFamily)    \
    X(Hex8Shape, EightNodeBrickOrderTwo_upU, 2, EightNodeBrickUpUFamily)    \
    X(Hex8Shape, EightNodeBrickOrderThree_upU, 3, EightNodeBrickUpUFamily)  \
    X(Hex8Shape, EightNodeBrickOrderFour_upU, 4, EightNodeBrickUpUFamily)   \
    X(Hex8Shape, EightNodeBrickOrderFive_upU, 5, EightNodeBrickUpUFamily)   \
    X(Hex8Shape, EightNodeBrickOrderSix_upU, 6, EightNodeBrickUpUFamily)

VESK_EIGHT_NODE_UPU_BRICKS(VESK_DECLARE_BRICK)

#endif
