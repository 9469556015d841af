// The table of BrickClassesTest.h over the variable-node brick classes, with
// every one of their 27 positions holding a node.
#include "BrickClassesTest.h"

using VariableNodeBrickClasses =
    testing::Types<VariableNodeBrickLT, VariableNodeBrickOrderOne, VariableNodeBrickOrderTwo,
                   VariableNodeBrickOrderThree, VariableNodeBrickOrderFour, VariableNodeBrickOrderFive,
                   VariableNodeBrickOrderSix>;
INSTANTIATE_TYPED_TEST_SUITE_P(VariableNode, BrickClass, VariableNodeBrickClasses, BrickClassNames);
