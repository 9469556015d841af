#ifndef VESK_ANALYSIS_CONSTRAINTELEMENTHANDLERS_H
#define VESK_ANALYSIS_CONSTRAINTELEMENTHANDLERS_H

#include "analysis/ConstraintHandler.h"
#include "domain/RecordIO.h"

class SP_Constraint;
class MP_Constraint;

// What the Lagrange and penalty handlers share: no DOF leaves the equations
// (a supported or tied DOF keeps its equation), every element gets an FE
// element, and every constraint of the domain and of its load patterns an
// FE element that enforces it, scaled by one factor for all single-point
// constraints and one for all multi-point constraints. The restart record
// is the two factors.
//
// handle refuses, with a message and -1, factors the method cannot use and
// constraints that name a node (or a DOF) the model does not have; -2 when
// there is neither an element nor a constraint, or an element cannot be
// wrapped; -3 without nodes.
class ConstraintElementHandler : public Recorded<ConstraintElementHandler, ConstraintHandler> {
public:
    int handle(const ID* nodesLast = nullptr) override;
    void record(RecordIO& r);

    double getSPFactor() const { return spFactor; }
    double getMPFactor() const { return mpFactor; }

protected:
    ConstraintElementHandler(int classTag, const char* name, double spFactor, double mpFactor)
        : Recorded(classTag), name(name), spFactor(spFactor), mpFactor(mpFactor) {}

    // Whether the method can scale its constraints by f; else what a
    // factor must be ("above zero").
    virtual bool acceptsFactor(double f) const = 0;
    virtual const char* factorRule() const = 0;
    // Makes the FE element of one constraint (and the group of its extra
    // unknowns, with the next free group tag); returns the number of
    // equations added.
    virtual int addSP(Domain& theDomain, SP_Constraint& sp, int& nextGroupTag) = 0;
    virtual int addMP(Domain& theDomain, MP_Constraint& mp, int& nextGroupTag) = 0;

    const char* name;
    double spFactor;
    double mpFactor;

private:
    bool factorsAccepted(double sp, double mp, const char* operation) const;
};

// Enforces every constraint by Lagrange multipliers: each constraint adds a
// multiplier group (one unknown per constraint equation) and an FE element
// coupling the constrained DOFs with their multipliers. The system is
// indefinite: it needs the sparse solver. The multipliers a solve gives are
// the forces the constrained DOFs exert on their supports and ties, divided
// by the factor. Factors may be any finite number but zero.
class LagrangeConstraintHandler : public ConstraintElementHandler {
public:
    static const int classTag;

    LagrangeConstraintHandler(double spFactor, double mpFactor);
    bool makesIndefiniteSystem() const override { return true; }

protected:
    bool acceptsFactor(double f) const override;
    const char* factorRule() const override { return "a finite number other than zero"; }
    int addSP(Domain& theDomain, SP_Constraint& sp, int& nextGroupTag) override;
    int addMP(Domain& theDomain, MP_Constraint& mp, int& nextGroupTag) override;

private:
    template <class FE, class Constraint>
    int addWithMultipliers(Domain& theDomain, Constraint& constraint, int& nextGroupTag, double factor);
};

// Enforces every constraint by penalty stiffness: a spring of stiffness
// alpha holds each supported DOF at its value, the matrix alpha C^T C each
// tie. The constraint holds to within a force over alpha. Factors must be
// finite and above zero.
class PenaltyConstraintHandler : public ConstraintElementHandler {
public:
    static const int classTag;

    PenaltyConstraintHandler(double spFactor, double mpFactor);

protected:
    bool acceptsFactor(double f) const override;
    const char* factorRule() const override { return "a finite number above zero"; }
    int addSP(Domain& theDomain, SP_Constraint& sp, int& nextGroupTag) override;
    int addMP(Domain& theDomain, MP_Constraint& mp, int& nextGroupTag) override;
};

#endif
