#ifndef VESK_DOMAIN_PATTERNS_TIMESERIESINTEGRATOR_H
#define VESK_DOMAIN_PATTERNS_TIMESERIESINTEGRATOR_H

#include <iosfwd>

#include "numerics/MovableObject.h"

class TimeSeries;

// Builds a new series, the time integral of a given one.
class TimeSeriesIntegrator : public MovableObject {
public:
    explicit TimeSeriesIntegrator(int classTag) : MovableObject(classTag) {}

    // A new series owned by the caller, or null after a message.
    virtual TimeSeries* integrate(TimeSeries* series, double timeStep) = 0;
    virtual TimeSeriesIntegrator* getCopy() const = 0;
};

// Trapezoidal rule at a constant step; the integral starts at 0 at time 0.
class TrapezoidalTimeSeriesIntegrator : public TimeSeriesIntegrator {
public:
    static const int classTag;

    TrapezoidalTimeSeriesIntegrator() : TimeSeriesIntegrator(TrapezoidalTimeSeriesIntegrator::classTag) {}

    TimeSeries* integrate(TimeSeries* series, double timeStep) override;
    TimeSeriesIntegrator* getCopy() const override { return new TrapezoidalTimeSeriesIntegrator(); }
    void Print(std::ostream&, int = 0) {}

    // The integrator has no state: its record is empty.
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
};

#endif
