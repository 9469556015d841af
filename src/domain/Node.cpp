#include "domain/Node.h"

#include <iostream>


bool STOCHASTOC_ANALYSIS_TAG = false;

namespace {
enum DispView { kTrial = 0, kCommit = 1, kIncr = 2, kIncrDelta = 3 };

const Vector& emptyVector() {
    static const Vector empty;
    return empty;
}
}  // namespace

Node::Node(int classTag) : DomainComponent(0, classTag), associatedSubDomian(1) {}

Node::Node(int tag, int classTag) : DomainComponent(tag, classTag), associatedSubDomian(1) {}

Node::Node(int tag, int ndof, double x, double y, double z)
    : DomainComponent(tag, classTagNode), numberDOF(ndof), coordinates(std::make_unique<Vector>(3)),
      mass(std::make_unique<Matrix>(ndof, ndof)), scratchMatrix(std::make_unique<Matrix>(ndof, ndof)),
      recordedLoad(ndof, 0.0f), associatedSubDomian(1),
      nodal_input_energy(std::make_unique<Vector>(1)) {
    (*coordinates)(0) = x;
    (*coordinates)(1) = y;
    (*coordinates)(2) = z;
}

Node::Node(int tag, int ndof, int pcTerms, double x, double y, double z)
    : DomainComponent(tag, classTagNode), numberDOF(ndof), coordinates(std::make_unique<Vector>(3)),
      polynomialChaosTerms(pcTerms), scratchMatrix(std::make_unique<Matrix>(ndof, ndof)),
      recordedLoad(ndof, 0.0f), associatedSubDomian(1) {
    (*coordinates)(0) = x;
    (*coordinates)(1) = y;
    (*coordinates)(2) = z;
}

Node::~Node() = default;

const Vector& Node::getCrds() const { return coordinates ? *coordinates : emptyVector(); }

// ---------------------------------------------------------------- storage

int Node::createBlock(Block& block, int views) {
    const int n = numberDOF;
    block.data = std::make_unique<double[]>(static_cast<size_t>(views) * n);  // zeroed
    block.views.clear();
    block.views.reserve(views);
    for (int v = 0; v < views; ++v) block.views.emplace_back(block.data.get() + v * n, n);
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
        std::cerr << "WARNING Node::setTrialDisp() - incompatable sizes\n";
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
        std::cerr << "WARNING Node::setTrialDisp() - incompatable sizes\n";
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
        std::cerr << "WARNING Node::incrTrialDisp() - incompatable sizes\n";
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
    return setTrialOf(vel, v, false, "WARNING Node::setTrialVel() - incompatable sizes\n");
}

int Node::incrTrialVel(const Vector& v) {
    return setTrialOf(vel, v, true, "WARNING Node::incrTrialVel() - incompatable sizes\n");
}

int Node::setTrialAccel(const Vector& a) {
    return setTrialOf(accel, a, false, "WARNING Node::setTrialAccel() - incompatable sizes\n");
}

int Node::incrTrialAccel(const Vector& a) {
    return setTrialOf(accel, a, true, "WARNING Node::incrTrialAccel() - incompatable sizes\n");
}

int Node::zeroDisplacements() {
    for (Block* block : {&disp, &vel, &accel}) {
        if (!block->exists()) continue;
        block->views[kTrial].Zero();
        block->views[kCommit].Zero();
    }
    return 0;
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
    recordedLoad.resize(numberDOF);
    for (int i = 0; i < numberDOF; ++i) recordedLoad[i] = static_cast<float>(load[i]);
    unbalanced() += load;
    return 0;
}

int Node::addInertiaLoadToUnbalance(const Vector& accelG, double fact) {
    if (!mass || !R) return 0;
    if (accelG.size() != R->columnCount()) {
        std::cerr << "Node::addInertiaLoadToUnbalance - accelG not of correct dimension";
        return -1;
    }
    // M (R a) through the node's result storage: no allocation per step.
    const Vector& groundMotionAtDofs = getRV(accelG);
    unbalanced().addMatrixVector(1.0, *mass, groundMotionAtDofs, -fact);
    return 0;
}

const Vector& Node::getUnbalancedLoad() { return unbalanced(); }

const Vector& Node::getCommittedUnbalancedLoad() {
    if (!commitUnbalLoad) commitUnbalLoad = std::make_unique<Vector>(numberDOF);
    return *commitUnbalLoad;
}

const Vector& Node::getUnbalancedLoadIncInertia() {
    if (!unbalLoadIncInertia) unbalLoadIncInertia = std::make_unique<Vector>(numberDOF);
    Vector& result = *unbalLoadIncInertia;
    result = getUnbalancedLoad();
    if (mass) {
        result.addMatrixVector(1.0, *mass, getTrialAccel(), -1.0);
        if (dampingCoefficient != 0.0)
            result.addMatrixVector(1.0, *mass, getTrialVel(), -dampingCoefficient);
    }
    if (STOCHASTOC_ANALYSIS_TAG) return result;
    if (penaltyStiffness) result.addMatrixVector(1.0, *penaltyStiffness, getTrialDisp(), -1.0);
    return result;
}

// ---------------------------------------------------------------- commit / revert

int Node::commitState() {
    // The step's input energy reads the increment and the committed load
    // before they are cleared and overwritten.
    if (polynomialChaosTerms == 0) calculateNodalInputEnergy();
    if (disp.exists()) {
        disp.views[kCommit] = disp.views[kTrial];
        disp.views[kIncr].Zero();
        disp.views[kIncrDelta].Zero();
    }
    if (vel.exists()) vel.views[kCommit] = vel.views[kTrial];
    if (accel.exists()) accel.views[kCommit] = accel.views[kTrial];
    if (unbalLoad) {
        Vector& committed = const_cast<Vector&>(getCommittedUnbalancedLoad());
        for (int i = 0; i < numberDOF; ++i) committed[i] = (*unbalLoad)[i];
    }
    return 0;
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
        for (Vector& view : block->views) view.Zero();
    if (unbalLoad) *unbalLoad *= 0.0;
    return 0;
}

void Node::calculateNodalInputEnergy() {
    stepInputEnergy = 0.0;
    const Vector& pNew = getUnbalancedLoad();
    const Vector& pOld = getCommittedUnbalancedLoad();
    if (pNew.Norm() == 0.0 && pOld.Norm() == 0.0) return;
    if (disp.exists()) {
        const Vector& incr = disp.views[kIncr];
        for (int i = 0; i < numberDOF; ++i) stepInputEnergy += (pOld[i] + pNew[i]) * 0.5 * incr[i];
    }
    totalInputEnergy += stepInputEnergy;
}

const Vector& Node::getNodalInputEnergy() {
    if (!nodal_input_energy) nodal_input_energy = std::make_unique<Vector>(1);
    (*nodal_input_energy)(0) = totalInputEnergy;
    return *nodal_input_energy;
}

// ---------------------------------------------------------------- mass, damping, stiffness

const Matrix& Node::getMass() {
    if (mass) return *mass;
    Matrix& zero = scratch();
    zero.Zero();
    return zero;
}

int Node::setMass(const Matrix& newMass) {
    if (newMass.rowCount() != numberDOF || newMass.columnCount() != numberDOF) {
        std::cerr << "Node::setMass - incompatable matrices\n";
        return -1;
    }
    if (mass)
        *mass = newMass;
    else
        mass = std::make_unique<Matrix>(newMass);
    return 0;
}

int Node::setDampingFactor(double factor) {
    dampingCoefficient = factor;
    return 0;
}

const Matrix& Node::getDamp() {
    Matrix& result = scratch();
    result.Zero();
    if (dampingCoefficient != 0.0 && mass) result.addMatrix(0.0, *mass, dampingCoefficient);
    return result;
}

const Matrix& Node::getStiffness() {
    if (penaltyStiffness) return *penaltyStiffness;
    Matrix& zero = scratch();
    zero.Zero();
    return zero;
}

int Node::addNodalPenaltyStiffness(double value, int dof) {
    if (!penaltyStiffness) penaltyStiffness = std::make_unique<Matrix>(numberDOF, numberDOF);
    (*penaltyStiffness)(dof, dof) = value;
    nodalMassStiffnessStatus = 0;
    return 1;
}

int Node::setNumColR(int numCol) {
    if (R && R->columnCount() == numCol) {
        R->Zero();
        return 0;
    }
    R = std::make_unique<Matrix>(numberDOF, numCol);
    return 0;
}

int Node::setR(int row, int col, double value) {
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
    if (!unbalLoadIncInertia) unbalLoadIncInertia = std::make_unique<Vector>(numberDOF);
    Vector& result = *unbalLoadIncInertia;
    result.Zero();
    if (!R) return result;
    if (R->columnCount() != V.size()) {
        std::cerr << "WARNING Node::getRV() - R and V of incompatable dimesions\n";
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
    if (eigenvectors && eigenvectors->columnCount() == modes)
        eigenvectors->Zero();
    else
        eigenvectors = std::make_unique<Matrix>(numberDOF, modes);
    return 0;
}

int Node::setEigenvector(int mode, const Vector& eigenVector) {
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
    const int recorded = static_cast<int>(recordedLoad.size());
    if (flag == 0 || flag == 1) {
        r.addVector(1.0, flag == 0 ? getUnbalancedLoad() : getUnbalancedLoadIncInertia(), -1.0);
        for (int i = 0; i < numberDOF && i < recorded; ++i) r[i] += recordedLoad[i];
        if (flag == 1) return 0;  // inertia and damping are already inside
    }
    if (mass && dampingCoefficient != 0.0) r.addMatrixVector(1.0, *mass, getTrialVel(), dampingCoefficient);
    return 0;
}

// ---------------------------------------------------------------- bookkeeping

void Node::printElementsShared() const {
    std::cout << getTag() << "-> ";
    for (int tag : elementsShared) std::cout << tag << "  ";
    std::cout << std::endl;
}

void Node::addAssociatedSubDomian(int index) {
    if (index < 0 || index >= associatedSubDomian.size()) {
        associatedSubDomian(index);  // reports the index through the ID
        return;
    }
    associatedSubDomian(index) = 1;
}

void Node::resetAssociatedSubDomian(int count) {
    associatedSubDomian.resize(0);
    associatedSubDomian.resize(count);
}

void Node::printAssociatedSubDomian() const {
    std::cout << getTag() << "-> ";
    for (int i = 0; i < associatedSubDomian.size(); ++i)
        if (associatedSubDomian(i) == 1) std::cout << i << "  ";
    std::cout << std::endl;
}

void Node::setImposedMotionLoadPattern(int patternTag) {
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
    if (locationSet.insert(location).second) locations.push_back(location);
}

void Node::clear_locations() {
    locationSet.clear();
    locations.clear();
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
        if (unbalLoad) s << "\tUnbalanced Load : " << *unbalLoad;
        if (eigenvectors) s << "\tEigenvectors    : " << *eigenvectors;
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
    if (differ(coordinates, other.coordinates)) return false;
    const Block* mine[] = {&disp, &vel, &accel};
    const Block* theirs[] = {&other.disp, &other.vel, &other.accel};
    for (int k = 0; k < 3; ++k) {
        if (!mine[k]->exists() || !theirs[k]->exists()) continue;
        for (size_t v = 0; v < mine[k]->views.size(); ++v)
            if (!(mine[k]->views[v] == theirs[k]->views[v])) return false;
    }
    if (differ(unbalLoad, other.unbalLoad) || differ(R, other.R) || differ(mass, other.mass) ||
        differ(unbalLoadIncInertia, other.unbalLoadIncInertia) ||
        differ(eigenvectors, other.eigenvectors) || differ(scratchMatrix, other.scratchMatrix) ||
        differ(reaction, other.reaction))
        return false;
    return dampingCoefficient == other.dampingCoefficient;
}
