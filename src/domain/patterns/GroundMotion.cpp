/*
 * Holds up to three time series of one ground movement and answers for its acceleration, velocity
 * and displacement at a time, its peaks and its extent. Readings go through haveDisplacements() to
 * haveVelocities() to integrate(), so a single acceleration series is enough: what is missing is
 * integrated on demand and kept in the object. Even reading methods can therefore change the
 * object, and the first one may take much longer than the next. Combined readings share one result
 * vector, dispVelAccel. record() sends or receives the series, the integrator and the integration
 * step by the same path.
 */
#include "domain/patterns/GroundMotion.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/TimeSeries.h"
#include "domain/patterns/PathSeries.h"
#include "domain/patterns/TimeSeriesIntegrator.h"
#include "numerics/ID.h"
#include "numerics/RoundOff.h"

VESK_REGISTER(GroundMotion, GroundMotion, 4);

GroundMotion::GroundMotion(TimeSeries* dispSeries, TimeSeries* velSeries, TimeSeries* accelSeries,
                           TimeSeriesIntegrator* integrator, double integrationTimeStep)
    : Recorded(GroundMotion::classTag),
      accelSeries(accelSeries),
      velSeries(velSeries),
      dispSeries(dispSeries),
      integrator(integrator),
      dispVelAccel(3),
      integrationTimeStep(integrationTimeStep)
{
}

// Leaves the series and the integrator null, so readings give 0 until record() brings in series. A
// derived class can pass its own class tag here.
GroundMotion::GroundMotion(int classTag)
    : Recorded(classTag), dispVelAccel(3), integrationTimeStep(0.01)
{
}

GroundMotion::~GroundMotion() = default;

GroundMotion* GroundMotion::getCopy() const
{
    // Series integrated so far are members like the given ones, so they are copied too and the
    // copy need not integrate them again.
    auto* copy = new GroundMotion(dispSeries ? dispSeries->getCopy() : nullptr,
                                  velSeries ? velSeries->getCopy() : nullptr,
                                  accelSeries ? accelSeries->getCopy() : nullptr,
                                  integrator ? integrator->getCopy() : nullptr, integrationTimeStep);
    copy->setDbTag(getDbTag());
    return copy;
}

void GroundMotion::setIntegrator(TimeSeriesIntegrator* newIntegrator)
{
    // The previous integrator is deleted. Series already integrated stay as they are: the new one
    // only serves integrations still to come, and null brings the trapezoidal rule back at the
    // next integrate().
    integrator.reset(newIntegrator);
}

TimeSeries* GroundMotion::integrate(TimeSeries* series, double timeStep)
{
    // No statement gives a ground motion an integrator of its own: the
    // trapezoidal rule is the rule, and needs no word at every run.
    if (!integrator)
        integrator = std::make_unique<TrapezoidalTimeSeriesIntegrator>();
    if (series == nullptr) {
        std::cerr << "GroundMotion::integrate - no TimeSeries specified\n";
        return nullptr;
    }
    TimeSeries* integral = integrator->integrate(series, timeStep);
    if (integral == nullptr)
        std::cerr << "GroundMotion::integrate - no TimeSeriesIntegrator failed to integrate\n";
    return integral;
}

int GroundMotion::seriesToIntegrate() const
{
    // Counts down the chain from displacement: with displacements given nothing is needed, with
    // velocities one integration, with accelerations alone two. An empty motion gives 0, as there
    // is nothing to integrate from.
    if (dispSeries)
        return 0;
    if (velSeries)
        return 1;
    return accelSeries ? 2 : 0;
}

double GroundMotion::valuesToIntegrate()
{
    // The source is the series the first integration starts from. A source lasting 10 at a step of
    // 0.01 gives 10 / 0.01 + 2 = 1002 values.
    TimeSeries* source = velSeries ? velSeries.get() : accelSeries.get();
    if (dispSeries || source == nullptr)
        return 0.0;
    // An integral lasts a step longer than its source: the second one is
    // made of one value more.
    return source->getDuration() / integrationTimeStep + 2.0;
}

bool GroundMotion::haveVelocities()
{
    // Works only upwards from accelerations. A motion given by displacements alone has no velocity
    // series, so this returns false and getVel() and getPeakVel() give 0.
    if (!velSeries && accelSeries)
        velSeries.reset(integrate(accelSeries.get(), integrationTimeStep));
    return velSeries != nullptr;
}

bool GroundMotion::haveDisplacements()
{
    // Calling haveVelocities() first lets one call make both series from the accelerations. If
    // either integration fails the pointer stays null, and the next call tries again.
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

double GroundMotion::getRecordEnd()
{
    // A record at equal steps holds its value i at time i * step.
    if (auto* steps = dynamic_cast<PathSeries*>(accelSeries.get()); steps != nullptr && steps->getNumValues() > 0)
        return (steps->getNumValues() - 1) * steps->getTimeIncr(0.0);
    return getDuration();
}

double GroundMotion::getRecordStart() const
{
    if (dispSeries)
        return dispSeries->getRecordStart();
    return accelSeries ? accelSeries->getRecordStart() : 0.0;
}

double GroundMotion::getRecordTimeStep()
{
    return accelSeries ? accelSeries->getRecordStep() : 0.0;
}

bool GroundMotion::recordAtEqualSteps() const
{
    return dynamic_cast<const PathSeries*>(accelSeries.get()) != nullptr;
}

// Answers by sampling the rest of the record and stops at the first sample that shows movement.
// Cases that cannot be sampled give true, so that a motion is not taken for finished without
// evidence.
bool GroundMotion::movesAfter(double time, bool displaced)
{
    if (!accelSeries)
        return false;
    const double end = getRecordEnd();
    if (!std::isfinite(end))
        return true;
    if (!round_off::beyond(end, time))
        return false;
    const double step = getRecordTimeStep();
    // Written as !(step > 0.0) so that a step that is not a number is caught as well as 0 or a
    // negative one; each would make the sample count below meaningless.
    if (!(step > 0.0) || (displaced && !integrated()))
        return true;
    // Half the shortest interval of the record: a sample of every interval
    // between its values, past its first at or after the time.
    const double h = 0.5 * step;
    // The peaks set the scale of the tolerance, so the test does not depend on the units of the
    // record. With a peak of 0 the tolerance is 0, and the strict comparison still finds no
    // movement in a record of zeros.
    const double peakAccel = getPeakAccel(), peakDisp = displaced ? getPeakDisp() : 0.0;
    // Kept as a number, not as a reference to the vector, because the calls in the loop overwrite
    // that vector.
    const double from = displaced ? getDispVelAccel(std::max(time, 0.0))(0) : 0.0;
    // With end 10, time 9 and step 0.5, h is 0.25 and samples is 4: the loop reads 9, 9.25, 9.5,
    // 9.75 and 10. Rounding up and the min() below make the last sample fall on the end itself.
    const long samples = static_cast<long>(std::ceil((end - time) / h));
    for (long i = 0; i <= samples; ++i) {
        const double t = std::min(time + i * h, end);
        if (!displaced) {
            if (std::fabs(getAccel(t)) > 1e-12 * peakAccel)
                return true;
            continue;
        }
        const Vector& now = getDispVelAccel(t);
        if (std::fabs(now(2)) > 1e-12 * peakAccel || std::fabs(now(0) - from) > 1e-12 * peakDisp)
            return true;
    }
    return false;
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
    // Appears when velocities are first asked for here. Once the integration succeeds the series
    // is kept and the branch above answers; after a failure each call warns and tries again.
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
    // Both warned cases end here, since haveDisplacements() makes the velocities first when only
    // accelerations are given.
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
        // Read one by one, a missing series is integrated by getVel() or getDisp(), or reads 0
        // where it has no source. Once all three series exist, later calls take the shorter branch
        // above.
        dispVelAccel[2] = getAccel(time);
        dispVelAccel[1] = getVel(time);
        dispVelAccel[0] = getDisp(time);
    }
    // After the displacement record's last sample the ground stays where the
    // record left it, at rest (a record that ends away from 0 is a lasting
    // offset of the ground, not a return to 0 in one step).
    if (dispSeries) {
        const double end = dispSeries->getRecordEnd();
        if (std::isfinite(end) && round_off::beyond(time, end)) {
            dispVelAccel[0] = dispSeries->getFactor(end);
            dispVelAccel[1] = 0.0;
            dispVelAccel[2] = 0.0;
        }
    }
    return dispVelAccel;
}

void GroundMotion::record(RecordIO& r)
{
    const bool sending = r.sending();
    // The order of the parts fixes the layout of the tags: part i has its class tag at 2 * i and
    // its database tag at 2 * i + 1, so the integrator, part 3, uses 6 and 7. The loops below rely
    // on the same order.
    MovableObject* parts[4] = {accelSeries.get(), velSeries.get(), dispSeries.get(), integrator.get()};
    int tags[8];
    for (int i = 0; i < 4 && sending; ++i) {
        tags[2 * i] = -1;
        tags[2 * i + 1] = 0;
        if (parts[i] == nullptr)
            continue;
        // The tag must be set before the ID is sent, because the receiving side reads the part
        // under the tag found there. A part that already has one keeps it.
        if (parts[i]->getDbTag() == 0)
            parts[i]->setDbTag(r.channel().getDbTag());
        tags[2 * i] = parts[i]->getClassTag();
        tags[2 * i + 1] = parts[i]->getDbTag();
    }
    double step = integrationTimeStep;
    r.failingWith(sending ? "GroundMotion::sendSelf() - channel failed to send data\n"
                          : "GroundMotion::receiveSelf() - channel failed to receive data\n")
        .ints(tags)
        .doubles(Wrap::no, step);
    if (!r.ok())
        return;

    r.failingWith(sending ? "GroundMotion::sendSelf() - a series or the integrator failed to send itself\n"
                          : "GroundMotion::receiveSelf() - a series or the integrator failed to receive itself\n");
    auto notMade = [](int classTag) {
        return "GroundMotion::receiveSelf() - no object for class tag " + std::to_string(classTag) + "\n";
    };
    std::unique_ptr<TimeSeries>* held[3] = {&accelSeries, &velSeries, &dispSeries};
    // Series are received into these temporaries, so a failure halfway leaves the motion with the
    // series, integrator and step it had.
    std::unique_ptr<TimeSeries> series[3];
    auto makeSeries = [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewTimeSeries(classTag); };
    for (int i = 0; i < 3; ++i) {
        if (tags[2 * i] == -1)
            continue;
        if (sending)
            r.object(**held[i]);
        else
            r.part(series[i], tags[2 * i], tags[2 * i + 1], makeSeries, notMade(tags[2 * i]).c_str());
    }
    std::unique_ptr<TimeSeriesIntegrator> readIntegrator;
    if (tags[6] != -1) {
        if (sending)
            r.object(*integrator);
        else
            r.part(readIntegrator, tags[6], tags[7],
                   [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewTimeSeriesIntegrator(classTag); },
                   notMade(tags[6]).c_str());
    }
    // Sending ends here, as does a failed read; what follows replaces members and must run only
    // after a complete read.
    if (sending || !r.ok())
        return;
    for (int i = 0; i < 3; ++i)
        if (series[i])
            *held[i] = std::move(series[i]);
    if (readIntegrator)
        integrator = std::move(readIntegrator);
    integrationTimeStep = step;
}
