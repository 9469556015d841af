#include "domain/patterns/GroundMotion.h"

#include <iostream>

#include "domain/RestartPending.h"
#include "domain/patterns/TimeSeries.h"
#include "domain/patterns/TimeSeriesIntegrator.h"

GroundMotion::GroundMotion(TimeSeries* dispSeries, TimeSeries* velSeries, TimeSeries* accelSeries,
                           TimeSeriesIntegrator* integrator, double integrationTimeStep)
    : MovableObject(classTagGroundMotion),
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

int GroundMotion::sendSelf(int, Channel&)
{
    return restartRecordPending("GroundMotion");
}

int GroundMotion::receiveSelf(int, Channel&, FEM_ObjectBroker&)
{
    return restartRecordPending("GroundMotion");
}
