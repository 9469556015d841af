#ifndef VESK_DOMAIN_PATTERNS_GROUNDMOTION_H
#define VESK_DOMAIN_PATTERNS_GROUNDMOTION_H

#include <memory>

#include "domain/RecordIO.h"
#include "numerics/MovableObject.h"
#include "numerics/Vector.h"

class TimeSeries;
class TimeSeriesIntegrator;

// The movement of the ground as series of acceleration, velocity and
// displacement. A missing velocity or displacement series is integrated from
// the one below it on first use, at integrationTimeStep, and kept.
class GroundMotion : public Recorded<GroundMotion, MovableObject> {
public:
    static const int classTag;

    // Takes ownership of every non-null argument. Note the order: displacement first.
    GroundMotion(TimeSeries* dispSeries, TimeSeries* velSeries, TimeSeries* accelSeries,
                 TimeSeriesIntegrator* integrator = nullptr, double integrationTimeStep = 0.01);
    explicit GroundMotion(int classTag = GroundMotion::classTag);
    ~GroundMotion() override;
    GroundMotion(const GroundMotion&) = delete;
    GroundMotion& operator=(const GroundMotion&) = delete;

    virtual double getDuration();
    // The time of the acceleration record's last value: the ground does not
    // accelerate after it.
    double getRecordEnd();
    // The time of the record's first sample (of the displacements where they
    // are given, else of the accelerations): 0 for records at equal steps;
    // before it the motion reads 0.
    double getRecordStart() const;
    // The step of the acceleration record: its time step when it is given at
    // equal steps (value i at time i times the step), the shortest interval
    // between its times when it is given in (time, value) pairs.
    double getRecordTimeStep();
    // Whether the acceleration record is given at equal steps.
    bool recordAtEqualSteps() const;
    // Whether the motion still moves the ground after `time`: an
    // acceleration of its record from that time on that is not 0, or, with
    // `displaced`, a displacement away from the one at that time (the
    // ground's position, which an imposed motion gives its DOF). Past the
    // record's end the ground is at rest; a record that is 0 from the time
    // on has nothing left. True where the record cannot be read so.
    bool movesAfter(double time, bool displaced);
    virtual double getPeakAccel();
    virtual double getPeakVel();
    virtual double getPeakDisp();
    virtual double getAccel(double time);
    virtual double getVel(double time);
    virtual double getDisp(double time);
    // Displacement, velocity and acceleration at the time; the vector is the
    // motion's own and is overwritten by the next call. After the last
    // sample of the displacement record: the record's last displacement,
    // at rest (velocity and acceleration 0).
    virtual const Vector& getDispVelAccel(double time);

    // Whether the record and the velocities and displacements integrated from
    // it are finite everywhere: values near the largest double overflow when
    // they are scaled or integrated. The integrals are made here when missing.
    bool isFinite();

    // The integration the motion still needs before its velocities and
    // displacements can be read: the number of series missing that it
    // integrates (0 to 2), and the values each of them takes (the duration
    // of the series it comes from over the integration step, and one more).
    int seriesToIntegrate() const;
    double valuesToIntegrate();
    double getIntegrationTimeStep() const { return integrationTimeStep; }
    // Whether the velocities and displacements are there, integrated now
    // where missing; false when an integration gives nothing.
    bool integrated() { return haveDisplacements(); }

    void setIntegrator(TimeSeriesIntegrator* integrator);
    // A new series, the integral of the given one, owned by the caller; null on failure.
    TimeSeries* integrate(TimeSeries* series, double timeStep);

    // A deep copy: its own series and integrator.
    GroundMotion* getCopy() const;

    // Record: an ID of 8, a (class tag or -1, database tag) pair for each of
    // the acceleration, velocity and displacement series and the
    // integrator; a Vector of 1, the integration step; then the record of
    // each present part in the same order. The parts are read into new ones
    // of the recorded classes, which the motion takes once the whole record
    // was read.
    void record(RecordIO& r);

private:
    // Make the velocity series by integration when missing; false when it cannot be had.
    bool haveVelocities();
    bool haveDisplacements();

    std::unique_ptr<TimeSeries> accelSeries;
    std::unique_ptr<TimeSeries> velSeries;
    std::unique_ptr<TimeSeries> dispSeries;
    std::unique_ptr<TimeSeriesIntegrator> integrator;
    Vector dispVelAccel;
    double integrationTimeStep;
};

#endif
