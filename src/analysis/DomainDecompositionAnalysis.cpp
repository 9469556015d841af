/*
 * Reduces a subdomain's equations to those of its external nodes and recovers the internal
 * response once the external one is known. domainChanged has the handler mark the external DOFs
 * and the numberer place them last, so the first numEqn - numExternalEqn equations are the
 * internal ones that the solver condenses out. formTangent and formResidual assemble through the
 * integrator and condense, the get methods hand out the condensed results, and DomainDecompAlgo
 * goes back from external to internal values. The forming methods first follow any change of the
 * domain, since it alters the equation counts and makes the formed tangent stale.
 */
#include "analysis/DomainDecompositionAnalysis.h"

#include <iostream>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Group.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/IncrementalIntegrator.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "numerics/DomainSolver.h"
#include "numerics/LinearSOE.h"

// The subdomain analysis and its algorithm, which no program reaches but
// through the broker.
VESK_REGISTER(DomainDecompAlgo, DomainDecompAlgo, 1);

const int DomainDecompositionAnalysis::classTag = 1;
namespace {
// Registered by hand because the factory needs a Subdomain to construct the analysis with. The
// variable exists so that its initializer runs at program start.
const bool registeredAnalysis = class_registry::registerFactory<DomainDecompositionAnalysis, Subdomain&>(
    DomainDecompositionAnalysis::classTag, "DomainDecompositionAnalysis",
    [](Subdomain& subdomain) -> DomainDecompositionAnalysis* { return new DomainDecompositionAnalysis(subdomain); });
}  // namespace

Node* Subdomain::getNode(int tag) const { return theDomain->getNode(tag); }

// ---- algorithm -----------------------------------------------------------------

void DomainDecompAlgo::setLinks(AnalysisModel& model, IncrementalIntegrator& integrator, LinearSOE& soe,
                                DomainSolver& solver, Subdomain& subdomain) {
    theModel = &model;
    theIntegrator = &integrator;
    theSOE = &soe;
    theSolver = &solver;
    theSubdomain = &subdomain;
}

// Expects the condensed system to have been formed and the subdomain to hold the external response
// of this step. Returns -1 if links are missing or the solver fails; in both cases the integrator
// is not updated.
int DomainDecompAlgo::solveCurrentStep() {
    if (theModel == nullptr || theIntegrator == nullptr || theSOE == nullptr || theSolver == nullptr ||
        theSubdomain == nullptr) {
        std::cerr << "DomainDecompAlgo::solveCurrentStep() " << "no links have been set\n";
        return -1;
    }
    // The external values must be set first, as the internal equations are solved for them. If
    // setting them fails, the solve is not tried.
    if (theSolver->setComputedXext(theSubdomain->getLastExternalSysResponse()) < 0 || theSolver->solveXint() < 0) {
        std::cerr << "DomainDecompAlgo::solveCurrentStep() - the domain solver could not solve the internal "
                     "equations\n";
        return -1;
    }
    theIntegrator->update(theSOE->getX());
    return 0;
}

// ---- analysis ------------------------------------------------------------------

DomainDecompositionAnalysis::DomainDecompositionAnalysis(Subdomain& subdomain)
    : Analysis(subdomain.getDomain()), Recorded(classTag), theSubdomain(&subdomain) {
    subdomain.setDomainDecompAnalysis(*this);
}

// For derived classes with a class tag of their own. Unlike the other constructors it does not
// hand the analysis to the subdomain.
DomainDecompositionAnalysis::DomainDecompositionAnalysis(int classTag, Subdomain& subdomain)
    : Analysis(subdomain.getDomain()), Recorded(classTag), theSubdomain(&subdomain) {}

// Takes all the pieces at once. They are linked before the subdomain is given the analysis, so it
// receives one that is ready for domainChanged.
DomainDecompositionAnalysis::DomainDecompositionAnalysis(Subdomain& subdomain, ConstraintHandler& handler,
                                                         DOF_Numberer& numberer, AnalysisModel& model,
                                                         DomainDecompAlgo& algorithm,
                                                         IncrementalIntegrator& integrator, LinearSOE& soe,
                                                         DomainSolver& solver)
    : Analysis(subdomain.getDomain()), Recorded(classTag), theSubdomain(&subdomain),
      theHandler(&handler), theNumberer(&numberer), theModel(&model), theAlgorithm(&algorithm),
      theIntegrator(&integrator), theSOE(&soe), theSolver(&solver) {
    link();
    subdomain.setDomainDecompAnalysis(*this);
}

// Dereferences every piece, so all seven must be set. The constructor that takes the pieces and a
// completed read of the record both end up here.
void DomainDecompositionAnalysis::link() {
    Domain& theDomain = theSubdomain->getDomain();
    theModel->setLinks(theDomain);
    theHandler->setLinks(theDomain, *theModel, *theIntegrator);
    theNumberer->setLinks(*theModel);
    theIntegrator->setLinks(*theModel, *theSOE);
    theAlgorithm->setLinks(*theModel, *theIntegrator, *theSOE, *theSolver, *theSubdomain);
}

// Deletes pieces that were handed in as references, so those must have been created with new. With
// the pointers cleared, domainChanged, newStep and computeInternalResponse answer -1 afterwards.
int DomainDecompositionAnalysis::clearAll() {
    delete theModel;
    delete theHandler;
    delete theNumberer;
    delete theIntegrator;
    delete theAlgorithm;
    delete theSOE;
    theModel = nullptr;
    theHandler = nullptr;
    theNumberer = nullptr;
    theIntegrator = nullptr;
    theAlgorithm = nullptr;
    theSOE = nullptr;
    return 0;
}

// Rebuilds everything that depends on the mesh, in an order where each step uses the one before:
// marks, equation numbers, system size, then the integrator and the algorithm. It stops at the
// first failure with a negative value that tells the stages apart, or the handler's own value when
// handle fails.
int DomainDecompositionAnalysis::domainChanged() {
    const char* who = "DomainDecompositionAnalysis::domainChanged()";
    if (theModel == nullptr || theHandler == nullptr || theNumberer == nullptr || theSOE == nullptr ||
        theIntegrator == nullptr || theAlgorithm == nullptr) {
        std::cerr << who << " - the analysis has not been given its pieces\n";
        return -1;
    }
    // Checked before anything is cleared, so a refused combination leaves the model and the
    // handler as they were.
    if (!systemSuits("DomainDecompositionAnalysis", *theHandler, *theSOE)) return -1;
    theModel->clearAll();
    theHandler->clearAll();

    // The external nodes' DOFs are numbered last; there are as many external
    // equations as the handler marks so.
    const ID& externalNodes = theSubdomain->getExternalNodes();
    const int marked = theHandler->handle(&externalNodes);
    if (marked < 0) {
        std::cerr << who << " - ConstraintHandler::handle() failed\n";
        return marked;
    }
    numExternalEqn = marked;
    // Tags of the groups to be numbered last. It starts empty and is filled one by one, as some
    // external nodes contribute no group.
    ID groupsLast(0, externalNodes.size(), 0);
    int numLast = 0;
    for (int k = 0; k < externalNodes.size(); ++k) {
        Node* node = theSubdomain->getNode(externalNodes(k));
        DOF_Group* group = node != nullptr ? node->getDOF_GroupPtr() : nullptr;
        // A group without a -3 mark, for example one whose DOFs are all fixed, has nothing to be
        // numbered last.
        if (group == nullptr || group->getID().getLocation(-3) < 0) continue;
        if (groupsLast.getLocation(group->getTag()) < 0) groupsLast[numLast++] = group->getTag();
    }
    if (theNumberer->numberDOF(groupsLast) < 0) {
        std::cerr << who << " - DOF_Numberer::numberDOF() failed\n";
        return -2;
    }
    if (theHandler->doneNumberingDOF() < 0) {
        std::cerr << who << " - ConstraintHandler::doneNumberingDOF() failed\n";
        return -2;
    }
    // The DOF graph is built from equation numbers, so the system can be sized only after
    // numbering is complete.
    if (theSOE->setSize(theModel->getDOFGraph()) < 0) {
        std::cerr << who << " - LinearSOE::setSize() failed\n";
        return -3;
    }
    // The graphs have served the numberer and the system by now. Releasing them any earlier would
    // take them away while still in use.
    theModel->releaseGraphs();
    numEqn = theSOE->getNumEqn();
    if (theIntegrator->domainChanged() < 0) {
        std::cerr << who << " - Integrator::domainChanged() failed\n";
        return -4;
    }
    if (theAlgorithm->domainChanged() < 0) {
        std::cerr << who << " - Algorithm::domainChanged() failed\n";
        return -5;
    }
    // The old tangent belongs to the old equations. Resetting the count also cancels a tangent
    // formed ahead of time, so the next formTangent really forms one.
    tangentFormed = false;
    tangentCount = 0;
    return 0;
}

void DomainDecompositionAnalysis::followDomain() {
    if (takeDomainChange()) domainChanged();
}

int DomainDecompositionAnalysis::newStep(double dT) {
    return theIntegrator != nullptr ? theIntegrator->newStep(dT) : -1;
}

int DomainDecompositionAnalysis::computeInternalResponse() {
    return theAlgorithm != nullptr ? theAlgorithm->solveCurrentStep() : -1;
}

// Forms and condenses the tangent, unless formResidual or formTangVectProduct has just done so on
// its own account. They mark this by setting tangentCount to -1: the next call here skips the work
// and raises the count to 0, and the call after that forms the tangent again.
int DomainDecompositionAnalysis::formTangent() {
    followDomain();
    int result = 0;
    if (tangentCount != -1) {
        result = theIntegrator->formTangent(0);
        if (result < 0) return result;
        // The argument is the number of internal equations: with 12 equations of which 4 are
        // external, the first 8 are condensed out and a 4 by 4 matrix remains.
        result = theSolver->condenseA(numEqn - numExternalEqn);
        if (result < 0) return result;
    }
    tangentFormed = true;
    ++tangentCount;
    return result;
}

// Condensing the right-hand side needs the condensed tangent, so one is formed first if there is
// none.
int DomainDecompositionAnalysis::formResidual() {
    followDomain();
    if (!tangentFormed) {
        if (int result = formTangent(); result < 0) return result;
        // Set after the call, because formTangent itself raises the count. The tangent just formed
        // then stands in for the one the next explicit formTangent would form.
        tangentCount = -1;
    }
    if (int result = theIntegrator->formUnbalance(); result < 0) return result;
    return theSolver->condenseRHS(numEqn - numExternalEqn, nullptr);
}

// Multiplies the condensed tangent by u, a vector over the external equations. The product stays
// in the solver until getTangVectProduct fetches it.
int DomainDecompositionAnalysis::formTangVectProduct(Vector& u) {
    followDomain();
    if (!tangentFormed) {
        if (int result = formTangent(); result < 0) return result;
        tangentCount = -1;
    }
    return theSolver->computeCondensedMatVect(numEqn - numExternalEqn, u);
}

// Forms a tangent only if there is none. The count is not set to -1 here, so a following
// formTangent forms it anew.
const Matrix& DomainDecompositionAnalysis::getTangent() {
    followDomain();
    if (!tangentFormed) formTangent();
    return theSolver->getCondensedA();
}

// Without a domain change nothing is formed here: the answer is what the last formResidual left in
// the solver. After a change that result no longer fits the equations, so the residual is formed
// again first.
const Vector& DomainDecompositionAnalysis::getResidual() {
    if (takeDomainChange()) {
        domainChanged();
        formResidual();
    }
    const Vector& rhs = theSolver->getCondensedRHS();
    // The answer is a copy kept by the analysis. Its values are overwritten by the next call, and
    // a different number of external equations replaces the vector itself, so a caller should not
    // hold the reference across a domain change.
    if (!residual || residual->size() != numExternalEqn) residual = std::make_unique<Vector>(numExternalEqn);
    if (rhs.size() == numExternalEqn) *residual = rhs;
    return *residual;
}

const Vector& DomainDecompositionAnalysis::getTangVectProduct() {
    followDomain();
    return theSolver->getCondensedMatVect();
}

namespace {
// Shared by the operations of the Analysis interface that have no meaning here: the call is
// reported, changes nothing and answers -1.
int notImplemented(const char* operation) {
    std::cerr << "DomainDecompositionAnalysis::" << operation << "() - not implemented\n";
    return -1;
}
}  // namespace

int DomainDecompositionAnalysis::setAlgorithm(EquiSolnAlgo&) { return notImplemented("setAlgorithm"); }
int DomainDecompositionAnalysis::setIntegrator(IncrementalIntegrator&) { return notImplemented("setIntegrator"); }
int DomainDecompositionAnalysis::setAdjointIntegrator(IncrementalIntegrator&) {
    return notImplemented("setAdjointIntegrator");
}
int DomainDecompositionAnalysis::setLinearSOE(LinearSOE&) { return notImplemented("setLinearSOE"); }
int DomainDecompositionAnalysis::setConvergenceTest(ConvergenceTest&) {
    return notImplemented("setConvergenceTest");
}
int DomainDecompositionAnalysis::newForwardStep(Vector, double, int) { return notImplemented("newForwardStep"); }
int DomainDecompositionAnalysis::newAdjointStep(Vector, double, int) { return notImplemented("newAdjointStep"); }
int DomainDecompositionAnalysis::setTargetNodeDOF(Vector, Vector) { return notImplemented("setTargetNodeDOF"); }
int DomainDecompositionAnalysis::setDRMNode(Vector) { return notImplemented("setDRMNode"); }
int DomainDecompositionAnalysis::setDeltaLambda(double) { return notImplemented("setDeltaLambda"); }

// ---- restart record --------------------------------------------------------------

void DomainDecompositionAnalysis::record(RecordIO& r) {
    const bool sending = r.sending();
    MovableObject* pieces[7] = {theHandler, theNumberer, theModel, theAlgorithm, theIntegrator, theSOE, theSolver};
    // Class tags take places 0 to 6 and database tags 7 to 13, so a piece's two tags stand 7
    // apart: the integrator, fourth from 0, uses tags[4] and tags[11].
    int tags[14] = {};
    for (int i = 0; i < 7 && sending; ++i) {
        if (pieces[i] == nullptr) {
            // Refused before anything is written, so a missing piece does not leave half a record
            // behind.
            r.refuse("DomainDecompositionAnalysis::sendSelf - the analysis has not been given its pieces\n");
            return;
        }
        tags[i] = pieces[i]->getClassTag();
        tags[7 + i] = pieces[i]->getDbTag();
    }
    r.failingWith(sending ? "DomainDecompositionAnalysis::sendSelf - failed to send the ID\n"
                          : "DomainDecompositionAnalysis::receiveSelf - failed to receive the ID\n")
        .ints(tags);
    r.failingWith(sending ? "DomainDecompositionAnalysis::sendSelf - a piece failed to send itself\n"
                          : "DomainDecompositionAnalysis::receiveSelf - a piece failed to receive itself\n");
    if (sending) {
        for (MovableObject* piece : pieces) r.object(*piece);
        return;
    }
    // Each piece comes from the broker, takes its database tag and reads its
    // record.
    std::unique_ptr<ConstraintHandler> handler;
    std::unique_ptr<DOF_Numberer> numberer;
    std::unique_ptr<AnalysisModel> model;
    std::unique_ptr<DomainDecompAlgo> algorithm;
    std::unique_ptr<IncrementalIntegrator> integrator;
    std::unique_ptr<LinearSOE> soe;
    std::unique_ptr<DomainSolver> solver;
    using B = FEM_ObjectBroker;
    r.part(handler, tags[0], tags[7], [](B& b, int tag) { return b.getNewConstraintHandler(tag); },
           "DomainDecompositionAnalysis::receiveSelf - failed to get the ConstraintHandler\n");
    r.part(numberer, tags[1], tags[8], [](B& b, int tag) { return b.getNewNumberer(tag); },
           "DomainDecompositionAnalysis::receiveSelf - failed to get the DOF Numberer\n");
    r.part(model, tags[2], tags[9], [](B& b, int tag) { return b.getNewAnalysisModel(tag); },
           "DomainDecompositionAnalysis::receiveSelf - failed to get the AnalysisModel\n");
    r.part(algorithm, tags[3], tags[10], [](B& b, int tag) { return b.getNewDomainDecompAlgo(tag); },
           "DomainDecompositionAnalysis::receiveSelf - failed to get the Domain Decomp Algo\n");
    r.part(integrator, tags[4], tags[11], [](B& b, int tag) { return b.getNewIncrementalIntegrator(tag); },
           "DomainDecompositionAnalysis::receiveSelf - failed to get the IncrementalIntegrator\n");
    const char* noSystem = "DomainDecompositionAnalysis::receiveSelf - failed to get the LinearSOE and the DomainSolver \n";
    // The linear system is requested with the solver's class tag as well as its own. The reader
    // passes on a single tag, so the lambda captures the other.
    const int solverTag = tags[6];
    r.part(soe, tags[5], tags[12], [solverTag](B& b, int tag) { return b.getNewLinearSOE(tag, solverTag); }, noSystem);
    r.part(solver, tags[6], tags[13], [](B& b, int) { return b.getNewDomainSolver(); }, noSystem);
    // The members are assigned only when every piece has been read; after a failure the analysis
    // keeps those it had.
    if (!r.ok()) return;
    theHandler = handler.release();
    theNumberer = numberer.release();
    theModel = model.release();
    theAlgorithm = algorithm.release();
    theIntegrator = integrator.release();
    theSOE = soe.release();
    theSolver = solver.release();
    // The pieces just read must be connected to the domain and to each other before use, as in the
    // constructor. Equation numbers are set up later by domainChanged.
    link();
}
