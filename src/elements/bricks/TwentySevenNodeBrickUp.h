#ifndef VESK_ELEMENTS_BRICKS_TWENTYSEVENNODEBRICKUP_H
#define VESK_ELEMENTS_BRICKS_TWENTYSEVENNODEBRICKUP_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex27Shape.h"

// The twenty-seven-node Lagrange u-p bricks: the default-named class (3x3x3
// Gauss points) and the classes of Gauss orders one to six.
// TwentySevenNodeBrick_up and TwentySevenNodeBrickOrderThree_up are separate
// classes computing the same numbers. The orders up to three are compiled in
// TwentySevenNodeUpBricks.cpp, four to six in
// TwentySevenNodeUpBricksHighOrder.cpp.
#define VESK_TWENTY_SEVEN_NODE_UP_BRICKS(X)                                                   \
    X(Hex27Shape, TwentySevenNodeBrick_up, 3, TwentySevenNodeBrickUpFamily)                   \
    X(Hex27Shape, TwentySevenNodeBrickOrderOne_up, 1, TwentySevenNodeBrickUpFamily)           \
    X(Hex27Shape, TwentySevenNodeBrickOrderTwo_up, 2, TwentySevenNodeBrickUpOrderNFamily)     \
    X(Hex27Shape, TwentySevenNodeBrickOrderThree_up, 3, TwentySevenNodeBrickUpFamily)
#define VESK_TWENTY_SEVEN_NODE_UP_BRICKS_HIGH_ORDER(X)                                        \
    X(Hex27Shape, TwentySevenNodeBrickOrderFour_up, 4, TwentySevenNodeBrickUpOrderNFamily)    \
    X(Hex27Shape, TwentySevenNodeBrickOrderFive_up, 5, TwentySevenNodeBrickUpOrderNFamily)    \
    X(Hex27Shape, TwentySevenNodeBrickOrderSix_up, 6, TwentySevenNodeBrickUpOrderNFamily)

VESK_TWENTY_SEVEN_NODE_UP_BRICKS(VESK_DECLARE_BRICK)
VESK_TWENTY_SEVEN_NODE_UP_BRICKS_HIGH_ORDER(VESK_DECLARE_BRICK)

#endif
