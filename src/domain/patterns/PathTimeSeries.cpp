/*
 * Serves a load factor that varies over time as scaled (time, value) pairs, taken from two
 * vectors, one file of pairs or two files. The constructors check their input and hand it to keep,
 * which fills both vectors together; bad input sets the failed flag instead and leaves the series
 * empty. Lookups, duration, peak and record limits all read those vectors, and an empty series
 * gives a factor of 0. The lookup position is shared between calls, so getFactor changes the
 * object. Sending and receiving go through the one record method.
 */
#include "domain/patterns/PathTimeSeries.h"

#include <iostream>
#include <vector>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/patterns/NumberFile.h"
#include "domain/patterns/PathLookup.h"

VESK_REGISTER(TimeSeries, PathTimeSeries, 3);

namespace {
const char* const openWarning = "WARNING - PathTimeSeries::PathTimeSeries()";
const char* const readError = "ERROR - PathTimeSeries::PathTimeSeries()";
}

PathTimeSeries::PathTimeSeries() : TimeSeries(PathTimeSeries::classTag) {}

PathTimeSeries::PathTimeSeries(const Vector& values, const Vector& times, double factor)
    : TimeSeries(PathTimeSeries::classTag), cFactor(factor)
{
    if (values.size() != times.size()) {
        std::cerr << "WARNING PathTimeSeries::PathTimeSeries() - vector containing data "
                  << "points for path and time are not of the same size\n";
        failed = true;
        return;
    }
    // Equal neighbouring times pass, since only a step back is refused: 0, 1, 1, 2 is accepted,
    // while 0, 2, 1 stops at i = 2 because 1 is before 2.
    for (int i = 1; i < times.size(); ++i) {
        if (times[i] < times[i - 1]) {
            std::cerr << "WARNING PathTimeSeries::PathTimeSeries() - time " << i << " (" << times[i]
                      << ") is before time " << i - 1 << " (" << times[i - 1] << "); times must not go back\n";
            failed = true;
            return;
        }
    }
    keep(values.getData(), times.getData(), values.size());
}

PathTimeSeries::PathTimeSeries(const std::string& fileName, double factor)
    : TimeSeries(PathTimeSeries::classTag), cFactor(factor)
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
    : TimeSeries(PathTimeSeries::classTag), cFactor(factor)
{
    std::vector<double> values, times;
    number_file::Lines timeLines;
    // Both files are read before either result is tested, so one run can report problems in both.
    // The order check runs only once the times were read, and uses the line records collected by
    // that read.
    const bool valuesRead = number_file::readValues(valuesFileName, values, openWarning, readError);
    const bool timesRead = number_file::readValues(timesFileName, times, openWarning, readError, &timeLines) &&
                           number_file::timesInOrder(times, timeLines, timesFileName, readError);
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

// Copies n pairs into the two vectors, which therefore have equal lengths. The callers compare the
// counts first, because n alone bounds the reads from both arrays. With n of 0 the vectors stay
// empty and the series is marked failed.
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

// Outside the stored times the factor is 0, not the nearest end value. Inside, the interpolated
// value is scaled: with times 0 and 2, values 0 and 10 and cFactor 3, time 0.5 gives 2.5 * 3 =
// 7.5. The lookup is handed currentIndex so that the next call can start from there.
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

double PathTimeSeries::getRecordStep() const
{
    return path_lookup::shortestStep(theTime);
}

double PathTimeSeries::getRecordEnd() const
{
    return theTime.size() > 0 ? theTime[theTime.size() - 1] : TimeSeries::getRecordEnd();
}

double PathTimeSeries::getRecordStart() const
{
    return theTime.size() > 0 ? theTime[0] : 0.0;
}

// The duration is the last time itself, not the span between first and last: times from 2 to 10
// give 10.
double PathTimeSeries::getDuration()
{
    if (!path_lookup::hasValues(thePath, "PathTimeSeries::getDuration()"))
        return 0.0;
    return theTime[theTime.size() - 1];
}

double PathTimeSeries::getPeakFactor()
{
    if (!path_lookup::hasValues(thePath, "PathTimeSeries::getPeakFactor()"))
        return 0.0;
    return path_lookup::peakAbs(thePath) * cFactor;
}

void PathTimeSeries::Print(std::ostream& s, int flag)
{
    s << "Path Time Series: constant factor: " << cFactor;
    if (flag == 1 && thePath.size() > 0)
        s << " specified path: " << thePath << " specified time: " << theTime;
}

// Record: a Vector of 5 (factor, value count or -1 without values, the two
// database tags of values and times, their commit tag), then the values and
// the times.
// As for PathSeries, stored values and times are always read.
void PathTimeSeries::record(RecordIO& r)
{
    const bool sending = r.sending();
    const bool hasValues = thePath.size() > 0;
    bool withVectors = false;
    if (sending) {
        // The two tags are drawn together and only while pathDbTag is 0, so later sends of this
        // object reuse them.
        if (hasValues && pathDbTag == 0) {
            pathDbTag = r.channel().getDbTag();
            timeDbTag = r.channel().getDbTag();
        }
        withVectors = path_lookup::recordCarriesVectors(r.channel(), r.commitTag(), vectorCommitTag, hasValues);
    }
    // The exchange works on local copies, so a receive that fails part way leaves the members as
    // they were.
    double factor = cFactor;
    int count = hasValues ? thePath.size() : -1, valuesDbTag = pathDbTag, timesDbTag = timeDbTag,
        valuesCommitTag = vectorCommitTag;
    r.failingWith(sending ? "PathTimeSeries::sendSelf() - failed to send its data\n"
                          : "PathTimeSeries::receiveSelf() - failed to receive its data\n")
        .doubles(Wrap::no, factor, count, valuesDbTag, timesDbTag, valuesCommitTag);
    Vector values, times;
    r.failingWith(sending ? "PathTimeSeries::sendSelf() - failed to send its values and times\n"
                          : "PathTimeSeries::receiveSelf() - failed to receive its values and times\n");
    // The sender passes its own vectors. The receiver reads into the local ones, sized by the
    // count that has just arrived; a count of -1 means no vectors follow.
    if (sending ? withVectors : count > 0) {
        r.sized(sending ? thePath : values, count);
        r.sized(sending ? theTime : times, count);
    }
    if (sending || !r.ok())
        return;
    cFactor = factor;
    vectorCommitTag = valuesCommitTag;
    if (count > 0) {
        pathDbTag = valuesDbTag;
        timeDbTag = timesDbTag;
        thePath = values;
        theTime = times;
    }
    // A position kept from earlier lookups belongs to the old times and could lie past the end of
    // a shorter new vector, so the search starts again from the first interval.
    currentIndex = 0;
    failed = false;
}
