#include "domain/Node.h"
#include "domain/NodeExtras.h"

#include <array>
#include <mutex>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "domain/ClassRegistry.h"

VESK_REGISTER_FACTORY(Node, Node, 1, []() -> Node* { return new Node(0, Node::classTag); });

bool STOCHASTOC_ANALYSIS_TAG = false;

namespace {
enum DispView { kTrial = 0, kCommit = 1, kIncr = 2, kIncrDelta = 3 };

const Vector& emptyVector() {
    static const Vector empty;
    return empty;
}

// Zeros of n entries, shared and read only, for n below kSharedZeros; null
// for larger n.
constexpr int kSharedZeros = 64;
const Vector* sharedZeros(int n) {
    static const std::array<Vector, kSharedZeros> zeros = [] {
        std::array<Vector, kSharedZeros> made;
        for (int i = 1; i < kSharedZeros; ++i) made[i] = Vector(i);
        return made;
    }();
    return n >= 0 && n < kSharedZeros ? &zeros[n] : nullptr;
}
}  // namespace


Node::Extras& Node::ext() {
    if (!extra) extra = std::make_unique<Extras>();
    return *extra;
}

namespace {
const std::vector<int>& noTags() {
    static const std::vector<int> none;
    return none;
}
}  // namespace

Node::Node(int classTag) : Recorded(0, classTag), nodal_input_energy(&energyStore, 1) {}

Node::Node(int tag, int classTag) : Recorded(tag, classTag), nodal_input_energy(&energyStore, 1) {}

namespace {
// A negative DOF count is refused as a container of that size would refuse it.
int checkedDofCount(int ndof) {
    if (ndof < 0) throw std::length_error("Node: a negative number of DOFs");
    return ndof;
}
}  // namespace

Node::Node(int tag, int ndof, double x, double y, double z)
    : Recorded(tag, classTag), numberDOF(checkedDofCount(ndof)), crdStore{x, y, z}, coordinates(crdStore, 3),
      hasMass(true), hasEnergyVector(true), nodal_input_energy(&energyStore, 1) {}

Node::Node(int tag, int ndof, int pcTerms, double x, double y, double z)
    : Recorded(tag, classTag), numberDOF(checkedDofCount(ndof)), crdStore{x, y, z}, coordinates(crdStore, 3),
      polynomialChaosTerms(pcTerms), nodal_input_energy(&energyStore, 1) {}

Node::~Node() = default;

const Vector& Node::getCrds() const { return coordinates; }

void Node::setCoordinateCount(int count) {
    if (count == coordinates.size()) return;
    if (count <= 3) {
        if (extra) extra->crdOverflow.reset();
        coordinates = Vector();
        if (count > 0) coordinates.setData(crdStore, count);
        return;
    }
    ext().crdOverflow = std::make_unique<double[]>(static_cast<size_t>(count));
    coordinates.setData(extra->crdOverflow.get(), count);
}

Matrix& Node::massMatrix() {
    if (!mass) mass = std::make_unique<Matrix>(numberDOF, numberDOF);
    return *mass;
}

ID& Node::subdomains() {
    Extras& x = ext();
    if (x.subdomainsDefault) {
        x.associatedSubDomian = ID(1);
        x.subdomainsDefault = false;
    }
    return x.associatedSubDomian;
}

const ID& Node::associatedSubDomains() const {
    static const ID defaultList(1);
    return (!extra || extra->subdomainsDefault) ? defaultList : extra->associatedSubDomian;
}

// ---------------------------------------------------------------- storage

int Node::createBlock(Block& block, int views) {
    const int n = numberDOF;
    auto data = std::make_unique<double[]>(static_cast<size_t>(views) * n);  // zeroed
    auto made = std::make_unique<Vector[]>(static_cast<size_t>(views));
    for (int v = 0; v < views; ++v) made[v].setData(data.get() + v * n, n);
    // Elements of this node on other threads may make the same block at the
    // same moment: the first one made is kept.
    static std::mutex making;
    std::lock_guard<std::mutex> lock(making);
    if (block.exists()) return 0;
    block.data = std::move(data);
    block.views.publish(std::move(made));
    return 0;
}

int Node::createDisp() {
    if (numberDOF < 1) {
        std::cerr << "WARNING - Node::createDisp() numberDOF = " << numberDOF << std::endl;
        return -1;
    }
    return createBlock(disp, 4);
}

int Node::createVel() { return createBlock(vel, 2); }

int Node::createAccel() { return createBlock(accel, 2); }

bool Node::dispReady() { return disp.exists() || createDisp() == 0; }

Matrix& Node::scratch() {
    if (!scratchMatrix) scratchMatrix = std::make_unique<Matrix>(numberDOF, numberDOF);
    return *scratchMatrix;
}

Vector& Node::unbalanced() {
    if (!unbalLoad) unbalLoad = std::make_unique<Vector>(numberDOF);
    return *unbalLoad;
}

// A node without DOFs has no displacement storage; its getters hand out an
// empty vector rather than ending the run.
const Vector& Node::getDisp() { return dispReady() ? disp.views[kCommit] : emptyVector(); }
const Vector& Node::getTrialDisp() { return dispReady() ? disp.views[kTrial] : emptyVector(); }
const Vector& Node::getIncrDisp() { return dispReady() ? disp.views[kIncr] : emptyVector(); }
const Vector& Node::getIncrDeltaDisp() { return dispReady() ? disp.views[kIncrDelta] : emptyVector(); }

const Vector& Node::getVel() {
    if (!vel.exists()) createVel();
    return vel.views[kCommit];
}

const Vector& Node::getTrialVel() {
    if (!vel.exists()) createVel();
    return vel.views[kTrial];
}

const Vector& Node::getAccel() {
    if (!accel.exists()) createAccel();
    return accel.views[kCommit];
}

const Vector& Node::getTrialAccel() {
    if (!accel.exists()) createAccel();
    return accel.views[kTrial];
}

// ---------------------------------------------------------------- trial state

int Node::setTrialDisp(double value, int dof) {
    if (dof < 0 || dof >= numberDOF) {
        std::cerr << "WARNING Node::setTrialDisp() - incompatible sizes\n";
        return -2;
    }
    if (!dispReady()) return -2;
    Vector& trial = disp.views[kTrial];
    disp.views[kIncr][dof] = value - disp.views[kCommit][dof];
    disp.views[kIncrDelta][dof] = value - trial[dof];
    trial[dof] = value;
    return 0;
}

int Node::setTrialDisp(const Vector& newTrialDisp) {
    if (newTrialDisp.size() != numberDOF) {
        std::cerr << "WARNING Node::setTrialDisp() - incompatible sizes\n";
        return -2;
    }
    if (!dispReady()) return -2;
    for (int i = 0; i < numberDOF; ++i) {
        const double value = newTrialDisp[i];
        disp.views[kIncr][i] = value - disp.views[kCommit][i];
        disp.views[kIncrDelta][i] = value - disp.views[kTrial][i];
        disp.views[kTrial][i] = value;
    }
    return 0;
}

int Node::incrTrialDisp(const Vector& d) {
    if (d.size() != numberDOF) {
        std::cerr << "WARNING Node::incrTrialDisp() - incompatible sizes\n";
        return -2;
    }
    // On fresh storage every vector starts at zero, so adding gives the
    // increment itself in the trial value and both increments.
    if (!dispReady()) return -2;
    for (int i = 0; i < numberDOF; ++i) {
        disp.views[kTrial][i] += d[i];
        disp.views[kIncr][i] += d[i];
        disp.views[kIncrDelta][i] = d[i];
    }
    return 0;
}

int Node::setTrialOf(Block& block, const Vector& v, bool add, const char* refusal) {
    if (v.size() != numberDOF) {
        std::cerr << refusal;
        return -2;
    }
    if (!block.exists()) createBlock(block, 2);
    Vector& trial = block.views[kTrial];
    for (int i = 0; i < numberDOF; ++i) trial[i] = add ? trial[i] + v[i] : v[i];
    return 0;
}

int Node::setTrialVel(const Vector& v) {
    return setTrialOf(vel, v, false, "WARNING Node::setTrialVel() - incompatible sizes\n");
}

int Node::incrTrialVel(const Vector& v) {
    return setTrialOf(vel, v, true, "WARNING Node::incrTrialVel() - incompatible sizes\n");
}

int Node::setTrialAccel(const Vector& a) {
    return setTrialOf(accel, a, false, "WARNING Node::setTrialAccel() - incompatible sizes\n");
}

int Node::incrTrialAccel(const Vector& a) {
    return setTrialOf(accel, a, true, "WARNING Node::incrTrialAccel() - incompatible sizes\n");
}

int Node::zeroDisplacements() {
    for (Block* block : {&disp, &vel, &accel}) {
        if (!block->exists()) continue;
        block->views[kTrial].Zero();
        block->views[kCommit].Zero();
    }
    return 0;
}

void Node::restartInputEnergy() {
    energyFromRest = true;
    stepInputEnergy = totalInputEnergy = energyStore = 0.0;
}

void Node::holdStill(int dof) {
    if (dof < 0 || dof >= numberDOF) return;
    for (Block* block : {&vel, &accel}) {
        if (!block->exists()) continue;
        block->views[kTrial](dof) = 0.0;
    }
}

bool Node::moves() const {
    for (const Block* block : {&vel, &accel})
        if (block->exists())
            for (int i = 0; i < numberDOF; ++i)
                if (block->views[kCommit](i) != 0.0) return true;
    return false;
}

void Node::setMotionAt(int dof, double velocity, double acceleration) {
    if (dof < 0 || dof >= numberDOF) return;
    for (auto [block, value] : {std::pair{&vel, velocity}, std::pair{&accel, acceleration}}) {
        // A node without the block has zeros there.
        if (!block->exists()) {
            if (value == 0.0) continue;
            createBlock(*block, 2);
        }
        block->views[kTrial](dof) = value;
        block->views[kCommit](dof) = value;
    }
}

void Node::bringToRest() {
    for (Block* block : {&vel, &accel}) {
        if (!block->exists()) continue;
        block->views[kTrial].Zero();
        block->views[kCommit].Zero();
    }
}

// ---------------------------------------------------------------- loads

void Node::zeroUnbalancedLoad() {
    if (unbalLoad) unbalLoad->Zero();
}

int Node::addUnbalancedLoad(const Vector& load, double fact) {
    if (load.size() > numberDOF) {
        std::cerr << "Node::addunbalLoad - load to add of incorrect size " << load.size()
                  << " should be " << numberDOF << "\n";
        return -1;
    }
    Vector& unbal = unbalanced();
    for (int i = 0; i < load.size(); ++i) unbal[i] += fact * load[i];
    return 0;
}

int Node::addUnbalancedLoad(const Vector& load, bool record) {
    if (!record) return 0;
    if (load.size() != numberDOF) {
        std::cerr << "Node::addunbalLoad - load to add of incorrect size " << load.size()
                  << " should be " << numberDOF << "\n";
        return -1;
    }
    std::vector<float>& recordedLoad = ext().recordedLoad;
    recordedLoad.resize(numberDOF);
    for (int i = 0; i < numberDOF; ++i) recordedLoad[i] = static_cast<float>(load[i]);
    unbalanced() += load;
    return 0;
}

int Node::addInertiaLoadToUnbalance(const Vector& accelG, double fact) {
    if (!hasMass || !extra || !extra->R) return 0;
    if (accelG.size() != extra->R->columnCount()) {
        std::cerr << "Node::addInertiaLoadToUnbalance - accelG not of correct dimension";
        return -1;
    }
    // M (R a) through the node's result storage: no allocation per step.
    const Vector& groundMotionAtDofs = getRV(accelG);
    unbalanced().addMatrixVector(1.0, massMatrix(), groundMotionAtDofs, -fact);
    return 0;
}

const Vector& Node::getUnbalancedLoad() {
    // A node no load has reached holds none (the unbalance of every step
    // asks each node for its load): zeros of its size.
    if (!unbalLoad)
        if (const Vector* none = sharedZeros(numberDOF)) {
            unbalanceAsked = true;
            return *none;
        }
    return unbalanced();
}

const Vector& Node::getCommittedUnbalancedLoad() {
    if (!commitUnbalLoad) commitUnbalLoad = std::make_unique<Vector>(numberDOF);
    return *commitUnbalLoad;
}

const Vector& Node::getUnbalancedLoadIncInertia() {
    std::unique_ptr<Vector>& unbalLoadIncInertia = ext().unbalLoadIncInertia;
    if (!unbalLoadIncInertia) unbalLoadIncInertia = std::make_unique<Vector>(numberDOF);
    Vector& result = *unbalLoadIncInertia;
    result = getUnbalancedLoad();
    // In the stochastic run's incremental form the trial values are the
    // committed ones minus the prediction, whose forces act as loads (as the
    // elements' do there).
    const double sign = STOCHASTOC_ANALYSIS_TAG ? 1.0 : -1.0;
    // A mass never made is zero: it makes no matrix and no accelerations.
    if (hasMass && mass) {
        result.addMatrixVector(1.0, massMatrix(), getTrialAccel(), sign);
        if (dampingCoefficient != 0.0)
            result.addMatrixVector(1.0, massMatrix(), getTrialVel(), sign * dampingCoefficient);
    }
    if (STOCHASTOC_ANALYSIS_TAG) return result;
    if (extra->penaltyStiffness) result.addMatrixVector(1.0, *extra->penaltyStiffness, getTrialDisp(), -1.0);
    return result;
}

// ---------------------------------------------------------------- commit / revert

int Node::commitState() {
    // The step's input energy reads the increment and the committed load
    // before they are cleared and overwritten. A node of polynomial-chaos
    // terms counts it the same way: its loads are the projections E[F Psi_k]
    // of the force on the terms and its displacements the coefficients u_k,
    // so that the sum over its entries is the mean work E[F u].
    calculateNodalInputEnergy();
    if (disp.exists()) {
        disp.views[kCommit] = disp.views[kTrial];
        disp.views[kIncr].Zero();
        disp.views[kIncrDelta].Zero();
    }
    if (vel.exists()) vel.views[kCommit] = vel.views[kTrial];
    if (accel.exists()) accel.views[kCommit] = accel.views[kTrial];
    takeExternalForceAsCommitted();
    return 0;
}

void Node::takeShareAsCommittedForce() {
    if (!externalShare && !commitUnbalLoad) return;
    Vector& committed = const_cast<Vector&>(getCommittedUnbalancedLoad());
    for (int i = 0; i < numberDOF; ++i) committed[i] = externalShare ? (*externalShare)[i] : 0.0;
}

Vector& Node::externalForceShare() {
    if (!externalShare) externalShare = std::make_unique<Vector>(numberDOF);
    return *externalShare;
}

void Node::clearExternalForceShare() {
    if (externalShare) externalShare->Zero();
}

void Node::takeExternalForceAsCommitted() {
    if (!unbalLoad && !unbalanceAsked && !externalShare && !commitUnbalLoad) return;
    // No load and no share: zeros, which no vector need hold (every node of
    // a model is asked for its unbalance at each step).
    if (!unbalLoad && !externalShare && !commitUnbalLoad) {
        committedZeros = true;
        return;
    }
    Vector& committed = const_cast<Vector&>(getCommittedUnbalancedLoad());
    const Vector& load = getUnbalancedLoad();
    for (int i = 0; i < numberDOF; ++i) committed[i] = load[i] + (externalShare ? (*externalShare)[i] : 0.0);
}

int Node::revertToLastCommit() {
    if (disp.exists()) {
        disp.views[kTrial] = disp.views[kCommit];
        disp.views[kIncr].Zero();
        disp.views[kIncrDelta].Zero();
    }
    if (vel.exists()) vel.views[kTrial] = vel.views[kCommit];
    if (accel.exists()) accel.views[kTrial] = accel.views[kCommit];
    return 0;
}

int Node::revertToStart() {
    for (Block* block : {&disp, &vel, &accel})
        if (block->exists())
            for (int v = 0; v < viewCount(*block); ++v) block->views[v].Zero();
    if (unbalLoad) *unbalLoad *= 0.0;
    // Nothing put in yet: the next step's input energy starts from no load
    // (an elastic load case counts from the unloaded model).
    if (commitUnbalLoad) commitUnbalLoad->Zero();
    clearExternalForceShare();
    stepInputEnergy = totalInputEnergy = energyStore = 0.0;
    return 0;
}

// The work of the external force over the step by the trapezoidal rule:
// the mean of the committed force and the force now (the nodal loads and the
// share of the elements' loads and the supports' forces) times the step's
// displacement increment.
//
// A nodal penalty spring (the one an imposed random motion drives its node
// through, whose load is the spring's stiffness times the motion) is the
// support that drives the node: its force, the load less the spring's
// stiffness times the displacement, is the one that works.
void Node::calculateNodalInputEnergy() {
    stepInputEnergy = 0.0;
    // A count started again from rest takes the step from no load and no
    // displacement, whatever the node held before.
    const bool fromRest = energyFromRest;
    energyFromRest = false;
    const Vector& load = getUnbalancedLoad();
    const Vector* zeros = commitUnbalLoad && !fromRest ? nullptr : sharedZeros(numberDOF);
    const Vector& pOld = zeros != nullptr ? *zeros : getCommittedUnbalancedLoad();
    const Vector* share = externalShare.get();
    const Matrix* spring = extra && extra->penaltyStiffness ? extra->penaltyStiffness.get() : nullptr;
    if (spring == nullptr && load.Norm() == 0.0 && pOld.Norm() == 0.0 && (share == nullptr || share->Norm() == 0.0))
        return;
    if (disp.exists()) {
        const Vector& incr = disp.views[kIncr];
        const Vector& uNew = disp.views[kTrial];
        const Vector& uOld = disp.views[kCommit];
        for (int i = 0; i < numberDOF; ++i) {
            const double du = fromRest ? uNew[i] : incr[i];
            double fOld = pOld[i];
            double fNew = load[i] + (share != nullptr ? (*share)[i] : 0.0);
            if (spring != nullptr)
                for (int j = 0; j < numberDOF; ++j) {
                    fOld -= fromRest ? 0.0 : (*spring)(i, j) * uOld[j];
                    fNew -= (*spring)(i, j) * uNew[j];
                }
            stepInputEnergy += (fOld + fNew) * 0.5 * du;
        }
    }
    totalInputEnergy += stepInputEnergy;
}

const Vector& Node::getNodalInputEnergy() {
    hasEnergyVector = true;
    energyStore = totalInputEnergy;
    return nodal_input_energy;
}

// ---------------------------------------------------------------- mass, damping, stiffness

const Matrix& Node::getMass() {
    if (hasMass) return massMatrix();
    Matrix& zero = scratch();
    zero.Zero();
    return zero;
}

int Node::setMass(const Matrix& newMass) {
    if (newMass.rowCount() != numberDOF || newMass.columnCount() != numberDOF) {
        std::cerr << "Node::setMass - incompatible matrices\n";
        return -1;
    }
    if (mass)
        *mass = newMass;
    else
        mass = std::make_unique<Matrix>(newMass);
    hasMass = true;
    return 0;
}

int Node::setDampingFactor(double factor) {
    dampingCoefficient = factor;
    return 0;
}

const Matrix& Node::getDamp() {
    Matrix& result = scratch();
    result.Zero();
    if (dampingCoefficient != 0.0 && hasMass) result.addMatrix(0.0, massMatrix(), dampingCoefficient);
    return result;
}

const Matrix& Node::getStiffness() {
    if (extra && extra->penaltyStiffness) return *extra->penaltyStiffness;
    Matrix& zero = scratch();
    zero.Zero();
    return zero;
}

bool Node::hasPenaltyStiffness() const { return extra && extra->penaltyStiffness; }

int Node::addNodalPenaltyStiffness(double value, int dof) {
    std::unique_ptr<Matrix>& penaltyStiffness = ext().penaltyStiffness;
    if (!penaltyStiffness) penaltyStiffness = std::make_unique<Matrix>(numberDOF, numberDOF);
    (*penaltyStiffness)(dof, dof) = value;
    nodalMassStiffnessStatus = 0;
    return 1;
}

int Node::setNumColR(int numCol) {
    std::unique_ptr<Matrix>& R = ext().R;
    if (R && R->columnCount() == numCol) {
        R->Zero();
        return 0;
    }
    R = std::make_unique<Matrix>(numberDOF, numCol);
    return 0;
}

int Node::setR(int row, int col, double value) {
    Matrix* R = extra ? extra->R.get() : nullptr;
    if (!R) {
        std::cerr << "Node:setR() - R has not been initialised\n";
        return -1;
    }
    if (row < 0 || row >= numberDOF || col < 0 || col >= R->columnCount()) {
        std::cerr << "Node:setR() - row, col index out of range\n";
        return -1;
    }
    (*R)(row, col) = value;
    return 0;
}

const Vector& Node::getRV(const Vector& V) {
    std::unique_ptr<Vector>& unbalLoadIncInertia = ext().unbalLoadIncInertia;
    if (!unbalLoadIncInertia) unbalLoadIncInertia = std::make_unique<Vector>(numberDOF);
    Vector& result = *unbalLoadIncInertia;
    result.Zero();
    const Matrix* R = extra->R.get();
    if (!R) return result;
    if (R->columnCount() != V.size()) {
        std::cerr << "WARNING Node::getRV() - R and V of incompatible dimensions\n";
        return result;
    }
    result.addMatrixVector(0.0, *R, V, 1.0);
    return result;
}

// ---------------------------------------------------------------- eigenvectors

int Node::setNumEigenvectors(int modes) {
    if (modes <= 0) {
        std::cerr << "Node::setNumEigenvectors() - " << modes << " < 0\n";
        return -1;
    }
    std::unique_ptr<Matrix>& eigenvectors = ext().eigenvectors;
    if (eigenvectors && eigenvectors->columnCount() == modes)
        eigenvectors->Zero();
    else
        eigenvectors = std::make_unique<Matrix>(numberDOF, modes);
    return 0;
}

int Node::setEigenvector(int mode, const Vector& eigenVector) {
    Matrix* eigenvectors = extra ? extra->eigenvectors.get() : nullptr;
    if (!eigenvectors || mode < 1 || mode > eigenvectors->columnCount()) {
        std::cerr << "Node::setEigenvectors() - mode " << mode << " invalid\n";
        return -1;
    }
    if (eigenVector.size() != numberDOF) {
        std::cerr << "Node::setEigenvectors() - eigenvector of incorrect size\n";
        return -2;
    }
    for (int i = 0; i < numberDOF; ++i) (*eigenvectors)(i, mode - 1) = eigenVector[i];
    return 0;
}

const Matrix& Node::getEigenvectors() {
    const Matrix* eigenvectors = extra ? extra->eigenvectors.get() : nullptr;
    if (!eigenvectors) {
        static const Matrix empty;
        std::cerr << "Node::getEigenvectors() - eigenvectors have not been set\n";
        return empty;
    }
    return *eigenvectors;
}

// ---------------------------------------------------------------- reactions

const Vector& Node::getReaction() {
    if (!reaction) reaction = std::make_unique<Vector>(numberDOF);
    return *reaction;
}

int Node::addReactionForce(const Vector& force, double factor) {
    if (force.size() != numberDOF) {
        std::cerr << "WARNING Node::addReactionForce() - vector not of correct size\n";
        return -1;
    }
    Vector& r = const_cast<Vector&>(getReaction());
    r.addVector(1.0, force, factor);
    return 0;
}

int Node::resetReactionForce(int flag) {
    Vector& r = const_cast<Vector&>(getReaction());
    r.Zero();
    static const std::vector<float> nothingRecorded;
    const std::vector<float>& recordedLoad = extra ? extra->recordedLoad : nothingRecorded;
    const int recorded = static_cast<int>(recordedLoad.size());
    if (flag == 0 || flag == 1) {
        // A node without mass or penalty stiffness has no inertia to add:
        // its unbalance alone, with no vector of its own kept for it (every
        // held node of a static run with driven DOFs is asked at each step).
        const bool inertia = flag == 1 && (mass || (extra && extra->penaltyStiffness));
        r.addVector(1.0, inertia ? getUnbalancedLoadIncInertia() : getUnbalancedLoad(), -1.0);
        // No recorded load yet counts as zeros (adding 0 also turns a -0 into 0).
        for (int i = 0; i < numberDOF; ++i) r[i] += i < recorded ? recordedLoad[i] : 0.0f;
        // Flag 1: the node's inertia and damping are inside. Flag 0 is the
        // static part, the loads against the forces through the elements:
        // the forces of the node's own mass, its inertia and the damping
        // proportional to it, are no more part of it than the elements'
        // inertia and the damping of their masses are.
        return 0;
    }
    if (hasMass && dampingCoefficient != 0.0) r.addMatrixVector(1.0, massMatrix(), getTrialVel(), dampingCoefficient);
    return 0;
}

// ---------------------------------------------------------------- bookkeeping

void Node::printElementsShared() const {
    std::cout << getTag() << "-> ";
    for (int tag : elementsSharedList()) std::cout << tag << "  ";
    std::cout << std::endl;
}

void Node::appendElementsShared(int elementTag) { ext().elementsShared.push_back(elementTag); }

void Node::resetElementsShared() {
    if (extra) extra->elementsShared.clear();
}

const std::vector<int>& Node::elementsSharedList() const { return extra ? extra->elementsShared : noTags(); }

std::vector<int> Node::getImposedMotionLoadPattern() const {
    return extra ? extra->imposedMotionLoadPatterns : std::vector<int>();
}

const std::vector<int>& Node::get_locations() const { return extra ? extra->locations : noTags(); }

void Node::addAssociatedSubDomian(int index) {
    ID& list = subdomains();
    if (index < 0 || index >= list.size()) {
        list(index);  // reports the index through the ID
        return;
    }
    list(index) = 1;
}

void Node::resetAssociatedSubDomian(int count) {
    ID& list = subdomains();
    list.resize(0);
    list.resize(count);
}

void Node::printAssociatedSubDomian() const {
    std::cout << getTag() << "-> ";
    const ID& list = associatedSubDomains();
    for (int i = 0; i < list.size(); ++i)
        if (list(i) == 1) std::cout << i << "  ";
    std::cout << std::endl;
}

void Node::setImposedMotionLoadPattern(int patternTag) {
    std::vector<int>& imposedMotionLoadPatterns = ext().imposedMotionLoadPatterns;
    for (int tag : imposedMotionLoadPatterns) {
        if (tag == patternTag) {
            std::cerr << "Node::setImposedMotionLoadPattern()- Motion ID: " << patternTag
                      << " already exists in the nodal ground motion containers." << std::endl;
            return;
        }
    }
    imposedMotionLoadPatterns.push_back(patternTag);
}

void Node::add_location(int location) {
    Extras& x = ext();
    if (x.locationSet.insert(location).second) x.locations.push_back(location);
}

void Node::clear_locations() {
    if (!extra) return;
    extra->locationSet.clear();
    extra->locations.clear();
}

// ---------------------------------------------------------------- raw blocks

std::vector<float> Node::rawOf(const Block& block, int views, int n) {
    std::vector<float> raw(static_cast<size_t>(views) * n, 0.0f);
    if (block.exists())
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<float>(block.data[i]);
    return raw;
}

void Node::setRaw(Block& block, const std::vector<float>& values) {
    for (size_t i = 0; i < values.size(); ++i) block.data[i] = values[i];
}

std::vector<float> Node::getRawDisp() { return rawOf(disp, 4, numberDOF); }
std::vector<float> Node::getRawVel() { return rawOf(vel, 2, numberDOF); }
std::vector<float> Node::getRawAccel() { return rawOf(accel, 2, numberDOF); }

namespace {
bool rawSizeOk(const std::vector<float>& values, int expected, const char* name) {
    if (static_cast<int>(values.size()) == expected) return true;
    std::cerr << "Node::" << name << " - expected " << expected << " values, got " << values.size()
              << "\n";
    return false;
}
}  // namespace

int Node::setRawDisp(const std::vector<float>& values) {
    if (!rawSizeOk(values, 4 * numberDOF, "setRawDisp") || !dispReady()) return -1;
    setRaw(disp, values);
    return 0;
}

int Node::setRawVel(const std::vector<float>& values) {
    if (!rawSizeOk(values, 2 * numberDOF, "setRawVel")) return -1;
    if (!vel.exists()) createVel();
    setRaw(vel, values);
    return 0;
}

int Node::setRawAccel(const std::vector<float>& values) {
    if (!rawSizeOk(values, 2 * numberDOF, "setRawAccel")) return -1;
    if (!accel.exists()) createAccel();
    setRaw(accel, values);
    return 0;
}

// ---------------------------------------------------------------- printing, identity, restart

void Node::Print(std::ostream& s, int flag) {
    if (flag == 0) {
        s << "\n Node: " << getTag() << "\n";
        s << "\tCoordinates  : " << getCrds();
        if (disp.exists()) s << "Displacements     : " << disp.views[kTrial];
        if (vel.exists()) s << "\tVelocities      : " << vel.views[kTrial];
        if (accel.exists()) s << "\tAcceleration    : " << accel.views[kTrial];
        if (unbalLoad || unbalanceAsked) s << "\tUnbalanced Load : " << getUnbalancedLoad();
        if (extra && extra->eigenvectors) s << "\tEigenvectors    : " << *extra->eigenvectors;
        if (reaction) s << "\tReactions       : " << *reaction;
        s << "\n";
    } else if (flag == 1 && disp.exists()) {
        s << getTag() << "  " << disp.views[kCommit] << "\n";
    }
}

namespace {
template <class T>
bool differ(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
    return a && b && !(*a == *b);
}
}  // namespace

bool Node::operator==(const Node& other) {
    if (numberDOF != other.numberDOF) return false;
    if (coordinates.size() > 0 && other.coordinates.size() > 0 && !(coordinates == other.coordinates)) return false;
    if (hasMass && other.hasMass && (mass || other.mass)) {
        const Matrix zero(numberDOF, numberDOF);
        if (!((mass ? *mass : zero) == (other.mass ? *other.mass : zero))) return false;
    }
    const Block* mine[] = {&disp, &vel, &accel};
    const Block* theirs[] = {&other.disp, &other.vel, &other.accel};
    for (int k = 0; k < 3; ++k) {
        if (!mine[k]->exists() || !theirs[k]->exists()) continue;
        for (int v = 0; v < viewCount(*mine[k]); ++v)
            if (!(mine[k]->views[v] == theirs[k]->views[v])) return false;
    }
    static const Extras none;
    const Extras& x = extra ? *extra : none;
    const Extras& y = other.extra ? *other.extra : none;
    if (differ(unbalLoad, other.unbalLoad) || differ(x.R, y.R) ||
        differ(x.unbalLoadIncInertia, y.unbalLoadIncInertia) ||
        differ(x.eigenvectors, y.eigenvectors) || differ(scratchMatrix, other.scratchMatrix) ||
        differ(reaction, other.reaction))
        return false;
    return dampingCoefficient == other.dampingCoefficient;
}
