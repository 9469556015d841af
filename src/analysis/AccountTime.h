#ifndef VESK_ANALYSIS_ACCOUNTTIME_H
#define VESK_ANALYSIS_ACCOUNTTIME_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

// What a failed static step runs to decide its message (Newton's smaller
// steps from its start, the rerun with more iterations) is bounded by
// iterations: twice those the step itself may take. An iteration of those
// smaller steps forms and factorises a tangent, which one of modified Newton
// or BFGS does not, so on a model whose factorisation dominates the count
// lets the account run several times the step's own time. Where the step's
// own iterations took long, the account is bounded by time as well: twice
// theirs in all. Its solves are never stopped mid-way: the time left is
// turned into the iterations it affords, at the time an iteration has been
// seen to take, and each solve is given no more than those.

// The whole iterations secondsLeft affords at secondsPerIteration each:
// none where no time is left; the largest count (no bound) where an
// iteration's time is not known (not positive, or not a finite number).
inline long iterationsAfforded(double secondsLeft, double secondsPerIteration) {
    constexpr long unbounded = std::numeric_limits<long>::max();
    if (!(secondsPerIteration > 0.0) || !std::isfinite(secondsPerIteration)) return unbounded;
    if (!(secondsLeft > 0.0)) return 0;
    const double afforded = std::floor(secondsLeft / secondsPerIteration);
    return afforded >= static_cast<double>(unbounded) ? unbounded : static_cast<long>(afforded);
}

// The time bound of one failed step's account: its clock, started with the
// account, and what the step's own iterations and the account's smaller steps
// have shown an iteration to take.
class AccountClock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr long unbounded = std::numeric_limits<long>::max();
    // The time bound holds only where the step's own iterations took at
    // least this long (seconds). Below it the machine's load and the
    // clock's grain move a bound of that size by as much as it bounds, so
    // that what the message tells (whether the smaller steps reached the
    // step's load, how far more iterations were tried) would change from
    // one run of the same script to the next; and there the iteration bound
    // alone keeps the account within about twice the step's time already
    // (each of its iterations costs about one of the step's own).
    static constexpr double timedFrom = 1.0;
    // And only on a model of at least this many equations, whose
    // factorisation is what makes the account's iterations cost more than
    // the step's own: on a smaller one the iteration bound alone holds the
    // account, so that what a message tells of a small model does not
    // depend on the build, the machine or its load (a slow build or a busy
    // machine takes a small model's step past timedFrom).
    static constexpr int timedFromEquations = 20000;

    // Starts the account of a step of a model of `equations` equations whose
    // own iterations, `stepIterations` of them, took `stepSeconds`: it may
    // run twice that in all, of which
    // the time of `keptForRerun` of the step's own iterations is left to
    // the rerun with more iterations (the smaller steps may not take it).
    // `laterPace` is the time one of those iterations past the first took
    // (0: not known), and `ranOut` whether they ended at the test's count
    // (not at a divergence or a failure before it), for the account of a
    // run allowed more (followed).
    void start(double stepSeconds, long stepIterations, long keptForRerun, int equations, double laterPace = 0.0,
               bool ranOut = true) {
        bounded = stepSeconds >= timedFrom && equations >= timedFromEquations;
        began = Clock::now();
        budget = 2.0 * stepSeconds;
        stepPerIteration = stepIterations > 0 ? stepSeconds / static_cast<double>(stepIterations) : 0.0;
        kept = std::min(budget, static_cast<double>(keptForRerun) * stepPerIteration);
        traceIterations = 0;
        step = {stepSeconds, stepIterations, equations, std::max(0.0, laterPace), ranOut};
        beforeTrace = -1.0;
    }
    // Whether this step's iterations ended at the test's count: a run
    // allowed more iterates on (its step and its account take longer).
    bool stepRanOut() const { return step.ranOut; }
    // The share of the time the account of a run allowed more iterations
    // would leave its smaller steps that those steps, taken here, may have
    // taken for the number to be named: those of the run itself are
    // measured there as these are here, on a machine whose load may
    // differ, so what is named to tell must tell in half the time.
    static constexpr double followedShare = 0.5;
    // The clock of the account the run allowed `maximum` iterations (of
    // which it keeps `keptForRerun` for its rerun) would take of this step,
    // for its smaller steps taken here. That run's step iterates as this
    // one did: where this one's iterations ran out, on to `maximum` at the
    // pace of those past its first; where they ended before their count (a
    // divergence, a failed solve or update), they end there alike, in this
    // step's time. Its account is bounded by twice its step's time (taken
    // as bounded from followedShare of timedFrom: a step estimated near the
    // second may pass it there) and spends what this one spent before its
    // smaller steps began before its own begin. The smaller steps taken
    // here are given `share` of the time that account would leave them.
    AccountClock followed(long maximum, long keptForRerun, double share = 1.0) const {
        AccountClock run;
        const long iterations = step.ranOut ? std::max(maximum, step.iterations) : step.iterations;
        const double seconds =
            step.seconds + static_cast<double>(iterations - step.iterations) * step.laterPace;
        run.start(seconds, iterations, keptForRerun, step.equations, step.laterPace, step.ranOut);
        run.bounded = seconds >= followedShare * timedFrom && step.equations >= timedFromEquations;
        const double before = std::max(0.0, beforeTrace);
        run.began = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(before));
        run.beforeTrace = before;
        run.budget = before + run.kept + share * std::max(0.0, run.budget - before - run.kept);
        return run;
    }
    // The time the account of the run allowed `maximum` iterations
    // (followed) leaves its smaller steps in all: what it may run, less
    // what it spends before them and keeps for its rerun (infinite where it
    // is not bounded by time).
    double followedTraceSeconds(long maximum, long keptForRerun) const {
        const AccountClock run = followed(maximum, keptForRerun);
        if (!run.bounded) return std::numeric_limits<double>::infinity();
        return std::max(0.0, run.budget - run.beforeTrace - run.kept);
    }
    // Whether smaller steps that took `seconds` here, under the clock of
    // the run allowed `maximum` iterations, took no more than followedShare
    // of the time that run's account would leave them.
    bool followedAffords(long maximum, long keptForRerun, double seconds) const {
        return seconds <= followedShare * followedTraceSeconds(maximum, keptForRerun);
    }
    void stop() { bounded = false; }
    bool timed() const { return bounded; }
    // The time the account may run in all, in seconds.
    double seconds() const { return budget; }

    // The smaller steps begin (before their first tangent), and have taken
    // `iterations` more (their start's tangent, formed and factorised, counts
    // as one).
    void traceBegins() {
        traceBegan = Clock::now();
        traceIterations = 0;
        if (beforeTrace < 0.0) beforeTrace = since(began);
    }
    void traceTook(long iterations) { traceIterations += std::max(0L, iterations); }
    // The time since the smaller steps began and the iterations they took.
    double traceSeconds() const { return since(traceBegan); }
    long traceCount() const { return traceIterations; }
    // The smaller steps, just begun, go on from where others of the same
    // account stood after `seconds` and `iterations` (those they would have
    // taken alike): the account and its smaller steps began that much
    // earlier.
    void traceResumes(double seconds, long iterations) {
        const auto back = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        began -= back;
        traceBegan -= back;
        traceIterations = iterations;
    }
    // The iterations the smaller steps' next piece may take by time: what
    // the account's time left, less what is kept for the rerun, affords at
    // the time an iteration of the smaller steps has taken so far (their
    // whole time, the tangents they form between pieces among it); no bound
    // where the time is not bounded or no iteration has been timed yet.
    long forTrace() const {
        if (!bounded || traceIterations == 0) return unbounded;
        return iterationsAfforded(forTraceSeconds(), since(traceBegan) / static_cast<double>(traceIterations));
    }
    // The time the smaller steps may still take (infinite where the account
    // is not bounded by time).
    double forTraceSeconds() const { return bounded ? left() - kept : std::numeric_limits<double>::infinity(); }
    // The iterations the rerun may take by time: what the account's time
    // left affords at the time one of the step's own iterations took (the
    // rerun iterates by the step's own algorithm, from its start or from
    // where its iterations stopped).
    long forRerun() const { return bounded ? iterationsAfforded(left(), stepPerIteration) : unbounded; }

private:
    static double since(Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    }
    double left() const { return budget - since(began); }

    bool bounded = false;
    Clock::time_point began{}, traceBegan{};
    double budget = 0.0, kept = 0.0, stepPerIteration = 0.0;
    long traceIterations = 0;
    // The step the account is of (start), and the time the account ran
    // before its smaller steps first began (-1 while they have not).
    struct Step {
        double seconds = 0.0;
        long iterations = 0;
        int equations = 0;
        double laterPace = 0.0;
        bool ranOut = true;
    } step;
    double beforeTrace = -1.0;
};

#endif
