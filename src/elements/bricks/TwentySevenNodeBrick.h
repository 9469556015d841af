#ifndef VESK_ELEMENTS_BRICKS_TWENTYSEVENNODEBRICK_H
#define VESK_ELEMENTS_BRICKS_TWENTYSEVENNODEBRICK_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex27Shape.h"

// The twenty-seven-node Lagrange displacement bricks: the default-named class
// (3x3x3 Gauss points) and the classes of Gauss orders one to six.
// TwentySevenNodeBrick and TwentySevenNodeBrickOrderThree are separate classes
// computing the same numbers. The orders up to three are compiled in
// TwentySevenNodeBricks.cpp, four to six in TwentySevenNodeBricksHighOrder.cpp,
// so that the two compile in parallel.
#define VESK_TWENTY_SEVEN_NODE_BRICKS(X)                                          \
    X(Hex27Shape, TwentySevenNodeBrick, 3, TwentySevenNodeBrickFamily)            \
    X(Hex27Shape, TwentySevenNodeBrickOrderOne, 1, TwentySevenNodeBrickFamily)    \
    X(Hex27Shape, TwentySevenNodeBrickOrderTwo, 2, TwentySevenNodeBrickFamily)    \
    X(Hex27Shape, TwentySevenNodeBrickOrderThree, 3, TwentySevenNodeBrickFamily)
#define VESK_TWENTY_SEVEN_NODE_BRICKS_HIGH_ORDER(X)                                       \
    X(Hex27Shape, TwentySevenNodeBrickOrderFour, 4, TwentySevenNodeBrickHighOrderFamily)  \
    X(Hex27Shape, TwentySevenNodeBrickOrderFive, 5, TwentySevenNodeBrickHighOrderFamily)  \
    X(Hex27Shape, TwentySevenNodeBrickOrderSix, 6, TwentySevenNodeBrickHighOrderFamily)

VESK_TWENTY_SEVEN_NODE_BRICKS(VESK_DECLARE_BRICK)
VESK_TWENTY_SEVEN_NODE_BRICKS_HIGH_ORDER(VESK_DECLARE_BRICK)

#endif
