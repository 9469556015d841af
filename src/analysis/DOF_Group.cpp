/*
 * Ties the DOFs of one node to global equation numbers and carries data both ways between node and
 * system. Towards the system, getTangent and getUnbalance hand the group to the integrator to be
 * formed, and the zero and add methods build up the node's matrices and loads in storage taken
 * from AssemblyWork, or in a tangent the group keeps itself. Back from the system, the set and
 * incr methods pick the group's entries out of a solution vector and pass them to the node as
 * trial response. A negative equation number marks a DOF without an equation, which reads as zero
 * or keeps its present value. The response methods use the unbalance vector as scratch, so an
 * unbalance still needed must be consumed before they run with the same work.
 */
#include "analysis/DOF_Group.h"

#include <cstdlib>
#include <iostream>

#include "analysis/AssemblyWork.h"
#include "analysis/Integrator.h"
#include "domain/Node.h"

namespace {

// Being noreturn, this lets callers use what they have just checked, and keeps the error cases of
// the switch in getTangent from falling into one another. std::exit does not unwind the stack, so
// local objects of the callers are not destroyed.
[[noreturn]] void fatal() { std::exit(-1); }

}  // namespace

// A null node gives numDOF 0 and so ends in the same exit as a node without DOFs.
DOF_Group::DOF_Group(int tag, Node* node)
    : TaggedObject(tag), myNode(node), numDOF(node != nullptr ? node->getNumberDOF() : 0) {
    if (numDOF < 1) {
        std::cerr << "DOF_Group::DOF_Group(Node *) " << " node must have at least 1 dof ";
        fatal();
    }
    // Reached only with a node, since a null one has already ended the program above.
    madeForNodeTag = node->getTag();
    // The initial -2 is negative, so pickLocal reads zero for a DOF until setID gives it an
    // equation, while getNumFreeDOF already counts it as free.
    equationNumbers = ID(numDOF, numDOF, -2);
    ++alive;
}

// A group without a node: getNodeTag gives -1, the node-based add methods only warn, and the incr
// methods and setEigenvector end the program.
DOF_Group::DOF_Group(int tag, int ndof) : TaggedObject(tag), myNode(nullptr), numDOF(ndof) {
    if (numDOF < 1) {
        std::cerr << "DOF_Group::DOF_Group(int, int ndof) " << ndof << " ndof specified, there must be at least 1\n";
        fatal();
    }
    equationNumbers = ID(numDOF, numDOF, -2);
    ++alive;
}

DOF_Group::~DOF_Group() {
    // The node's pointer is cleared only while it still names this group; if another group has
    // since been attached to the node, that link must survive this destructor.
    if (myNode != nullptr && myNode->getDOF_GroupPtr() == this) myNode->setDOF_GroupPtr(nullptr);
    delete ownTangent;
    --alive;
}

// Every write and read of the tangent goes through here, so once ownTangent exists all forming
// lands in it and the work's matrix is no longer used for this group.
Matrix& DOF_Group::tangentIn(AssemblyWork& work) {
    return ownTangent != nullptr ? *ownTangent : work.tangent(AssemblyWork::Kind::DOF_Group, numDOF);
}

// The request names only the kind and the size, not the group, so the contents should be taken as
// valid only until the work is next used for a DOF group.
Vector& DOF_Group::unbalanceIn(AssemblyWork& work) { return work.residual(AssemblyWork::Kind::DOF_Group, numDOF); }

// Tangents and unbalances formed in an assembling thread's work are not the
// group's own: only kept tangents are compared.
bool DOF_Group::operator==(const DOF_Group& other) const {
    if (ownTangent != nullptr && other.ownTangent != nullptr && !(*ownTangent == *other.ownTangent)) return false;
    if (myNode != nullptr && other.myNode != nullptr && !(*myNode == *other.myNode)) return false;
    return equationNumbers == other.equationNumbers && numDOF == other.numDOF;
}

// An index out of range leaves the numbers as they were and only warns.
void DOF_Group::setID(int index, int value) {
    if (index < 0 || index >= numDOF) {
        std::cerr << "WARNING DOF_Group::setID - invalid location " << index << " in ID of size " << numDOF << "\n";
        return;
    }
    equationNumbers(index) = value;
}

// Replaces the whole list. The loops in this class run to numDOF over it, so the new list needs at
// least numDOF entries.
void DOF_Group::setID(const ID& values) { equationNumbers = values; }

int DOF_Group::getNodeTag() const { return myNode != nullptr ? myNode->getTag() : -1; }

// Only -1 and -4 take a DOF out of the count; other negative numbers stay in. With numbers {0, -1,
// -2, 5} the result is 3, while getNumConstrainedDOF gives 2, so the two counts need not add up to
// numDOF.
int DOF_Group::getNumFreeDOF() const {
    int n = numDOF;
    for (int i = 0; i < numDOF; ++i) {
        const int e = equationNumbers[i];
        if (e == -1 || e == -4) --n;
    }
    return n;
}

int DOF_Group::getNumConstrainedDOF() const {
    int n = 0;
    for (int i = 0; i < numDOF; ++i)
        if (equationNumbers[i] < 0) ++n;
    return n;
}

int DOF_Group::setNodalMassStiffnessStatus(int status) const {
    return myNode != nullptr ? myNode->setNodal_mass_stiffness_status(status) : 0;
}

// The -1 returned without a node leads getTangent to form the tangent anew at each call.
int DOF_Group::getNodalMassStiffnessStatus() const {
    return myNode != nullptr ? myNode->getNodal_mass_stiffness_status() : -1;
}

void DOF_Group::formKeptTangent(Integrator* theIntegrator, AssemblyWork& work) {
    // The matrix must exist before the integrator is called: tangentIn then returns it, and the
    // forming writes into the group's own storage instead of the work's.
    if (ownTangent == nullptr) ownTangent = new Matrix(numDOF, numDOF);
    // Forming writes the tangent and so clears the record; a tangent that
    // could not be formed is not kept.
    if (theIntegrator->formNodTangent(this, work) >= 0) keptFactors = theIntegrator->nodalTangentFactors();
}

// The node's status decides between forming each time (-1), forming and keeping (0) and reusing
// what was kept (1). Without an integrator nothing is formed and the tangent is returned as it
// stands. The result may lie in the work, so it should be used before that work serves another
// group.
const Matrix& DOF_Group::getTangent(Integrator* theIntegrator, AssemblyWork& work) {
    if (theIntegrator == nullptr) return tangentIn(work);
    const int status = getNodalMassStiffnessStatus();
    switch (status) {
        case -1:
            theIntegrator->formNodTangent(this, work);
            break;
        case 0:
            formKeptTangent(theIntegrator, work);
            setNodalMassStiffnessStatus(1);
            break;
        case 1:
            // Reused while formed by this group with the factors the
            // integrator asks for now; formed again after a change of step
            // size or step kind, by a new group of a node formed earlier, and
            // after anything else wrote the tangent.
            if (!keptFactors.sameAs(theIntegrator->nodalTangentFactors())) formKeptTangent(theIntegrator, work);
            break;
        case 2:
            std::cerr << "DOF_Group::getTangent() - Empty mass stiffness matrix for node tag " << getNodeTag()
                      << ", function should not be called!" << std::endl;
            fatal();
        default:
            std::cerr << "DOF_Group::getTangent() - undefined Nodal_mass_stiffness_status: " << status
                      << " for node tag " << getNodeTag() << std::endl;
            fatal();
    }
    return tangentIn(work);
}

// Clears the record of kept factors before touching the values, so a tangent that has been zeroed
// cannot pass for the one formed earlier.
void DOF_Group::zeroTangent(AssemblyWork& work) {
    tangentWritten();
    tangentIn(work).Zero();
}

// Adds fact times the chosen node matrix to what the tangent already holds, so contributions
// accumulate: after zeroTangent, addMtoTang with 4.0 and addKToTang with 1.0 leave 4M + K. The
// matrix is chosen by a pointer to a Node member function, and the method name serves only the
// messages.
void DOF_Group::addNodeMatrixToTang(const char* method, NodeMatrix matrix, double fact, AssemblyWork& work) {
    tangentWritten();
    if (myNode == nullptr) {
        std::cerr << "DOF_Group::" << method << "(void) - no Node associated"
                  << " subclass should provide the method \n";
        return;
    }
    if (tangentIn(work).addMatrix(1.0, (myNode->*matrix)(), fact) < 0)
        std::cerr << "DOF_Group::" << method << "(void) " << " invoking addMatrix() on the tangent failed\n";
}

void DOF_Group::addMtoTang(double fact, AssemblyWork& work) {
    addNodeMatrixToTang("addMtoTang", &Node::getMass, fact, work);
}

void DOF_Group::addCtoTang(double fact, AssemblyWork& work) {
    addNodeMatrixToTang("addCtoTang", &Node::getDamp, fact, work);
}

void DOF_Group::addKToTang(double fact, AssemblyWork& work) {
    addNodeMatrixToTang("addKToTang", &Node::getStiffness, fact, work);
}

// With a null integrator the vector is returned with whatever the earlier add calls left in it.
const Vector& DOF_Group::getUnbalance(Integrator* theIntegrator, AssemblyWork& work) {
    if (theIntegrator != nullptr) theIntegrator->formNodUnbalance(this, work);
    return unbalanceIn(work);
}

void DOF_Group::zeroUnbalance(AssemblyWork& work) { unbalanceIn(work).Zero(); }

void DOF_Group::addPtoUnbalance(double fact, AssemblyWork& work) {
    if (myNode == nullptr) {
        std::cerr << "DOF_Group::addPtoUnbalance() - no Node associated" << " subclass should provide the method \n";
        return;
    }
    if (unbalanceIn(work).addVector(1.0, myNode->getUnbalancedLoad(), fact) < 0)
        std::cerr << "DOF_Group::addPtoUnbalance() -" << " invoking addVector() on the unbalance failed\n";
}

void DOF_Group::addPIncInertiaToUnbalance(double fact, AssemblyWork& work) {
    if (myNode == nullptr) {
        std::cerr << "DOF_Group::addPIncInertiaToUnbalance() - no Node associated"
                  << " subclass should provide the method \n";
        return;
    }
    if (unbalanceIn(work).addVector(1.0, myNode->getUnbalancedLoadIncInertia(), fact) < 0)
        std::cerr << "DOF_Group::addPIncInertiaToUnbalance() - " << " invoking addVector() on the unbalance failed\n";
}

// Null means there is nothing to add, either for lack of a node or because the node has no penalty
// stiffness.
const Matrix* DOF_Group::penaltyStiffness() const {
    return myNode != nullptr && myNode->hasPenaltyStiffness() ? &myNode->getStiffness() : nullptr;
}

// Subtracts stiffness times trial displacement, the resisting force of the springs. A non-null
// matrix implies a node, so myNode needs no check of its own.
void DOF_Group::addPenaltyForceToUnbalance(AssemblyWork& work) {
    if (const Matrix* springs = penaltyStiffness())
        unbalanceIn(work).addMatrixVector(1.0, *springs, myNode->getTrialDisp(), -1.0);
}

// Gathers the group's entries from a system-sized vector. With equation numbers {4, -1, 7}, local
// becomes {global(4), 0, global(7)}.
void DOF_Group::pickLocal(const Vector& global, Vector& local) const {
    for (int i = 0; i < numDOF; ++i) {
        const int loc = equationNumbers[i];
        local[i] = loc >= 0 ? global(loc) : 0.0;
    }
}

bool DOF_Group::nodeForMassForce(const char* operation) const {
    if (myNode != nullptr) return true;
    std::cerr << "DOF_Group::" << operation << "() - no Node associated" << " subclass should not call this method \n";
    return false;
}

void DOF_Group::addM_Force(const Vector& accel, double fact, AssemblyWork& work) {
    if (!nodeForMassForce("addM_Force")) return;
    // The gathered accelerations need a vector apart from the unbalance, because the product below
    // reads one while adding to the other.
    Vector& local = work.local(AssemblyWork::Kind::DOF_Group, numDOF);
    pickLocal(accel, local);
    if (unbalanceIn(work).addMatrixVector(1.0, myNode->getMass(), local, fact) < 0)
        std::cerr << "DOF_Group::addM_Force() " << " invoking addMatrixVector() on the unbalance failed\n";
}

const Vector& DOF_Group::getTangForce(const Vector&, double, AssemblyWork& work) {
    std::cerr << "DOF_Group::getTangForce() - not yet implemented";
    return unbalanceIn(work);
}

// Unlike the add methods, this overwrites the unbalance: the leading factor 0.0 drops the old
// contents, leaving fact times matrix times response. Without a node the vector comes back
// unchanged.
const Vector& DOF_Group::nodeMatrixForce(const char* method, NodeMatrix matrix, const Vector& response,
                                         double fact, AssemblyWork& work) {
    Vector& unbalance = unbalanceIn(work);
    if (!nodeForMassForce(method)) return unbalance;
    Vector& local = work.local(AssemblyWork::Kind::DOF_Group, numDOF);
    pickLocal(response, local);
    if (unbalance.addMatrixVector(0.0, (myNode->*matrix)(), local, fact) < 0)
        std::cerr << "DOF_Group::" << method << "() " << " invoking addMatrixVector() on the unbalance failed\n";
    return unbalance;
}

const Vector& DOF_Group::getC_Force(const Vector& vel, double fact, AssemblyWork& work) {
    return nodeMatrixForce("getC_Force", &Node::getDamp, vel, fact, work);
}

const Vector& DOF_Group::getM_Force(const Vector& accel, double fact, AssemblyWork& work) {
    return nodeMatrixForce("getM_Force", &Node::getMass, accel, fact, work);
}

// Here accel is already in the order of the node's DOFs, so no equation numbers are applied;
// addM_Force is the counterpart for a system-sized vector.
void DOF_Group::addLocalM_Force(const Vector& accel, double fact, AssemblyWork& work) {
    if (myNode == nullptr) {
        std::cerr << "DOF_Group::addLocalM_Force() - no Node associated\n";
        return;
    }
    if (unbalanceIn(work).addMatrixVector(1.0, myNode->getMass(), accel, fact) < 0)
        std::cerr << "DOF_Group::addLocalM_Force() " << " invoking addMatrixVector() on the unbalance failed\n";
}

// The arrays are allocated at the first tied DOF, so groups without any carry no storage for them.
// Once an offset other than zero is set, anyOffset stays true, and it guards each read of offsets.
void DOF_Group::setTied(int dof, double offset) {
    if (dof < 0 || dof >= numDOF) return;
    if (tied.empty()) {
        tied.assign(static_cast<std::size_t>(numDOF), 0);
        offsets.assign(static_cast<std::size_t>(numDOF), 0.0);
    }
    tied[static_cast<std::size_t>(dof)] = 1;
    offsets[static_cast<std::size_t>(dof)] = offset;
    anyOffset = anyOffset || offset != 0.0;
}

const Vector& DOF_Group::getCommittedDisp() {
    if (myNode == nullptr) {
        std::cerr << "DOF_Group::getCommittedDisp: no associated Node " << " returning the error Vector\n";
        return errorVector();
    }
    if (!anyOffset) return myNode->getDisp();
    committedInEquations = myNode->getDisp();
    for (int i = 0; i < numDOF && i < committedInEquations.size(); ++i)
        committedInEquations(i) -= offsets[static_cast<std::size_t>(i)];
    return committedInEquations;
}

const Vector& DOF_Group::getCommittedVel() {
    if (myNode == nullptr) {
        std::cerr << "DOF_Group::getCommittedVel: no associated Node " << " returning the error Vector\n";
        return errorVector();
    }
    return myNode->getVel();
}

const Vector& DOF_Group::getCommittedAccel() {
    if (myNode == nullptr) {
        std::cerr << "DOF_Group::getCommittedAccel: no associated Node " << " returning the error Vector\n";
        return errorVector();
    }
    return myNode->getAccel();
}

void DOF_Group::setNodeResponse(const Vector& global, Response which, const char* noNodeMessage,
                                AssemblyWork& work) {
    if (myNode == nullptr) {
        std::cerr << noNodeMessage;
        return;
    }
    const Vector& current = which == Response::Disp  ? myNode->getTrialDisp()
                            : which == Response::Vel ? myNode->getTrialVel()
                                                     : myNode->getTrialAccel();
    Vector& local = unbalanceIn(work);
    // Starting from the present trial values lets DOFs without an equation keep them, where
    // pickLocal would set them to zero.
    local = current;
    for (int i = 0; i < numDOF; ++i) {
        const int loc = equationNumbers[i];
        if (loc >= 0) local[i] = global(loc);
    }
    // Only displacements carry the offset, and only where the value came from an equation; a DOF
    // that kept its present value would otherwise gain the offset again at each call.
    if (which == Response::Disp && anyOffset)
        for (int i = 0; i < numDOF; ++i)
            if (equationNumbers[i] >= 0) local[i] += offsets[static_cast<std::size_t>(i)];
    if (which == Response::Disp)
        myNode->setTrialDisp(local);
    else if (which == Response::Vel)
        myNode->setTrialVel(local);
    else
        myNode->setTrialAccel(local);
}

// The zeros that pickLocal gives to DOFs without an equation leave them unmoved. No offset is
// added, since a constant shift drops out of an increment.
void DOF_Group::incrNodeResponse(const Vector& global, Response which, const char* noNodeMessage,
                                 AssemblyWork& work) {
    if (myNode == nullptr) {
        std::cerr << noNodeMessage;
        fatal();
    }
    Vector& local = unbalanceIn(work);
    pickLocal(global, local);
    if (which == Response::Disp)
        myNode->incrTrialDisp(local);
    else if (which == Response::Vel)
        myNode->incrTrialVel(local);
    else
        myNode->incrTrialAccel(local);
}

void DOF_Group::setNodeDisp(const Vector& u, AssemblyWork& work) {
    setNodeResponse(u, Response::Disp, "DOF_Group::setNodeDisp: no associated Node\n", work);
}
void DOF_Group::setNodeVel(const Vector& udot, AssemblyWork& work) {
    setNodeResponse(udot, Response::Vel, "DOF_Group::setNodeVel: 0 Node Pointer\n", work);
}
void DOF_Group::setNodeAccel(const Vector& udotdot, AssemblyWork& work) {
    setNodeResponse(udotdot, Response::Accel, "DOF_Group::setNodeAccel: 0 Node Pointer\n", work);
}
void DOF_Group::incrNodeDisp(const Vector& u, AssemblyWork& work) {
    incrNodeResponse(u, Response::Disp, "DOF_Group::incrNodeDisp: 0 Node Pointer\n", work);
}
void DOF_Group::incrNodeVel(const Vector& udot, AssemblyWork& work) {
    incrNodeResponse(udot, Response::Vel, "DOF_Group::incrNodeVel: 0 Node Pointer\n", work);
}
void DOF_Group::incrNodeAccel(const Vector& udotdot, AssemblyWork& work) {
    incrNodeResponse(udotdot, Response::Accel, "DOF_Group::incrNodeAccel: 0 Node Pointer\n", work);
}

void DOF_Group::setEigenvector(int mode, const Vector& eigenvector, AssemblyWork& work) {
    if (myNode == nullptr) {
        std::cerr << "DOF_Group::setEigenvector: 0 Node Pointer\n";
        fatal();
    }
    Vector& local = unbalanceIn(work);
    // DOFs without an equation get a zero component in the mode shape.
    pickLocal(eigenvector, local);
    myNode->setEigenvector(mode, local);
}
