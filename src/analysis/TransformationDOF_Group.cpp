/*
 * Presents one node's equations in a reduced DOF set and carries solutions back to the node. With
 * a tie, the reduced vector holds the node's free DOFs in ascending order, then the retained DOFs,
 * and the matrix T maps it to the nodal DOFs. Supports are added first, then the equations are
 * numbered through setID, and doneID fills the retained entries and T; matrices and responses
 * depend on that order. Matrices and forces are reduced with the transpose of T, while responses
 * are gathered by equation number and expanded with T. Without a tie most work falls to the base
 * DOF_Group, leaving support values to enforceSPs.
 */
#include "analysis/TransformationDOF_Group.h"

#include <iostream>

#include "analysis/AssemblyWork.h"
#include "analysis/TransformationConstraintHandler.h"
#include "domain/Domain.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"

namespace {

// Used in the initializer lists, where a null node has to give an empty support table instead of
// being dereferenced.
int nodeDOFs(Node* node) { return node != nullptr ? node->getNumberDOF() : 0; }

}  // namespace

// The handler refuses ties whose reduced set would be empty before it makes
// a group, so the reduced set has at least one DOF here.
TransformationDOF_Group::TransformationDOF_Group(int tag, Node* node, MP_Constraint* mp,
                                                 TransformationConstraintHandler* handler)
    : DOF_Group(tag, node), mpConstraint(mp), handler(handler),
      spByDOF(static_cast<std::size_t>(nodeDOFs(node)), nullptr) {
    const int numNodalDOF = nodeDOFs(node);
    const int numRetained = mp->getRetainedDOFs().size();
    // For 6 nodal DOFs, 2 of them constrained to 3 retained DOFs, this gives 4 free entries, a
    // reduced set of 7 and a T of 6 by 7.
    numUnconstrainedNodalDOF = numNodalDOF - mp->getConstrainedDOFs().size();
    numModifiedDOF = numUnconstrainedNodalDOF + numRetained;
    modifiedID = ID(numModifiedDOF);
    // The node's own free entries start at -2, which getNumFreeDOF counts as free. The retained
    // entries start at -1 because their equations belong to the retained node; doneID copies them
    // later.
    for (int i = 0; i < numModifiedDOF; ++i) modifiedID(i) = i < numUnconstrainedNodalDOF ? -2 : -1;
    T = Matrix(numNodalDOF, numModifiedDOF);
}

// With supports alone the reduced set is the nodal set, so the equation numbers stay in the base
// ID and no T is built.
TransformationDOF_Group::TransformationDOF_Group(int tag, Node* node, TransformationConstraintHandler* handler)
    : DOF_Group(tag, node), handler(handler), numModifiedDOF(nodeDOFs(node)),
      spByDOF(static_cast<std::size_t>(nodeDOFs(node)), nullptr) {}

TransformationDOF_Group::~TransformationDOF_Group() = default;

// The storage belongs to the caller's work object and not to the group, so references returned
// from it are valid only while that object keeps their contents.
Matrix& TransformationDOF_Group::modifiedTangentIn(AssemblyWork& work) {
    return work.tangent(AssemblyWork::Kind::TransformationDOF_Group, numModifiedDOF);
}

Vector& TransformationDOF_Group::modifiedUnbalanceIn(AssemblyWork& work) {
    return work.residual(AssemblyWork::Kind::TransformationDOF_Group, numModifiedDOF);
}

// With a tie, the index is a position in the reduced set and not a nodal DOF number. An index out
// of range is reported and changes nothing.
void TransformationDOF_Group::setID(int index, int value) {
    if (mpConstraint == nullptr) {
        DOF_Group::setID(index, value);
        return;
    }
    if (index < 0 || index >= numModifiedDOF) {
        std::cerr << "WARNING TransformationDOF_Group::setID - invalid location " << index << " in ID of size "
                  << numModifiedDOF << "\n";
        return;
    }
    modifiedID(index) = value;
}

const ID& TransformationDOF_Group::getID() const {
    return mpConstraint != nullptr ? modifiedID : DOF_Group::getID();
}

// With a tie the count depends on when it is asked. With 4 free and 3 retained entries and no
// supports it is 4 before doneID, and 7 afterwards if each retained DOF has an equation.
int TransformationDOF_Group::getNumFreeDOF() const {
    if (mpConstraint == nullptr) return DOF_Group::getNumFreeDOF();
    int n = numModifiedDOF;
    for (int i = 0; i < numModifiedDOF; ++i)
        if (modifiedID(i) == -1) --n;
    return n;
}

int TransformationDOF_Group::getNumConstrainedDOF() const {
    if (mpConstraint == nullptr) return DOF_Group::getNumConstrainedDOF();
    int n = 0;
    for (int i = 0; i < numModifiedDOF; ++i)
        if (modifiedID(i) < 0) ++n;
    return n;
}

// Looks the node up through the handler's domain on each call and gives null if either link is
// missing. It reads mpConstraint unchecked, so callers must know that there is a tie.
Node* TransformationDOF_Group::retainedNode() const {
    Domain* theDomain = handler != nullptr ? handler->getDomainPtr() : nullptr;
    return theDomain != nullptr ? theDomain->getNode(mpConstraint->getNodeRetained()) : nullptr;
}

// Must run after the equations are numbered, since it copies the retained node's numbers as they
// stand. Without a tie there is nothing to complete.
int TransformationDOF_Group::doneID() {
    if (mpConstraint == nullptr) return 0;
    const ID& retainedDOFs = mpConstraint->getRetainedDOFs();
    Node* retained = retainedNode();
    DOF_Group* retainedGroup = retained != nullptr ? retained->getDOF_GroupPtr() : nullptr;
    if (retainedGroup == nullptr) {
        std::cerr << "WARNING TransformationDOF_Group::doneID() - the retained node " << mpConstraint->getNodeRetained()
                  << " of node " << getNodeTag() << " has no DOF group: its tie holds nothing\n";
        return -1;
    }
    const ID& retainedID = retainedGroup->getID();
    for (int j = 0; j < retainedDOFs.size(); ++j) {
        const int d = retainedDOFs(j);
        // A retained DOF outside the retained group's ID is treated like one without an equation.
        modifiedID(numUnconstrainedNodalDOF + j) = d >= 0 && d < retainedID.size() ? retainedID(d) : -1;
    }

    // T: a unit column per free DOF, the tie's row per constrained DOF.
    T.Zero();
    const Matrix& C = mpConstraint->getConstraint();
    const ID& constrainedDOFs = mpConstraint->getConstrainedDOFs();
    // With 3 nodal DOFs, DOF 1 constrained to one retained DOF and C = [1], row 0 gets its unit in
    // column 0, row 2 in column 1, and row 1 takes C in column 2. The free columns follow
    // ascending DOF order, as committed and addSP_Constraint also assume.
    int col = 0;
    for (int i = 0; i < T.rowCount(); ++i) {
        const int loc = constrainedDOFs.getLocation(i);
        if (loc < 0) {
            T(i, col++) = 1.0;
        } else {
            // The row of C is the DOF's position in the tie's constrained list, which need not be
            // in ascending order.
            for (int j = 0; j < retainedDOFs.size(); ++j) T(i, numUnconstrainedNodalDOF + j) = C(loc, j);
        }
    }

    // The flag becomes 0 when at least one retained DOF has no equation. Its value is then missing
    // from the solution vector and must be read from the retained node, as setResponse and
    // enforceSPs do.
    retainedDataFlag = -1;
    for (int i = numUnconstrainedNodalDOF; i < numModifiedDOF; ++i)
        if (modifiedID(i) == -1) retainedDataFlag = 0;
    return 0;
}

// Gathers the reduced vector from a global one. Entries without an equation, or beyond the
// vector's end, become 0, so callers that need a supported value must fill it in themselves.
void TransformationDOF_Group::pick(const Vector& global, Vector& reduced) const {
    for (int i = 0; i < numModifiedDOF; ++i) {
        const int e = modifiedID(i);
        reduced(i) = e >= 0 && e < global.size() ? global(e) : 0.0;
    }
}

const Matrix& TransformationDOF_Group::getTangent(Integrator* theIntegrator, AssemblyWork& work) {
    const Matrix& K = DOF_Group::getTangent(theIntegrator, work);
    if (mpConstraint == nullptr) return K;
    Matrix& modifiedTangent = modifiedTangentIn(work);
    // Forms T'KT. The leading 0.0 discards what the reused storage held before.
    modifiedTangent.addMatrixTripleProduct(0.0, T, K, 1.0);
    return modifiedTangent;
}

const Vector& TransformationDOF_Group::getUnbalance(Integrator* theIntegrator, AssemblyWork& work) {
    const Vector& R = DOF_Group::getUnbalance(theIntegrator, work);
    if (mpConstraint == nullptr) return R;
    Vector& modifiedUnbalance = modifiedUnbalanceIn(work);
    // Forms T'R, which moves the force on a constrained DOF to the retained ones. In the 3-DOF
    // example at doneID, R = (5, 7, 9) becomes (5, 9, 7).
    modifiedUnbalance.addMatrixTransposeVector(0.0, T, R, 1.0);
    return modifiedUnbalance;
}

void TransformationDOF_Group::addM_Force(const Vector& accel, double fact, AssemblyWork& work) {
    if (mpConstraint == nullptr) {
        DOF_Group::addM_Force(accel, fact, work);
        return;
    }
    // The acceleration is expanded to nodal DOFs, and the inertia force is added to the nodal
    // unbalance, which getUnbalance reduces later. The reduced unbalance storage serves as scratch
    // here, so a result still held in it is lost.
    Vector& modifiedUnbalance = modifiedUnbalanceIn(work);
    pick(accel, modifiedUnbalance);
    Vector& nodal = work.local(AssemblyWork::Kind::TransformationDOF_Group, T.rowCount());
    nodal.addMatrixVector(0.0, T, modifiedUnbalance, 1.0);
    addLocalM_Force(nodal, fact, work);
}

const Vector& TransformationDOF_Group::getTangForce(const Vector& x, double fact, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::getTangForce(x, fact, work);
    std::cerr << "TransformationDOF_Group::getTangForce() - not yet implemented\n";
    return modifiedUnbalanceIn(work);
}

const Vector& TransformationDOF_Group::getC_Force(const Vector& vel, double fact, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::getC_Force(vel, fact, work);
    std::cerr << "TransformationDOF_Group::getC_Force() - not yet implemented\n";
    return modifiedUnbalanceIn(work);
}

const Vector& TransformationDOF_Group::getM_Force(const Vector& accel, double fact, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::getM_Force(accel, fact, work);
    // The mass is built in the nodal tangent storage of work, so a tangent assembled there earlier
    // is overwritten.
    DOF_Group::zeroTangent(work);
    DOF_Group::addMtoTang(1.0, work);
    const Matrix& M = DOF_Group::getTangent(nullptr, work);
    // The acceleration needs storage of its own, because modifiedUnbalance receives the product
    // and cannot also be its operand.
    Vector& a = work.local(AssemblyWork::Kind::TransformationDOF_Group, numModifiedDOF);
    pick(accel, a);
    Matrix& modifiedTangent = modifiedTangentIn(work);
    Vector& modifiedUnbalance = modifiedUnbalanceIn(work);
    modifiedTangent.addMatrixTripleProduct(0.0, T, M, 1.0);
    modifiedUnbalance.addMatrixVector(0.0, modifiedTangent, a, 1.0);
    return modifiedUnbalance;
}

const Vector& TransformationDOF_Group::nodeResponse(Node& node, Response which) const {
    return which == Response::Disp ? node.getTrialDisp() : which == Response::Vel ? node.getTrialVel() : node.getTrialAccel();
}

const Vector& TransformationDOF_Group::committedResponse(Node& node, Response which) const {
    return which == Response::Disp ? node.getDisp() : which == Response::Vel ? node.getVel() : node.getAccel();
}

// The node's committed response in the reduced set: its free DOFs, then the
// retained node's committed values at the retained DOFs.
const Vector& TransformationDOF_Group::committed(Response which) {
    Node* node = getNode();
    if (node == nullptr) {
        std::cerr << "TransformationDOF_Group::getCommitted - no associated Node\n";
        return errorVector();
    }
    const Vector& own = committedResponse(*node, which);
    if (mpConstraint == nullptr) return own;
    // There is one buffer per response kind, so displacement, velocity and acceleration references
    // can be held together. A further call for the same kind rewrites its buffer.
    Vector& reduced = committedReduced[static_cast<int>(which)];
    if (reduced.size() != numModifiedDOF) reduced = Vector(numModifiedDOF);
    const ID& constrainedDOFs = mpConstraint->getConstrainedDOFs();
    // The index k runs on through both loops: the free DOFs fill the front and the retained values
    // follow, matching the columns of T.
    int k = 0;
    for (int i = 0; i < own.size(); ++i)
        if (constrainedDOFs.getLocation(i) < 0) reduced(k++) = own(i);
    Node* retained = retainedNode();
    const ID& retainedDOFs = mpConstraint->getRetainedDOFs();
    for (int j = 0; j < retainedDOFs.size(); ++j)
        reduced(k++) = retained != nullptr ? committedResponse(*retained, which)(retainedDOFs(j)) : 0.0;
    return reduced;
}

const Vector& TransformationDOF_Group::getCommittedDisp() { return committed(Response::Disp); }
const Vector& TransformationDOF_Group::getCommittedVel() { return committed(Response::Vel); }
const Vector& TransformationDOF_Group::getCommittedAccel() { return committed(Response::Accel); }

namespace {
// The number is a Response cast to int, so Disp has to stay 0 and Vel 1 in that enum. The same
// holds for addToNode.
void giveNode(Node& node, const Vector& v, int which) {
    if (which == 0)
        node.setTrialDisp(v);
    else if (which == 1)
        node.setTrialVel(v);
    else
        node.setTrialAccel(v);
}
void addToNode(Node& node, const Vector& v, int which) {
    if (which == 0)
        node.incrTrialDisp(v);
    else if (which == 1)
        node.incrTrialVel(v);
    else
        node.incrTrialAccel(v);
}
}  // namespace

// Sets the total trial response of a tied node. The steps must keep their order: gather, fill in
// retained values that have no equation, expand with T, then restore the supported DOFs before the
// node is written.
void TransformationDOF_Group::setResponse(const Vector& global, Response which, AssemblyWork& work) {
    Node* node = getNode();
    if (node == nullptr) {
        std::cerr << "TransformationDOF_Group::setNodeResponse: no associated Node\n";
        return;
    }
    Vector& modifiedUnbalance = modifiedUnbalanceIn(work);
    Vector& unbalance = unbalanceIn(work);
    pick(global, modifiedUnbalance);
    // Retained DOFs without an equation (supported at the retained node)
    // give what the retained node holds.
    if (retainedDataFlag == 0) {
        if (Node* retained = retainedNode()) {
            const Vector& r = nodeResponse(*retained, which);
            const ID& retainedDOFs = mpConstraint->getRetainedDOFs();
            for (int i = numUnconstrainedNodalDOF; i < numModifiedDOF; ++i)
                if (modifiedID(i) < 0) modifiedUnbalance(i) = r(retainedDOFs(i - numUnconstrainedNodalDOF));
        }
    }
    unbalance.addMatrixVector(0.0, T, modifiedUnbalance, 1.0);
    const Vector& current = nodeResponse(*node, which);
    // A supported DOF has no equation, so the expansion gives 0 for it. Writing that would wipe
    // out the value enforceSPs imposed, so the node's current value is put back.
    for (std::size_t d = 0; d < spByDOF.size(); ++d)
        if (spByDOF[d] != nullptr) unbalance(static_cast<int>(d)) = current(static_cast<int>(d));
    giveNode(*node, unbalance, static_cast<int>(which));
}

// Unlike setResponse, this does not read the retained node: a retained DOF without an equation
// contributes a zero increment, and its displacement reaches the tied DOFs through enforceSPs.
void TransformationDOF_Group::incrResponse(const Vector& global, Response which, AssemblyWork& work) {
    Node* node = getNode();
    if (node == nullptr) {
        std::cerr << "TransformationDOF_Group::incrNodeResponse: no associated Node\n";
        return;
    }
    Vector& modifiedUnbalance = modifiedUnbalanceIn(work);
    Vector& unbalance = unbalanceIn(work);
    pick(global, modifiedUnbalance);
    unbalance.addMatrixVector(0.0, T, modifiedUnbalance, 1.0);
    // The increment of a supported DOF is held at zero so that the node keeps its imposed value.
    for (std::size_t d = 0; d < spByDOF.size(); ++d)
        if (spByDOF[d] != nullptr) unbalance(static_cast<int>(d)) = 0.0;
    addToNode(*node, unbalance, static_cast<int>(which));
}

// The setters and incrementers below share one pattern: without a tie the base class writes the
// node, and with one the values have to pass through T.
void TransformationDOF_Group::setNodeDisp(const Vector& u, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::setNodeDisp(u, work);
    setResponse(u, Response::Disp, work);
}
void TransformationDOF_Group::setNodeVel(const Vector& udot, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::setNodeVel(udot, work);
    setResponse(udot, Response::Vel, work);
}
void TransformationDOF_Group::setNodeAccel(const Vector& udotdot, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::setNodeAccel(udotdot, work);
    setResponse(udotdot, Response::Accel, work);
}
void TransformationDOF_Group::incrNodeDisp(const Vector& u, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::incrNodeDisp(u, work);
    incrResponse(u, Response::Disp, work);
}
void TransformationDOF_Group::incrNodeVel(const Vector& udot, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::incrNodeVel(udot, work);
    incrResponse(udot, Response::Vel, work);
}
void TransformationDOF_Group::incrNodeAccel(const Vector& udotdot, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::incrNodeAccel(udotdot, work);
    incrResponse(udotdot, Response::Accel, work);
}

void TransformationDOF_Group::setEigenvector(int mode, const Vector& eigenvector, AssemblyWork& work) {
    if (mpConstraint == nullptr) return DOF_Group::setEigenvector(mode, eigenvector, work);
    Node* node = getNode();
    if (node == nullptr) {
        std::cerr << "TransformationDOF_Group::setEigenvector: no associated Node\n";
        return;
    }
    Vector& modifiedUnbalance = modifiedUnbalanceIn(work);
    Vector& unbalance = unbalanceIn(work);
    // Supported retained DOFs stay at the 0 that pick gives them, since a mode shape does not
    // include imposed displacements.
    pick(eigenvector, modifiedUnbalance);
    unbalance.addMatrixVector(0.0, T, modifiedUnbalance, 1.0);
    node->setEigenvector(mode, unbalance);
}

// Must run before numbering, so that the -1 keeps the DOF from getting an equation. A DOF out of
// range is ignored and still returns 0.
int TransformationDOF_Group::addSP_Constraint(SP_Constraint& sp) {
    const int d = sp.getDOF_Number();
    if (d < 0 || d >= static_cast<int>(spByDOF.size())) return 0;
    // The pointer is kept and not the value, so enforceSPs reads the value current at each call.
    // The constraint must outlive its use here, and a second support on the same DOF replaces the
    // first.
    spByDOF[static_cast<std::size_t>(d)] = &sp;
    if (mpConstraint == nullptr) {
        setID(d, -1);
        return 0;
    }
    // The entry of a free DOF: the free DOFs below it come first.
    const ID& constrainedDOFs = mpConstraint->getConstrainedDOFs();
    // With 3 nodal DOFs and DOF 1 constrained, a support on DOF 2 counts only DOF 0 and marks
    // entry 1. The DOF must not be constrained itself, or another DOF's entry would be marked; the
    // handler refuses that case.
    int count = 0;
    for (int i = 0; i < d; ++i)
        if (constrainedDOFs.getLocation(i) < 0) ++count;
    setID(count, -1);
    return 0;
}

// The pass argument is not used, so both passes of the handler do the same work. Only
// displacements are imposed, not velocities or accelerations.
int TransformationDOF_Group::enforceSPs(int, AssemblyWork& work) {
    Node* node = getNode();
    if (node == nullptr) return 0;
    for (std::size_t d = 0; d < spByDOF.size(); ++d)
        if (spByDOF[d] != nullptr) node->setTrialDisp(spByDOF[d]->getValue(), static_cast<int>(d));
    // When each retained DOF has an equation, the constrained DOFs already follow the solution
    // through setResponse and incrResponse.
    if (mpConstraint == nullptr || retainedDataFlag != 0) return 0;
    Node* retained = retainedNode();
    if (retained == nullptr) return 0;
    // The constrained DOFs from every retained value, the supported ones
    // just imposed included: a constrained DOF tied to a free retained DOF
    // keeps following it.
    Vector& modifiedUnbalance = modifiedUnbalanceIn(work);
    Vector& unbalance = unbalanceIn(work);
    // The free entries stay at zero because only the constrained rows of the product are used. In
    // the 3-DOF example, a retained value of 0.01 gives (0, 0, 0.01) here and (0, 0.01, 0) after
    // T.
    modifiedUnbalance.Zero();
    const Vector& r = retained->getTrialDisp();
    const ID& retainedDOFs = mpConstraint->getRetainedDOFs();
    for (int i = numUnconstrainedNodalDOF; i < numModifiedDOF; ++i)
        modifiedUnbalance(i) = r(retainedDOFs(i - numUnconstrainedNodalDOF));
    unbalance.addMatrixVector(0.0, T, modifiedUnbalance, 1.0);
    const ID& constrainedDOFs = mpConstraint->getConstrainedDOFs();
    // Only the constrained DOFs are written back. The free rows hold zeros, which would erase the
    // node's own displacements.
    for (int k = 0; k < constrainedDOFs.size(); ++k)
        node->setTrialDisp(unbalance(constrainedDOFs(k)), constrainedDOFs(k));
    return 0;
}
