// The threads that fit a memory limit: the program's start and the threads
// take at most a third of the limit, one thread whenever one fits at all,
// none where the start and one thread exceed the limit. Counts worked by
// hand for a program that takes 75 MiB as it starts and 208 MiB a thread.
#include <gtest/gtest.h>

#include <cstdint>

#include "numerics/ThreadRoom.h"

namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

TEST(ThreadRoom, ThreadsThatFitALimit)
{
    struct Case {
        std::uint64_t limitMiB;
        int fit;
        const char* why;
    };
    const Case cases[] = {
        {1024, 1, "a third is 341 MiB: 75 + 208 fits it once"},
        {3906, 5, "a third is 1302 MiB: (1302 - 75) / 208 = 5.9"},
        {16384, 25, "a third is 5461 MiB: (5461 - 75) / 208 = 25.9"},
        {300, 1, "past a third, but 75 + 208 = 283 fits the limit: one thread"},
        {283, 1, "the start and one thread fill the limit exactly"},
        {282, 0, "one MiB short of the start and one thread"},
        {60, 0, "the start alone is past the limit"},
        {std::uint64_t{1} << 30, 4096, "a limit of a petabyte: at most 4096 threads"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parallel::threadsThatFit(c.limitMiB * MiB, 75 * MiB, 208 * MiB), c.fit)
            << c.limitMiB << " MiB: " << c.why;
}

} // namespace
