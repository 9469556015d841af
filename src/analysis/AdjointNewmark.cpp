/*
 * Runs each backward step in the same sequence: a step method sets the coefficients and prepares
 * the adjoint derivatives, a right-hand-side method fills adjointRHS, formAdjointRHS hands it to
 * the linear system, and an update method takes the solution. Vectors ending in T hold the step
 * being computed, the others the step computed before it, and the updates copy the first set over
 * the second. Last and middle steps solve for lambdaT; the first step solves for lambdaDotDotT
 * with the mass matrix and derives the rest. Mass, damping and stiffness copies in one sparse
 * pattern serve all these products, so domainChanged must have sized them beforehand.
 */
#include "analysis/AdjointNewmark.h"

#include <algorithm>
#include <iostream>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/ID.h"
#include "numerics/LinearSOE.h"

VESK_REGISTER(TransientIntegrator, AdjointNewmark, 18);

// Leaves gamma and beta at zero for record to fill. A step taken before that would divide by beta
// = 0 in setCoefficients.
AdjointNewmark::AdjointNewmark() : AdjointNewmark(0.0, 0.0, true) {}

AdjointNewmark::AdjointNewmark(double gamma, double beta, bool dispFlag)
    : Recorded(classTag), dispFlag(dispFlag), gamma(gamma), beta(beta) {}

// ---- sizing ------------------------------------------------------------------

int AdjointNewmark::domainChanged() {
    // Must run before any step, and again when the equations are renumbered. It returns -1 without
    // a model or system, on a graph that does not match the system, or when the vectors cannot be
    // sized.
    LinearSOE* soe = getLinearSOEptr();
    AnalysisModel* model = getAnalysisModelPtr();
    if (soe == nullptr || model == nullptr) {
        std::cerr << "WARNING AdjointNewmark::domainChanged() - no AnalysisModel or LinearSOE have been set\n";
        return -1;
    }
    const int n = soe->getX().size();
    // The numbering may have changed with the number of equations kept: the
    // pattern of the global matrices always follows the model's graph, and
    // their copies are formed again.
    if (pattern.build(model->getDOFGraph(), "AdjointNewmark") < 0 || pattern.size() != n) {
        std::cerr << "AdjointNewmark::domainChanged - the model's DOF graph does not match the system of "
                  << n << " equations\n";
        return -1;
    }
    // Each copy needs exactly this length, because multiply returns without forming a product when
    // the sizes differ. Clearing the two flags makes the next request assemble damping and
    // stiffness in the new pattern.
    const std::size_t nonzeros = static_cast<std::size_t>(pattern.valueCount());
    for (std::vector<double>* values : {&massValues, &dampValues, &stifValues}) values->assign(nonzeros, 0.0);
    dampFormed = stifFormed = false;

    // With an unchanged equation count the adjoint vectors and bdVector keep their values, so a
    // sweep in progress is not lost; only the matrix copies were reset above.
    if (sized && bdVector.size() == n) return 0;
    for (Vector* v : {&lambdaT, &lambdaDotT, &lambdaDotDotT, &lambda, &lambdaDot, &lambdaDotDot, &bdVector,
                      &adjointRHS, &work, &work2})
        *v = Vector(n);
    // A vector whose size is not n shows that its storage was not obtained. Emptying bdVector and
    // clearing sized makes the next call try again instead of taking the early return.
    if (bdVector.size() != n || adjointRHS.size() != n) {
        std::cerr << "AdjointNewmark::domainChanged - ran out of memory\n";
        bdVector = Vector();
        adjointRHS = Vector();
        sized = false;
        return -1;
    }
    sized = true;
    return 0;
}

// ---- tangent -----------------------------------------------------------------

int AdjointNewmark::formEleTangent(FE_Element* theEle, AssemblyWork& work) {
    theEle->zeroTangent(work);
    // Status 0 takes K from addKtToTang and status 1 from addKiToTang. With any other status the
    // element's tangent stays zero, without damping or mass terms.
    if (statusFlag == 0)
        theEle->addKtToTang(c1, work);
    else if (statusFlag == 1)
        theEle->addKiToTang(c1, work);
    else
        return 0;
    theEle->addCtoTang(c2, work);
    theEle->addMtoTang(c3, work);
    return 0;
}

// The nodes use the same c1, c2 and c3 as the elements, whatever the status flag.
// nodalTangentFactors reports these factors too, so a change here must be made there as well.
int AdjointNewmark::formNodTangent(DOF_Group* theDof, AssemblyWork& work) {
    theDof->zeroTangent(work);
    theDof->addKToTang(c1, work);
    theDof->addMtoTang(c3, work);
    theDof->addCtoTang(c2, work);
    return 0;
}

void AdjointNewmark::Print(std::ostream& s, int) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr) {
        s << "\t AdjointNewmark - no associated AnalysisModel\n";
        return;
    }
    s << "\t AdjointNewmark - currentTime: " << model->getCurrentDomainTime() << "  gamma: " << gamma
      << "  beta: " << beta << "\n"
      << " c1: " << c1 << " c2: " << c2 << " c3: " << c3 << "\n";
}

// ---- global matrices ---------------------------------------------------------

int AdjointNewmark::formGlobal(Kind kind, bool intoSystem) {
    static const char* const names[] = {"Mass", "Damp", "Stif"};
    const char* name = names[static_cast<int>(kind)];
    LinearSOE* soe = getLinearSOEptr();
    AnalysisModel* model = getAnalysisModelPtr();
    if (soe == nullptr || model == nullptr) {
        std::cerr << "WARNING AdjointNewmark::formGlobal" << name << "() -"
                  << " no AnalysisModel or LinearSOE have been set\n";
        return -1;
    }
    std::vector<double>& values = kind == Kind::Mass ? massValues : kind == Kind::Damp ? dampValues : stifValues;
    std::fill(values.begin(), values.end(), 0.0);
    // Cleared only when the system is the target: otherwise the matrix already held there, such as
    // a step's tangent, stays untouched while a copy is formed.
    if (intoSystem) soe->zeroA();
    int result = 0;
    AssemblyWork& work = model->getAssemblyWork();
    FE_EleIter& elements = model->getFEs();
    while (FE_Element* ele = elements()) {
        const Matrix& m = kind == Kind::Mass   ? ele->getElementMass(this, work)
                          : kind == Kind::Damp ? ele->getElementDamp(this, work)
                                               : ele->getElementStif(this, work);
        pattern.add(values.data(), m, ele->getID(), 1.0);
        if (intoSystem && soe->addA(m, ele->getID(), 1.0) < 0) {
            std::cerr << "WARNING IncrementalIntegrator::formGlobal" << name << " -"
                      << " failed in addA for ID " << ele->getID();
            // A failed addA does not stop the loop: the remaining matrices are still added and the
            // copy is completed, and -3 is returned at the end.
            result = -3;
        }
    }
    // The nodes' own mass, damping and stiffness enter the forward tangent
    // with the elements' (nodes declared without them are never asked).
    DOF_GrpIter& groups = model->getDOFs();
    while (DOF_Group* group = groups()) {
        if (group->getNodalMassStiffnessStatus() == 2) continue;
        // The group's tangent serves as scratch here: cleared, given one matrix at factor 1, then
        // read back for the pattern.
        group->zeroTangent(work);
        if (kind == Kind::Mass)
            group->addMtoTang(1.0, work);
        else if (kind == Kind::Damp)
            group->addCtoTang(1.0, work);
        else
            group->addKToTang(1.0, work);
        const Matrix& m = group->getTangent(nullptr, work);
        pattern.add(values.data(), m, group->getID(), 1.0);
        if (intoSystem && soe->addA(m, group->getID(), 1.0) < 0) {
            std::cerr << "WARNING IncrementalIntegrator::formGlobal" << name << " -"
                      << " failed in addA for ID " << group->getID();
            result = -3;
        }
    }
    return result;
}

// No flag skips this assembly, since the system's matrix has to be filled again even when the copy
// is current.
int AdjointNewmark::formGlobalMass() { return formGlobal(Kind::Mass, true); }

int AdjointNewmark::formGlobalDamp() {
    // The copy is reused for the whole sweep; reset, initialize and domainChanged drop it. With
    // intoSystem false the result is 0 or -1, so the flag stays down only when the model or system
    // is absent.
    if (dampFormed) return 0;
    const int result = formGlobal(Kind::Damp, false);
    if (result != -1) dampFormed = true;
    return result;
}

int AdjointNewmark::formGlobalStif() {
    if (stifFormed) return 0;
    const int result = formGlobal(Kind::Stif, false);
    if (result != -1) stifFormed = true;
    return result;
}

void AdjointNewmark::multiply(const std::vector<double>& values, const Vector& x, Vector& y) const {
    const int n = pattern.size();
    // On any size mismatch y is left as it was and nothing is reported.
    if (x.size() != n || y.size() != n || values.size() != static_cast<std::size_t>(pattern.valueCount())) return;
    pattern.multiply(values.data(), x.getData(), y.getData());
}

void AdjointNewmark::combination(double f, double g, const Vector& x, Vector& out) {
    // out is cleared before x is read, so the two must be different vectors, and neither may be
    // work. A zero factor skips its product: with f = 1 and g = 0 only the mass is multiplied.
    out.Zero();
    if (f != 0.0) {
        multiply(massValues, x, work);
        out.addVector(1.0, work, f);
    }
    if (g != 0.0) {
        multiply(dampValues, x, work);
        out.addVector(1.0, work, g);
    }
}

// ---- steps -------------------------------------------------------------------

void AdjointNewmark::setCoefficients(double dt) {
    // dt and beta must not be zero. The c factors build the tangent and the a factors the
    // right-hand sides; a1 to a3 depend on dt alone. For dt = 0.01, gamma = 0.5 and beta = 0.25,
    // c2 = a2 = 200, c3 = a1 = 40000 and a3 = 400.
    c1 = 1.0;
    a3 = 4.0 / dt;
    a2 = 2.0 / dt;
    a1 = 4.0 / (dt * dt);
    c2 = gamma / (beta * dt);
    c3 = 1.0 / (beta * dt * dt);
}

int AdjointNewmark::reset() {
    for (Vector* v : {&lambdaT, &lambdaDotT, &lambdaDotDotT, &lambda, &lambdaDot, &lambdaDotDot}) v->Zero();
    dampFormed = stifFormed = false;
    return 0;
}

int AdjointNewmark::initialize() {
    dampFormed = stifFormed = false;
    return 0;
}

int AdjointNewmark::lastStep(double dt) {
    // reset zeroes all six adjoint vectors and drops the damping copy, so formGlobalDamp below
    // really assembles. Because the T derivatives are then zero, updateLambdaT after this step's
    // solve starts the sweep with zero derivatives.
    reset();
    setCoefficients(dt);
    // The copies only: the tangent of this step is formed next, into the
    // system.
    formGlobal(Kind::Mass, false);
    formGlobalDamp();
    lambdaDotDot.Zero();
    lambdaDot.Zero();
    return 0;
}

int AdjointNewmark::middleStep(double dt) {
    // With a6 = 0 and a4 = a5 = 1 the formulas below reduce to lambdaDotDotT = M lambda -
    // lambdaDotDot and lambdaDotT = (a3 M + C) lambda - lambdaDot - a3 lambdaDotDot. Both read the
    // previous solve's vectors, so this must run before updateLambdaT overwrites them.
    a6 = 0.0;
    a4 = 1.0;
    a5 = 1.0;
    setCoefficients(dt);
    // lambdaDotDotT = (a4 M + a6 C) lambda - a6 lambdaDot - a4 lambdaDotDot
    combination(a4, a6, lambda, lambdaDotDotT);
    lambdaDotDotT.addVector(1.0, lambdaDot, -a6);
    lambdaDotDotT.addVector(1.0, lambdaDotDot, -a4);
    // lambdaDotT = (a3 M + a5 C) lambda - a5 lambdaDot - a3 lambdaDotDot
    combination(a3, a5, lambda, lambdaDotT);
    lambdaDotT.addVector(1.0, lambdaDot, -a5);
    lambdaDotT.addVector(1.0, lambdaDotDot, -a3);
    return 0;
}

int AdjointNewmark::firstStep(double dt) {
    a6 = 0.0;
    a4 = 1.0;
    a5 = 1.0;
    setCoefficients(dt);
    // Seeds lambdaT with the load term dt bd, replacing its old content. updateDotDotLambdaT later
    // adds the other terms to it, so bdVector must be set before this call.
    lambdaT.addVector(0.0, bdVector, dt);
    return 0;
}

int AdjointNewmark::formAdjointRHSLastStep(double dt) {
    adjointRHS.addVector(0.0, bdVector, dt);
    return 0;
}

// Call it after middleStep, which supplies lambdaDotT, lambdaDotDotT and the coefficients, and
// before updateLambdaT replaces lambda.
int AdjointNewmark::formAdjointRHSMiddleStep(double dt) {
    // a2 lambdaDotT + a1 lambdaDotDotT + (a1 M + a2 C) lambda - a2 lambdaDot
    // - a1 lambdaDotDot + dt bd
    combination(a1, a2, lambda, adjointRHS);
    adjointRHS.addVector(1.0, lambdaDotT, a2);
    adjointRHS.addVector(1.0, lambdaDotDotT, a1);
    adjointRHS.addVector(1.0, lambdaDot, -a2);
    adjointRHS.addVector(1.0, lambdaDotDot, -a1);
    adjointRHS.addVector(1.0, bdVector, dt);
    return 0;
}

// Relies on a4 and a6 from firstStep; with a4 = 1 and a6 = 0 the result is M lambda -
// lambdaDotDot. The load is absent because firstStep has put it in lambdaT.
int AdjointNewmark::formAdjointRHSFirstStep(double) {
    combination(a4, a6, lambda, adjointRHS);
    adjointRHS.addVector(1.0, lambdaDot, -a6);
    adjointRHS.addVector(1.0, lambdaDotDot, -a4);
    return 0;
}

int AdjointNewmark::formAdjointRHS(int) {
    LinearSOE* soe = getLinearSOEptr();
    // A missing system and a failed setB both end as -2.
    const int result = soe == nullptr ? -1 : soe->setB(adjointRHS, 1.0);
    if (result < 0) {
        std::cerr << "WARNING IncrementalIntegrator::formAdjointRHSLastStep - failed in setB \n";
        return -2;
    }
    return result;
}

// ---- updates -----------------------------------------------------------------

namespace {
// to(i) = from(i) over the destination's size (and the source's).
void copyInto(Vector& to, const Vector& from) {
    const int n = std::min(to.size(), from.size());
    for (int i = 0; i < n; ++i) to[i] = from[i];
}
}  // namespace

int AdjointNewmark::updateLambda(const Vector& x) {
    copyInto(lambda, x);
    return 0;
}

// x is the solution of a last or middle step. The derivatives copied here were prepared before the
// solve, by lastStep or middleStep.
int AdjointNewmark::updateLambdaT(const Vector& x) {
    copyInto(lambdaT, x);
    copyInto(lambda, lambdaT);
    copyInto(lambdaDot, lambdaDotT);
    copyInto(lambdaDotDot, lambdaDotDotT);
    return 0;
}

// x is the solution of the first step's mass solve. lambda, lambdaDot and lambdaDotDot must keep
// the previous step's values until both sums are complete, which is why the copies come last.
int AdjointNewmark::updateDotDotLambdaT(const Vector& x) {
    copyInto(lambdaDotDotT, x);
    formGlobalStif();
    // lambdaDotT = (a3 M + a5 C) lambda - C lambdaDotDotT - a5 lambdaDot - a3 lambdaDotDot
    combination(a3, a5, lambda, lambdaDotT);
    // work2 is used because combination overwrites work.
    multiply(dampValues, lambdaDotDotT, work2);
    lambdaDotT.addVector(1.0, work2, -1.0);
    lambdaDotT.addVector(1.0, lambdaDot, -a5);
    lambdaDotT.addVector(1.0, lambdaDotDot, -a3);
    // lambdaT = lambdaT - K lambdaDotDotT + (a1 M + a2 C) lambda - a2 lambdaDot - a1 lambdaDotDot
    multiply(stifValues, lambdaDotDotT, work2);
    lambdaT.addVector(1.0, work2, -1.0);
    combination(a1, a2, lambda, work2);
    lambdaT.addVector(1.0, work2, 1.0);
    lambdaT.addVector(1.0, lambdaDot, -a2);
    lambdaT.addVector(1.0, lambdaDotDot, -a1);
    copyInto(lambda, lambdaT);
    copyInto(lambdaDot, lambdaDotT);
    copyInto(lambdaDotDot, lambdaDotDotT);
    return 0;
}

int AdjointNewmark::revertToLastStep() {
    lambda = lambdaT;
    lambdaDot = lambdaDotT;
    lambdaDotDot = lambdaDotDotT;
    return 0;
}

// ---- targets and read-out ----------------------------------------------------

void AdjointNewmark::setTargetDOFs(const std::vector<int>& nodeTags, const std::vector<int>& dofs) {
    targetNodes = nodeTags;
    targetDOFs = dofs;
}

int AdjointNewmark::targetEquation(DOF_Group& group, int k) const {
    const ID& id = group.getID();
    const int d = targetDOFs[k];
    if (d < 0 || d >= id.size()) return -1;
    const int e = id(d);
    // A negative equation number, that of a constrained DOF, passes through unchanged, so callers
    // test for e >= 0 rather than compare with -1.
    return e < bdVector.size() ? e : -1;
}

void AdjointNewmark::setBdVector(const std::vector<double>& b) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr) return;
    const std::size_t m = std::min({targetNodes.size(), targetDOFs.size(), b.size()});
    DOF_GrpIter& groups = model->getDOFs();
    while (DOF_Group* group = groups()) {
        const int tag = group->getNodeTag();
        for (std::size_t k = 0; k < m; ++k) {
            if (targetNodes[k] != tag) continue;
            const int e = targetEquation(*group, static_cast<int>(k));
            // Assigned, not summed: if two targets name the same node and DOF with b = 1 and 2,
            // the equation ends with 2.
            if (e >= 0) bdVector(e) = b[k];
        }
    }
}

namespace {
double atDOF(const Vector& v, DOF_Group* group, int d) {
    if (group == nullptr) return 0.0;
    const ID& id = group->getID();
    if (d < 0 || d >= id.size()) return 0.0;
    const int e = id(d);
    return e >= 0 && e < v.size() ? v[e] : 0.0;
}
}  // namespace

double AdjointNewmark::getDOFLambda(DOF_Group* group, int d) { return atDOF(lambda, group, d); }

double AdjointNewmark::getDOFLambdaDotDot(DOF_Group* group, int d) { return atDOF(lambdaDotDot, group, d); }

// ---- restart -----------------------------------------------------------------

void AdjointNewmark::record(RecordIO& r) {
    // The step coefficients are not recorded; the next step call computes them from gamma and
    // beta. The flag travels as 1.0 or 0.0, and any value read other than exactly 1.0 gives false.
    r.doubles(Wrap::no, gamma, beta,
              RecordIO::computed([this] { return dispFlag ? 1.0 : 0.0; }, [this](double flag) { dispFlag = flag == 1.0; }));
}
