// The table of UpBrickClassesTest.h over the eight-node u-p-U brick classes.
#include "UpBrickClassesTest.h"

using EightNodeUpUBrickClasses = testing::Types<EightNodeBrick_upU, EightNodeBrickOrderOne_upU, EightNodeBrickOrderTwo_upU, EightNodeBrickOrderThree_upU, EightNodeBrickOrderFour_upU, EightNodeBrickOrderFive_upU, EightNodeBrickOrderSix_upU>;
INSTANTIATE_TYPED_TEST_SUITE_P(EightNodeUpU, UpBrickClass, EightNodeUpUBrickClasses, UpBrickClassNames);
