#ifndef VESK_DOMAIN_PATTERNS_PATHSERIES_H
#define VESK_DOMAIN_PATTERNS_PATHSERIES_H

#include <string>

#include "domain/TimeSeries.h"
#include "numerics/Vector.h"

// Values at a constant time increment, interpolated linearly and scaled by
// cFactor. Value i belongs to time i * timeIncrement.
class PathSeries : public TimeSeries {
public:
    static const int classTag;

    PathSeries();
    // The values are taken over (a caller that keeps its own passes a copy).
    PathSeries(Vector values, double timeIncrement, double factor);
    PathSeries(const std::string& fileName, double timeIncrement, double factor);

    double getFactor(double pseudoTime) override;
    double getDuration() override;
    double getPeakFactor() override;
    double getTimeIncr(double) override { return timeIncrement; }
    double getRecordStep() const override { return thePath.size() > 0 ? timeIncrement : 0.0; }
    double getRecordEnd() const override;
    void Print(std::ostream& s, int flag = 0) override;
    TimeSeries* getCopy() const override { return new PathSeries(*this); }

    void record(RecordIO& r) override;

    // True when the values given to the constructor (a file or a vector) could
    // not be used; the command that built the series must then fail.
    bool inputFailed() const { return failed; }
    int getNumValues() const { return thePath.size(); }

private:
    Vector thePath;  // size 0: no values
    double timeIncrement = 0.0;
    double cFactor = 0.0;
    int pathDbTag = 0;
    int vectorCommitTag = -1;
    bool failed = false;
};

#endif
