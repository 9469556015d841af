#include "domain/patterns/PathSeries.h"

#include <iostream>
#include <vector>

#include "domain/RestartPending.h"
#include "domain/patterns/NumberFile.h"
#include "domain/patterns/PathLookup.h"

PathSeries::PathSeries() : TimeSeries(classTagPathSeries) {}

namespace {

// A record needs a positive step; otherwise every factor would be 0.
bool positiveStep(double timeIncrement)
{
    if (timeIncrement > 0.0)
        return true;
    std::cerr << "ERROR - PathSeries::PathSeries() - the time increment " << timeIncrement
              << " is not positive" << std::endl;
    return false;
}

}  // namespace

PathSeries::PathSeries(const Vector& values, double timeIncrement, double factor)
    : TimeSeries(classTagPathSeries), timeIncrement(timeIncrement), cFactor(factor)
{
    if (!positiveStep(timeIncrement)) {
        failed = true;
        return;
    }
    if (values.size() == 0) {
        std::cerr << "PathSeries::PathSeries() - ran out of memory constructing"
                  << " a Vector of size: " << 0 << std::endl;
        failed = true;
        return;
    }
    thePath = values;
}

PathSeries::PathSeries(const std::string& fileName, double timeIncrement, double factor)
    : TimeSeries(classTagPathSeries), timeIncrement(timeIncrement), cFactor(factor)
{
    std::vector<double> values;
    if (!positiveStep(timeIncrement)) {
        failed = true;
        return;
    }
    if (!number_file::readValues(fileName, values, "WARNING - PathSeries::PathSeries()",
                                 "ERROR - PathSeries::PathSeries()")) {
        failed = true;
        return;
    }
    thePath = path_lookup::toVector(values);
}

double PathSeries::getFactor(double pseudoTime)
{
    double value = 0.0;
    path_lookup::atStep(thePath, timeIncrement, pseudoTime, value);
    return cFactor * value;
}

double PathSeries::getDuration()
{
    if (thePath.size() == 0) {
        std::cerr << "WARNING -- PathSeries::getDuration() on empty Vector" << std::endl;
        return 0.0;
    }
    return thePath.size() * timeIncrement;
}

double PathSeries::getPeakFactor()
{
    if (thePath.size() == 0) {
        std::cerr << "WARNING -- PathSeries::getPeakFactor() on empty Vector" << std::endl;
        return 0.0;
    }
    return path_lookup::peakAbs(thePath) * cFactor;
}

void PathSeries::Print(std::ostream& s, int flag)
{
    if (flag == 1 && thePath.size() > 0)
        s << thePath;
}

int PathSeries::sendSelf(int, Channel&)
{
    return restartRecordPending("PathSeries");
}

int PathSeries::receiveSelf(int, Channel&, FEM_ObjectBroker&)
{
    return restartRecordPending("PathSeries");
}
