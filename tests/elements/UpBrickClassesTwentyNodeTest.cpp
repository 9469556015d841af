// The table of UpBrickClassesTest.h over the twenty-node u-p brick classes.
#include "UpBrickClassesTest.h"

using TwentyNodeUpBrickClasses = testing::Types<TwentyNodeBrick_up, TwentyNodeBrickOrderOne_up, TwentyNodeBrickOrderTwo_up, TwentyNodeBrickOrderThree_up, TwentyNodeBrickOrderFour_up, TwentyNodeBrickOrderFive_up, TwentyNodeBrickOrderSix_up>;
INSTANTIATE_TYPED_TEST_SUITE_P(TwentyNodeUp, UpBrickClass, TwentyNodeUpBrickClasses, UpBrickClassNames);
