#include "analysis/StaticIntegrators.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "analysis/AssemblyWork.h"
#include "domain/Element.h"
#include "domain/Domain.h"
#include "domain/DofNames.h"
#include "domain/Node.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/LinearSOE.h"

// Restart files rebuild the load-control and arc-length integrators, also as
// incremental integrators; no restart file holds a displacement control.
VESK_REGISTER_FACTORY(StaticIntegrator, LoadControl, 6,
                      []() -> StaticIntegrator* { return new LoadControl(1.0, 1, 1.0, 0.1); });
VESK_REGISTER_TAG(StaticIntegrator, DisplacementControl, 7);
VESK_REGISTER_FACTORY(StaticIntegrator, ArcLength, 5, []() -> StaticIntegrator* { return new ArcLength(1.0, 1.0); });

namespace {
const bool registeredIncremental =
    class_registry::registerFactory<IncrementalIntegrator>(
        LoadControl::classTag, "LoadControl", []() -> IncrementalIntegrator* { return new LoadControl(1.0, 1, 1.0, 1.0); }) &&
    class_registry::registerFactory<IncrementalIntegrator>(
        ArcLength::classTag, "ArcLength", []() -> IncrementalIntegrator* { return new ArcLength(1.0, 1.0); });
}  // namespace

namespace {
// The general sparse system re-forms its tangent before a second solve.
constexpr int generalSparseSystemTag = 10;
}  // namespace

// ---- load control ------------------------------------------------------------

LoadControl::LoadControl(double deltaLambda, int numIncr, double minLambda, double maxLambda)
    : Recorded(classTag), deltaLambda(deltaLambda), numIncr(numIncr), iterationsLastStep(numIncr),
      minDeltaLambda(minLambda), maxDeltaLambda(maxLambda) {
    if (numIncr == 0) {
        std::cerr << "WARNING LoadControl::LoadControl() - numIncr set to 0, 1 assumed\n";
        this->numIncr = 1.0;
        iterationsLastStep = 1.0;
    }
}

int LoadControl::newStep() {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr) {
        std::cerr << "LoadControl::newStep() - no associated AnalysisModel\n";
        return -1;
    }
    deltaLambda = deltaLambda * numIncr / iterationsLastStep;
    if (minDeltaLambda > deltaLambda)
        deltaLambda = minDeltaLambda;
    else if (deltaLambda > maxDeltaLambda)
        deltaLambda = maxDeltaLambda;
    applyLoadPredicting(model->getCurrentDomainTime() + deltaLambda);
    iterationsLastStep = 0;
    return 0;
}

int LoadControl::newSubStep(double d) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr) {
        std::cerr << "LoadControl::newSubStep() - no associated AnalysisModel\n";
        return -1;
    }
    return applyLoadPredicting(model->getCurrentDomainTime() + d);
}

int LoadControl::applyLoadPredicting(double lambda) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (stepMotion.size() != model->getNumEqn()) stepMotion = Vector(model->getNumEqn());
    stepMotion.Zero();
    driven.clear();
    drivenLoadPending = false;
    if (getLinearSOEptr() == nullptr || !model->drivesPlainDOFs()) {
        model->applyLoadDomain(lambda);
        return 0;
    }
    // What the driven DOFs (those without equation) move by from the state
    // the step starts from: the last commit, or the state a sub-step without
    // commit reached (the smaller steps a failed step's account takes one
    // after another); the nodes keep those values until the first update.
    // Measured from the commit there, a sub-step's driven DOFs would push
    // the free DOFs, already at the sub-step's start, by the whole way from
    // the commit again.
    drivenStart.clear();
    {
        DOF_GrpIter& groups = model->getDOFs();
        while (DOF_Group* group = groups()) {
            Node* node = group->getNode();
            if (node == nullptr) continue;
            const ID& id = group->getID();
            for (int d = 0; d < id.size(); ++d)
                if (id(d) < 0) drivenStart.push_back(node->getTrialDisp()(d));
        }
    }
    model->applyLoadKeepingElements(lambda);
    std::size_t at = 0;
    DOF_GrpIter& groups = model->getDOFs();
    while (DOF_Group* group = groups()) {
        Node* node = group->getNode();
        if (node == nullptr) continue;
        const ID& id = group->getID();
        for (int d = 0; d < id.size(); ++d) {
            if (id(d) >= 0) continue;
            const double value = node->getTrialDisp()(d), before = drivenStart[at++];
            if (value == before) continue;
            driven.push_back({node, group->getTag(), d, value, value - before});
            node->setTrialDisp(before, d);
        }
    }
    if (driven.empty()) return 0;
    // -K_fp du_p, element by element, with the tangent of the committed state.
    const int n = model->getNumEqn();
    if (drivenLoad.size() != n) drivenLoad = Vector(n);
    drivenLoad.Zero();
    model->prepareWorks(1);
    FE_EleIter& elements = model->getFEs();
    while (FE_Element* fe = elements()) {
        Element* element = fe->getElement();
        if (element == nullptr) continue;
        const ID& groupTags = fe->getDOFtags();
        const ID& dofs = element->getDofList();
        const ID& equations = fe->getID();
        if (elementIncrement.size() != equations.size()) elementIncrement = Vector(equations.size());
        elementIncrement.Zero();
        bool moves = false;
        for (int g = 0, p = 0; g < groupTags.size(); ++g) {
            const int count = g < dofs.size() ? dofs(g) : 0;
            for (const Driven& dof : driven)
                if (dof.group == groupTags(g) && dof.dof < count && p + dof.dof < equations.size()) {
                    elementIncrement(p + dof.dof) = dof.increment;
                    moves = true;
                }
            p += count;
        }
        if (!moves) continue;
        const Matrix& tangent = fe->getTangent(this, model->getAssemblyWork());
        if (elementForce.size() != equations.size()) elementForce = Vector(equations.size());
        elementForce.addMatrixVector(0.0, tangent, elementIncrement, 1.0);
        for (int p = 0; p < equations.size(); ++p)
            if (equations(p) >= 0 && equations(p) < n) drivenLoad(equations(p)) -= elementForce(p);
    }
    drivenLoadPending = true;
    return 0;
}

int LoadControl::formUnbalance() {
    const int result = StaticIntegrator::formUnbalance();
    if (result < 0 || !drivenLoadPending) return result;
    LinearSOE* soe = getLinearSOEptr();
    if (soe->getNumEqn() != drivenLoad.size()) return result;
    unbalance = soe->getB();
    unbalance += drivenLoad;
    return soe->setB(unbalance) < 0 ? -1 : 0;
}

void LoadControl::placeDriven() {
    for (const Driven& dof : driven) dof.node->setTrialDisp(dof.value, dof.dof);
    driven.clear();
    drivenLoadPending = false;
}

int LoadControl::revertToLastStep() {
    driven.clear();
    drivenLoadPending = false;
    return 0;
}

int LoadControl::setDeltaLambda(double newDeltaLambda) {
    deltaLambda = newDeltaLambda;
    iterationsLastStep = numIncr;
    return 0;
}

int LoadControl::update(const Vector& dU) {
    AnalysisModel* model = getAnalysisModelPtr();
    LinearSOE* soe = getLinearSOEptr();
    if (model == nullptr || soe == nullptr) {
        std::cerr << "WARNING LoadControl::update() " << "No AnalysisModel or LinearSOE has been set\n";
        return -1;
    }
    model->incrDisp(dU);
    if (stepMotion.size() == dU.size()) stepMotion += dU;
    // The first iteration's solve holds the driven DOFs' increment: they
    // take their values with it, after the free DOFs' (so that the nodes'
    // last increment holds both, for the elements that integrate it).
    if (!driven.empty()) placeDriven();
    // The algorithm says that the update of its iteration failed.
    if (model->updateDomain() < 0) return -1;
    soe->setX(dU);
    iterationsLastStep += 1;
    return 0;
}

void LoadControl::Print(std::ostream& s, int) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr) {
        s << "\t LoadControl - no associated AnalysisModel\n";
        return;
    }
    s << "\t LoadControl - currentLambda: " << model->getCurrentDomainTime() << "  deltaLambda: " << deltaLambda
      << "\n";
}

// ---- reference load ------------------------------------------------------------

int ReferenceLoadIntegrator::domainChanged() {
    // Equations numbered anew (a support freed or added, a part added or
    // taken away): the last step goes to the new equations by node (below),
    // a DOF that was held having moved by nothing; a run's start gives it
    // again by node where it comes from an earlier run.
    lastStep = Vector();
    AnalysisModel* model = getAnalysisModelPtr();
    LinearSOE* soe = getLinearSOEptr();
    if (model == nullptr || soe == nullptr) {
        std::cerr << "WARNING " << name << "::update() " << "No AnalysisModel or LinearSOE has been set\n";
        return -1;
    }
    const int n = model->getNumEqn();
    for (std::unique_ptr<Vector>* v : {&deltaUhat, &deltaUbar, &deltaU, &deltaUstep, &phat})
        if (*v == nullptr || (*v)->size() != n) v->reset(new Vector(n));

    // The unbalance of a unit increment of the load factor: the change of
    // the unbalance from the load factor reached to one more, so that what
    // the state leaves out of balance at the start (a support freed since,
    // a constant load added) is no part of the reference load.
    currentLambda = model->getCurrentDomainTime();
    model->applyLoadDomain(currentLambda);
    formUnbalance();
    const Vector start = soe->getB();
    currentLambda += 1.0;
    model->applyLoadDomain(currentLambda);
    formUnbalance();
    *phat = soe->getB();
    *phat -= start;
    currentLambda -= 1.0;
    model->setCurrentDomainTime(currentLambda);
    // Driven DOFs (moved supports, imposed motions) went to their values at
    // the load factor + 1.0, and the elements with them: both go back, so
    // that the step's tangent is that of the state it starts from.
    if (model->drivesPlainDOFs()) model->applyLoadDomain(currentLambda);

    bool nonZero = false;
    for (int i = 0; i < n && !nonZero; ++i) nonZero = (*phat)[i] != 0.0;
    if (n == 0 || !nonZero) {
        std::cerr << "WARNING " << name << "::domainChanged() - zero reference load";
        return -1;
    }
    if (!lastStepByNode.empty()) {
        lastStep = Vector(n);
        fromNodes(lastStepByNode, lastStep);
    }
    return 0;
}

int ReferenceLoadIntegrator::commit() {
    if (stepTaken && deltaUstep != nullptr) {
        lastStep = *deltaUstep;
        lastLambdaStep = stepDeltaLambda;
        toNodes(lastStep, lastStepByNode);
    }
    stepTaken = false;
    return StaticIntegrator::commit();
}

PathTravel ReferenceLoadIntegrator::travel() {
    // A run that took no step passes on the way it was given.
    if (travelGiven) return pending;
    PathTravel path;
    if (getAnalysisModelPtr() == nullptr || phat == nullptr || lastStep.size() != phat->size()) return path;
    path.lambdaStep = lastLambdaStep;
    path.step = lastStepByNode;
    toNodes(*phat, path.reference);
    return path;
}

void ReferenceLoadIntegrator::takeUpTravel(const PathTravel& path) {
    pending = path;
    travelGiven = true;
}

void ReferenceLoadIntegrator::takeUpGivenTravel() {
    if (!travelGiven) return;
    travelGiven = false;
    lastStep = Vector();
    lastStepByNode.clear();
    lastLambdaStep = 0.0;
    if (pending.known() && sameReference(pending.reference)) {
        lastStep = Vector(deltaUhat->size());
        fromNodes(pending.step, lastStep);
        lastStepByNode = pending.step;
        lastLambdaStep = pending.lambdaStep;
    }
    pending = PathTravel{};
}

bool ReferenceLoadIntegrator::sameReference(const NodeValues& reference) {
    Vector earlier(phat->size());
    fromNodes(reference, earlier);
    const double now = phat->Norm(), then = earlier.Norm();
    // The same loads again (at any scale): the two are parallel to the
    // round-off of the equilibrium they were formed at.
    return now > 0.0 && then > 0.0 && (*phat ^ earlier) >= (1.0 - 1e-6) * now * then;
}

const Vector& ReferenceLoadIntegrator::stepMotion() const {
    static const Vector none;
    return stepTaken && deltaUstep != nullptr ? *deltaUstep : none;
}

void ReferenceLoadIntegrator::takeStepAs(const Vector& motion, double lambdaStep) {
    if (deltaUstep == nullptr || motion.size() != deltaUstep->size()) return;
    *deltaUstep = motion;
    stepDeltaLambda = lambdaStep;
    currentLambda = getAnalysisModelPtr()->getCurrentDomainTime();
    stepTaken = true;
}

int ReferenceLoadIntegrator::referenceDisplacements(Vector& out) {
    if (getAnalysisModelPtr() == nullptr || getLinearSOEptr() == nullptr || deltaUhat == nullptr) return -1;
    if (formTangent(0) < 0 || solveReference("newStep") < 0) return -1;
    out = *deltaUhat;
    return 0;
}

const char* ReferenceLoadIntegrator::statement() const {
    return std::string(name) == "DisplacementControl" ? "define static integrator displacement_control"
                                                       : "define static integrator arclength_control";
}

void ReferenceLoadIntegrator::notePrediction(double dLambda) {
    prediction.unbalance = std::fabs(dLambda) * phat->Norm();
    prediction.increment = deltaU->Norm();
    prediction.work = std::fabs(dLambda * (*deltaU ^ *phat));
}

int ReferenceLoadIntegrator::solveReference(const char* operation) {
    LinearSOE* soe = getLinearSOEptr();
    soe->setB(*phat, 1.0);
    if (soe->solve() < 0) {
        // A singular system is named by the analysis, with its node and DOF.
        if (soe->getSingularEquation() < 0)
            std::cerr << "WARNING: " << statement() << ": the displacements under the reference load could not be "
                      << "solved for" << (std::string(operation) == "newStep" ? " at the step's start" : "") << "\n";
        return -1;
    }
    *deltaUhat = soe->getX();
    return 0;
}

int ReferenceLoadIntegrator::applyIncrement(const char* operation) {
    AnalysisModel* model = getAnalysisModelPtr();
    model->incrDisp(*deltaU);
    model->applyLoadDomain(currentLambda);
    if (model->updateDomain() < 0) {
        // In an iteration the algorithm says that its update failed.
        if (std::string(operation) == "newStep")
            std::cerr << "WARNING: " << statement() << ": the elements could not be updated to the step's prediction\n";
        return -1;
    }
    return 0;
}

// ---- displacement control --------------------------------------------------------

DisplacementControl::DisplacementControl(int node, int dof, double increment, int numIncr, double minIncrement,
                                         double maxIncrement)
    : ReferenceLoadIntegrator(classTag, "DisplacementControl"), controlNode(node), controlDof(dof),
      controlIncrement(increment), numIncr(numIncr), iterationsLastStep(numIncr), minIncrement(minIncrement),
      maxIncrement(maxIncrement) {
    if (numIncr == 0) {
        std::cerr << "WARNING DisplacementControl::DisplacementControl() -" << " numIncr set to 0, 1 assumed\n";
        this->numIncr = 1.0;
        iterationsLastStep = 1.0;
    }
}

int DisplacementControl::domainChanged() {
    const int res = ReferenceLoadIntegrator::domainChanged();
    if (res < 0) return res;
    Domain* theDomain = getAnalysisModelPtr()->getDomainPtr();
    if (theDomain == nullptr) {
        std::cerr << "BUG DisplacementControl::domainChanged() - no Domain associated!!";
        return -1;
    }
    Node* node = theDomain->getNode(controlNode);
    if (node == nullptr) {
        std::cerr << "WARNING: " << statement() << ": node " << controlNode
                  << ", whose DOF controls the step, does not exist: control a DOF of a node of the model\n";
        return -1;
    }
    DOF_Group* group = node->getDOF_GroupPtr();
    if (group == nullptr) {
        std::cerr << "BUG DisplacementControl::domainChanged() - no DOF_Group associated with the node!!\n";
        return -1;
    }
    const ID& id = group->getID();
    // On a node of polynomial-chaos terms the DOF's mean term is controlled.
    const int index =
        controlDof >= 0 && controlDof < node->physicalDofs() ? node->meanTermDof(controlDof) : controlDof;
    if (index < 0 || index >= id.size()) {
        std::cerr << "WARNING: " << statement() << ": node " << controlNode << " has no DOF " << controlDof + 1
                  << " to control the step with\n";
        return -1;
    }
    controlEquation = id(index);
    controlNodeDofs = node->physicalDofs();
    return 0;
}

void DisplacementControl::holdIncrement(double increment) {
    controlIncrement = minIncrement = maxIncrement = increment;
    numIncr = iterationsLastStep = 1.0;
}

namespace {
// The name of DOF `dof` (from 0) of a node of `count` DOFs.
std::string dofName(int dof, int count) {
    // A DOF beyond the node's count is named by its place in a solid's.
    if (const char* name = nodeDofName(dof, dof >= 0 && dof < 3 ? std::max(count, 3) : count)) return name;
    return "DOF " + std::to_string(dof + 1);
}
}  // namespace

bool DisplacementControl::controlDofMoves(const char*, double dUahat) const {
    const std::string name = dofName(controlDof, controlNodeDofs);
    const std::string dof = "node " + std::to_string(controlNode) + "'s " + name;
    const char* unit = name[0] == 'r' ? " rad" : name[0] == 'p' ? " Pa" : " m";
    if (controlEquation < 0) {
        std::cerr << "WARNING: " << statement() << ": " << dof
                  << ", which controls the step, is held by a support or a constraint: its displacement is not "
                     "free, and no load factor moves it. Control a DOF that is free.\n";
        return false;
    }
    double largest = 0.0;
    for (int i = 0; i < deltaUhat->size(); ++i) largest = std::max(largest, std::fabs((*deltaUhat)(i)));
    if (std::fabs(dUahat) > 1e-9 * largest) return true;
    std::cerr << "WARNING: " << statement() << ": the step cannot be taken: the loads at a load "
              << "factor of 1 move " << dof << ", which controls the step, by " << dUahat << unit
              << " in the tangent of the model as it stands, against " << largest
              << " for the largest of their displacements, so that no load factor gives it the increment asked ("
              << controlIncrement << unit
              << "). A straight member loaded along its axis does not move across it until it buckles (and a "
                 "load across it does not lengthen it): control a DOF that the loads move (the shortening of a "
                 "column under its axial load); to follow a buckling path, give the model an imperfection (a "
                 "small lateral load, or nodes a little off the straight line) and control the lateral "
                 "displacement, or use arclength_control.\n";
    return false;
}

double DisplacementControl::controlComponent(const Vector& v) const {
    // A constrained control DOF has no equation: it cannot be driven.
    if (controlEquation < 0 || controlEquation >= v.size()) return 0.0;
    return v[controlEquation];
}

int DisplacementControl::newStep() {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr || getLinearSOEptr() == nullptr || deltaUhat == nullptr) {
        std::cerr << "WARNING DisplacementControl::newStep() " << "No AnalysisModel or LinearSOE has been set\n";
        return -1;
    }
    controlIncrement = controlIncrement * numIncr / iterationsLastStep;
    if (minIncrement > controlIncrement)
        controlIncrement = minIncrement;
    else if (controlIncrement > maxIncrement)
        controlIncrement = maxIncrement;
    currentLambda = model->getCurrentDomainTime();
    // The increment asked sets the way; the way an earlier run left is the
    // path's last step until this run commits one (a file saved at a failed
    // first step keeps it).
    takeUpGivenTravel();

    if (formTangent(0) < 0 || solveReference("newStep") < 0) return -1;
    const double dUahat = controlComponent(*deltaUhat);
    if (!controlDofMoves("newStep", dUahat)) return -1;
    const double dLambda = controlIncrement / dUahat;
    stepTaken = true;
    stepDeltaLambda = dLambda;
    currentLambda += dLambda;
    deltaU->addVector(0.0, *deltaUhat, dLambda);
    *deltaUstep = *deltaU;
    notePrediction(dLambda);
    if (applyIncrement("newStep") < 0) return -1;
    iterationsLastStep = 0;
    return 0;
}

int DisplacementControl::update(const Vector& dU) {
    LinearSOE* soe = getLinearSOEptr();
    if (getAnalysisModelPtr() == nullptr || soe == nullptr || deltaUhat == nullptr) {
        std::cerr << "WARNING DisplacementControl::update() " << "No AnalysisModel or LinearSOE has been set\n";
        return -1;
    }
    *deltaUbar = dU;
    const double dUabar = controlComponent(*deltaUbar);
    if (soe->getClassTag() == generalSparseSystemTag && formTangent(0) < 0) return -1;
    if (solveReference("update") < 0) return -1;
    const double dUahat = controlComponent(*deltaUhat);
    if (!controlDofMoves("update", dUahat)) return -1;
    const double dLambda = -dUabar / dUahat;
    *deltaU = *deltaUbar;
    deltaU->addVector(1.0, *deltaUhat, dLambda);
    *deltaUstep += *deltaU;
    stepDeltaLambda += dLambda;
    currentLambda += dLambda;
    if (applyIncrement("update") < 0) return -1;
    soe->setX(*deltaU);
    iterationsLastStep += 1;
    return 0;
}

// ---- arc length -------------------------------------------------------------------

ArcLength::ArcLength(double arcLength, double alpha)
    : Recorded(classTag, "ArcLength"), arcLengthSquared(arcLength * arcLength), alphaSquared(alpha * alpha) {}

int ArcLength::newStep() {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr || getLinearSOEptr() == nullptr || deltaUhat == nullptr) {
        std::cerr << "WARNING ArcLength::newStep() " << "No AnalysisModel or LinearSOE has been set\n";
        return -1;
    }
    currentLambda = model->getCurrentDomainTime();
    takeUpGivenTravel();
    if (formTangent(0) < 0 || solveReference("newStep") < 0) return -1;
    // The direction of travel; before a committed step, and where the
    // product vanishes, the sign of the last load-factor increment.
    const bool follows = lastStep.size() == deltaUhat->size();
    const double along = follows ? (*deltaUhat ^ lastStep) : 0.0;
    const double lastLambda = follows ? lastLambdaStep : stepDeltaLambda;
    if (!follows && stepDeltaLambda == 0.0)
        std::cout << "Note: " << statement()
                  << ": the path has no earlier step to follow, so its first step goes forward, the load factor "
                     "increasing; to start the other way, give the loads the opposite sign, or take a first step "
                     "by displacement_control the way wanted (an arc-length run goes on the way it went).\n";
    stepDirection = along > 0.0 ? 1 : along < 0.0 ? -1 : lastLambda < 0.0 ? -1 : 1;
    stepTaken = true;
    const double dLambda =
        stepDirection * std::sqrt(arcLengthSquared / ((*deltaUhat ^ *deltaUhat) + alphaSquared));
    stepDeltaLambda = dLambda;
    currentLambda += dLambda;
    deltaU->addVector(0.0, *deltaUhat, dLambda);
    *deltaUstep = *deltaU;
    notePrediction(dLambda);
    return applyIncrement("newStep");
}

int ArcLength::update(const Vector& dU) {
    LinearSOE* soe = getLinearSOEptr();
    if (getAnalysisModelPtr() == nullptr || soe == nullptr || deltaUhat == nullptr) {
        std::cerr << "WARNING ArcLength::update() " << "No AnalysisModel or LinearSOE has been set\n";
        return -1;
    }
    *deltaUbar = dU;
    if (soe->getClassTag() == generalSparseSystemTag && formTangent(0) < 0) return -1;
    if (solveReference("update") < 0) return -1;

    const Vector& uhat = *deltaUhat;
    const Vector& ubar = *deltaUbar;
    const Vector& ustep = *deltaUstep;
    const double a = alphaSquared + (uhat ^ uhat);
    const double b = 2.0 * (alphaSquared * stepDeltaLambda + (uhat ^ ubar) + (ustep ^ uhat));
    const double c = 2.0 * (ustep ^ ubar) + (ubar ^ ubar);
    const double b24ac = b * b - 4.0 * a * c;
    if (b24ac < 0.0) {
        std::cerr << "WARNING: " << statement()
                  << ": the arc of this step meets the line of the iteration nowhere (the path turns in more than "
                     "one direction of instability, or the step's first load increment was too large): take a "
                     "smaller arc_length\n";
        return -1;
    }
    const double a2 = 2.0 * a;
    if (a2 == 0.0) {
        std::cerr << "WARNING: " << statement()
                  << ": the arc has no load factor to find (alpha = 0 and a reference load that moves nothing)\n";
        return -2;
    }
    const double root = std::sqrt(b24ac);
    const double dLambda1 = (root - b) / a2;
    const double dLambda2 = (-b - root) / a2;
    // Of the two points where the arc meets the iteration's line, the one
    // that goes on in the direction of travel: the step's new increment
    // farther along the last committed step's (iterations that wander in a
    // sharp turn of the path would otherwise end the step behind where it
    // started, and the next step back where it was); before a committed
    // step, the one whose increment keeps a positive projection on the
    // step so far.
    double dLambda = 0.0;
    if (lastStep.size() == ustep.size()) {
        dLambda = (uhat ^ lastStep) * (dLambda1 - dLambda2) >= 0.0 ? dLambda1 : dLambda2;
    } else {
        const double projection = dLambda1 * (uhat ^ ustep) + (ubar ^ ustep) + (ustep ^ ustep);
        dLambda = projection > 0.0 ? dLambda1 : dLambda2;
    }

    *deltaU = ubar;
    deltaU->addVector(1.0, uhat, dLambda);
    *deltaUstep += *deltaU;
    stepDeltaLambda += dLambda;
    currentLambda += dLambda;
    if (applyIncrement("update") < 0) return -1;
    soe->setX(*deltaU);
    return 0;
}

void ArcLength::Print(std::ostream& s, int) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr) {
        s << "\t ArcLength - no associated AnalysisModel\n";
        return;
    }
    s << "\t ArcLength - currentLambda: " << model->getCurrentDomainTime()
      << "  arcLength: " << std::sqrt(arcLengthSquared) << "  alpha: " << std::sqrt(alphaSquared) << "\n";
}

