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
// the smaller steps taken here are to take no more than half of what it
// would leave them.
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
    EXPECT_NEAR(followed.forTraceSeconds(), theRuns, 1.0);
    EXPECT_NEAR(clock.followedTraceSeconds(100, 50), theRuns, 1.0);
    // Either side of half of it: smaller steps that took 0.45 of the run's
    // time are named, those that took 0.55 of it are not (though the run
    // itself would afford them).
    EXPECT_TRUE(clock.followedAffords(100, 50, 0.45 * theRuns));
    EXPECT_FALSE(clock.followedAffords(100, 50, 0.55 * theRuns));
    // A run allowed 200 iterates 190 more: its step takes 1.05e7 s, its
    // account 2.1e7 s, of which it keeps 100 of its iterations' 5.25e4 s
    // for the rerun: 1.575e7 s for the smaller steps, in half of which
    // those that took 0.55 of the first run's time fit.
    EXPECT_NEAR(clock.followedTraceSeconds(200, 100), 1.575e7, 1.0);
    EXPECT_TRUE(clock.followedAffords(200, 100, 0.55 * theRuns));
    // The step's iterations alone where its pace past the first is not
    // known: 1e6 s of the run's step, no more.
    AccountClock once;
    once.start(1e6, 1, 0, large, 0.0);
    EXPECT_NEAR(once.followedTraceSeconds(100, 50), 2e6 - 50 * 1e4, 1.0);
}

// A step whose iterations ended before their count (a divergence, a failed
// solve) ends there alike under a test that allows more: the run given more
// takes this step's time, whatever it is allowed, and its account twice
// that, none of it kept for a rerun (its iterations did not run out).
TEST(AccountTime, AStepThatEndedBeforeItsCountEndsAlikeInTheFollowedRun)
{
    constexpr int large = AccountClock::timedFromEquations;
    // 3 of 10 iterations in 1e6 s, the two past the first at 5e4 s each.
    AccountClock early;
    early.start(1e6, 3, 0, large, 5e4, false);
    EXPECT_FALSE(early.stepRanOut());
    for (const long maximum : {100L, 1000L}) {
        const AccountClock followed = early.followed(maximum, 0);
        ASSERT_TRUE(followed.timed()) << maximum;
        EXPECT_NEAR(followed.seconds(), 2e6, 1.0) << maximum;
        EXPECT_NEAR(early.followedTraceSeconds(maximum, 0), 2e6, 1.0) << maximum;
        EXPECT_NEAR(early.followed(maximum, 0, AccountClock::followedShare).forTraceSeconds(),
                    AccountClock::followedShare * 2e6, 1.0)
            << maximum;
        // The rerun's pace is this step's own: 1e6 s over its 3 iterations.
        EXPECT_EQ(followed.forRerun(), 5) << maximum;
        EXPECT_TRUE(early.followedAffords(maximum, 0, 0.45 * 2e6)) << maximum;
        EXPECT_FALSE(early.followedAffords(maximum, 0, 0.55 * 2e6)) << maximum;
    }
    // The same step ended at its count of 3: the run allowed 100 iterates
    // 97 more, 5.85e6 s, and keeps 50 of its 5.85e4 s iterations.
    AccountClock atCount;
    atCount.start(1e6, 3, 0, large, 5e4);
    EXPECT_TRUE(atCount.stepRanOut());
    EXPECT_NEAR(atCount.followedTraceSeconds(100, 50), 2 * 5.85e6 - 50 * 5.85e4, 1.0);
    // A step of 0.2 s that ended early stays that short: its run is bounded
    // by nothing but its count, however many iterations it is allowed; had
    // it ended at its count, the run allowed 1000 would iterate 997 more at
    // 0.05 s, and be bounded by time.
    AccountClock shortEarly, shortAtCount;
    shortEarly.start(0.2, 3, 0, large, 0.05, false);
    shortAtCount.start(0.2, 3, 0, large, 0.05);
    EXPECT_FALSE(shortEarly.followed(1000, 0).timed());
    EXPECT_EQ(shortEarly.followedTraceSeconds(1000, 0), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(shortAtCount.followed(1000, 0).timed());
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
