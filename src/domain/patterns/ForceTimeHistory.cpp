#include "domain/patterns/ForceTimeHistory.h"

#include <cmath>
#include <iostream>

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

const char* historyName(int classTag)
{
    if (classTag == Linear_Force_TimeHistory::classTag) return "Linear_Force_TimeHistory";
    if (classTag == PathSeries_Force_TimeHistory::classTag) return "PathSeries_Force_TimeHistory";
    return "PathTimeSeries_Force_TimeHistory";
}

}  // namespace

// ---- shared application --------------------------------------------------

Node* ForceTimeHistory::target(bool report)
{
    Domain* domain = getDomain();
    Node* node = domain != nullptr ? domain->getNode(nodeTag) : nullptr;
    const char* problem = nullptr;
    if (domain == nullptr)
        problem = "belongs to no model";
    else if (node == nullptr)
        problem = "names a node that does not exist";
    else if (dofNumber < 1 || dofNumber > node->getNumberDOF())
        problem = "names a DOF that the node does not have";
    if (problem == nullptr)
        return node;
    if (report) {
        std::cerr << "ERROR: " << historyName(getClassTag()) << " " << getTag() << " " << problem
                  << " (node " << nodeTag << ", DOF " << dofNumber;
        if (node != nullptr)
            std::cerr << " of " << node->getNumberDOF();
        std::cerr << "): no force is applied\n";
    }
    return nullptr;
}

void ForceTimeHistory::Print(std::ostream& s, int)
{
    s << historyName(getClassTag()) << " " << getTag() << "\n";
}

LoadPattern::ConstantState ForceTimeHistory::captureConstantState()
{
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

int Linear_Force_TimeHistory::sendSelf(int commitTag, Channel& channel)
{
    Vector data(6);
    data(0) = getTag();
    data(1) = nodeTag;
    data(2) = dofNumber;
    data(3) = slope;
    data(4) = isLoadConstant;
    data(5) = lastFactor;
    const int result = channel.sendVector(getDbTag(), commitTag, data);
    if (result < 0)
        std::cerr << "Linear_Force_TimeHistory::sendSelf() - channel failed to send data\n";
    return result < 0 ? result : 0;
}

int Linear_Force_TimeHistory::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&)
{
    Vector data(6);
    const int result = channel.receiveVector(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "Linear_Force_TimeHistory::receiveSelf() - channel failed to recv data\n";
        return result;
    }
    setTag(static_cast<int>(data(0)));
    nodeTag = static_cast<int>(data(1));
    dofNumber = static_cast<int>(data(2));
    slope = data(3);
    isLoadConstant = static_cast<int>(data(4));
    lastFactor = data(5);
    return 0;
}

int PathSeries_Force_TimeHistory::sendSelf(int commitTag, Channel& channel)
{
    const char* name = historyName(getClassTag());
    const bool stepBased = getClassTag() == PathSeries_Force_TimeHistory::classTag;
    const bool withTimes = !stepBased || theTime.size() > 0;
    ID IDdata(stepBased ? 7 : 6);
    IDdata(0) = currentIndex;
    IDdata(1) = nodeTag;
    IDdata(2) = dofNumber;
    IDdata(3) = isLoadConstant;
    IDdata(4) = thePath.size();
    IDdata(5) = getTag();
    if (stepBased)
        IDdata(6) = withTimes ? 1 : 0;
    int result = channel.sendID(0, commitTag, IDdata);
    if (result < 0) {
        std::cerr << name << "::sendSelf() - channel failed to send IDdata\n";
        return result;
    }
    Vector Vectordata(3);
    Vectordata(0) = cFactor;
    Vectordata(1) = timeStep;
    Vectordata(2) = lastFactor;
    result = channel.sendVector(0, commitTag, Vectordata);
    if (result < 0) {
        std::cerr << name << "::sendSelf() - channel failed to send Vectordata\n";
        return result;
    }
    result = channel.sendVector(0, commitTag, thePath);
    if (result < 0) {
        std::cerr << name << "::sendSelf() - channel failed to send thePath vector\n";
        return result;
    }
    if (withTimes) {
        result = channel.sendVector(0, commitTag, theTime);
        if (result < 0) {
            std::cerr << name << "::sendSelf() - channel failed to send time vector\n";
            return result;
        }
    }
    return 0;
}

// The values and times are read as stored; a step-based history whose record
// holds no times comes back without times, as it was saved.
int PathSeries_Force_TimeHistory::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&)
{
    const char* name = historyName(getClassTag());
    const bool stepBased = getClassTag() == PathSeries_Force_TimeHistory::classTag;
    ID IDdata;
    int result = channel.receiveID(0, commitTag, IDdata);
    const int n = IDdata.size() > 4 ? IDdata(4) : -1;
    if (result < 0 || IDdata.size() != (stepBased ? 7 : 6) || n < 0 || IDdata(0) < 0 ||
        (n > 0 && IDdata(0) >= n)) {
        std::cerr << name << "::receiveSelf() - channel failed to receive IDdata\n";
        return result < 0 ? result : -1;
    }
    const bool withTimes = !stepBased || IDdata(6) == 1;
    Vector Vectordata(3);
    result = channel.receiveVector(0, commitTag, Vectordata);
    if (result < 0 || Vectordata(1) < 0.0 || (Vectordata(1) == 0.0 && !withTimes)) {
        std::cerr << name << "::receiveSelf() - channel failed to receive Vectordata\n";
        return result < 0 ? result : -1;
    }
    Vector path;
    result = receiveAnnouncedVector(channel, 0, commitTag, n, path);
    if (result < 0) {
        std::cerr << name << "::receiveSelf() - channel failed to receive thePath vector\n";
        return result;
    }
    Vector times;
    if (withTimes) {
        result = receiveAnnouncedVector(channel, 0, commitTag, n, times);
        if (result < 0) {
            std::cerr << name << "::receiveSelf() - channel failed to receive time vector\n";
            return result;
        }
    }
    currentIndex = IDdata(0);
    nodeTag = IDdata(1);
    dofNumber = IDdata(2);
    isLoadConstant = IDdata(3);
    setTag(IDdata(5));
    cFactor = Vectordata(0);
    timeStep = Vectordata(1);
    lastFactor = Vectordata(2);
    thePath = path;
    theTime = times;
    failed = false;
    return 0;
}

int ForceTimeHistory::checkNodeAndDof()
{
    return target(true) != nullptr ? 0 : -1;
}

void ForceTimeHistory::applyLoad(double time)
{
    if (getDomain() == nullptr)
        return;
    Node* node = target(!reported);
    if (node == nullptr) {
        reported = true;
        return;
    }
    const int numDOF = node->getNumberDOF();
    if (load.size() != numDOF)
        load.resize(numDOF);
    load.Zero();
    load[dofNumber - 1] = getFactor(time) / divisor(*node);
    node->addUnbalancedLoad(load, 1.0);
}

// ---- linear --------------------------------------------------------------

double Linear_Force_TimeHistory::getFactor(double time)
{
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
    std::vector<double> values;
    if (!number_file::readValues(fileName, values, "WARNING - PathSeries::PathSeries()",
                                 "ERROR - PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory()")) {
        failed = true;
        return;
    }
    thePath = path_lookup::toVector(values);
}

PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory(int tag, int nodeTag, int dofNumber,
                                                           double scale, const std::string& fileName)
    : PathSeries_Force_TimeHistory(tag, PathSeries_Force_TimeHistory::classTag, nodeTag, dofNumber, 0.0, scale)
{
    readPairs(fileName, "PathSeries_Force_TimeHistory::PathSeries_Force_TimeHistory()");
}

void PathSeries_Force_TimeHistory::readPairs(const std::string& fileName, const char* className)
{
    const std::string warning = std::string("WARNING - ") + className;
    const std::string error = std::string("ERROR - ") + className;
    std::vector<double> times, values;
    if (!number_file::readPairs(fileName, times, values, warning.c_str(), error.c_str())) {
        failed = true;
        return;
    }
    thePath = path_lookup::toVector(values);
    theTime = path_lookup::toVector(times);
}

// In a stochastic transient analysis a step-based history gives the increment
// of its values over the step ending at t. Values outside the record count as
// zero, so the lookup never reads outside the vector.
double PathSeries_Force_TimeHistory::stochasticIncrement(double time)
{
    const long k = std::lround(time / timeStep);
    const int n = thePath.size();
    auto value = [&](long i) { return (i >= 0 && i < n) ? thePath[static_cast<int>(i)] : 0.0; };
    lastFactor = cFactor * (value(k) - value(k - 1));
    return lastFactor;
}

double PathSeries_Force_TimeHistory::getFactor(double time)
{
    if (time < 0.0 || thePath.size() == 0)
        return 0.0;
    if (isLoadConstant)
        return lastFactor;

    double value = 0.0;
    if (timeStep != 0.0) {
        if (STOCHASTOC_ANALYSIS_TAG)
            return stochasticIncrement(time);
        if (!path_lookup::atStep(thePath, timeStep, time, value))
            return 0.0;
        lastFactor = cFactor * value;
        return lastFactor;
    }

    switch (path_lookup::atTime(theTime, thePath, currentIndex, time, value)) {
    case path_lookup::TimeHit::outside:
        return 0.0;
    case path_lookup::TimeHit::sample:
        return cFactor * value;
    case path_lookup::TimeHit::between:
        break;
    }
    lastFactor = cFactor * value;
    return lastFactor;
}

int PathSeries_Force_TimeHistory::divisor(const Node& node) const
{
    return subdomainShareCount(node);
}

void PathSeries_Force_TimeHistory::copyInto(PathSeries_Force_TimeHistory& copy) const
{
    copy.thePath = thePath;
    copy.theTime = theTime;
    copy.currentIndex = currentIndex;
    copy.isLoadConstant = isLoadConstant;
    copy.lastFactor = lastFactor;
    copy.failed = failed;
}

LoadPattern* PathSeries_Force_TimeHistory::getCopy()
{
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
    if (time < 0.0 || thePath.size() == 0)
        return 0.0;
    double value = 0.0;
    switch (path_lookup::atTime(theTime, thePath, currentIndex, time, value)) {
    case path_lookup::TimeHit::outside:
        return 0.0;
    case path_lookup::TimeHit::sample:
        return cFactor * value;
    case path_lookup::TimeHit::between:
        break;
    }
    if (isLoadConstant)
        return lastFactor;
    lastFactor = cFactor * value;
    return lastFactor;
}

LoadPattern* PathTimeSeries_Force_TimeHistory::getCopy()
{
    auto* copy = new PathTimeSeries_Force_TimeHistory();
    copy->setTag(getTag());
    copy->nodeTag = nodeTag;
    copy->dofNumber = dofNumber;
    copy->cFactor = cFactor;
    copyInto(*copy);
    return copy;
}

