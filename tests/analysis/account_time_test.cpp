// A failed step's account is bounded by time, where the step's own iterations
// took long, by turning the time left into the iterations it affords: whole
// iterations only, none once the time is spent, and no bound where an
// iteration's time is not known. Below a second of the step's own iterations
// the account is bounded by its count alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/AccountTime.h"

TEST(AccountTime, TimeLeftIsTurnedIntoTheWholeIterationsItAffords)
{
    constexpr long unbounded = std::numeric_limits<long>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double left, perIteration;
        long afforded;
    };
    const Case cases[] = {
        {"an exact multiple", 10.0, 0.5, 20},
        {"a part of an iteration is none", 9.99, 0.5, 19},
        {"less than one iteration", 0.3, 0.5, 0},
        {"no time left", 0.0, 0.5, 0},
        {"time overrun", -4.0, 0.5, 0},
        {"time left not a number", nan, 0.5, 0},
        {"an iteration's time not yet known", 10.0, 0.0, unbounded},
        {"an iteration's time negative", 10.0, -1.0, unbounded},
        {"an iteration's time not a number", 10.0, nan, unbounded},
        {"an iteration's time not finite", 10.0, inf, unbounded},
        {"no time left, an iteration's time not known", 0.0, 0.0, unbounded},
        {"more iterations than a count holds", 1e300, 1e-300, unbounded},
        {"time left not finite", inf, 0.5, unbounded},
    };
    for (const Case& c : cases) EXPECT_EQ(iterationsAfforded(c.left, c.perIteration), c.afforded) << c.name;
}

TEST(AccountTime, OnlyAStepOfASecondOrMoreOfALargeModelIsBoundedByTime)
{
    constexpr int large = AccountClock::timedFromEquations;
    constexpr long unbounded = AccountClock::unbounded;
    AccountClock clock;
    // Just below the second: the count alone bounds the account, whatever
    // its smaller steps are seen to take.
    clock.start(0.999, 100, 50, large);
    clock.traceBegins();
    clock.traceTook(10);
    EXPECT_FALSE(clock.timed());
    EXPECT_EQ(clock.forTrace(), unbounded);
    EXPECT_EQ(clock.forRerun(), unbounded);

    // A step whose 100 iterations took 1e6 s (1e4 s each) may be accounted
    // for in 2e6 s: the rerun, by the step's own algorithm, affords one
    // iteration fewer than 200 as soon as any time has passed, and the
    // share kept for it is its own. Before the smaller steps timed an
    // iteration, their pieces have no bound by time.
    clock.start(1e6, 100, 50, large);
    EXPECT_TRUE(clock.timed());
    EXPECT_DOUBLE_EQ(clock.seconds(), 2e6);
    EXPECT_EQ(clock.forRerun(), 199);
    clock.traceBegins();
    EXPECT_EQ(clock.forTrace(), unbounded);
    // A step of just the second, with no count of its iterations: bounded
    // by time, but no iteration's time is known for the rerun.
    clock.start(AccountClock::timedFrom, 0, 0, large);
    EXPECT_TRUE(clock.timed());
    EXPECT_EQ(clock.forRerun(), unbounded);
    // A model of fewer equations: the count alone, however long its step.
    clock.start(1e6, 100, 50, large - 1);
    EXPECT_FALSE(clock.timed());
    EXPECT_EQ(clock.forRerun(), unbounded);
    // An account that ended bounds nothing more.
    clock.start(1e6, 100, 50, large);
    clock.stop();
    EXPECT_EQ(clock.forRerun(), unbounded);
    EXPECT_EQ(clock.forTrace(), unbounded);
}
