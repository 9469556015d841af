#ifndef VESK_DOMAIN_TIMESERIES_H
#define VESK_DOMAIN_TIMESERIES_H

#include <iosfwd>
#include <limits>

#include "domain/RecordIO.h"
#include "numerics/MovableObject.h"

// Maps the analysis time (physical time, or the pseudo-time of a static
// analysis) to a scalar factor. Its restart record is one routine, record,
// walked in either direction (a series without one writes nothing).
class TimeSeries : public Recorded<TimeSeries, MovableObject> {
public:
    explicit TimeSeries(int classTag) : Recorded(classTag) {}
    ~TimeSeries() override = default;

    // Not const: a series may remember where its last lookup ended.
    virtual double getFactor(double pseudoTime) = 0;
    virtual double getDuration() = 0;
    virtual double getPeakFactor() = 0;
    virtual double getTimeIncr(double pseudoTime) = 0;
    virtual void Print(std::ostream& s, int flag = 0) = 0;

    // The step between the samples of the record the series reads (the
    // shortest where they are uneven), which a run that reads it at longer
    // steps passes over; 0 for a series that is a formula (constant, linear).
    virtual double getRecordStep() const { return 0.0; }
    // The time of the last sample of that record, after which the series
    // reads 0; infinite for a formula.
    virtual double getRecordEnd() const { return std::numeric_limits<double>::infinity(); }
    // The time of the first sample of that record, before which the series
    // reads 0: 0 for values at equal steps (value 0 at time 0) and for a
    // formula, the first time of a record of (time, value) pairs.
    virtual double getRecordStart() const { return 0.0; }

    // An independent copy that its new owner may destroy.
    virtual TimeSeries* getCopy() const = 0;

    virtual void record(RecordIO&) {}
};

#endif
