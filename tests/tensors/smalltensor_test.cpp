// The fixed-size float tensors: zero when made, row-major, no bytes besides
// their elements, element-wise sum, difference and scaling.
#include <gtest/gtest.h>

#include "tensors/smalltensor/SmallTensor.h"

TEST(SmallTensor, LayoutAlignmentAndArithmetic) {
    smalltensor::tensor2<float, 3, 3> a;
    smalltensor::tensor4<float, 3, 3, 3, 3> c;
    // No element has been written yet, so this checks the constructor's zeros.
    for (float v : a.v) EXPECT_EQ(v, 0.0f);
    for (float v : c.v) EXPECT_EQ(v, 0.0f);
    a(1, 2) = 5.0f;
    EXPECT_EQ(a.data()[1 * 3 + 2], 5.0f);
    c(1, 2, 0, 1) = 7.0f;
    // The last index runs fastest, with strides 27, 9, 3 and 1, so (1,2,0,1) is element 27 + 18 +
    // 0 + 1 = 46.
    EXPECT_EQ(c.data()[27 * 1 + 9 * 2 + 3 * 0 + 1], 7.0f);
    smalltensor::tensor2<float, 6, 6> voigt;
    voigt(4, 1) = 3.0f;
    EXPECT_EQ(voigt.data()[4 * 6 + 1], 3.0f);

    // Equal sizes rule out padding or a hidden pointer beside the nine floats.
    EXPECT_EQ(sizeof(a), 9 * sizeof(float));
    EXPECT_EQ(sizeof(c), 81 * sizeof(float));

    smalltensor::tensor2<float, 3, 3> b;
    b(1, 2) = 2.0f;
    b(0, 0) = 1.0f;
    // The factor may stand on either side, and a double factor is accepted for float elements.
    const auto sum = a + b, difference = a - b, scaled = 0.5f * a, scaledRight = a * 2.0;
    EXPECT_EQ(sum(1, 2), 7.0f);
    EXPECT_EQ(sum(0, 0), 1.0f);
    EXPECT_EQ(difference(1, 2), 3.0f);
    EXPECT_EQ(difference(0, 0), -1.0f);
    EXPECT_EQ(scaled(1, 2), 2.5f);
    EXPECT_EQ(scaledRight(1, 2), 10.0f);
    EXPECT_EQ(a(1, 2), 5.0f);  // the operands are unchanged
    b *= 0.0f;
    for (float v : b.v) EXPECT_EQ(v, 0.0f);
}
