// The table of UpBrickClassesTest.h over the twenty-seven-node u-p-U brick classes.
#include "UpBrickClassesTest.h"

using TwentySevenNodeUpUBrickClasses = testing::Types<TwentySevenNodeBrick_upU, TwentySevenNodeBrickOrderOne_upU, TwentySevenNodeBrickOrderTwo_upU, TwentySevenNodeBrickOrderThree_upU, TwentySevenNodeBrickOrderFour_upU, TwentySevenNodeBrickOrderFive_upU, TwentySevenNodeBrickOrderSix_upU>;
INSTANTIATE_TYPED_TEST_SUITE_P(TwentySevenNodeUpU, UpBrickClass, TwentySevenNodeUpUBrickClasses, UpBrickClassNames);
