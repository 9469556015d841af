#ifndef VESK_DOMAIN_PATTERNS_CONSTANTSERIES_H
#define VESK_DOMAIN_PATTERNS_CONSTANTSERIES_H

#include "domain/TimeSeries.h"

// Shared part of the series given by one factor: no duration, no step.
class FactorSeries : public TimeSeries {
public:
    FactorSeries(int classTag, double factor) : TimeSeries(classTag), cFactor(factor) {}

    double getDuration() override { return 0.0; }
    double getPeakFactor() override { return cFactor; }
    double getTimeIncr(double) override { return 1.0; }

    // Record: a Vector of 1, the factor.
    void record(RecordIO& r) override;

protected:
    double cFactor;
};

// The same factor at every time.
class ConstantSeries : public FactorSeries {
public:
    static const int classTag;

    explicit ConstantSeries(double factor = 1.0) : FactorSeries(ConstantSeries::classTag, factor) {}

    double getFactor(double) override { return cFactor; }
    void Print(std::ostream& s, int flag = 0) override;
    TimeSeries* getCopy() const override { return new ConstantSeries(cFactor); }
};

// A factor that grows in proportion to time: t * cFactor.
class LinearSeries : public FactorSeries {
public:
    static const int classTag;

    explicit LinearSeries(double factor = 1.0) : FactorSeries(LinearSeries::classTag, factor) {}

    double getFactor(double pseudoTime) override { return pseudoTime * cFactor; }
    void Print(std::ostream& s, int flag = 0) override;
    TimeSeries* getCopy() const override { return new LinearSeries(cFactor); }
};

#endif
