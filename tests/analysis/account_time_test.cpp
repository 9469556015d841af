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

// The account of a run allowed more iterations, taken here to name the
// number that tells: that run's step iterates on at the pace of this step's
// iterations past its first, its account is bounded by twice that time, and
// the smaller steps taken here get half of what it would leave them.
TEST(AccountTime, TheFollowedRunsAccountGivesItsSmallerStepsHalfTheTimeThatRunWouldGiveThem)
{
    constexpr int large = AccountClock::timedFromEquations;
    // 10 iterations in 1e6 s: a first of 5.5e5 s (the tangent formed and
    // factorised) and nine of 5e4 s. A run allowed 100 iterates 90 more at
    // 5e4 s: its step takes 5.5e6 s, its account 1.1e7 s, of which it keeps
    // 50 of its iterations' 5.5e4 s for the rerun and gives the smaller
    // steps the other 8.25e6 s.
    AccountClock clock;
    clock.start(1e6, 10, 5, large, 5e4);
    const AccountClock followed = clock.followed(100, 50);
    AccountClock run;
    run.start(5.5e6, 100, 50, large, 5e4);
    ASSERT_TRUE(followed.timed());
    ASSERT_TRUE(run.timed());
    const double theRuns = 8.25e6;
    EXPECT_NEAR(run.forTraceSeconds(), theRuns, 1.0);
    EXPECT_NEAR(followed.forTraceSeconds(), AccountClock::followedShare * theRuns, 1.0);
    // Either side of that share: smaller steps that take 0.45 of the run's
    // time are afforded here, those that take 0.55 of it are not (though
    // the run itself would afford them).
    for (const double need : {0.45, 0.55}) {
        const bool afforded = followed.forTraceSeconds() >= need * theRuns;
        EXPECT_EQ(afforded, need < AccountClock::followedShare) << need;
        EXPECT_GE(run.forTraceSeconds(), need * theRuns) << need;
    }
    // The step's iterations alone where its pace past the first is not
    // known: 1e6 s of the run's step, no more.
    AccountClock once;
    once.start(1e6, 1, 0, large, 0.0);
    const AccountClock unknownPace = once.followed(100, 50);
    EXPECT_NEAR(unknownPace.forTraceSeconds(), AccountClock::followedShare * (2e6 - 50 * 1e4), 1.0);
}

TEST(AccountTime, TheFollowedRunIsTakenAsBoundedFromHalfASecondOfItsStepOnALargeModel)
{
    constexpr int large = AccountClock::timedFromEquations;
    constexpr double from = AccountClock::followedShare * AccountClock::timedFrom;
    struct Case {
        const char* name;
        double stepSeconds, laterPace;
        int equations;
        bool timed;
    };
    // Steps of 10 iterations whose run allowed 100 iterates 90 more.
    const Case cases[] = {
        {"just below half a second", 0.1, (0.99 * from - 0.1) / 90.0, large, false},
        {"just above half a second", 0.1, (1.01 * from - 0.1) / 90.0, large, true},
        {"this step's own bound not held, the run's held", 0.5, 0.05, large, true},
        {"a small model, however long", 1e6, 1e5, large - 1, false},
    };
    for (const Case& c : cases) {
        AccountClock clock;
        clock.start(c.stepSeconds, 10, 5, c.equations, c.laterPace);
        EXPECT_EQ(clock.followed(100, 50).timed(), c.timed) << c.name;
        EXPECT_EQ(clock.followed(100, 50).forTraceSeconds() < std::numeric_limits<double>::infinity(), c.timed)
            << c.name;
    }
}
