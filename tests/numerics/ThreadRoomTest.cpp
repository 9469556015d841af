// The threads that fit a memory limit: the program's start and the threads
// take at most a third of the limit, one thread whenever one fits at all,
// none where the start and one thread exceed the limit. Counts worked by
// hand for a program that takes 75 MiB as it starts, 128 MiB for its own
// thread (the BLAS's buffer) and 208 MiB for each further thread.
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
        {1024, 1, "a third is 341 MiB: 75 + 128 fits it, a second thread of 208 does not"},
        {1400, 2, "a third is 466 MiB: (466 - 75 - 128) / 208 = 1.26 more"},
        {4096, 6, "a third is 1365 MiB: (1365 - 75 - 128) / 208 = 5.6 more"},
        {16384, 26, "a third is 5461 MiB: (5461 - 75 - 128) / 208 = 25.3 more"},
        {280, 1, "past a third, but 75 + 128 = 203 fits the limit: one thread"},
        {203, 1, "the start and the first thread fill the limit exactly"},
        {202, 0, "one MiB short of the start and the first thread"},
        {60, 0, "the start alone is past the limit"},
        {std::uint64_t{1} << 30, 4096, "a limit of a petabyte: at most 4096 threads"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parallel::threadsThatFit(c.limitMiB * MiB, 75 * MiB, 128 * MiB, 208 * MiB), c.fit)
            << c.limitMiB << " MiB: " << c.why;
}

} // namespace
