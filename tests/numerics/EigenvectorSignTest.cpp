#include <gtest/gtest.h>

#include <vector>

#include "numerics/EigenvectorSign.h"

// One vector computed twice with its two entries of largest magnitude
// apart by round-off, either way round and with either sign: all four come
// out alike, the first of the two positive.
TEST(EigenvectorSign, EntriesEqualButForRoundOffChooseTheFirstOnEveryComputation) {
    const double e = 1e-15;
    const std::vector<std::vector<double>> computed = {
        {0.3, -0.7, 0.2, 0.7 * (1 + e)}, {0.3, -0.7 * (1 + e), 0.2, 0.7},
        {-0.3, 0.7, -0.2, -0.7 * (1 + e)}, {-0.3, 0.7 * (1 + e), -0.2, -0.7}};
    for (std::vector<double> v : computed) {
        fixEigenvectorSign(v.data(), v.size());
        EXPECT_GT(v[1], 0.0);
        EXPECT_LT(v[3], 0.0);
        EXPECT_LT(v[0], 0.0);
    }
    // A largest entry clear of the others decides alone, wherever it is.
    std::vector<double> v = {0.5, 0.1, -0.9};
    EXPECT_TRUE(fixEigenvectorSign(v.data(), v.size()));
    EXPECT_EQ(v, (std::vector<double>{-0.5, -0.1, 0.9}));
    EXPECT_FALSE(fixEigenvectorSign(v.data(), v.size()));
    // A zero vector stays as it is.
    std::vector<double> zero = {0.0, 0.0};
    EXPECT_FALSE(fixEigenvectorSign(zero.data(), zero.size()));
}
