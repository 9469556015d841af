// The table of BrickClassesTest.h over the eight-node brick classes, and the
// checks that compare classes of both node sets.
#include "BrickClassesTest.h"

using EightNodeBrickClasses =
    testing::Types<EightNodeBrick, EightNodeBrickOrderOne, EightNodeBrickOrderTwo, EightNodeBrickOrderThree,
                   EightNodeBrickOrderFour, EightNodeBrickOrderFive, EightNodeBrickOrderSix>;
INSTANTIATE_TYPED_TEST_SUITE_P(EightNode, BrickClass, EightNodeBrickClasses, BrickClassNames);

// Surface-load data whose length does not fit the element's faces (the
// pressures of an eight-node face on an eight-node brick, of a four-node face
// on a twenty-node brick) are refused with a message; nothing is added.
TEST(BrickClasses, SurfaceLoadOfAnotherFaceSizeIsRefused) {
    ID elements(1);
    elements(0) = 1;
    {
        Model<EightNodeBrickOrderThree> m(frustum);
        BrickSurfaceLoad load(1, elements, 101, 102, 103, 104, 105, 106, 107, 108, 1, 1, 1, 1, 1, 1, 1, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.brick->addLoad(&load, 1.0), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      "8NodeBrick::getSurfaceForce  the BrickSurfaceLoad gives 16 values; a face of "
                      "this element takes 8 (4 node tags and 4 pressures)"),
                  std::string::npos);
        EXPECT_EQ(m.brick->getResistingForce().Norm(), 0.0);
    }
    {
        Model<TwentyNodeBrick> m(frustum);
        BrickSurfaceLoad load(1, elements, 102, 103, 104, 101, 1, 1, 1, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.brick->addLoad(&load, 1.0), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("gives 8 values; a face of this element takes 16"),
                  std::string::npos);
        EXPECT_EQ(m.brick->getResistingForce().Norm(), 0.0);
    }
}

// The printout's head is each class's own: the class name and the node count
// it states, with or without an empty line after it.
TEST(BrickClasses, PrintoutsBeginWithTheHeadOfTheirClass) {
    auto head = [](auto& model) {
        testing::internal::CaptureStdout();
        model.brick->Print(std::cout, 0);
        const std::string text = testing::internal::GetCapturedStdout();
        return text.substr(0, text.find("Element tag"));
    };
    Model<EightNodeBrickOrderThree> three(frustum);
    EXPECT_EQ(head(three), "EightNodeBrickOrderThree:: LTensor-based 8 node brick.\n\n");
    Model<EightNodeBrickOrderSix> six(frustum);
    EXPECT_EQ(head(six), "EightNodeBrickOrderSix:: LTensor-based 8 node brick.\n");
    Model<TwentyNodeBrick> twenty(frustum);
    EXPECT_EQ(head(twenty), "TwentyNodeBrick\n\n");
    Model<TwentyNodeBrickOrderFour> four(frustum);
    EXPECT_EQ(head(four), "TwentyNodeBrickOrderFour:: LTensor-based 27 node brick.\n\n");
    Model<TwentyNodeBrickOrderSix> twentySix(frustum);
    EXPECT_EQ(head(twentySix), "TwentyNodeBrickOrderSix:: LTensor-based 20 node brick.\n\n");
}
