// The table of BrickClassesTest.h over the twenty-seven-node brick classes.
#include "BrickClassesTest.h"

using TwentySevenNodeBrickClasses =
    testing::Types<TwentySevenNodeBrick, TwentySevenNodeBrickOrderOne, TwentySevenNodeBrickOrderTwo,
                   TwentySevenNodeBrickOrderThree, TwentySevenNodeBrickOrderFour, TwentySevenNodeBrickOrderFive,
                   TwentySevenNodeBrickOrderSix>;
// The prefix must differ from that of every other instantiation of BrickClass linked into the same
// program; BrickClassNames supplies each type's name suffix instead of gtest's default index.
INSTANTIATE_TYPED_TEST_SUITE_P(TwentySevenNode, BrickClass, TwentySevenNodeBrickClasses, BrickClassNames);
