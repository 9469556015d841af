#ifndef VESK_ELEMENTS_BRICKS_TWENTYNODEBRICK_H
#define VESK_ELEMENTS_BRICKS_TWENTYNODEBRICK_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex20Shape.h"

// The twenty-node serendipity displacement bricks: the default-named class
// (3x3x3 Gauss points) and the classes of Gauss orders one to six.
// TwentyNodeBrick and TwentyNodeBrickOrderThree are separate classes computing
// the same numbers. Their members are compiled in TwentyNodeBricks.cpp.
#define VESK_TWENTY_NODE_BRICKS(X)                                           \
    X(Hex20Shape, TwentyNodeBrick, 3, TwentyNodeBrickFamily)                 \
    X(Hex20Shape, TwentyNodeBrickOrderOne, 1, TwentyNodeBrickOrderNFamily)   \
    X(Hex20Shape, TwentyNodeBrickOrderTwo, 2, TwentyNodeBrickOrderNFamily)   \
    X(Hex20Shape, TwentyNodeBrickOrderThree, 3, TwentyNodeBrickFamily)       \
    X(Hex20Shape, TwentyNodeBrickOrderFour, 4, TwentyNodeBrickOrderNFamily)  \
    X(Hex20Shape, TwentyNodeBrickOrderFive, 5, TwentyNodeBrickOrderNFamily)  \
    X(Hex20Shape, TwentyNodeBrickOrderSix, 6, TwentyNodeBrickOrderSixFamily)

VESK_TWENTY_NODE_BRICKS(VESK_DECLARE_BRICK)

#endif
