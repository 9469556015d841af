// The table of UpBrickClassesTest.h over the twenty-node u-p-U brick classes.
#include "UpBrickClassesTest.h"

using TwentyNodeUpUBrickClasses = testing::Types<TwentyNodeBrick_upU, TwentyNodeBrickOrderOne_upU, TwentyNodeBrickOrderTwo_upU, TwentyNodeBrickOrderThree_upU, TwentyNodeBrickOrderFour_upU, TwentyNodeBrickOrderFive_upU, TwentyNodeBrickOrderSix_upU>;
INSTANTIATE_TYPED_TEST_SUITE_P(TwentyNodeUpU, UpBrickClass, TwentyNodeUpUBrickClasses, UpBrickClassNames);
