// The table of BrickClassesTest.h over the twenty-node brick classes.
#include "BrickClassesTest.h"

using TwentyNodeBrickClasses =
    testing::Types<TwentyNodeBrick, TwentyNodeBrickOrderOne, TwentyNodeBrickOrderTwo, TwentyNodeBrickOrderThree,
                   TwentyNodeBrickOrderFour, TwentyNodeBrickOrderFive, TwentyNodeBrickOrderSix>;
INSTANTIATE_TYPED_TEST_SUITE_P(TwentyNode, BrickClass, TwentyNodeBrickClasses, BrickClassNames);
