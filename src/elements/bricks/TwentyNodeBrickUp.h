#ifndef VESK_ELEMENTS_BRICKS_TWENTYNODEBRICKUP_H
#define VESK_ELEMENTS_BRICKS_TWENTYNODEBRICKUP_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex20Shape.h"

// The twenty-node serendipity u-p bricks (solid displacements and pore
// pressure at every node): the default-named class (3x3x3 Gauss points) and
// the classes of Gauss orders one to six. TwentyNodeBrick_up and
// TwentyNodeBrickOrderThree_up are separate classes computing the same
// numbers. The orders up to three are compiled in TwentyNodeUpBricks.cpp,
// four to six in TwentyNodeUpBricksHighOrder.cpp.
#define VESK_TWENTY_NODE_UP_BRICKS(X)                                                  \
    X(Hex20Shape, TwentyNodeBrick_up, 3, TwentyNodeBrickUpFamily)                      \
    X(Hex20Shape, TwentyNodeBrickOrderOne_up, 1, TwentyNodeBrickUpLowOrderFamily)      \
    X(Hex20Shape, TwentyNodeBrickOrderTwo_up, 2, TwentyNodeBrickUpLowOrderFamily)      \
    X(Hex20Shape, TwentyNodeBrickOrderThree_up, 3, TwentyNodeBrickUpFamily)
#define VESK_TWENTY_NODE_UP_BRICKS_HIGH_ORDER(X)                                       \
    X(Hex20Shape, TwentyNodeBrickOrderFour_up, 4, TwentyNodeBrickUpFamily)             \
    X(Hex20Shape, TwentyNodeBrickOrderFive_up, 5, TwentyNodeBrickUpFamily)             \
    X(Hex20Shape, TwentyNodeBrickOrderSix_up, 6, TwentyNodeBrickUpFamily)

VESK_TWENTY_NODE_UP_BRICKS(VESK_DECLARE_BRICK)
VESK_TWENTY_NODE_UP_BRICKS_HIGH_ORDER(VESK_DECLARE_BRICK)

#endif
