/*
 * Assembles the matrix and right-hand side of a linear system from a model's elements and nodal
 * groups, and carries values between equation numbers and node tags. The loops here pass the
 * integrator to each element or group, while the static and transient classes define what goes
 * into a contribution. The flag set by formTangent steers those contributions, and the stamp, flag
 * and factors recorded after a complete assembly let a later call keep the matrix. The model and
 * system must be linked first; the transfers to and from nodes use the model without checking for
 * it.
 */
#include "analysis/IncrementalIntegrator.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Group.h"
#include "analysis/ElementLoops.h"
#include "analysis/FE_Element.h"
#include "domain/Element.h"
#include "numerics/ID.h"
#include "numerics/LinearSOE.h"
#include "numerics/Vector.h"

bool IncrementalIntegrator::tangentStillFormed(int flag, bool constantInitial) const {
    // A stamp of 0 means that no tangent is on record. These comparisons come first because they
    // are cheap; the elements are walked only when all of them hold.
    if (formedStamp == 0 || theSOE->getMatrixStamp() != formedStamp || flag != formedFlag ||
        !tangentFactors().sameAs(formedFactors))
        return false;
    // The static formTangent allows this shortcut. The transient one passes false, so its elements
    // are asked even under flag 1.
    if (constantInitial && flag == 1) return true;
    FE_EleIter& elements = theModel->getFEs();
    while (FE_Element* ele = elements())
        if (!ele->hasConstantTangent()) return false;
    return true;
}

void IncrementalIntegrator::forgetTangent() {
    // Clearing the stamp alone makes tangentStillFormed answer false, and it works before a model
    // is linked. The loops below are needed as well, since otherwise the new assembly could take
    // up tangents that elements and groups have kept.
    formedStamp = 0;
    if (theModel == nullptr) return;
    FE_EleIter& elements = theModel->getFEs();
    while (FE_Element* ele = elements()) ele->forgetKeptTangent();
    DOF_GrpIter& groups = theModel->getDOFs();
    while (DOF_Group* group = groups()) group->forgetKeptTangent();
}

void IncrementalIntegrator::tangentFormed(int flag) {
    // Call this only after the last addition to the matrix: the stamp read here stands for the
    // finished tangent, and a different one later tells that something has written to the matrix
    // since.
    formedStamp = theSOE->getMatrixStamp();
    formedFlag = flag;
    formedFactors = tangentFactors();
}

int IncrementalIntegrator::formTangent(int flag) {
    // Set before anything is assembled, because formEleTangent reads it while the elements are
    // being added.
    statusFlag = flag;
    if (!linked()) {
        std::cerr << "WARNING IncrementalIntegrator::formTangent() -"
                  << " no AnalysisModel or LinearSOE have been set\n";
        return -1;
    }
    // This has to come before zeroA, which would wipe the matrix that is to be kept.
    if (tangentStillFormed(flag, true)) return 0;
    int result = 0;
    theSOE->zeroA();
    addTangentsInOrder(
        *theModel, *theSOE,
        [this](FE_Element& fe, int, AssemblyWork& work) -> const Matrix& { return fe.getTangent(this, work); },
        [&](FE_Element& fe) {
            std::cerr << "WARNING IncrementalIntegrator::formTangent -" << " failed in addA for ID " << fe.getID();
            result = -3;
        });
    // The penalty springs at nodes (an imposed random motion's) hold the
    // static system as they hold the transient one: in its stiffness here,
    // and their forces in the unbalance (formNodUnbalance).
    DOF_GrpIter& groups = theModel->getDOFs();
    // A null pointer means the group has no springs and adds nothing. A failed addition does not
    // end the loop; the remaining groups are still added and the call returns -3.
    for (DOF_Group* dof = groups(); dof != nullptr; dof = groups())
        if (const Matrix* springs = dof->penaltyStiffness();
            springs != nullptr && theSOE->addA(*springs, dof->getID(), 1.0) < 0)
            result = -3;
    // Only a complete matrix is recorded, so after a failure the next call assembles again instead
    // of keeping a partial one.
    if (result == 0) tangentFormed(flag);
    return result;
}

int IncrementalIntegrator::formUnbalance() {
    if (!linked()) {
        std::cerr << "WARNING IncrementalIntegrator::formUnbalance -"
                  << " no AnalysisModel or LinearSOE has been set\n";
        return -1;
    }
    // Both steps below add into the right-hand side, so it is cleared once, here. Calling either
    // of them alone adds on top of what the system already holds.
    theSOE->zeroB();
    // A failure here returns before the nodes are added, leaving the right-hand side incomplete.
    // It gives -1, as missing links do, while a nodal failure gives -2.
    if (formElementResidual() < 0) {
        std::cerr << "WARNING IncrementalIntegrator::formUnbalance " << " - this->formElementResidual failed\n";
        return -1;
    }
    if (formNodalUnbalance() < 0) {
        std::cerr << "WARNING IncrementalIntegrator::formUnbalance " << " - this->formNodalUnbalance failed\n";
        return -2;
    }
    return 0;
}

int IncrementalIntegrator::formElementResidual() {
    int result = 0;
    // A failed element is reported and marks the result with -2, which formUnbalance turns into
    // its own -1.
    addResidualsInOrder(
        *theModel, *theSOE,
        [this](FE_Element& fe, int, AssemblyWork& work) -> const Vector& { return fe.getResidual(this, work); },
        [&](FE_Element& fe) {
            std::cerr << "WARNING IncrementalIntegrator::formElementResidual -" << " failed in addB for ID "
                      << fe.getID();
            result = -2;
        });
    return result;
}

int IncrementalIntegrator::formNodalUnbalance() {
    int result = 0;
    // One work space serves all groups in turn, so each unbalance is added to the system before
    // the next group is asked.
    AssemblyWork& work = theModel->getAssemblyWork();
    DOF_GrpIter& groups = theModel->getDOFs();
    DOF_Group* dof;
    while ((dof = groups()) != nullptr)
        if (theSOE->addB(dof->getUnbalance(this, work), dof->getID(), 1.0) < 0) {
            std::cerr << "WARNING IncrementalIntegrator::formNodalUnbalance -" << " failed in addB for ID "
                      << dof->getID();
            result = -2;
        }
    return result;
}

int IncrementalIntegrator::getLastResponse(Vector& result, const ID& equations) {
    if (theSOE == nullptr) {
        std::cerr << "WARNING IncrementalIntegrator::getLastResponse() -"
                  << "no LineaerSOE object associated with this object\n";
        return -1;
    }
    int res = 0;
    const int n = theSOE->getNumEqn();
    const Vector& x = theSOE->getX();
    // The result needs at least as many entries as there are equation numbers. With 10 equations
    // and the numbers 4, -1 and 12, the first entry becomes x(4), the second 0, the third keeps
    // its old value, and the call returns -2.
    for (int i = 0; i < equations.size(); ++i) {
        const int loc = equations(i);
        if (loc < 0) {
            result(i) = 0.0;
        } else if (loc > n - 1) {
            std::cerr << "WARNING IncrementalIntegrator::getLastResponse() -" << "location " << loc
                      << "in ID outside bounds " << n - 1 << "\n";
            res = -2;
        } else {
            result(i) = x(loc);
        }
    }
    return res;
}

int IncrementalIntegrator::setDeltaLambda(double) {
    std::cerr << "IncrementalIntegrator::setDeltaLambda() is the responsibility of IncrementalIntegrator subclass.\n";
    return -1;
}

namespace {
// Guards the four forwarding methods below, which return -1 when there is no model and otherwise
// the model's own result.
bool haveModel(AnalysisModel* model) {
    if (model != nullptr) return true;
    std::cerr << "WARNING IncrementalIntegrator::commit() -" << "no AnalysisModel object associated with this object\n";
    return false;
}
}  // namespace

int IncrementalIntegrator::commit() { return haveModel(theModel) ? theModel->commitDomain() : -1; }

int IncrementalIntegrator::output_step() { return haveModel(theModel) ? theModel->Output_Domain_Step() : -1; }

int IncrementalIntegrator::output_iteration(int iteration) {
    return haveModel(theModel) ? theModel->Output_Domain_Iteration(iteration) : -1;
}

int IncrementalIntegrator::formElementsSharedPerNode() {
    return haveModel(theModel) ? theModel->formElementsSharedPerNode() : -1;
}

int IncrementalIntegrator::revertToStart() {
    std::cerr << "ERROR: revertToStart() method not yet implemented " << "\n"
              << " for the chosen type of integrator. " << "\n";
    return 0;
}

// ---- static ----------------------------------------------------------------

int StaticIntegrator::formEleTangent(FE_Element* theEle, AssemblyWork& work) {
    // The work space is shared, so it is zeroed before anything is added; otherwise an earlier
    // element's tangent would be carried into this one.
    theEle->zeroTangent(work);
    if (statusFlag == 0)
        theEle->addKtToTang(1.0, work);
    else if (statusFlag == 1)
        theEle->addKiToTang(1.0, work);
    return 0;
}

// Must stay in step with formEleTangent: Current and Initial say that the element's tangent is
// that one stiffness with a factor of 1.
Integrator::ElementTangent StaticIntegrator::elementTangentAlone() const {
    if (statusFlag == 0) return ElementTangent::Current;
    if (statusFlag == 1) return ElementTangent::Initial;
    return ElementTangent::Combined;
}

int StaticIntegrator::formNodTangent(DOF_Group*, AssemblyWork&) {
    // The static formTangent takes nodal stiffness straight from penaltyStiffness and asks no
    // group for a tangent, so a call that arrives here is an error.
    std::cerr << "StaticIntegrator::formNodTangent() -" << " this method should never have been called!\n";
    return -1;
}

int StaticIntegrator::formEleResidual(FE_Element* theEle, AssemblyWork& work) {
    theEle->zeroResidual(work);
    theEle->addRtoResidual(1.0, work);
    return 0;
}

int StaticIntegrator::formNodUnbalance(DOF_Group* theDof, AssemblyWork& work) {
    theDof->zeroUnbalance(work);
    theDof->addPtoUnbalance(1.0, work);
    theDof->addPenaltyForceToUnbalance(work);
    return 0;
}

int StaticIntegrator::setDeltaLambda(double) {
    // A static scheme driven through this call or newSubStep has to override it, since the base
    // versions only report and fail with -1.
    std::cerr << "StaticIntegrator::setDeltaLambda() is the responsibility of StaticIntegrator subclass.\n";
    return -1;
}

int StaticIntegrator::newSubStep(double) {
    std::cerr << "StaticIntegrator::newSubStep() is the responsibility of StaticIntegrator subclass.\n";
    return -1;
}

double StaticIntegrator::getDeltaLambda() const {
    std::cerr << "StaticIntegrator::getDeltaLambda() is the responsibility of StaticIntegrator subclass.\n";
    return 0.0;
}

// ---- transient -------------------------------------------------------------

int TransientIntegrator::formTangent(int flag) {
    statusFlag = flag;
    LinearSOE* soe = getLinearSOEptr();
    AnalysisModel* model = getAnalysisModelPtr();
    if (soe == nullptr || model == nullptr) {
        std::cerr << "WARNING TransientIntegrator::formTangent() " << "no LinearSOE or AnalysisModel has been set\n";
        return -1;
    }
    // Passing false makes every element confirm a constant tangent even under flag 1, because the
    // transient tangent can also hold damping and mass terms.
    if (tangentStillFormed(flag, false)) return 0;
    int result = 0;
    soe->zeroA();
    AssemblyWork& work = model->getAssemblyWork();
    DOF_GrpIter& groups = model->getDOFs();
    DOF_Group* dof;
    while ((dof = groups()) != nullptr) {
        // Nodes declared without a nodal mass-stiffness matrix are never asked.
        if (dof->getNodalMassStiffnessStatus() == 2) continue;
        if (soe->addA(dof->getTangent(this, work), dof->getID(), 1.0) < 0) {
            std::cerr << "TransientIntegrator::formTangent() - failed to addA:dof\n";
            result = -1;
        }
    }
    // Kept apart from the nodal result so that both loops run to their end and an element failure
    // takes precedence: if a node and an element both fail, the answer is -2, not -1.
    bool elementFailed = false;
    addTangentsInOrder(
        *model, *soe, [this](FE_Element& fe, int, AssemblyWork& w) -> const Matrix& { return fe.getTangent(this, w); },
        [&](FE_Element&) {
            std::cerr << "TransientIntegrator::formTangent() - failed to addA:ele\n";
            elementFailed = true;
        });
    if (!elementFailed && result == 0) tangentFormed(flag);
    return elementFailed ? -2 : result;
}

int TransientIntegrator::formEleResidual(FE_Element* theEle, AssemblyWork& work) {
    theEle->zeroResidual(work);
    // With inertiaApart set, the element's inertia stays out of this residual; otherwise a single
    // call adds the forces with inertia included. Making both calls would count the resisting
    // forces twice.
    if (work.inertiaApart)
        theEle->addRtoResidual(1.0, work);
    else
        theEle->addRIncInertiaToResidual(1.0, work);
    return 0;
}

int TransientIntegrator::formNodUnbalance(DOF_Group* theDof, AssemblyWork& work) {
    theDof->zeroUnbalance(work);
    theDof->addPIncInertiaToUnbalance(1.0, work);
    return 0;
}

int TransientIntegrator::formMass() {
    LinearSOE* soe = getLinearSOEptr();
    AnalysisModel* model = getAnalysisModelPtr();
    if (soe == nullptr || model == nullptr) {
        std::cerr << "WARNING TransientIntegrator::formMass() " << "no LinearSOE or AnalysisModel has been set\n";
        return -1;
    }
    int result = 0;
    // The mass takes the place of whatever tangent the system held. No new tangent is recorded
    // here, so the changed stamp makes the next formTangent assemble again. Only elements are
    // asked; the groups add nothing.
    soe->zeroA();
    AssemblyWork& work = model->getAssemblyWork();
    FE_EleIter& elements = model->getFEs();
    FE_Element* ele;
    while ((ele = elements()) != nullptr)
        if (soe->addA(ele->getMass(this, work), ele->getID(), 1.0) < 0) {
            std::cerr << "TransientIntegrator::formMass() - failed to addA:ele\n";
            result = -2;
        }
    return result;
}

void IncrementalIntegrator::toNodes(const Vector& byEquation, NodeValues& values, bool displacements) {
    values.clear();
    DOF_GrpIter& groups = getAnalysisModelPtr()->getDOFs();
    while (DOF_Group* group = groups()) {
        const int tag = group->getNodeTag();
        // Groups with a negative tag are left out, as they have no node tag to file their values
        // under.
        if (tag < 0) continue;
        const ID& id = group->getID();
        Vector node(id.size());
        // For an ID of 4, -1 and 7 with 6 equation values, only the first DOF is filled. With
        // displacements, an equation value of 0.10 and a tied offset of 0.02 give the node 0.12.
        for (int i = 0; i < id.size(); ++i)
            if (id(i) >= 0 && id(i) < byEquation.size())
                node(i) = byEquation(id(i)) + (displacements ? group->tiedOffset(i) : 0.0);
        values[tag] = node;
    }
}

namespace {

// Each DOF of the nodes `values` holds that has an equation below `count`:
// visit(group, dof, equation, the node's value), in the model's order of
// groups; a visit that answers false ends the walk (and so false).
template <class Visit>
bool eachNodeValue(AnalysisModel& model, const NodeValues& values, int count, Visit visit) {
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        const auto found = values.find(group->getNodeTag());
        // Nodes without stored values are passed over, which leaves their equations as the caller
        // had them.
        if (found == values.end()) continue;
        const ID& id = group->getID();
        const Vector& node = found->second;
        // The stored vector and the group's ID may differ in length, so only the DOFs they have in
        // common are visited.
        for (int i = 0; i < id.size() && i < node.size(); ++i)
            if (id(i) >= 0 && id(i) < count && !visit(*group, i, id(i), node(i))) return false;
    }
    return true;
}

}  // namespace

void IncrementalIntegrator::fromNodes(const NodeValues& values, Vector& byEquation) {
    eachNodeValue(*getAnalysisModelPtr(), values, byEquation.size(), [&](DOF_Group& group, int i, int e, double v) {
        // Without this test the last DOF visited would decide a shared equation. If the carrier
        // holds 0.10 and a tied DOF 0.12, the equation gets 0.10 whatever the order of the groups.
        if (!group.isTied(i)) byEquation(e) = v;
        return true;
    });
}

void IncrementalIntegrator::sumFromNodes(const NodeValues& values, Vector& byEquation) {
    eachNodeValue(*getAnalysisModelPtr(), values, byEquation.size(), [&](DOF_Group&, int, int e, double v) {
        // Tied DOFs are not skipped here, so shares of 30 and 70 put 100 into their equation. The
        // sum goes on top of what byEquation holds, so a caller that wants the nodes' sum alone
        // must zero it first.
        byEquation(e) += v;
        return true;
    });
}

bool IncrementalIntegrator::agreeAtTies(const NodeValues& values, const Vector& byEquation, bool displacements) {
    return eachNodeValue(*getAnalysisModelPtr(), values, byEquation.size(), [&](DOF_Group& group, int i, int e, double v) {
        if (!group.isTied(i)) return true;
        const double offset = displacements ? group.tiedOffset(i) : 0.0;
        // The tolerance scales with the largest of the three numbers, since the subtraction rounds
        // at their size and not at that of the difference. For 0.12, an offset of 0.02 and an
        // equation value of 0.10 it is 1.2e-13 and the check passes; with an offset of 0.03 the
        // gap of 0.01 fails.
        const double size = std::max({std::fabs(v), std::fabs(offset), std::fabs(byEquation(e))});
        // The comparison includes equality so that three zeros agree. The first disagreement ends
        // the walk with false, and values without a tied DOF give true.
        return std::fabs(v - offset - byEquation(e)) <= 1e-12 * size;
    });
}
