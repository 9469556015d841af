/*
 * Integrates a series over time by sampling its getFactor at a constant step and summing
 * trapezoids into a new PathSeries, which the caller owns. The step, the series and the sample
 * count are checked in that order before the vector is allocated, and each refusal returns null
 * after a message.
 */
#include "domain/patterns/TimeSeriesIntegrator.h"

#include <iostream>
#include <limits>
#include <utility>

#include "domain/ClassRegistry.h"
#include "domain/patterns/PathSeries.h"
#include "numerics/MemoryGuard.h"
#include "numerics/Vector.h"

// Restart files name this class "Trapezoidal".
const int TrapezoidalTimeSeriesIntegrator::classTag = 1;
namespace {
[[maybe_unused]] const bool registered =
    class_registry::registerClass<TimeSeriesIntegrator, TrapezoidalTimeSeriesIntegrator>(
        TrapezoidalTimeSeriesIntegrator::classTag, "Trapezoidal");
}  // namespace

TimeSeries* TrapezoidalTimeSeriesIntegrator::integrate(TimeSeries* series, double timeStep)
{
    if (timeStep <= 0.0) {
        std::cerr << "TrapezoidalTimeSeriesIntegrator::integrate() Attempting to integrate time step"
                  << timeStep << "<= 0\n";
        return nullptr;
    }
    if (series == nullptr) {
        std::cerr << "TrapezoidalTimeSeriesIntegrator::integrate() - - no TimeSeries passed\n";
        return nullptr;
    }
    // The extra 1 counts the sample at time 0. A duration of 1.1 at step 0.25 gives 5.4, cut to 5
    // samples at times 0 to 1.0.
    const double samples = series->getDuration() / timeStep + 1.0;
    // Written as a negated comparison so that NaN is refused too. It must come before the cast,
    // which is undefined for values an int cannot hold.
    if (!(samples < static_cast<double>(std::numeric_limits<int>::max()))) {
        std::cerr << "TrapezoidalTimeSeriesIntegrator::integrate() the series lasts " << series->getDuration()
                  << " s: its integral at steps of " << timeStep << " s would take " << samples
                  << " values, more than a series holds\n";
        return nullptr;
    }
    const int n = static_cast<int>(samples);
    if (n < 1) {
        std::cerr << "TrapezoidalTimeSeriesIntegrator::integrate() Ran out of memory allocating Vector of size "
                  << n << "\n";
        return nullptr;
    }
    memory_guard::require(static_cast<double>(n) * sizeof(double));

    // The integral is 0 at time 0: sample i holds the integral up to i * timeStep.
    Vector integral(n);
    double previous = series->getFactor(0.0);
    double t = timeStep;
    for (int i = 1; i < n; ++i) {
        const double current = series->getFactor(t);
        // With step 0.5 and factors 0, 2, 4 the integral runs 0, 0.5, 2.0.
        integral[i] = integral[i - 1] + (previous + current) * (0.5 * timeStep);
        previous = current;
        t += timeStep;
    }
    // The factor is 1.0 because getFactor already returned scaled values.
    return new PathSeries(std::move(integral), timeStep, 1.0);
}
