#include "domain/Element.h"

#include <iostream>
#include <map>

#include "domain/Node.h"

const Matrix Element::zero_gauss_coordinates;
const std::vector<float> Element::zero_Element_output;
const std::vector<float> Element::zero_Gauss_output;
const std::vector<float> Element::zero_Energy_output(12, 0.0f);

namespace {
const char* const kRayleigh = "Rayleigh";
const char* const kCaughey3rd = "Caughey3rd";
const char* const kCaughey4th = "Caughey4th";
const char* const kInitial = "Initial_Stiffness";
const char* const kCurrent = "Current_Stiffness";
const char* const kLastCommitted = "Last_Commited_Stiffness";

bool isCaughey(const std::string& type) { return type == kCaughey3rd || type == kCaughey4th; }
}  // namespace

Element::Element(int tag, int classTag) : DomainComponent(tag, classTag), elementClassTag(classTag) {}

Element::~Element() = default;

Element::Work& Element::work() {
    // One set for every element of a DOF count: a result stays valid until
    // the next call of an operation that returns one on such an element, as
    // the elements' own class-wide results do; no element keeps matrices of
    // its own for them.
    static std::map<int, std::unique_ptr<Work>> sets;
    const int n = getNumDOF();
    std::unique_ptr<Work>& set = sets[n];
    if (!set) set = std::make_unique<Work>(Work{Matrix(n, n), Vector(n), Vector(n)});
    return *set;
}

void Element::setSizedMatrix() { index_sized_matrix_vector = 1; }

void Element::sizeOnFirstUse() {
    if (index_sized_matrix_vector == 0)
        setDampingFactors(a0, a1, a2, a3, stiffnessType, dampingType);
}

int Element::invertMass(const Matrix& M) {
    const int n = M.rowCount();
    if (!massInverse) massInverse = std::make_unique<Matrix>(n, n);
    return M.Invert(*massInverse);
}

int Element::setDampingFactors(double f0, double f1, double f2, double f3, std::string stiffness,
                               std::string damping) {
    if (index_sized_matrix_vector == 0) setSizedMatrix();

    // The Caughey rules need the inverse of the element mass: refuse them up
    // front for an element whose mass cannot be inverted, keeping the damping
    // the element had.
    if (isCaughey(damping) && invertMass(getMass()) != 0) {
        std::cerr << "Element::setDampingFactors - element " << getTag()
                  << ": the mass matrix cannot be inverted, " << damping
                  << " damping is refused for it\n";
        return -1;
    }

    a0 = f0;
    a1 = f1;
    a2 = f2;
    a3 = f3;
    stiffnessType = std::move(stiffness);
    dampingType = std::move(damping);

    if (stiffnessType == kLastCommitted) {
        if (!Kc) Kc = std::make_unique<Matrix>(getTangentStiff());
    } else {
        Kc.reset();
    }
    return 0;
}

bool Element::dampingIsConstant() {
    if (tangentIsConstant() || (dampingType != kRayleigh && !isCaughey(dampingType))) return true;
    if (a1 == 0.0 && (!isCaughey(dampingType) || (a2 == 0.0 && (dampingType != kCaughey4th || a3 == 0.0))))
        return true;
    return stiffnessType == kInitial;
}

const Vector& Element::getAppliedLoads() {
    static const Vector none;
    return none;
}

int Element::commitState() {
    if (Kc) *Kc = getTangentStiff();
    return 0;
}

const Matrix* Element::stiffnessForDamping() {
    if (stiffnessType == kCurrent) return &getTangentStiff();
    if (stiffnessType == kInitial) return &getInitialStiff();
    if (stiffnessType == kLastCommitted) return Kc.get();
    return nullptr;
}

int Element::CalculateDamping(Matrix& D) {
    const bool rayleigh = dampingType == kRayleigh;
    if (!rayleigh && !isCaughey(dampingType)) return 0;

    const Matrix* K = stiffnessForDamping();
    if (K == nullptr && stiffnessType == kLastCommitted) {
        std::cerr << "Element::CalculateDamping - element " << getTag()
                  << " holds no committed stiffness for " << kLastCommitted
                  << "; its damping is not formed\n";
        D.Zero();
        return -1;
    }

    if (a0 != 0.0) D.addMatrix(0.0, getMass(), a0);
    if (K == nullptr) return 0;  // an unknown stiffness type gives the mass term alone
    D.addMatrix(1.0, *K, a1);
    if (rayleigh) return 0;

    if (invertMass(getMass()) != 0) {
        std::cerr << "Element::CalculateDamping - element " << getTag()
                  << ": the mass matrix cannot be inverted; its damping is not formed\n";
        D.Zero();
        return -1;
    }
    const int n = K->rowCount();
    if (!caugheyWork1) caugheyWork1 = std::make_unique<Matrix>(n, n);
    Matrix& T1 = *caugheyWork1;  // K^T M^-1 K
    T1.addMatrixTripleProduct(0.0, *K, *massInverse, 1.0);
    D.addMatrix(1.0, T1, a2);
    if (dampingType == kCaughey4th) {
        if (!caugheyWork2) caugheyWork2 = std::make_unique<Matrix>(n, n);
        Matrix& T2 = *caugheyWork2;  // T1 M^-1
        T2.addMatrixProduct(0.0, T1, *massInverse, 1.0);
        D.addMatrixProduct(1.0, T2, *K, a3);
    }
    return 0;
}

const Matrix& Element::getDamp() {
    sizeOnFirstUse();
    Matrix& damping = work().matrix;
    damping.Zero();
    CalculateDamping(damping);
    return damping;
}

const Matrix& Element::getMass() {
    sizeOnFirstUse();
    Matrix& mass = work().matrix;
    mass.Zero();
    return mass;
}

void Element::gatherNodal(const Vector& (Node::*getter)()) {
    Vector& gathered = work().nodal;
    gathered.Zero();
    Node** nodes = getNodePtrs();
    const ID& dofs = getDofList();
    const int total = gathered.size();
    int pos = 0;
    for (int i = 0; i < getNumExternalNodes(); ++i) {
        const Vector& values = (nodes[i]->*getter)();
        for (int j = 0; j < dofs(i) && j < values.size() && pos < total; ++j) gathered[pos++] = values[j];
    }
}

const Vector& Element::getResistingForceIncInertia() {
    sizeOnFirstUse();
    Work& w = work();
    Vector& force = w.force;
    force = getResistingForce();
    gatherNodal(&Node::getAccel);
    force.addMatrixVector(1.0, getMass(), w.nodal, 1.0);
    gatherNodal(&Node::getTrialVel);
    w.matrix.Zero();
    CalculateDamping(w.matrix);
    force.addMatrixVector(1.0, w.matrix, w.nodal, 1.0);
    return force;
}

const Vector& Element::getRayleighDampingForces() {
    sizeOnFirstUse();
    Work& w = work();
    gatherNodal(&Node::getTrialVel);
    w.matrix.Zero();
    CalculateDamping(w.matrix);
    w.force.addMatrixVector(0.0, w.matrix, w.nodal, 1.0);
    return w.force;
}

int Element::addResistingForceToNodalReaction(int flag) {
    const Vector* force = &getResistingForce();
    if (flag == 1) force = &getResistingForceIncInertia();
    if (flag == 2) force = &getRayleighDampingForces();

    // One scratch buffer for all elements; each node gets a view of it.
    static std::vector<double> scratch(48);
    Node** nodes = getNodePtrs();
    const ID& dofs = getDofList();
    int pos = 0;
    int result = 0;
    for (int i = 0; i < getNumExternalNodes(); ++i) {
        const int nodeDofs = nodes[i]->getNumberDOF();
        if (static_cast<int>(scratch.size()) < nodeDofs) scratch.resize(nodeDofs);
        Vector share(scratch.data(), nodeDofs);
        share.Zero();
        for (int j = 0; j < dofs(i); ++j, ++pos)
            if (j < nodeDofs && pos < force->size()) share[j] = (*force)[pos];
        result += nodes[i]->addReactionForce(share, 1.0);
    }
    return result;
}

void Element::UpdateElement() {
    std::cerr << " ERROR :: Must be implemented by the individual elements " << std::endl;
}

int Element::CheckMesh(std::ostream& checkFile) {
    if (getElementName() != "Element")
        checkFile << "Element::CheckMesh(ofstream &checkmesh_file) -- Base class! CheckMesh not "
                     "implemented for element with tag "
                  << getTag() << std::endl;
    return 0;
}

const std::vector<float>& Element::getEnergyTotalOutput() {
    std::cerr << "Element::getEnergyTotalOutput() -- Subclass responsability.\n\n";
    return zero_Energy_output;
}

int Element::sendSelf(int, Channel&) {
    std::cerr << "Element::sendSelf -> Subclass responsability" << std::endl;
    return -1;
}

int Element::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    std::cerr << "Element::receiveSelf -> Subclass responsability" << std::endl;
    return -1;
}

void Element::Print(std::ostream& s, int) { s << "Element Responsibility" << std::endl; }

void Element::zeroStrain() { std::cerr << "Element::zeroStrain() -- Subclass responsability.\n\n"; }

void Element::setNumberOfBoundaryNodes(int n) {
    if (n < 0) {
        std::cerr << "Element::getNumberOfBoundaryNodes() const -- Subclass must set non-negative "
                     "number of boundary nodes. \n\n";
        return;
    }
    numberOfBoundaryNodes = n;
}

void Element::printSomeInformation() {
    std::cerr << "Element::printSomeInformation(void): -- tag: " << getTag() << " "
              << " a1: " << a1 << " a2: " << a2 << " a3:" << a3 << " classTag: " << elementClassTag
              << " Kc: " << static_cast<const void*>(Kc.get())
              << " SizedMatrix: " << static_cast<const void*>(&work().matrix)
              << " index_sized_matrix_vector: " << index_sized_matrix_vector
              << " SizedVector1:" << static_cast<const void*>(&work().force)
              << " SizedVector2: " << static_cast<const void*>(&work().nodal) << "\n";
}
