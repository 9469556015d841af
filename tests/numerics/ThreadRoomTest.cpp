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

namespace {

// The program's allowance: a run on two threads or more is counted at a
// sixth of the limit beside its threads (the factorisation by subtrees holds
// about half its factor again). With the figures above: under 1,400 MiB,
// where a brick block of 138,720 equations that runs on one thread failed
// on the two that fitted without it, one thread; two from about 2.5 GiB.
TEST(ThreadRoom, ARunOnTwoThreadsOrMoreIsCountedWithTheFactorisationBesideItsThreads)
{
    struct Case {
        std::uint64_t limitMiB;
        int fit;
        const char* why;
    };
    const Case cases[] = {
        {1024, 1, "a third is 341 MiB: 75 + 128 + 170 is past it"},
        {1400, 1, "a third is 466 MiB: 75 + 128 + 233 = 436, and a second thread of 208 does not fit"},
        {1600, 1, "a third is 533 MiB: 75 + 128 + 266 = 469, 144 MiB short of a second thread"},
        {2600, 2, "a third is 866 MiB: (866 - 75 - 128 - 433) / 208 = 1.1 more"},
        {4096, 3, "a third is 1365 MiB: (1365 - 75 - 128 - 682) / 208 = 2.3 more"},
        {16384, 13, "a third is 5461 MiB: (5461 - 75 - 128 - 2730) / 208 = 12.1 more"},
        {203, 1, "the start and the first thread fill the limit exactly: one thread, nothing beside"},
        {202, 0, "one MiB short of the start and the first thread"},
    };
    for (const Case& c : cases) {
        const std::uint64_t limit = c.limitMiB * MiB;
        EXPECT_EQ(parallel::besideThreads(limit), limit / 6);
        EXPECT_EQ(parallel::threadsThatFit(limit, 75 * MiB, 128 * MiB, 208 * MiB, parallel::besideThreads(limit)),
                  c.fit)
            << c.limitMiB << " MiB: " << c.why;
    }
}

// One piece of work on several threads: what it takes on one, what it
// takes beside on several, and the BLAS's buffer of 128 MiB for each further
// thread, against the room left. One thread is never refused.
TEST(ThreadRoom, AFactorisationHasRoomForItsThreadsOrRunsOnOne)
{
    const double M = 1048576.0;
    struct Case {
        double room, one, more;
        int threads;
        bool fits;
    };
    const Case cases[] = {
        {1000 * M, 600 * M, 200 * M, 2, true},   // 600 + 200 + 128 = 928
        {900 * M, 600 * M, 200 * M, 2, false},   // 28 MiB short
        {2000 * M, 600 * M, 200 * M, 8, true},   // 600 + 200 + 7 x 128 = 1696
        {1600 * M, 600 * M, 200 * M, 8, false},
        {100 * M, 600 * M, 200 * M, 1, true},    // one thread: the work fails by itself if it must
        {700 * M, 600 * M, 0.0, 2, false},       // the BLAS's threads alone: 600 + 128
        {728 * M, 600 * M, 0.0, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parallel::roomForThreads(c.room, c.one, c.more, c.threads), c.fits)
            << c.room / M << " MiB for " << c.one / M << " + " << c.more / M << " on " << c.threads;
}

} // namespace
