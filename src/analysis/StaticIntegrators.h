#ifndef VESK_ANALYSIS_STATICINTEGRATORS_H
#define VESK_ANALYSIS_STATICINTEGRATORS_H

#include <memory>

#include "analysis/IncrementalIntegrator.h"
#include "domain/RecordIO.h"
#include "numerics/Vector.h"

// The load factor advances by a prescribed increment, scaled by the ratio of
// the designed to the last step's number of iterations and bounded.
class LoadControl : public Recorded<LoadControl, StaticIntegrator> {
public:
    static const int classTag;
    static constexpr const char* sendFailure = "LoadControl::sendSelf() - failed to send the Vector\n";
    static constexpr const char* receiveFailure = "LoadControl::sendSelf() - failed to send the Vector\n";

    LoadControl(double deltaLambda, int numIncr, double minLambda, double maxLambda);

    // Record: a Vector of the increment, the designed and the last step's
    // iteration counts and the bounds.
    void record(RecordIO& r) {
        r.doubles(Wrap::no, deltaLambda, numIncr, iterationsLastStep, minDeltaLambda, maxDeltaLambda);
    }
    void Print(std::ostream& s, int flag = 0) override;
    int setDeltaLambda(double newDeltaLambda) override;
    int update(const Vector& deltaU) override;
    int newStep() override;
    int newSubStep(double deltaLambda) override;
    double getDeltaLambda() const override { return deltaLambda; }

private:
    double deltaLambda;
    double numIncr;
    double iterationsLastStep;
    double minDeltaLambda;
    double maxDeltaLambda;
};

// What displacement control and arc length share: the five vectors of the
// size of the system, the reference load of a unit load-factor increment and
// the displacements it produces under the current tangent.
class ReferenceLoadIntegrator : public StaticIntegrator {
public:
    int domainChanged() override;

protected:
    ReferenceLoadIntegrator(int classTag, const char* name) : StaticIntegrator(classTag), name(name) {}
    // deltaUhat = A^-1 phat with the tangent the system holds. -1 with a
    // message when the system cannot be solved.
    int solveReference(const char* operation);
    // The model's trial displacements += deltaU, loads at currentLambda, and
    // the elements updated; -1 with a message when the update fails.
    int applyIncrement(const char* operation);

    const char* name;
    std::unique_ptr<Vector> deltaUhat, deltaUbar, deltaU, deltaUstep, phat;
    double stepDeltaLambda = 0.0;
    double currentLambda = 0.0;
};

// The load factor is whatever makes one DOF of one node advance by a
// prescribed displacement in each step.
class DisplacementControl : public ReferenceLoadIntegrator {
public:
    static const int classTag;

    DisplacementControl(int node, int dof, double increment, int numIncr, double minIncrement,
                        double maxIncrement);

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
    int domainChanged() override;
    void Print(std::ostream&, int = 0) override {}
    int update(const Vector& deltaU) override;
    int newStep() override;

private:
    // deltaUhat at the control equation; 0 for a constrained control DOF.
    double controlComponent(const Vector& v) const;
    // False, after a message naming the step (newStep or update), the
    // control DOF and why, when the reference load cannot drive the control
    // DOF: it is held, or the reference displacements leave it unmoved (at
    // most 1e-9 of the largest of them, the sum of round-off).
    bool controlDofMoves(const char* step, double dUahat) const;

    int controlNode;
    int controlDof;
    double controlIncrement;
    int controlEquation = 0;
    int controlNodeDofs = 0;
    double numIncr;
    double iterationsLastStep;
    double minIncrement;
    double maxIncrement;
};

// Load factor and displacements advance together along a prescribed arc
// length, with the weight alpha on the load factor.
class ArcLength : public Recorded<ArcLength, ReferenceLoadIntegrator> {
public:
    static const int classTag;
    static constexpr const char* sendFailure = "ArcLength::sendSelf() - failed to send the data\n";
    static constexpr const char* receiveFailure = "ArcLength::sendSelf() - failed to send the data\n";

    ArcLength(double arcLength, double alpha = 1.0);

    // Record: a Vector of the squared arc length and weight, the step's and
    // the current load factor and the step direction.
    void record(RecordIO& r) {
        r.doubles(Wrap::no, arcLengthSquared, alphaSquared, stepDeltaLambda, currentLambda, stepDirection);
    }
    void Print(std::ostream& s, int flag = 0) override;
    int update(const Vector& deltaU) override;
    int newStep() override;

private:
    double arcLengthSquared;
    double alphaSquared;
    int stepDirection = 1;
};

#endif
