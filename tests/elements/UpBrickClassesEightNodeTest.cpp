// The table of UpBrickClassesTest.h over the eight-node u-p brick classes.
#include "UpBrickClassesTest.h"

using EightNodeUpBrickClasses = testing::Types<EightNodeBrick_up, EightNodeBrickOrderOne_up, EightNodeBrickOrderTwo_up, EightNodeBrickOrderThree_up, EightNodeBrickOrderFour_up, EightNodeBrickOrderFive_up, EightNodeBrickOrderSix_up>;
INSTANTIATE_TYPED_TEST_SUITE_P(EightNodeUp, UpBrickClass, EightNodeUpBrickClasses, UpBrickClassNames);
