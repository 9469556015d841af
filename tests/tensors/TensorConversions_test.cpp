/*
 * Converts arrays between the zero-based index-notation types and the older one-based tensors, at
 * ranks 2 and 4, and checks that every value keeps its place in both directions. Elements on the
 * older side are read with cval, on the newer side with parentheses. A second test hands over
 * wrong ranks, a non-square shape and a Voigt number past the end, and expects a TensorError with
 * a fitting message.
 */
#include <gtest/gtest.h>

#include <string>

#include "tensors/TensorConversions.h"

using namespace tensor_conversions;

TEST(TensorConversions, ValuesCrossBothWaysAtTheirIndices) {
    DTensor2 a(3, 3, 0.0);
    // Each element gets its own value, so a swapped index shows: (1,2) holds 12, (2,1) holds 21.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a(i, j) = 10 * i + j;
    const stresstensor s = toStresstensor(a);
    EXPECT_EQ(s.cval(2, 3), 12.0) << "one-based (2,3) is zero-based (1,2)";
    const straintensor e = toStraintensor(a);
    EXPECT_EQ(e.cval(3, 1), 20.0);
    const DTensor2 back = toDTensor2(s);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(back(i, j), a(i, j));

    DTensor4 c(3, 3, 3, 3, 0.0);
    c(0, 1, 2, 1) = 5.0;
    c(2, 2, 0, 0) = -1.0;
    const ZQtensor z = toZQtensor(c);
    EXPECT_EQ(z.rank(), 4);
    EXPECT_EQ(z.cval(1, 2, 3, 2), 5.0);
    EXPECT_EQ(z.cval(3, 3, 1, 1), -1.0);
    const DTensor4 c2 = toDTensor4(z);
    EXPECT_EQ(c2(0, 1, 2, 1), 5.0);
    EXPECT_EQ(c2(2, 2, 0, 0), -1.0);
    EXPECT_EQ(c2(1, 1, 1, 1), 0.0);
}

TEST(TensorConversions, OtherShapesAreRefused) {
    auto says = [](auto&& f, const std::string& part) {
        try {
            f();
            ADD_FAILURE() << "no TensorError";
        } catch (const TensorError& e) {
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    };
    says([] { (void)toDTensor2(ZQtensor(4, def_dim_4, 0.0)); }, "a rank-2 tensor is needed, not rank 4");
    says([] { (void)toDTensor4(ZQtensor(2, def_dim_2, 0.0)); }, "a rank-4 tensor is needed");
    says([] { (void)toStresstensor(DTensor2(2, 3, 0.0)); }, "a 3x3 tensor is needed, not 2x3");
    int i = 0, j = 0;
    says([&] { voigtPair(3, 6, i, j); }, "no Voigt entry 6 in dimension 3");
    // Entries count from zero, so 5 is the last one in dimension 3.
    voigtPair(3, 4, i, j);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 2);
}
