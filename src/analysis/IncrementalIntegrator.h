#ifndef VESK_ANALYSIS_INCREMENTALINTEGRATOR_H
#define VESK_ANALYSIS_INCREMENTALINTEGRATOR_H

#include <unordered_map>
#include <vector>

#include "analysis/Integrator.h"
#include "numerics/Vector.h"

class AnalysisModel;
class LinearSOE;

// Values of nodes by node tag, each a vector over the node's DOFs (0 at a DOF
// without an equation): what one run leaves for a later one, whose
// equations may be numbered anew (a later stage adds nodes or supports).
using NodeValues = std::unordered_map<int, Vector>;

// Links one analysis model and one system of equations and owns the assembly
// loops, the forwarding of commit and output, and the read-back of the last
// solution. The tangent flag of the last formTangent call is 0 for the
// current tangent stiffness and 1 for the initial stiffness.
class IncrementalIntegrator : public Integrator {
public:
    explicit IncrementalIntegrator(int classTag) : Integrator(classTag) {}
    ~IncrementalIntegrator() override = default;

    int getLastResponse(Vector& result, const ID& equations) override;

    virtual void setLinks(AnalysisModel& model, LinearSOE& soe) {
        theModel = &model;
        theSOE = &soe;
    }
    virtual int formTangent(int statusFlag = 0);
    virtual int formUnbalance();
    virtual int newStep(double) { return 0; }
    virtual int setDeltaLambda(double);
    virtual int update(const Vector&) { return 0; }
    virtual int updateLambda(const Vector&) { return 0; }
    virtual int updateLambdaT(const Vector&) { return 0; }
    virtual int updateDotDotLambdaT(const Vector&) { return 0; }
    virtual int commit();
    virtual int output_step();
    virtual int output_iteration(int iteration);
    virtual int formElementsSharedPerNode();
    virtual int revertToLastStep() { return 0; }
    virtual int initialize() { return 0; }
    virtual int revertToStart();
    virtual int formAdjointRHS(int) { return 0; }
    virtual int formGlobalMass() { return 0; }
    virtual int formNodalUnbalance();
    virtual int formElementResidual();

    // A vector over the equations as values of nodes, and back: fromNodes
    // sets the equations of the nodes `values` holds (of their DOFs that
    // have one) and leaves the others; an equation that tied DOFs share
    // takes the value of the DOF that carries it. Total displacements
    // (`displacements`) are given the nodes with the offsets of their tied
    // DOFs: a node's value is where it stands (its equation's value is
    // where the carrier stands).
    void toNodes(const Vector& byEquation, NodeValues& values, bool displacements = false);
    void fromNodes(const NodeValues& values, Vector& byEquation);
    // Adds the nodes' values into the equations of their DOFs: an equation
    // that tied DOFs share takes the sum of their values (the shares of a
    // force-like quantity, TiedDofs::shareAtTies).
    void sumFromNodes(const NodeValues& values, Vector& byEquation);
    // Whether the nodes' values (as toNodes gives them, `displacements` as
    // there) agree with byEquation at every tied DOF they hold, to the
    // rounding of the offsets: false for values taken while DOFs that a tie
    // joins since stood or moved apart.
    bool agreeAtTies(const NodeValues& values, const Vector& byEquation, bool displacements = false);

    // What the step's predictor took before the iterations began (the
    // increment displacement and arc-length control give the model in
    // newStep, the tangent's answer to the step's load increment): the norm
    // of the unbalance it took away, that of the increment, and the work
    // |increment . unbalance|. The relative tests measure the iterations
    // against the step with it, so that a predictor that balanced the step
    // (an elastic model) leaves them something to compare with. Zeros where
    // the first iteration solves the whole step.
    struct Prediction {
        double unbalance = 0.0, increment = 0.0, work = 0.0;
    };
    virtual Prediction stepPrediction() const { return {}; }

    LinearSOE* getLinearSOEptr() const { return theSOE; }
    AnalysisModel* getAnalysisModelPtr() const { return theModel; }
    int getTangentFlag() const { return statusFlag; }

    // The next formTangent assembles the tangent even when the one in the
    // system could be kept (a run starts with a fresh tangent, since commands
    // between runs may have changed what elements are made of).
    // The tangents the model's elements and nodes keep are formed anew too.
    virtual void forgetTangent();
    // The factors of stiffness, damping and mass in the tangent this
    // integrator forms now (the stiffness alone by default); unknown factors
    // make every tangent new.
    NodalTangentFactors tangentFactors() const override { return {0.0, 0.0, 1.0, true}; }

protected:
    bool linked() const { return theModel != nullptr && theSOE != nullptr; }
    // True when the system still holds the tangent that this integrator
    // assembled with the same flag and factors, and no contribution can have
    // changed since: nothing wrote the system's matrix, and every element
    // reports a constant tangent (or, constantInitial, the flag asks for
    // the initial stiffness). formTangent then keeps it, so that the solver
    // keeps its factors too.
    bool tangentStillFormed(int flag, bool constantInitial) const;
    // Records the tangent just assembled with the flag.
    void tangentFormed(int flag);

    int statusFlag = 0;

private:
    LinearSOE* theSOE = nullptr;
    AnalysisModel* theModel = nullptr;
    unsigned long formedStamp = 0;
    int formedFlag = 0;
    NodalTangentFactors formedFactors;
};

// How elements contribute in a static analysis driven by a load factor (the
// domain's current time).
class StaticIntegrator : public IncrementalIntegrator {
public:
    explicit StaticIntegrator(int classTag) : IncrementalIntegrator(classTag) {}
    ~StaticIntegrator() override = default;

    int formEleTangent(FE_Element* theEle, AssemblyWork& work) override;
    int formNodTangent(DOF_Group* theDof, AssemblyWork& work) override;
    int formEleResidual(FE_Element* theEle, AssemblyWork& work) override;
    int formNodUnbalance(DOF_Group* theDof, AssemblyWork& work) override;
    ElementTangent elementTangentAlone() const override;
    int setDeltaLambda(double) override;

    using IncrementalIntegrator::newStep;
    // The static predictor.
    virtual int newStep() = 0;
    virtual int newSubStep(double deltaLambda);
    virtual double getDeltaLambda() const;
};

// How elements and nodes contribute in a direct time integration, with the
// defaults of the adjoint sweep.
class TransientIntegrator : public IncrementalIntegrator {
public:
    explicit TransientIntegrator(int classTag) : IncrementalIntegrator(classTag) {}
    ~TransientIntegrator() override = default;

    int formTangent(int statusFlag = 0) override;
    int formEleResidual(FE_Element* theEle, AssemblyWork& work) override;
    int formNodUnbalance(DOF_Group* theDof, AssemblyWork& work) override;
    int initialize() override { return 0; }
    int formAdjointRHS(int) override { return 0; }

    virtual int lastStep(double) { return 0; }
    virtual int middleStep(double) { return 0; }
    virtual int firstStep(double) { return 0; }
    virtual void setTargetDOFs(const std::vector<int>& nodeTags, const std::vector<int>& dofs) {
        (void)nodeTags;
        (void)dofs;
    }
    virtual void setDRMNodes(const std::vector<int>&) {}
    virtual void setBdVector(const std::vector<double>&) {}
    virtual int formAdjointRHSLastStep(double) { return 0; }
    virtual int formAdjointRHSMiddleStep(double) { return 0; }
    virtual int formAdjointRHSFirstStep(double) { return 0; }
    virtual double getDOFLambda(DOF_Group*, int) { return 0.0; }
    virtual double getDOFLambdaDotDot(DOF_Group*, int) { return 0.0; }
    virtual int reset() { return 0; }
    virtual int formMass();
    // Transient schemes declare their factors themselves.
    NodalTangentFactors tangentFactors() const override { return nodalTangentFactors(); }
};

#endif
