#ifndef VESK_ELEMENTS_BRICKS_TWENTYSEVENNODEBRICKUPU_H
#define VESK_ELEMENTS_BRICKS_TWENTYSEVENNODEBRICKUPU_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex27Shape.h"

// The twenty-seven-node Lagrange u-p-U bricks: the default-named class (3x3x3
// Gauss points) and the classes of Gauss orders one to six.
// TwentySevenNodeBrick_upU and TwentySevenNodeBrickOrderThree_upU are
// separate classes computing the same numbers. The orders up to three are
// compiled in TwentySevenNodeUpUBricks.cpp, four to six in
// TwentySevenNodeUpUBricksHighOrder.cpp.
#define VESK_TWENTY_SEVEN_NODE_UPU_BRICKS(X)                                                    \
    X(Hex27Shape, TwentySevenNodeBrick_upU, 3, TwentySevenNodeBrickUpUFamily)                   \
    X(Hex27Shape, TwentySevenNodeBrickOrderOne_upU, 1, TwentySevenNodeBrickUpUFamily)           \
    X(Hex27Shape, TwentySevenNodeBrickOrderTwo_upU, 2, TwentySevenNodeBrickUpUFamily)           \
    X(Hex27Shape, TwentySevenNodeBrickOrderThree_upU, 3, TwentySevenNodeBrickUpUOrderThreeFamily)
#define VESK_TWENTY_SEVEN_NODE_UPU_BRICKS_HIGH_ORDER(X)                                         \
    X(Hex27Shape, TwentySevenNodeBrickOrderFour_upU, 4, TwentySevenNodeBrickUpUFamily)          \
    X(Hex27Shape, TwentySevenNodeBrickOrderFive_upU, 5, TwentySevenNodeBrickUpUFamily)          \
    X(Hex27Shape, TwentySevenNodeBrickOrderSix_upU, 6, TwentySevenNodeBrickUpUFamily)

VESK_TWENTY_SEVEN_NODE_UPU_BRICKS(VESK_DECLARE_BRICK)
VESK_TWENTY_SEVEN_NODE_UPU_BRICKS_HIGH_ORDER(VESK_DECLARE_BRICK)

#endif
