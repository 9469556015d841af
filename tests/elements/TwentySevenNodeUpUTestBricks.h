#ifndef VESK_TESTS_ELEMENTS_TWENTYSEVENNODEUPUTESTBRICKS_H
#define VESK_TESTS_ELEMENTS_TWENTYSEVENNODEUPUTESTBRICKS_H

// Twenty-seven-node u-p-U bricks of Gauss orders one to six that the element
// tests name by type. The model's classes of this node set and formulation
// are named by no file but their instantiation file
// (src/elements/bricks/TwentySevenNodeUpUBricks.cpp), as the classes of a
// formulation added in three files; these are the same template over the
// same node set, Gauss rules and formulation, on the family of the
// twenty-node u-p-U bricks, from which the model's family differs only in
// the head of its printout and its size estimate.
// UpUBrickClassesTwentySevenNodeTest.cpp compiles them and runs the table of
// UpBrickClassesTest.h over them; the model's classes, made by their
// statements, it checks against closed forms of their own.

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex27Shape.h"

#define VESK_TEST_TWENTY_SEVEN_NODE_UPU_BRICKS(X)                                      \
    X(Hex27Shape, TestTwentySevenNodeBrickOrderOne_upU, 1, TwentyNodeBrickUpUFamily)   \
    X(Hex27Shape, TestTwentySevenNodeBrickOrderTwo_upU, 2, TwentyNodeBrickUpUFamily)   \
    X(Hex27Shape, TestTwentySevenNodeBrickOrderThree_upU, 3, TwentyNodeBrickUpUFamily) \
    X(Hex27Shape, TestTwentySevenNodeBrickOrderFour_upU, 4, TwentyNodeBrickUpUFamily)  \
    X(Hex27Shape, TestTwentySevenNodeBrickOrderFive_upU, 5, TwentyNodeBrickUpUFamily)  \
    X(Hex27Shape, TestTwentySevenNodeBrickOrderSix_upU, 6, TwentyNodeBrickUpUFamily)

VESK_TEST_TWENTY_SEVEN_NODE_UPU_BRICKS(VESK_DECLARE_BRICK)

#endif
