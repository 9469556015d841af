#include "domain/patterns/PathTimeSeries.h"

#include <iostream>
#include <vector>

#include "domain/RestartPending.h"
#include "domain/patterns/NumberFile.h"
#include "domain/patterns/PathLookup.h"

namespace {
const char* const openWarning = "WARNING - PathTimeSeries::PathTimeSeries()";
const char* const readError = "ERROR - PathTimeSeries::PathTimeSeries()";
}

PathTimeSeries::PathTimeSeries() : TimeSeries(classTagPathTimeSeries) {}

PathTimeSeries::PathTimeSeries(const Vector& values, const Vector& times, double factor)
    : TimeSeries(classTagPathTimeSeries), cFactor(factor)
{
    if (values.size() != times.size()) {
        std::cerr << "WARNING PathTimeSeries::PathTimeSeries() - vector containing data "
                  << "points for path and time are not of the same size\n";
        failed = true;
        return;
    }
    keep(values.getData(), times.getData(), values.size());
}

PathTimeSeries::PathTimeSeries(const std::string& fileName, double factor)
    : TimeSeries(classTagPathTimeSeries), cFactor(factor)
{
    std::vector<double> times, values;
    if (!number_file::readPairs(fileName, times, values, openWarning, readError)) {
        failed = true;
        return;
    }
    keep(values.data(), times.data(), static_cast<int>(values.size()));
}

PathTimeSeries::PathTimeSeries(const std::string& valuesFileName, const std::string& timesFileName,
                               double factor)
    : TimeSeries(classTagPathTimeSeries), cFactor(factor)
{
    std::vector<double> values, times;
    const bool valuesRead = number_file::readValues(valuesFileName, values, openWarning, readError);
    const bool timesRead = number_file::readValues(timesFileName, times, openWarning, readError);
    if (!valuesRead || !timesRead) {
        failed = true;
        return;
    }
    if (values.size() != times.size()) {
        std::cerr << "WARNING PathTimeSeries::PathTimeSeries() - files containing data "
                  << "points for path and time do not contain same number of points\n";
        failed = true;
        return;
    }
    keep(values.data(), times.data(), static_cast<int>(values.size()));
}

void PathTimeSeries::keep(const double* values, const double* times, int n)
{
    if (n == 0) {
        std::cerr << "WARNING PathTimeSeries::PathTimeSeries() - out of memory\n ";
        failed = true;
        return;
    }
    thePath.resize(n);
    theTime.resize(n);
    for (int i = 0; i < n; ++i) {
        thePath[i] = values[i];
        theTime[i] = times[i];
    }
}

double PathTimeSeries::getFactor(double pseudoTime)
{
    if (thePath.size() == 0)
        return 0.0;
    double value = 0.0;
    if (path_lookup::atTime(theTime, thePath, currentIndex, pseudoTime, value) ==
        path_lookup::TimeHit::outside)
        return 0.0;
    return cFactor * value;
}

double PathTimeSeries::getDuration()
{
    if (thePath.size() == 0) {
        std::cerr << "WARNING -- PathTimeSeries::getDuration() on empty Vector" << std::endl;
        return 0.0;
    }
    return theTime[theTime.size() - 1];
}

double PathTimeSeries::getPeakFactor()
{
    if (thePath.size() == 0) {
        std::cerr << "WARNING -- PathTimeSeries::getPeakFactor() on empty Vector" << std::endl;
        return 0.0;
    }
    return path_lookup::peakAbs(thePath) * cFactor;
}

void PathTimeSeries::Print(std::ostream& s, int flag)
{
    s << "Path Time Series: constant factor: " << cFactor;
    if (flag == 1 && thePath.size() > 0)
        s << " specified path: " << thePath << " specified time: " << theTime;
}

int PathTimeSeries::sendSelf(int, Channel&)
{
    return restartRecordPending("PathTimeSeries");
}

int PathTimeSeries::receiveSelf(int, Channel&, FEM_ObjectBroker&)
{
    return restartRecordPending("PathTimeSeries");
}
