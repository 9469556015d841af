#ifndef VESK_DOMAIN_PATTERNS_PATHTIMESERIES_H
#define VESK_DOMAIN_PATTERNS_PATHTIMESERIES_H

#include <string>

#include "domain/TimeSeries.h"
#include "numerics/Vector.h"

// (time, value) pairs, interpolated linearly and scaled by cFactor. Lookups
// start from the interval of the previous call.
class PathTimeSeries : public TimeSeries {
public:
    static const int classTag;

    PathTimeSeries();
    PathTimeSeries(const Vector& values, const Vector& times, double factor);
    // One file of pairs, each a time followed by its value.
    PathTimeSeries(const std::string& fileName, double factor);
    // One file of values and one of times, of equal counts.
    PathTimeSeries(const std::string& valuesFileName, const std::string& timesFileName, double factor);

    double getFactor(double pseudoTime) override;
    double getDuration() override;
    double getPeakFactor() override;
    double getTimeIncr(double) override { return 1.0; }
    double getRecordStep() const override;
    double getRecordEnd() const override;
    double getRecordStart() const override;
    void Print(std::ostream& s, int flag = 0) override;
    TimeSeries* getCopy() const override { return new PathTimeSeries(*this); }

    void record(RecordIO& r) override;

    // True when the data given to the constructor could not be used; the
    // command that built the series must then fail.
    bool inputFailed() const { return failed; }
    int getNumValues() const { return thePath.size(); }
    const Vector& getTimes() const { return theTime; }

private:
    void keep(const double* values, const double* times, int n);

    Vector thePath;  // size 0: no values (then theTime is empty too)
    Vector theTime;
    int currentIndex = 0;
    double cFactor = 0.0;
    int pathDbTag = 0;
    int timeDbTag = 0;
    int vectorCommitTag = -1;
    bool failed = false;
};

#endif
