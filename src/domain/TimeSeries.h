#ifndef VESK_DOMAIN_TIMESERIES_H
#define VESK_DOMAIN_TIMESERIES_H

#include <iosfwd>

#include "numerics/MovableObject.h"

// Maps the analysis time (physical time, or the pseudo-time of a static
// analysis) to a scalar factor.
class TimeSeries : public MovableObject {
public:
    explicit TimeSeries(int classTag) : MovableObject(classTag) {}
    ~TimeSeries() override = default;

    // Not const: a series may remember where its last lookup ended.
    virtual double getFactor(double pseudoTime) = 0;
    virtual double getDuration() = 0;
    virtual double getPeakFactor() = 0;
    virtual double getTimeIncr(double pseudoTime) = 0;
    virtual void Print(std::ostream& s, int flag = 0) = 0;

    // An independent copy that its new owner may destroy.
    virtual TimeSeries* getCopy() const = 0;
};

#endif
