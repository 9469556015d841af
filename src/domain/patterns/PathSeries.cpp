#include "domain/patterns/PathSeries.h"

#include <iostream>
#include <vector>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/patterns/NumberFile.h"
#include "domain/patterns/PathLookup.h"

VESK_REGISTER(TimeSeries, PathSeries, 4);

PathSeries::PathSeries() : TimeSeries(PathSeries::classTag) {}

PathSeries::PathSeries(const Vector& values, double timeIncrement, double factor)
    : TimeSeries(PathSeries::classTag), timeIncrement(timeIncrement), cFactor(factor)
{
    if (!path_lookup::positiveStep(timeIncrement, "PathSeries::PathSeries()")) {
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
    : TimeSeries(PathSeries::classTag), timeIncrement(timeIncrement), cFactor(factor)
{
    std::vector<double> values;
    if (!path_lookup::positiveStep(timeIncrement, "PathSeries::PathSeries()")) {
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
    if (!path_lookup::hasValues(thePath, "PathSeries::getDuration()"))
        return 0.0;
    return thePath.size() * timeIncrement;
}

double PathSeries::getPeakFactor()
{
    if (!path_lookup::hasValues(thePath, "PathSeries::getPeakFactor()"))
        return 0.0;
    return path_lookup::peakAbs(thePath) * cFactor;
}

void PathSeries::Print(std::ostream& s, int flag)
{
    if (flag == 1 && thePath.size() > 0)
        s << thePath;
}

// Record: a Vector of 5 (factor, time increment, value count or -1 without
// values, the values' database tag, the values' commit tag), then the values.
int PathSeries::sendSelf(int commitTag, Channel& channel)
{
    const bool hasValues = thePath.size() > 0;
    if (hasValues && pathDbTag == 0)
        pathDbTag = channel.getDbTag();
    const bool withVectors = path_lookup::recordCarriesVectors(channel, commitTag, vectorCommitTag, hasValues);
    Vector data(5);
    data(0) = cFactor;
    data(1) = timeIncrement;
    data(2) = hasValues ? thePath.size() : -1;
    data(3) = pathDbTag;
    data(4) = vectorCommitTag;
    int result = channel.sendVector(getDbTag(), commitTag, data);
    if (result < 0)
        return result;
    if (withVectors) {
        result = channel.sendVector(pathDbTag, commitTag, thePath);
        if (result < 0)
            return result;
    }
    return 0;
}

// A record with values always carries them, so they are always read: a series
// that held values already takes the stored ones in their place.
int PathSeries::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&)
{
    Vector data(5);
    int result = channel.receiveVector(getDbTag(), commitTag, data);
    if (result < 0)
        return result;
    const int n = static_cast<int>(data(2));
    if (n > 0 && !(data(1) > 0.0)) {
        std::cerr << "PathSeries::receiveSelf() - the stored time increment " << data(1)
                  << " is not positive\n";
        return -1;
    }
    cFactor = data(0);
    timeIncrement = data(1);
    pathDbTag = static_cast<int>(data(3));
    vectorCommitTag = static_cast<int>(data(4));
    if (n > 0) {
        result = receiveAnnouncedVector(channel, pathDbTag, vectorCommitTag, n, thePath);
        if (result < 0)
            return result;
    }
    failed = false;
    return 0;
}
