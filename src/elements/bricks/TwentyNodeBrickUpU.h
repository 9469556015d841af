#ifndef VESK_ELEMENTS_BRICKS_TWENTYNODEBRICKUPU_H
#define VESK_ELEMENTS_BRICKS_TWENTYNODEBRICKUPU_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex20Shape.h"

// The twenty-node serendipity u-p-U bricks (solid displacements, pore
// pressure and fluid displacements at every node): the default-named class
// (3x3x3 Gauss points) and the classes of Gauss orders one to six.
// TwentyNodeBrick_upU and TwentyNodeBrickOrderThree_upU are separate classes
// computing the same numbers. The orders up to three are compiled in
// TwentyNodeUpUBricks.cpp, four to six in TwentyNodeUpUBricksHighOrder.cpp.
#define VESK_TWENTY_NODE_UPU_BRICKS(X)                                           \
    X(Hex20Shape, TwentyNodeBrick_upU, 3, TwentyNodeBrickUpUFamily)              \
    X(Hex20Shape, TwentyNodeBrickOrderOne_upU, 1, TwentyNodeBrickUpUFamily)      \
    X(Hex20Shape, TwentyNodeBrickOrderTwo_upU, 2, TwentyNodeBrickUpUFamily)      \
    X(Hex20Shape, TwentyNodeBrickOrderThree_upU, 3, TwentyNodeBrickUpUFamily)
#define VESK_TWENTY_NODE_UPU_BRICKS_HIGH_ORDER(X)                                \
    X(Hex20Shape, TwentyNodeBrickOrderFour_upU, 4, TwentyNodeBrickUpUFamily)     \
    X(Hex20Shape, TwentyNodeBrickOrderFive_upU, 5, TwentyNodeBrickUpUFamily)     \
    X(Hex20Shape, TwentyNodeBrickOrderSix_upU, 6, TwentyNodeBrickUpUFamily)

VESK_TWENTY_NODE_UPU_BRICKS(VESK_DECLARE_BRICK)
VESK_TWENTY_NODE_UPU_BRICKS_HIGH_ORDER(VESK_DECLARE_BRICK)

#endif
