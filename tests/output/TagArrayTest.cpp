#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "output/TagArray.h"

namespace {

// Every block an array hands over, whole, in order.
std::vector<int> gathered(const TagArray& a, std::size_t block, std::vector<std::pair<std::size_t, std::size_t>>* cuts) {
    std::vector<int> all;
    a.forEachBlock(block, [&](std::size_t first, const int* data, std::size_t n) {
        EXPECT_EQ(first, all.size());
        if (cuts != nullptr) cuts->emplace_back(first, n);
        all.insert(all.end(), data, data + n);
    });
    return all;
}

// The same values, set in the same order, read back alike whether the array
// holds one int a tag (tags dense enough) or (tag, value) pairs (far apart):
// -1 where nothing was set, the last value of a tag set twice, an array that
// grows past its announced size.
TEST(TagArray, DenseAndSparseHoldTheSameValues) {
    const std::vector<std::pair<int, int>> sets = {{7, 70}, {3, 30}, {200000, 5}, {7, 71}, {0, 0}, {250001, 9}};
    for (const std::size_t count : {std::size_t{1000000}, std::size_t{1}}) {
        TagArray a;
        a.reset(200001, count);
        EXPECT_EQ(a.isDense(), count > 1);
        for (const auto& [tag, value] : sets) a.set(tag, value);
        a.set(-4, 1);  // no tag: ignored
        ASSERT_EQ(a.size(), 250002u);
        EXPECT_EQ(a.at(7), 71);
        EXPECT_EQ(a.at(3), 30);
        EXPECT_EQ(a.at(4), -1);
        EXPECT_EQ(a.at(250001), 9);
        EXPECT_EQ(a.at(250002), -1);
        std::vector<std::pair<std::size_t, std::size_t>> cuts;
        const std::vector<int> all = gathered(a, 100000, &cuts);
        ASSERT_EQ(all.size(), a.size());
        for (std::size_t t = 0; t < all.size(); ++t) {
            const int expected = t == 7 ? 71 : t == 3 ? 30 : t == 200000 ? 5 : t == 0 ? 0 : t == 250001 ? 9 : -1;
            ASSERT_EQ(all[t], expected) << t;
        }
        if (a.isDense()) {
            EXPECT_EQ(cuts.size(), 1u);
        } else {
            EXPECT_EQ(cuts, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 100000}, {100000, 100000},
                                                                               {200000, 50002}}));
        }
    }
}

// An array held whole turns into pairs when one tag lands far beyond the
// others, keeping what it held; clear() leaves no tag.
TEST(TagArray, ATagFarOutTurnsADenseArrayIntoPairs) {
    TagArray a;
    a.reset(10, 10);
    a.set(2, 20);
    a.set(100000000, 1);
    EXPECT_FALSE(a.isDense());
    EXPECT_EQ(a.size(), 100000001u);
    EXPECT_EQ(a.at(2), 20);
    EXPECT_EQ(a.at(100000000), 1);
    EXPECT_EQ(a.at(5), -1);
    a.clear();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(gathered(a, 16, nullptr).empty());
}

}  // namespace
