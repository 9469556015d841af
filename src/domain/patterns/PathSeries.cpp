/*
 * Scales a record sampled at equal time steps, the first sample at time 0, into a load factor for
 * a given time. The constructors take the values from a Vector or a number file; when either
 * refuses its input it sets `failed` and leaves the path empty, which the queries answer without
 * indexing it. Interpolation, file reading and checks are delegated to path_lookup, and one
 * routine, `record`, both sends and receives the state.
 */
#include "domain/patterns/PathSeries.h"

#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/patterns/NumberFile.h"
#include "domain/patterns/PathLookup.h"

VESK_REGISTER(TimeSeries, PathSeries, 4);

PathSeries::PathSeries() : TimeSeries(PathSeries::classTag) {}

PathSeries::PathSeries(Vector values, double timeIncrement, double factor)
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
    thePath = std::move(values);
}

PathSeries::PathSeries(const std::string& fileName, double timeIncrement, double factor)
    : TimeSeries(PathSeries::classTag), timeIncrement(timeIncrement), cFactor(factor)
{
    // Checked before the file is opened, so a bad step is reported without reading anything.
    if (!path_lookup::positiveStep(timeIncrement, "PathSeries::PathSeries()")) {
        failed = true;
        return;
    }
    if (!path_lookup::readPath(fileName, thePath, "WARNING - PathSeries::PathSeries()",
                               "ERROR - PathSeries::PathSeries()"))
        failed = true;
}

// Outside the record atStep leaves 0.0 in `value`, so its result needs no test. With values 0, 2,
// 4, a step of 0.5 and a factor of 3, time 0.75 falls halfway between 2 and 4 and gives 9; time
// 1.2 gives 0.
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

double PathSeries::getRecordEnd() const
{
    return thePath.size() > 0 ? (thePath.size() - 1) * timeIncrement : TimeSeries::getRecordEnd();
}

double PathSeries::getPeakFactor()
{
    // peakAbs starts from v[0], so an empty path must be answered first.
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
// A record with values always carries them, so they are always read: a
// series that held values already takes the stored ones in their place.
void PathSeries::record(RecordIO& r)
{
    const bool sending = r.sending();
    const bool hasValues = thePath.size() > 0;
    bool withVectors = false;
    if (sending) {
        if (hasValues && pathDbTag == 0)
            pathDbTag = r.channel().getDbTag();
        // May set `vectorCommitTag`, so it has to run before that tag is copied into the record
        // below.
        withVectors = path_lookup::recordCarriesVectors(r.channel(), r.commitTag(), vectorCommitTag, hasValues);
    }
    // Receiving works on these copies, so a failed or refused record leaves the members as they
    // were.
    double factor = cFactor, increment = timeIncrement;
    int count = hasValues ? thePath.size() : -1, valuesDbTag = pathDbTag, valuesCommitTag = vectorCommitTag;
    r.failingWith(sending ? "PathSeries::sendSelf() - failed to send its data\n"
                          : "PathSeries::receiveSelf() - failed to receive its data\n")
        .doubles(Wrap::no, factor, increment, count, valuesDbTag, valuesCommitTag);
    // Written as a negated comparison so that NaN is refused too; a record without values (count
    // -1) passes with whatever step it has.
    if (!sending && r.ok() && count > 0 && !(increment > 0.0)) {
        std::ostringstream fault;
        fault << "PathSeries::receiveSelf() - the stored time increment " << increment << " is not positive\n";
        r.refuse(fault.str().c_str());
    }
    Vector values;
    r.failingWith(sending ? "PathSeries::sendSelf() - failed to send its values\n"
                          : "PathSeries::receiveSelf() - failed to receive its values\n");
    if (sending ? withVectors : count > 0)
        r.sized(sending ? thePath : values, count);
    if (sending || !r.ok())
        return;
    // Reached only by a receiver whose data and values both arrived.
    cFactor = factor;
    timeIncrement = increment;
    pathDbTag = valuesDbTag;
    vectorCommitTag = valuesCommitTag;
    if (count > 0)
        thePath = values;
    failed = false;
}
