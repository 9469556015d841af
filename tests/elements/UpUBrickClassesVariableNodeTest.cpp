// The table of UpBrickClassesTest.h over the variable-node u-p-U brick classes.
#include "UpBrickClassesTest.h"

using VariableNodeUpUBrickClasses = testing::Types<VariableNodeBrick_upU, VariableNodeBrickOrderOne_upU, VariableNodeBrickOrderTwo_upU, VariableNodeBrickOrderThree_upU, VariableNodeBrickOrderFour_upU, VariableNodeBrickOrderFive_upU, VariableNodeBrickOrderSix_upU>;
INSTANTIATE_TYPED_TEST_SUITE_P(VariableNodeUpU, UpBrickClass, VariableNodeUpUBrickClasses, UpBrickClassNames);
