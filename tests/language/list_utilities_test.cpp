/*
 * Tables of inputs check how a text is cut into words and how positions are ranked by value. The
 * ranking returns positions, not values, so the last test reads the numbers back through the
 * positions to check their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "language/list_utilities.h"

using Words = std::vector<std::string>;
using Ranks = std::vector<std::size_t>;

TEST(ListUtilities, SplitOnCommasAndWhiteSpace)
{
    struct Case {
        std::string text;
        Words words;
    } const cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a , b,c", {"a", "b", "c"}},
        {"a,,b ,\tc", {"a", "b", "c"}},
        {",a,b,c,", {"a", "b", "c"}},
        {"a b", {"a", "b"}},
        {"file1.h5\nfile2.h5\r\n", {"file1.h5", "file2.h5"}},
        {"\"q;x\" [1]", {"\"q;x\"", "[1]"}},
        {"", {}},
        {" , ,, ", {}},
        {"single", {"single"}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(splitString2(c.text), c.words) << c.text;
}

// Entry i of the result is the position of the i-th largest value: {3, 1, 2} gives {0, 2, 1}.
// Equal values keep their order, so {1, 2, 2, 0} gives {1, 2, 0, 3}.
TEST(ListUtilities, RanksFromTheLargestDown)
{
    struct Case {
        std::vector<double> values;
        Ranks ranks;
    } const cases[] = {
        {{3, 1, 2}, {0, 2, 1}},
        {{1, 2, 2, 0}, {1, 2, 0, 3}},
        {{-1, 0, -2}, {1, 0, 2}},
        {{}, {}},
        {{5}, {0}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(sort_indexes(c.values), c.ranks);

    std::vector<double> const v{3, 1, 2};
    sort_indexes(v);
    EXPECT_EQ(v, (std::vector<double>{3, 1, 2}));
}

TEST(ListUtilities, NaNValuesStillGiveEveryPositionOnce)
{
    // Comparisons with NaN are false, so a bare > is no valid ordering for std::sort once numbers
    // are mixed in.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v;
    for (int k = 0; k < 200; ++k)
        v.push_back(k % 7 == 0 ? nan : std::sin(k));
    Ranks const r = sort_indexes(v);
    ASSERT_EQ(r.size(), v.size());
    // With equal sizes, a count of 1 everywhere proves a permutation; at() throws on a position
    // out of range.
    std::vector<int> seen(v.size(), 0);
    for (std::size_t i : r)
        ++seen.at(i);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(v.size()));
    // the numbers come first, in descending order
    std::size_t numbers = 0;
    while (numbers < r.size() && !std::isnan(v[r[numbers]]))
        ++numbers;
    for (std::size_t i = 1; i < numbers; ++i)
        EXPECT_GE(v[r[i - 1]], v[r[i]]);
    for (std::size_t i = numbers; i < r.size(); ++i)
        EXPECT_TRUE(std::isnan(v[r[i]]));
}
