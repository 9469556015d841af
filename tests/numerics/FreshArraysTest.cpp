#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "numerics/FreshArrays.h"

// Whatever the array held and however large it is, it ends with the count of
// zeros asked and no spare capacity; storage of that exact size is kept.
TEST(FreshArrays, ZerosOfTheCountAskedWithoutSpareCapacity) {
    struct Case {
        const char* name;
        std::size_t before, count;
    };
    const Case cases[] = {
        {"the same size: the storage is kept", 1000, 1000},
        {"smaller", 1000, 10},
        {"larger, past the size worth populating", 10, std::size_t{3} << 20},
        {"empty", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v(c.before, 7.5);
        const double* storage = v.data();
        freshZeros(v, c.count);
        EXPECT_EQ(v.size(), c.count);
        EXPECT_EQ(v.capacity(), c.count);
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](double x) { return x == 0.0; }));
        if (c.before == c.count) {
            EXPECT_EQ(v.data(), storage);
        }
    }
}
