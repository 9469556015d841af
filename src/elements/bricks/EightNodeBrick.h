#ifndef VESK_ELEMENTS_BRICKS_EIGHTNODEBRICK_H
#define VESK_ELEMENTS_BRICKS_EIGHTNODEBRICK_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex8Shape.h"

// The eight-node displacement bricks: the default-named class and the classes
// of Gauss orders one to six (points per direction). EightNodeBrick and
// EightNodeBrickOrderTwo are separate classes (each with its own class tag
// and class-wide storage) computing the same numbers. Their members are
// compiled in EightNodeBricks.cpp.
#define VESK_EIGHT_NODE_BRICKS(X)                                         \
    X(Hex8Shape, EightNodeBrick, 2, EightNodeBrickFamily)                 \
    X(Hex8Shape, EightNodeBrickOrderOne, 1, EightNodeBrickFamily)         \
    X(Hex8Shape, EightNodeBrickOrderTwo, 2, EightNodeBrickFamily)         \
    X(Hex8Shape, EightNodeBrickOrderThree, 3, EightNodeBrickFamily)       \
    X(Hex8Shape, EightNodeBrickOrderFour, 4, EightNodeBrickFamily)        \
    X(Hex8Shape, EightNodeBrickOrderFive, 5, EightNodeBrickFamily)        \
    X(Hex8Shape, EightNodeBrickOrderSix, 6, EightNodeBrickOrderSixFamily)

VESK_EIGHT_NODE_BRICKS(VESK_DECLARE_BRICK)

#endif
