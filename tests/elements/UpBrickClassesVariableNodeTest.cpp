// The table of UpBrickClassesTest.h over the variable-node u-p brick classes, with every one of their 27 positions holding a node (the restart test grades them).
#include "UpBrickClassesTest.h"

using VariableNodeUpBrickClasses = testing::Types<VariableNodeBrick_up, VariableNodeBrickOrderOne_up, VariableNodeBrickOrderTwo_up, VariableNodeBrickOrderThree_up, VariableNodeBrickOrderFour_up, VariableNodeBrickOrderFive_up, VariableNodeBrickOrderSix_up>;
INSTANTIATE_TYPED_TEST_SUITE_P(VariableNodeUp, UpBrickClass, VariableNodeUpBrickClasses, UpBrickClassNames);
