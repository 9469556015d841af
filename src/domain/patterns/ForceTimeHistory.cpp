/*
 * Applies to one DOF of one node a force that follows a straight line or a stored record. Each
 * applyLoad finds the node anew by tag, asks the class's getFactor for the force at that time, and
 * adds it to the node's unbalanced load. The classes share lastFactor and isLoadConstant: while
 * the flag is set, getFactor answers with lastFactor, so the two must be saved, restored and
 * copied together. Record classes hold their samples in thePath, with theTime filled only for
 * (time, value) pairs, and a nonzero timeStep selects lookup by step instead of by time. Histories
 * are saved and read back through one record method per class, which runs in both directions.
 */
#include "domain/patterns/ForceTimeHistory.h"

#include <cmath>
#include <iostream>
#include <algorithm>
#include <limits>
#include <string>

#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/Channel.h"
#include "numerics/ID.h"
#include "domain/patterns/NodeShare.h"
#include "domain/patterns/NumberFile.h"
#include "domain/patterns/PathLookup.h"

VESK_REGISTER(LoadPattern, Linear_Force_TimeHistory, 140000);
VESK_REGISTER(LoadPattern, PathSeries_Force_TimeHistory, 190000);
VESK_REGISTER(LoadPattern, PathTimeSeries_Force_TimeHistory, 270000);

namespace {

// Any tag other than the first two gets the last name, so a further class needs its own line here.
// The name goes into Print and into the messages of the path classes' restart record.
const char* historyName(int classTag)
{
    if (classTag == Linear_Force_TimeHistory::classTag) return "Linear_Force_TimeHistory";
    if (classTag == PathSeries_Force_TimeHistory::classTag) return "PathSeries_Force_TimeHistory";
    return "PathTimeSeries_Force_TimeHistory";
}

// The type its statement gives: add load No N to node No M type linear.
const char* statementType(int classTag)
{
    if (classTag == Linear_Force_TimeHistory::classTag) return "linear";
    if (classTag == PathSeries_Force_TimeHistory::classTag) return "path_series";
    return "path_time_series";
}

}  // namespace

// ---- shared application --------------------------------------------------

const char* ForceTimeHistory::missingTarget()
{
    // The order of the tests matters: the node lookup needs a domain, and the DOF test needs a
    // node. DOF numbers start at 1, so a node with 3 DOFs accepts 1, 2 and 3 and refuses 0 and 4.
    Domain* domain = getDomain();
    Node* node = domain != nullptr ? domain->getNode(nodeTag) : nullptr;
    if (domain == nullptr)
        return "belongs to no model";
    if (node == nullptr)
        return "names a node that does not exist";
    if (dofNumber < 1 || dofNumber > node->getNumberDOF())
        return "names a DOF that the node does not have";
    return nullptr;
}

Node* ForceTimeHistory::target(bool report)
{
    const char* problem = missingTarget();
    Domain* domain = getDomain();
    // Looked up again because missingTarget gives only a text. The node can exist while the DOF is
    // the problem, and the message then adds how many DOFs it has.
    Node* node = domain != nullptr ? domain->getNode(nodeTag) : nullptr;
    if (problem == nullptr)
        return node;
    if (report) {
        // Named by its statement, as the user wrote it.
        std::cerr << "ERROR: ";
        if (!getStatement().empty())
            std::cerr << getStatement();
        else
            std::cerr << "load No " << getTag() << " (add load No " << getTag() << " to node No " << nodeTag
                      << " type " << statementType(getClassTag()) << " ...)";
        std::cerr << " " << problem << " (node " << nodeTag << ", DOF " << dofNumber;
        if (node != nullptr)
            std::cerr << " of " << node->getNumberDOF();
        std::cerr << "): no force is applied; add the node, or remove the load (remove load No " << getTag()
                  << ";)\n";
    }
    return nullptr;
}

void ForceTimeHistory::Print(std::ostream& s, int)
{
    s << historyName(getClassTag()) << " " << getTag() << "\n";
}

LoadPattern::ConstantState ForceTimeHistory::captureConstantState()
{
    // The base state does not stand for the history's own flag, so the flag and the force it holds
    // are added here. One without the other would bring back a held history with the wrong force.
    ConstantState state = LoadPattern::captureConstantState();
    state.ownConstant = isLoadConstant;
    state.lastFactor = lastFactor;
    return state;
}

void ForceTimeHistory::restoreConstantState(const ConstantState& state)
{
    LoadPattern::restoreConstantState(state);
    isLoadConstant = state.ownConstant;
    lastFactor = state.lastFactor;
}

// ---- restart records --------------------------------------------------------

void Linear_Force_TimeHistory::record(RecordIO& r)
{
    // Reading writes straight into the members, in the same order as sending: tag, node, DOF,
    // slope, flag, last force. Changing the order or the number of values changes the restart
    // format.
    r.failingWith(r.sending() ? "Linear_Force_TimeHistory::sendSelf() - channel failed to send data\n"
                              : "Linear_Force_TimeHistory::receiveSelf() - channel failed to recv data\n")
        .doubles(Wrap::no, r.tag(*this), nodeTag, dofNumber, slope, isLoadConstant, lastFactor);
    // The record carries only the history's own flag; the pattern's flag is derived from it, and
    // only after a read that succeeded.
    if (!r.sending() && r.ok())
        holdAsOwnFlagSays();
}

// The values and times are read as stored; a step-based history whose record
// holds no times comes back without times, as it was saved.
void PathSeries_Force_TimeHistory::record(RecordIO& r)
{
    // One routine sends and reads, so both directions share the order integers, scalars, values,
    // times. The integers come first because count sizes the vectors read later. Reading goes into
    // locals, and the members change only at the end, once all transfers and checks have passed.
    const bool sending = r.sending();
    const std::string name = historyName(getClassTag());
    const bool stepBased = getClassTag() == PathSeries_Force_TimeHistory::classTag;
    // When sending, times is 1 for a pairs history and, in the step-based class, only when theTime
    // has entries. When reading, the value set here is replaced by the stored one if the class
    // stores it.
    int index = currentIndex, node = nodeTag, dof = dofNumber, constant = isLoadConstant, count = thePath.size(),
        tag = getTag(), times = !stepBased || theTime.size() > 0 ? 1 : 0;
    const std::string head = name + (sending ? "::sendSelf() - channel failed to send IDdata\n"
                                             : "::receiveSelf() - channel failed to receive IDdata\n");
    r.failingWith(head);
    // Only the step-based class stores the seventh integer, since it can be built with or without
    // times. The other class always has times, so its record has six.
    if (stepBased)
        r.ints(index, node, dof, constant, count, tag, times);
    else
        r.ints(index, node, dof, constant, count, tag);
    // The remembered index must point into the values, because later lookups start from it: with 5
    // values, 0 to 4 pass and 5 is refused. With no values, any index that is not negative passes.
    if (!sending && r.ok() && (count < 0 || index < 0 || (count > 0 && index >= count)))
        r.refuse(head.c_str());
    const bool withTimes = !stepBased || times == 1;
    double scale = cFactor, step = timeStep, last = lastFactor;
    const std::string scalars = name + (sending ? "::sendSelf() - channel failed to send Vectordata\n"
                                                : "::receiveSelf() - channel failed to receive Vectordata\n");
    r.failingWith(scalars).doubles(Wrap::no, scale, step, last);
    // A step of 0 means lookup by time, so it is accepted only when times follow. A negative step
    // is refused in either case.
    if (!sending && r.ok() && (step < 0.0 || (step == 0.0 && !withTimes)))
        r.refuse(scalars.c_str());
    Vector path, pathTimes;
    r.failingWith(name + (sending ? "::sendSelf() - channel failed to send thePath vector\n"
                                  : "::receiveSelf() - channel failed to receive thePath vector\n"))
        .sized(sending ? thePath : path, count);
    if (withTimes) {
        r.failingWith(name + (sending ? "::sendSelf() - channel failed to send time vector\n"
                                      : "::receiveSelf() - channel failed to receive time vector\n"));
        if (sending)
            r.vector(theTime);
        else
            r.sized(pathTimes, count);
    }
    if (sending || !r.ok())
        return;
    // From here on the record is known to be complete, so a failed read leaves the history as it
    // was. The own flag must be set before holdAsOwnFlagSays, which reads it.
    currentIndex = index;
    nodeTag = node;
    dofNumber = dof;
    isLoadConstant = constant;
    holdAsOwnFlagSays();
    setTag(tag);
    cFactor = scale;
    timeStep = step;
    lastFactor = last;
    thePath = path;
    theTime = pathTimes;
    failed = false;
}

int ForceTimeHistory::checkNodeAndDof()
{
    // Prints at every call and leaves reported alone, so the first applyLoad can still give its
    // own message for the same problem.
    return target(true) != nullptr ? 0 : -1;
}

void ForceTimeHistory::applyLoad(double time)
{
    if (getDomain() == nullptr)
        return;
    // The message is printed at the first failure only, but the lookup is repeated at every call.
    // A node added later is therefore loaded from the next applyLoad on.
    Node* node = target(!reported);
    if (node == nullptr) {
        reported = true;
        return;
    }
    const int numDOF = node->getNumberDOF();
    if (load.size() != numDOF)
        load.resize(numDOF);
    // The vector is kept between calls, so the previous force must be cleared before one entry is
    // set.
    load.Zero();
    // A force that goes on from a held copy of itself, in a stage that
    // began later than 0: the change since its start (in every kind of run:
    // the stochastic run takes the increments it steps by from these
    // values). Any other force acts by its value.
    const double start = getDomain()->getStageStartTime();
    // As an example, where growsFromStageStart() holds, a linear force of slope 2 in a stage that
    // starts at 10 has 20 at the start; at time 12 it gives 24 - 20 = 4. A held history is left
    // out, since its force no longer changes.
    const bool sinceStart = start != 0.0 && isLoadConstant == 0 && growsFromStageStart();
    // The start force is taken once per stage start. As startOfStage begins at 0 and start is not
    // 0 here, the first such stage always takes it. This getFactor call also changes lastFactor
    // and may move the lookup index, so it comes before the call for the current time.
    if (sinceStart && start != startOfStage) {
        startOfStage = start;
        forceAtStartOfStage = getFactor(start);
    }
    double force = getFactor(time);
    if (sinceStart)
        force -= forceAtStartOfStage;
    // The force the load last gave is the one a later stage holds: 0 past
    // the end of a record (or before its first time), which the record's
    // lookup answers without keeping it as its factor.
    lastFactor = force;
    // Turns the 1-based DOF into a vector index and divides by the node's share count. A force of
    // 100 with a divisor of 2 adds 50 here, while lastFactor keeps the undivided 100, so a held
    // force is not divided twice.
    load[dofNumber - 1] = force / divisor(*node);
    node->addUnbalancedLoad(load, 1.0);
}

// ---- linear --------------------------------------------------------------

double Linear_Force_TimeHistory::getFactor(double time)
{
    // The held force is returned whatever the time is. Otherwise the line passes through 0 at time
    // 0 and negative times give a force of the opposite sign, unlike the path classes, which give
    // 0 there.
    if (isLoadConstant)
        return lastFactor;
    lastFactor = time * slope;
    return lastFactor;
}

LoadPattern* Linear_Force_TimeHistory::getCopy()
{
    return new Linear_Force_TimeHistory(getTag(), nodeTag, dofNumber, slope);
}

void Linear_Force_TimeHistory::Print(std::ostream& s, int)
{
    s << "Linear_Force_TimeHistory " << getTag() << "\n"
      << "Node Number: " << nodeTag << "\n"
      << "DOF to be Shaken: " << dofNumber << "\n"
      << "Slope: " << slope << "\n";
}

// ---- path series ---------------------------------------------------------

PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory()
    : PathSeries_Force_TimeHistory(0, PathSeries_Force_TimeHistory::classTag, 0, 0, 0.0, 0.0)
{
}

// Sets the members without checking them, so that the subclass and getCopy can pass their own
// class tag and any step. The public constructors delegate here and check their input afterwards.
PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory(int tag, int classTag, int nodeTag,
                                                           int dofNumber, double timeStep, double scale)
    : ForceTimeHistory(tag, classTag, nodeTag, dofNumber), cFactor(scale), timeStep(timeStep)
{
}

PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory(int tag, int nodeTag, int dofNumber,
                                                           double timeStep, double scale,
                                                           const std::vector<double>& values)
    : PathSeries_Force_TimeHistory(tag, PathSeries_Force_TimeHistory::classTag, nodeTag, dofNumber, timeStep, scale)
{
    // On each failure thePath stays empty, which makes getFactor answer 0. The object still
    // exists, so the caller has to ask inputFailed().
    if (!path_lookup::positiveStep(timeStep, "PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory()")) {
        failed = true;
        return;
    }
    if (values.empty()) {
        std::cerr << "PathSeries::PathSeries() - ran out of memory constructing"
                  << " a Vector of size: " << 0 << std::endl;
        failed = true;
        return;
    }
    thePath = path_lookup::toVector(values);
}

PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory(int tag, int nodeTag, int dofNumber,
                                                           double timeStep, double scale,
                                                           const std::string& fileName)
    : PathSeries_Force_TimeHistory(tag, PathSeries_Force_TimeHistory::classTag, nodeTag, dofNumber, timeStep, scale)
{
    if (!path_lookup::positiveStep(timeStep, "PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory()")) {
        failed = true;
        return;
    }
    if (!path_lookup::readPath(fileName, thePath, "WARNING - PathSeries::PathSeries()",
                               "ERROR - PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory()"))
        failed = true;
}

PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory(int tag, int nodeTag, int dofNumber,
                                                           double scale, const std::string& fileName)
    : PathSeries_Force_TimeHistory(tag, PathSeries_Force_TimeHistory::classTag, nodeTag, dofNumber, 0.0, scale)
{
    // The step of 0 passed above is what sends getFactor and the record queries to the lookup by
    // time.
    readPairs(fileName, "PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory()");
}

double PathSeries_Force_TimeHistory::getRecordStep() const
{
    if (thePath.size() == 0)
        return 0.0;
    // The presence of times, not timeStep, decides here, and in getRecordEnd and getRecordStart as
    // well.
    return theTime.size() > 0 ? path_lookup::shortestStep(theTime) : timeStep;
}

double PathSeries_Force_TimeHistory::getRecordEnd() const
{
    if (thePath.size() == 0)
        return std::numeric_limits<double>::infinity();
    // The first value lies at time 0, so 5 values at a step of 0.02 end at 4 * 0.02 = 0.08, not at
    // 0.10.
    return theTime.size() > 0 ? theTime[theTime.size() - 1] : (thePath.size() - 1) * timeStep;
}

double PathSeries_Force_TimeHistory::getRecordStart() const
{
    return theTime.size() > 0 ? theTime[0] : 0.0;
}

double PathSeries_Force_TimeHistory::getFirstFactor() const
{
    // The sample itself, without cFactor, unlike getFactor, which returns the scaled force.
    return thePath.size() > 0 ? thePath[0] : 0.0;
}

double PathSeries_Force_TimeHistory::peakForce() const
{
    double largest = 0.0;
    // The absolute value is taken after scaling, so the sign of either part does not matter: a
    // scale of -2 with samples 1 and -3 gives 6.
    for (int i = 0; i < thePath.size(); ++i)
        largest = std::max(largest, std::fabs(cFactor * thePath[i]));
    return largest;
}

double PathSeries_Force_TimeHistory::recordForceAt(double time) const
{
    double value = 0.0;
    bool found = false;
    if (time >= 0.0 && thePath.size() > 0) {
        // A local index stands in for currentIndex, so a query at any time leaves the running
        // lookup where it was. The held flag is not read either: this is the record's force even
        // for a held history.
        int index = 0;
        if (timeStep != 0.0)
            found = path_lookup::atStep(thePath, timeStep, time, value);
        else
            found = path_lookup::atTime(theTime, thePath, index, time, value) != path_lookup::TimeHit::outside;
    }
    return found ? cFactor * value : 0.0;
}

bool PathSeries_Force_TimeHistory::keepsForceOver(double from, double to, double force) const
{
    // The negated comparison also refuses a NaN at either end, which to < from would let through.
    if (thePath.size() == 0 || !(to >= from))
        return false;
    double largest = std::fabs(force);
    for (int i = 0; i < thePath.size(); ++i)
        largest = std::max(largest, std::fabs(cFactor * thePath[i]));
    // Relative to the larger of the given force and the record's peak. With a peak of 1000 the
    // tolerance is 1e-6, and for a record and force of all zeros it is 0.
    const double tolerance = 1e-9 * largest;
    auto keeps = [&](double t) { return std::fabs(recordForceAt(t) - force) <= tolerance; };
    if (!keeps(from) || !keeps(to))
        return false;
    // The force is linear between samples: the samples between the ends
    // decide, and past the record's end it is 0.
    if (timeStep != 0.0) {
        // Sample numbers from the first at or after from to the last at or before to. With a step
        // of 0.02, from 0.05 and to 0.17 this gives ceil(2.5) = 3 to floor(8.5) = 8. The upper
        // limit is cut to the last sample while still a double, so a very late to cannot overflow
        // the cast to int below.
        const double first = std::ceil(from / timeStep), last = std::min(std::floor(to / timeStep), thePath.size() - 1.0);
        for (double i = std::max(first, 0.0); i <= last; ++i)
            if (std::fabs(cFactor * thePath[static_cast<int>(i)] - force) > tolerance)
                return false;
    } else {
        // Strictly between the ends, because both ends were checked above.
        for (int i = 0; i < theTime.size(); ++i)
            if (theTime[i] > from && theTime[i] < to && std::fabs(cFactor * thePath[i] - force) > tolerance)
                return false;
    }
    // An interval that runs past the record's end includes times at which the force is 0, so only
    // a force of 0, within the tolerance, is kept there.
    return !(to > getRecordEnd()) || std::fabs(force) <= tolerance;
}

void PathSeries_Force_TimeHistory::readPairs(const std::string& fileName, const char* className)
{
    const std::string warning = std::string("WARNING - ") + className;
    const std::string error = std::string("ERROR - ") + className;
    // Local vectors keep a failed read from leaving values without times. Both members are filled
    // together, so entry i of theTime belongs to entry i of thePath.
    std::vector<double> times, values;
    if (!number_file::readPairs(fileName, times, values, warning.c_str(), error.c_str())) {
        failed = true;
        return;
    }
    thePath = path_lookup::toVector(values);
    theTime = path_lookup::toVector(times);
}

double PathSeries_Force_TimeHistory::getFactor(double time)
{
    // Comes before the held test, so even a held history gives 0 at a negative time or without
    // values.
    if (time < 0.0 || thePath.size() == 0)
        return 0.0;
    if (isLoadConstant)
        return lastFactor;

    double value = 0.0;
    // With samples 1 and 3 at a step of 0.5 and a cFactor of 10, time 0.25 reads 2 and gives 20. A
    // time outside the record returns 0 and leaves lastFactor untouched; applyLoad then stores the
    // 0 itself.
    if (timeStep != 0.0) {
        if (!path_lookup::atStep(thePath, timeStep, time, value))
            return 0.0;
        lastFactor = cFactor * value;
        return lastFactor;
    }

    // A sample's factor is kept as an interpolated one is: a run's time
    // lands on the record's samples (up to the rounding of its sum), and a
    // load held constant from then on keeps the factor it last had.
    switch (path_lookup::atTime(theTime, thePath, currentIndex, time, value)) {
    case path_lookup::TimeHit::outside:
        return 0.0;
    case path_lookup::TimeHit::sample:
    case path_lookup::TimeHit::between:
        break;
    }
    lastFactor = cFactor * value;
    return lastFactor;
}

int PathSeries_Force_TimeHistory::divisor(const Node& node) const
{
    // The sub-domains that share the node each add a part, and the parts must sum to the full
    // force. The other history classes use a divisor of 1.
    return subdomainShareCount(node);
}

void PathSeries_Force_TimeHistory::copyInto(PathSeries_Force_TimeHistory& copy) const
{
    // Tag, node, DOF, scale and step are left to the caller. The pattern's flag is set through
    // holdAsOwnFlagSays, after the own flag it reads. The force at the stage start is not copied;
    // the copy takes it afresh in its first applyLoad that needs it.
    copy.thePath = thePath;
    copy.theTime = theTime;
    copy.currentIndex = currentIndex;
    copy.isLoadConstant = isLoadConstant;
    copy.holdAsOwnFlagSays();
    copy.lastFactor = lastFactor;
    copy.failed = failed;
}

LoadPattern* PathSeries_Force_TimeHistory::getCopy()
{
    // Uses the constructor that checks nothing, so a history whose input failed can be copied too,
    // and copyInto carries its failed flag over.
    auto* copy = new PathSeries_Force_TimeHistory(getTag(), PathSeries_Force_TimeHistory::classTag, nodeTag, dofNumber,
                                                  timeStep, cFactor);
    copyInto(*copy);
    return copy;
}

// ---- path time series ----------------------------------------------------

PathTimeSeries_Force_TimeHistory::PathTimeSeries_Force_TimeHistory()
    : PathSeries_Force_TimeHistory(0, PathTimeSeries_Force_TimeHistory::classTag, 0, 0, 0.0, 0.0)
{
}

PathTimeSeries_Force_TimeHistory::PathTimeSeries_Force_TimeHistory(int tag, int nodeTag, int dofNumber,
                                                                   double scale,
                                                                   const std::string& fileName)
    : PathSeries_Force_TimeHistory(tag, PathTimeSeries_Force_TimeHistory::classTag, nodeTag, dofNumber, 0.0, scale)
{
    readPairs(fileName, "PathTimeSeries_Force_TimeHistory::PathTimeSeries_Force_TimeHistory()");
}

double PathTimeSeries_Force_TimeHistory::getFactor(double time)
{
    // Looks up by time whatever timeStep holds. As in the path series, the test for a negative
    // time or no values comes before the held one.
    if (time < 0.0 || thePath.size() == 0)
        return 0.0;
    double value = 0.0;
    // A held load keeps its factor at every time, as the path series does.
    if (isLoadConstant)
        return lastFactor;
    // A sample's factor is kept as an interpolated one is.
    if (path_lookup::atTime(theTime, thePath, currentIndex, time, value) == path_lookup::TimeHit::outside)
        return 0.0;
    lastFactor = cFactor * value;
    return lastFactor;
}

LoadPattern* PathTimeSeries_Force_TimeHistory::getCopy()
{
    // The default constructor gives the right class tag and a step of 0. The identity and the
    // scale are set one by one, and copyInto brings the samples, the lookup index and the held
    // state.
    auto* copy = new PathTimeSeries_Force_TimeHistory();
    copy->setTag(getTag());
    copy->nodeTag = nodeTag;
    copy->dofNumber = dofNumber;
    copy->cFactor = cFactor;
    copyInto(*copy);
    return copy;
}

