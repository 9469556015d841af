// The table of UpBrickClassesTest.h over the twenty-seven-node u-p brick classes.
#include "UpBrickClassesTest.h"

using TwentySevenNodeUpBrickClasses = testing::Types<TwentySevenNodeBrick_up, TwentySevenNodeBrickOrderOne_up, TwentySevenNodeBrickOrderTwo_up, TwentySevenNodeBrickOrderThree_up, TwentySevenNodeBrickOrderFour_up, TwentySevenNodeBrickOrderFive_up, TwentySevenNodeBrickOrderSix_up>;
INSTANTIATE_TYPED_TEST_SUITE_P(TwentySevenNodeUp, UpBrickClass, TwentySevenNodeUpBrickClasses, UpBrickClassNames);
