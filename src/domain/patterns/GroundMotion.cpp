#include "domain/patterns/GroundMotion.h"

#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/TimeSeries.h"
#include "domain/patterns/TimeSeriesIntegrator.h"
#include "numerics/ID.h"

VESK_REGISTER(GroundMotion, GroundMotion, 4);

GroundMotion::GroundMotion(TimeSeries* dispSeries, TimeSeries* velSeries, TimeSeries* accelSeries,
                           TimeSeriesIntegrator* integrator, double integrationTimeStep)
    : MovableObject(GroundMotion::classTag),
      accelSeries(accelSeries),
      velSeries(velSeries),
      dispSeries(dispSeries),
      integrator(integrator),
      dispVelAccel(3),
      integrationTimeStep(integrationTimeStep)
{
}

GroundMotion::GroundMotion(int classTag)
    : MovableObject(classTag), dispVelAccel(3), integrationTimeStep(0.01)
{
}

GroundMotion::~GroundMotion() = default;

GroundMotion* GroundMotion::getCopy() const
{
    auto* copy = new GroundMotion(dispSeries ? dispSeries->getCopy() : nullptr,
                                  velSeries ? velSeries->getCopy() : nullptr,
                                  accelSeries ? accelSeries->getCopy() : nullptr,
                                  integrator ? integrator->getCopy() : nullptr, integrationTimeStep);
    copy->setDbTag(getDbTag());
    return copy;
}

void GroundMotion::setIntegrator(TimeSeriesIntegrator* newIntegrator)
{
    integrator.reset(newIntegrator);
}

TimeSeries* GroundMotion::integrate(TimeSeries* series, double timeStep)
{
    if (!integrator) {
        std::cerr << "WARNING:GroundMotion::integrate() - no TimeSeriesIntegrator provided - will use Trapezoidal. \n";
        integrator = std::make_unique<TrapezoidalTimeSeriesIntegrator>();
    }
    if (series == nullptr) {
        std::cerr << "GroundMotion::integrate - no TimeSeries specified\n";
        return nullptr;
    }
    TimeSeries* integral = integrator->integrate(series, timeStep);
    if (integral == nullptr)
        std::cerr << "GroundMotion::integrate - no TimeSeriesIntegrator failed to integrate\n";
    return integral;
}

bool GroundMotion::haveVelocities()
{
    if (!velSeries && accelSeries)
        velSeries.reset(integrate(accelSeries.get(), integrationTimeStep));
    return velSeries != nullptr;
}

bool GroundMotion::haveDisplacements()
{
    if (!dispSeries && haveVelocities())
        dispSeries.reset(integrate(velSeries.get(), integrationTimeStep));
    return dispSeries != nullptr;
}

bool GroundMotion::isFinite()
{
    // The peaks are the largest magnitudes: one infinite value makes its
    // series' peak infinite, and a value that is not a number is one of
    // infinite ones (inf - inf) of the same series or the one it integrates.
    return std::isfinite(getPeakAccel()) && std::isfinite(getPeakVel()) && std::isfinite(getPeakDisp());
}

double GroundMotion::getDuration()
{
    return accelSeries ? accelSeries->getDuration() : 0.0;
}

double GroundMotion::getPeakAccel()
{
    return accelSeries ? accelSeries->getPeakFactor() : 0.0;
}

double GroundMotion::getPeakVel()
{
    return haveVelocities() ? velSeries->getPeakFactor() : 0.0;
}

double GroundMotion::getPeakDisp()
{
    return haveDisplacements() ? dispSeries->getPeakFactor() : 0.0;
}

double GroundMotion::getAccel(double time)
{
    if (time < 0.0 || !accelSeries)
        return 0.0;
    return accelSeries->getFactor(time);
}

double GroundMotion::getVel(double time)
{
    if (time < 0.0)
        return 0.0;
    if (velSeries)
        return velSeries->getFactor(time);
    if (!accelSeries)
        return 0.0;
    std::cerr << " WARNING: GroundMotion::getVel(double time) - integration is required to get the "
                 "ground velocities from the ground accelerations\n";
    if (!haveVelocities()) {
        std::cerr << " WARNING: GroundMotion::getVel(double time) - failed to integrate\n";
        return 0.0;
    }
    return velSeries->getFactor(time);
}

double GroundMotion::getDisp(double time)
{
    if (time < 0.0)
        return 0.0;
    if (dispSeries)
        return dispSeries->getFactor(time);
    if (velSeries) {
        std::cerr << " WARNING: GroundMotion::getDisp(double time) - integration is required to get the "
                     "ground displacements from the ground velocities\n";
    } else if (accelSeries) {
        std::cerr << " WARNING: GroundMotion::getDisp(double time) - default integration required to get "
                     "the ground displacements from the ground velocities via the ground accelerations\n";
    } else {
        return 0.0;
    }
    return haveDisplacements() ? dispSeries->getFactor(time) : 0.0;
}

const Vector& GroundMotion::getDispVelAccel(double time)
{
    if (time < 0.0) {
        dispVelAccel.Zero();
        return dispVelAccel;
    }
    if (accelSeries && velSeries && dispSeries) {
        dispVelAccel[0] = dispSeries->getFactor(time);
        dispVelAccel[1] = velSeries->getFactor(time);
        dispVelAccel[2] = accelSeries->getFactor(time);
    } else {
        dispVelAccel[2] = getAccel(time);
        dispVelAccel[1] = getVel(time);
        dispVelAccel[0] = getDisp(time);
    }
    return dispVelAccel;
}

// Record: an ID of 8, a (class tag or -1, database tag) pair for each of
// the acceleration, velocity and displacement series and the integrator; a
// Vector of 1, the integration step; then the record of each present part in
// the same order.
int GroundMotion::sendSelf(int commitTag, Channel& channel)
{
    MovableObject* parts[4] = {accelSeries.get(), velSeries.get(), dispSeries.get(), integrator.get()};
    ID data(8);
    for (int i = 0; i < 4; ++i) {
        data(2 * i) = -1;
        data(2 * i + 1) = 0;
        if (parts[i] == nullptr)
            continue;
        if (parts[i]->getDbTag() == 0)
            parts[i]->setDbTag(channel.getDbTag());
        data(2 * i) = parts[i]->getClassTag();
        data(2 * i + 1) = parts[i]->getDbTag();
    }
    Vector step(1);
    step(0) = integrationTimeStep;
    const int sum = channel.sendID(getDbTag(), commitTag, data) + channel.sendVector(getDbTag(), commitTag, step);
    if (sum < 0) {
        std::cerr << "GroundMotion::sendSelf() - channel failed to send data\n";
        return sum;
    }
    for (MovableObject* part : parts) {
        if (part == nullptr)
            continue;
        const int result = part->sendSelf(commitTag, channel);
        if (result < 0) {
            std::cerr << "GroundMotion::sendSelf() - a series or the integrator failed to send itself\n";
            return result;
        }
    }
    return 0;
}

namespace {

// Keeps the part when its class is the stored one, else replaces it by a new
// object of the stored class; then the part reads its record.
template <class Part>
int receivePart(std::unique_ptr<Part>& part, int classTag, int dbTag, Part* (FEM_ObjectBroker::*make)(int),
                int commitTag, Channel& channel, FEM_ObjectBroker& broker)
{
    if (!part || part->getClassTag() != classTag) {
        Part* made = (broker.*make)(classTag);
        if (made == nullptr) {
            std::cerr << "GroundMotion::receiveSelf() - no object for class tag " << classTag << "\n";
            return -2;
        }
        part.reset(made);
    }
    part->setDbTag(dbTag);
    const int result = part->receiveSelf(commitTag, channel, broker);
    if (result < 0)
        std::cerr << "GroundMotion::receiveSelf() - a series or the integrator failed to receive itself\n";
    return result;
}

}  // namespace

int GroundMotion::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker)
{
    ID data;
    Vector step(1);
    int sum = channel.receiveID(getDbTag(), commitTag, data);
    if (sum >= 0 && data.size() != 8)
        sum = -1;
    if (sum >= 0)
        sum += channel.receiveVector(getDbTag(), commitTag, step);
    if (sum < 0) {
        std::cerr << "GroundMotion::receiveSelf() - channel failed to receive data\n";
        return sum;
    }
    std::unique_ptr<TimeSeries>* series[3] = {&accelSeries, &velSeries, &dispSeries};
    for (int i = 0; i < 3; ++i) {
        if (data(2 * i) == -1)
            continue;
        const int result = receivePart(*series[i], data(2 * i), data(2 * i + 1), &FEM_ObjectBroker::getNewTimeSeries,
                                       commitTag, channel, broker);
        if (result < 0)
            return result;
    }
    if (data(6) != -1) {
        const int result = receivePart(integrator, data(6), data(7), &FEM_ObjectBroker::getNewTimeSeriesIntegrator,
                                       commitTag, channel, broker);
        if (result < 0)
            return result;
    }
    integrationTimeStep = step(0);
    return 0;
}
