#ifndef VESK_ANALYSIS_DOMAINDECOMPOSITIONANALYSIS_H
#define VESK_ANALYSIS_DOMAINDECOMPOSITIONANALYSIS_H

#include <memory>

#include "domain/RecordIO.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/StaticAnalysis.h"
#include "numerics/ID.h"
#include "numerics/MovableObject.h"
#include "numerics/Vector.h"

class DomainDecompositionAnalysis;
class DomainSolver;
class Node;

// One part of a partitioned model as its analysis sees it: the model of the
// part (a Domain), the nodes it shares with the other parts (its external
// nodes), and the solution of the shared equations that the solve of the
// whole problem hands back.
class Subdomain {
public:
    Subdomain(Domain& theDomain, const ID& externalNodes) : theDomain(&theDomain), externalNodes(externalNodes) {}

    Domain& getDomain() const { return *theDomain; }
    const ID& getExternalNodes() const { return externalNodes; }
    Node* getNode(int tag) const;
    // The analysis of the part registers itself here.
    void setDomainDecompAnalysis(DomainDecompositionAnalysis& analysis) { theAnalysis = &analysis; }
    DomainDecompositionAnalysis* getDomainDecompAnalysis() const { return theAnalysis; }
    // The increments of the part's external equations (numbered last, in
    // the analysis' order) that the whole problem's solve found.
    void setLastExternalSysResponse(const Vector& response) { externalResponse = response; }
    const Vector& getLastExternalSysResponse() const { return externalResponse; }

private:
    Domain* theDomain;
    ID externalNodes;
    DomainDecompositionAnalysis* theAnalysis = nullptr;
    Vector externalResponse;
};

// The algorithm of a subdomain: the external solution comes from the
// subdomain, the domain solver finds the internal one, and the integrator
// takes the whole solution as its update.
class DomainDecompAlgo : public SolutionAlgorithm {
public:
    static const int classTag;

    DomainDecompAlgo() : SolutionAlgorithm(classTag) {}

    void setLinks(AnalysisModel& model, IncrementalIntegrator& integrator, LinearSOE& soe, DomainSolver& solver,
                  Subdomain& subdomain);
    // 0, or -1 after a message when a link is missing or the domain solver
    // fails.
    int solveCurrentStep();

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    AnalysisModel* theModel = nullptr;
    IncrementalIntegrator* theIntegrator = nullptr;
    LinearSOE* theSOE = nullptr;
    DomainSolver* theSolver = nullptr;
    Subdomain* theSubdomain = nullptr;
};

// The analysis of one subdomain of a partitioned model: it numbers the
// subdomain's equations with those of its external nodes last and hands the
// subdomain's matrix and right-hand side, condensed onto the external
// equations, and products with that matrix to the solve of the whole
// problem; given the external solution, it finds the internal one and
// updates the subdomain.
//
// The system is sized from the equation graph, as the static and transient
// drivers size theirs. A rebuild refuses a positive definite solver for a
// Lagrange handler as they do.
class DomainDecompositionAnalysis : public Analysis, public Recorded<DomainDecompositionAnalysis, MovableObject> {
public:
    static const int classTag;

    explicit DomainDecompositionAnalysis(Subdomain& theSubdomain);
    DomainDecompositionAnalysis(int classTag, Subdomain& theSubdomain);
    DomainDecompositionAnalysis(Subdomain& theSubdomain, ConstraintHandler& handler, DOF_Numberer& numberer,
                                AnalysisModel& model, DomainDecompAlgo& algorithm,
                                IncrementalIntegrator& integrator, LinearSOE& soe, DomainSolver& solver);
    ~DomainDecompositionAnalysis() override = default;
    DomainDecompositionAnalysis(const DomainDecompositionAnalysis&) = delete;
    DomainDecompositionAnalysis& operator=(const DomainDecompositionAnalysis&) = delete;

    // Renumbers after a model change: 0, or the negative result of the
    // piece that failed.
    int domainChanged() override;
    // Deletes every piece but the domain solver. 0.
    virtual int clearAll();
    virtual int initialize() { return 0; }
    virtual bool doesIndependentAnalysis() const { return false; }
    virtual int analyze(double) { return 0; }
    virtual int getNumExternalEqn() const { return numExternalEqn; }
    virtual int getNumInternalEqn() const { return numEqn - numExternalEqn; }
    virtual int newStep(double dT);
    virtual int computeInternalResponse();
    virtual int formTangent();
    virtual int formResidual();
    virtual int formTangVectProduct(Vector& u);
    virtual const Matrix& getTangent();
    virtual const Vector& getResidual();
    virtual const Vector& getTangVectProduct();

    // The restart record: an ID of 14, the class tags of handler, numberer,
    // analysis model, algorithm, integrator, system and domain solver, then
    // their database tags; then each piece's own record in that order. The
    // pieces read are made anew and taken once the whole record was read.
    void record(RecordIO& r);

    // What a subdomain's analysis does not do: each says so and returns -1.
    virtual int setAlgorithm(EquiSolnAlgo&);
    virtual int setIntegrator(IncrementalIntegrator&);
    virtual int setAdjointIntegrator(IncrementalIntegrator&);
    virtual int setLinearSOE(LinearSOE&);
    virtual int setConvergenceTest(ConvergenceTest&);
    virtual int newForwardStep(Vector, double, int);
    virtual int newAdjointStep(Vector, double, int);
    virtual int setTargetNodeDOF(Vector, Vector);
    virtual int setDRMNode(Vector);
    virtual int setDeltaLambda(double);

    Subdomain* getSubdomainPtr() const { return theSubdomain; }
    ConstraintHandler* getConstraintHandlerPtr() const { return theHandler; }
    DOF_Numberer* getDOF_NumbererPtr() const { return theNumberer; }
    AnalysisModel* getAnalysisModelPtr() const { return theModel; }
    DomainDecompAlgo* getDomainDecompAlgoPtr() const { return theAlgorithm; }
    IncrementalIntegrator* getIncrementalIntegratorPtr() const { return theIntegrator; }
    LinearSOE* getLinSOEPtr() const { return theSOE; }
    DomainSolver* getDomainSolverPtr() const { return theSolver; }
    // How many tangents were formed since the last model change (-1: one
    // formed for a residual or product request).
    int getTangentCount() const { return tangentCount; }

private:
    void link();
    // A model change seen by a request: renumbers.
    void followDomain();

    Subdomain* theSubdomain;
    ConstraintHandler* theHandler = nullptr;
    DOF_Numberer* theNumberer = nullptr;
    AnalysisModel* theModel = nullptr;
    DomainDecompAlgo* theAlgorithm = nullptr;
    IncrementalIntegrator* theIntegrator = nullptr;
    LinearSOE* theSOE = nullptr;
    DomainSolver* theSolver = nullptr;
    std::unique_ptr<Vector> residual;
    int numEqn = 0;
    int numExternalEqn = 0;
    bool tangentFormed = false;
    int tangentCount = 0;
};

#endif
