#include "stochastic/StochasticTruss.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/PartRecords.h"
#include "domain/StepRefusal.h"
#include "output/ElementClassTable.h"
#include "stochastic/StochasticArmstrongFrederickUniaxialMaterial.h"
#include "stochastic/StochasticElasticUniaxialMaterial.h"
#include "stochastic/StochasticUniaxial.h"

// In the result file a line element of two nodes with three translations each
// (the first PC term's), without Gauss-point or element outputs.
VESK_REGISTER_ELEMENT(StochasticTruss, 133,
                      ElementDescription{.family = 1, .nodes = 2, .dofs_per_node = 3, .gauss_points = 0, .outputs = 0});

namespace {

// The global shear kernel of unit stiffness: [[G, -G], [-G, G]] with G =
// R^T diag(0, 1, 1) R, so that the axial direction (row 0 of R) is free.
void shearKernel(const double R[3][3], double K6[6][6]) {
    double G[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) G[a][b] = R[1][a] * R[1][b] + R[2][a] * R[2][b];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            K6[a][b] = K6[a + 3][b + 3] = G[a][b];
            K6[a][b + 3] = K6[a + 3][b] = -G[a][b];
        }
}

// The statement the element's refusals name, as the user writes it.
const char* const statement = "add element type stochastic_shear_beam";

}  // namespace

StochasticTruss::StochasticTruss(int tag, int node1, int node2, UniaxialMaterial& source, double A, double rho,
                                 int tripleProductTag)
    : TwoNodeElement(tag, classTag, node1, node2, 0), material(source.getCopy()), area(A), massDensity(rho),
      tripleProductTag(tripleProductTag) {
    if (!material)
        std::cerr << "StochasticTruss::StochasticTruss - " << tag << " failed to get a instance of material with tag "
                  << source.getTag() << "\n";
}

StochasticTruss::StochasticTruss() : TwoNodeElement(0, classTag, 0, 0, 0) {}

StochasticTruss::~StochasticTruss() = default;

int StochasticTruss::refuse(const std::string& what) {
    std::cerr << "Error: (" << statement << ") Element " << getTag() << ": " << what << "; the element is not made."
              << std::endl;
    detach();
    return -1;
}

int StochasticTruss::attachNodes(Domain* domain) {
    if (domain == nullptr) return -1;
    const Found found = findNodes(*domain);
    if (found != Found::both) {
        const int which = found == Found::missingFirst ? 0 : 1;
        return refuse("node " + std::to_string(connectedExternalNodes(which)) +
                      " does not exist: add the node before the element");
    }
    const int dofs = dofsOfNode(0);
    if (dofsOfNode(1) != dofs) {
        return refuse("its nodes " + std::to_string(connectedExternalNodes(0)) + " and " +
                      std::to_string(connectedExternalNodes(1)) + " have different numbers of DOFs");
    }
    const int P = theNodes[0]->getPolynomial_Chaos_Terms();
    if (theNodes[1]->getPolynomial_Chaos_Terms() != P) {
        return refuse("its nodes " + std::to_string(connectedExternalNodes(0)) + " and " +
                      std::to_string(connectedExternalNodes(1)) + " carry different numbers of polynomial-chaos terms");
    }
    if (P < 1) return refuse("its nodes carry no polynomial chaos terms (add them with PC terms)");
    if (dofs != 3 * P) return refuse("its nodes must carry three translations per polynomial chaos term");
    if (!material) return refuse("it has no material");
    const ProductTable* table = stochastic_uniaxial::tripleProduct(*domain, tripleProductTag);
    if (table == nullptr)
        return refuse("triple product No " + std::to_string(tripleProductTag) +
                      " does not exist: add it (add triple product No " + std::to_string(tripleProductTag) +
                      " ...) before the element");
    // Only a stochastic material has modulus coefficients of polynomial-chaos
    // terms; a deterministic one has none to couple through the table.
    auto* af = dynamic_cast<StochasticArmstrongFrederickUniaxialMaterial*>(material.get());
    if (af == nullptr && dynamic_cast<StochasticElasticUniaxialMaterial*>(material.get()) == nullptr)
        return refuse("its material is a deterministic uniaxial material, without modulus coefficients of "
                      "polynomial-chaos terms: give it a stochastic_uniaxial_elastic or "
                      "stochastic_uniaxial_Armstrong_Frederick material");
    if (af != nullptr && !af->bindTable(*domain)) return refuse("its material has no triple product table");
    const std::size_t moduli = material->getInitialTangent(1).size();
    if (moduli < table->size())
        return refuse("its material has fewer modulus coefficients than the triple product table has keys");
    // An Armstrong-Frederick material reads the first O terms of the strain
    // increments the beam hands it. With fewer than the nodes' P terms its
    // stress ignores the others, while the beam's stiffness couples them
    // through the material's tangent: the two disagree, and the answer is
    // wrong. With more, the terms past P are never given.
    if (af != nullptr && af->strainTermsTaken() != P) {
        const int O = af->strainTermsTaken();
        return refuse("its material No " + std::to_string(material->getTag()) +
                      " (stochastic_uniaxial_Armstrong_Frederick) takes " + std::to_string(O) +
                      " polynomial-chaos terms of the strain increment (polynomial_chaos_terms_incremental_strain = " +
                      std::to_string(O) + ") where the beam's nodes " + std::to_string(connectedExternalNodes(0)) +
                      " and " + std::to_string(connectedExternalNodes(1)) + " carry " + std::to_string(P) +
                      " (polynomial_chaos_terms = " + std::to_string(P) + "): " +
                      (O < P ? "its stress would leave out the strain's terms past the first " + std::to_string(O) +
                                   ", which the beam's stiffness takes, and the answer would be wrong"
                             : std::string("the terms past the nodes' are never given")) +
                      "; give the material polynomial_chaos_terms_incremental_strain = " + std::to_string(P));
    }

    const Vector& X1 = theNodes[0]->getCrds();
    const Vector& X2 = theNodes[1]->getCrds();
    const double d[3] = {X2(0) - X1(0), X2(1) - X1(1), X2(2) - X1(2)};
    const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (L != 0.0 && massDensity != 0.0) {
        auto key0 = table->find(0);
        if (key0 == table->end() || static_cast<int>(key0->second.size() / 3) < P)
            return refuse("the triple product table has too few key 0 terms for its mass (its nodes carry more "
                          "polynomial-chaos terms than the table's key 0 reaches)");
        for (std::size_t t = 0; t + 2 < key0->second.size(); t += 3)
            if (key0->second[t] != key0->second[t + 1])
                return refuse("the key 0 terms of its triple product table are not diagonal (the mass is formed "
                              "of diagonal terms)");
    }

    tripleProduct = table;
    numPCTerms = P;
    numDOF = 2 * dofs;
    dofList(0) = dofList(1) = dofs;
    stiffnessMatrix.resize(numDOF, numDOF);
    massMatrix = Matrix();  // sized on the first mass request: a static run never makes one
    forceVector.resize(numDOF);
    incrementForce.resize(numDOF);
    work.resize(numDOF);
    if (elementLoad.size() != numDOF) elementLoad.resize(numDOF);
    elementLoad.Zero();
    massFormed = false;
    stiffnessFormed = false;
    length = L;
    if (L == 0.0)
        std::cerr << "WARNING: (" << statement << ") element " << getTag()
                  << " has zero length: its two nodes are at one place\n";
    else
        formRotation(d);
    markAttached(domain);
    return 0;
}

void StochasticTruss::formRotation(const double d[3]) {
    const double L = length;
    const double l = d[0] / L, m = d[1] / L, n = d[2] / L;
    for (auto& row : R) std::fill(row, row + 3, 0.0);
    if (std::fabs(d[0]) < 1e-10 && std::fabs(d[1]) < 1e-10) {
        R[0][2] = d[2] > 0.0 ? 1.0 : -1.0;
        R[1][1] = 1.0;
        R[2][0] = d[2] > 0.0 ? -1.0 : 1.0;
        return;
    }
    const double D = std::sqrt(l * l + m * m);
    const double rows[3][3] = {{l, m, n}, {-m / D, l / D, 0.0}, {-l * n / D, -m * n / D, D}};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) R[a][b] = rows[a][b];
}

int StochasticTruss::commitState() {
    const int res = Element::commitState();
    if (res != 0) std::cerr << "StochasticTruss::commitState () - failed in base class";
    // The material's trial state (that of the step's whole increment) is
    // the next step's start.
    if (material) material->commitState();
    return res;
}

int StochasticTruss::revertToLastCommit() { return material ? material->revertToLastCommit() : 0; }

int StochasticTruss::revertToStart() { return material ? material->revertToStart() : 0; }

void StochasticTruss::relativeMotion(const Vector& (Node::*get)(), double& Sy, double& Sz,
                                     std::vector<double>* y, std::vector<double>* z) const {
    const int P = numPCTerms;
    const Vector& d1 = (theNodes[0]->*get)();
    const Vector& d2 = (theNodes[1]->*get)();
    // The displacements count from those the nodes carried when the beam
    // joined the model.
    const bool sinceActivation = get == &Node::getTrialDisp;
    const auto relative = [&](int i) {
        const double from = sinceActivation ? activationDisplacement(1, i) - activationDisplacement(0, i) : 0.0;
        return d2(i) - d1(i) - from;
    };
    Sy = Sz = 0.0;
    for (int k = 0; k < P; ++k) {
        const double v[3] = {relative(k), relative(P + k), relative(2 * P + k)};
        const double w1 = R[1][0] * v[0] + R[1][1] * v[1] + R[1][2] * v[2];
        const double w2 = R[2][0] * v[0] + R[2][1] * v[1] + R[2][2] * v[2];
        if (y != nullptr) (*y)[k] = w1 / length;
        if (z != nullptr) (*z)[k] = w2 / length;
        Sy += std::fabs(w1);
        Sz += std::fabs(w2);
    }
}

namespace {
// A direction shears when the relative motion across it reaches 1e-15 m.
constexpr double shears = 1e-15;
}  // namespace

const std::vector<double>& StochasticTruss::computeCurrentStrainIncr() {
    const int P = numPCTerms;
    std::vector<double>& y = strainIncrY;
    std::vector<double>& z = strainIncrZ;
    y.assign(static_cast<std::size_t>(P), 0.0);
    z.assign(static_cast<std::size_t>(P), 0.0);
    if (!attached() || length == 0.0) return y;
    double Sy = 0.0, Sz = 0.0;
    relativeMotion(&Node::getIncrDisp, Sy, Sz, &y, &z);
    // Below 1e-15 m in both, the increments are round-off and the larger is
    // taken (so that a beam held in one direction never counts as shearing
    // in it).
    if (Sy < shears && Sz < shears) return Sz > Sy ? z : y;
    if (Sz < shears) return y;
    if (Sy < shears) return z;
    return noStrainIncr;
}

namespace {
// A local axis by the global one it lies along, or by its components.
std::string axisName(const double (&a)[3]) {
    for (int d = 0; d < 3; ++d)
        if (std::fabs(std::fabs(a[d]) - 1.0) < 1e-12) return std::string(1, "xyz"[d]);
    std::ostringstream s;
    s << "(" << a[0] << ", " << a[1] << ", " << a[2] << ")";
    return s.str();
}
}  // namespace

int StochasticTruss::update() {
    if (!attached() || !material) return 0;
    const std::vector<double>& increments = computeCurrentStrainIncr();
    auto* af = dynamic_cast<StochasticArmstrongFrederickUniaxialMaterial*>(material.get());
    // An elastic beam's force is its stiffness times the displacements, in
    // both directions across its axis (its material's copy keeps no strain):
    // it shears in both as the sum of the two. An Armstrong-Frederick
    // material holds the stress of one direction: the beam shears in the one
    // its nodes have moved apart in, the increments of the step and the
    // motion since the start alike (the latter beyond the round-off of the
    // larger one, 1e-9 of it).
    // An iteration that found no state (a load past what the beam carries:
    // an Armstrong-Frederick beam's area times Ha / Cr) moves its nodes by a
    // motion that is not a number, which no direction is: said as such, not
    // as shearing both ways.
    double Sy = 0.0, Sz = 0.0;
    relativeMotion(&Node::getTrialDisp, Sy, Sz, nullptr, nullptr);
    if (!std::isfinite(Sy) || !std::isfinite(Sz)) {
        if (!saidNoStateCarries)
            std::cerr << "Error: stochastic shear beam No " << getTag() << " (nodes " << connectedExternalNodes(0)
                      << " and " << connectedExternalNodes(1)
                      << "): the iteration moved its nodes by a motion that is not a number: no state of the beam "
                         "carries the load (an Armstrong-Frederick beam carries at most its cross_section times "
                         "Ha / Cr across its axis). The step is not taken."
                      << std::endl;
        saidNoStateCarries = true;
        return -1;
    }
    bool both = increments.empty();
    if (af != nullptr && !both) both = std::min(Sy, Sz) >= std::max(shears, 1e-9 * std::max(Sy, Sz));
    if (both) {
        if (af == nullptr) return 0;
        // Not a step too large: the model cannot go on as given, and the
        // line says why (once a run: the run ends at this step).
        if (!step_refusal::noted()) sayShearedBothWays(std::cerr, "is sheared", "The step is not taken.");
        step_refusal::note();
        return -1;
    }
    return material->setTrialStrainIncr(increments);
}

bool StochasticTruss::shearsOneWayOnly() const {
    return dynamic_cast<const StochasticArmstrongFrederickUniaxialMaterial*>(material.get()) != nullptr;
}

void StochasticTruss::sayShearedBothWays(std::ostream& s, const char* what, const char* ending) const {
    s << "Error: stochastic shear beam No " << getTag() << " (nodes " << connectedExternalNodes(0) << " and "
      << connectedExternalNodes(1) << ") " << what << " across its axis along " << axisName(R[1]) << " and along "
      << axisName(R[2])
      << " together, and its Armstrong-Frederick material holds the stress of one direction: hold the relative "
         "motion of its nodes along one of them ("
      << (axisName(R[1]).size() == 1 ? "for example fix node No " + std::to_string(connectedExternalNodes(1)) +
                                           " stochastic dofs u" + axisName(R[1]) + ";"
                                     : std::string("a support across one of them"))
      << ") or load it along one only, or give it a stochastic_uniaxial_elastic material, whose beam shears in "
         "both. "
      << ending << std::endl;
}

const Matrix& StochasticTruss::stiffness(const std::vector<double>& E) {
    // The geometry and the table are fixed once attached: the same modulus
    // coefficients give the same matrix (an elastic material's never change).
    if (stiffnessFormed && E == formedModulus) return stiffnessMatrix;
    stiffnessMatrix.Zero();
    stiffnessFormed = false;
    if (!attached() || length == 0.0) return stiffnessMatrix;
    double Sg[6][6];
    shearKernel(R, Sg);
    const int P = numPCTerms;
    const int n = numDOF;
    double* K = &stiffnessMatrix(0, 0);
    for (std::size_t k = 0; k < E.size(); ++k) {
        auto found = tripleProduct->find(static_cast<int>(k));
        if (found == tripleProduct->end()) continue;
        const double scale = E[k] * area / length;
        const std::vector<int>& triplets = found->second;
        for (std::size_t t = 0; t + 2 < triplets.size(); t += 3) {
            const int i = triplets[t], j = triplets[t + 1];
            if (i < 0 || j < 0 || std::max(i, j) >= P) continue;
            const double f = triplets[t + 2] * scale;
            for (int s = 0; s < 6; ++s) {
                double* column = K + static_cast<long>(s * P + j) * n + i;
                for (int r = 0; r < 6; ++r) column[r * P] += f * Sg[r][s];
            }
        }
    }
    formedModulus = E;
    stiffnessFormed = true;
    return stiffnessMatrix;
}

const Matrix& StochasticTruss::getTangentStiff() {
    if (!material) return stiffness({});
    stiffness(material->getTangent(1));
    auto* af = dynamic_cast<StochasticArmstrongFrederickUniaxialMaterial*>(material.get());
    if (af == nullptr || !attached() || length == 0.0) return stiffnessMatrix;
    // The blocks of the stress terms and the strain terms the material
    // takes: the derivative of the stress force, A norm_r dS_r/de_j / L, for
    // each relative motion across the axis (the update's own derivative, so
    // that Newton's iterations converge to the stress the material gives).
    // At no increment it is the rule's factor, the modulus list's blocks.
    const int P = numPCTerms;
    const int M = std::min(af->stressTerms(), P);
    const int O = af->strainTermsTaken();
    const std::vector<double>& D = af->stressDerivative();
    double Sg[6][6];
    shearKernel(R, Sg);
    for (int r = 0; r < M; ++r)
        for (int j = 0; j < std::min(O, P); ++j) {
            const double value = area / length * af->termNorm(r) * D[static_cast<std::size_t>(r) * O + j];
            for (int a = 0; a < 6; ++a)
                for (int b = 0; b < 6; ++b) stiffnessMatrix(a * P + r, b * P + j) = value * Sg[a][b];
        }
    stiffnessFormed = false;  // no longer the modulus list's matrix
    return stiffnessMatrix;
}

const Matrix& StochasticTruss::getInitialStiff() {
    return stiffness(material ? material->getInitialTangent(1) : std::vector<double>{});
}

const Matrix& StochasticTruss::getMass() {
    if (massFormed) return massMatrix;
    if (massMatrix.rowCount() != numDOF) massMatrix.resize(numDOF, numDOF);
    massMatrix.Zero();
    if (!attached() || length == 0.0 || massDensity == 0.0) return massMatrix;
    const int P = numPCTerms;
    const double m = massDensity * area * length;
    auto key0 = tripleProduct->find(0);
    if (key0 == tripleProduct->end()) return massMatrix;
    const std::vector<int>& triplets = key0->second;
    for (std::size_t t = 0; t + 2 < triplets.size(); t += 3) {
        const int i = triplets[t];
        if (i < 0 || i >= P || triplets[t + 1] != i) continue;
        const double c = triplets[t + 2];
        for (int a = 0; a < 6; ++a) {
            massMatrix(a * P + i, a * P + i) += c * m / 3.0;
            const int b = a < 3 ? a + 3 : a - 3;
            massMatrix(a * P + i, b * P + i) += c * m / 6.0;
        }
    }
    massFormed = true;
    return massMatrix;
}

void StochasticTruss::zeroLoad() { elementLoad.Zero(); }

int StochasticTruss::addLoad(ElementalLoad*, double) {
    std::cerr << "StochasticTruss::addLoad - load type unknown for truss with tag: " << getTag() << "\n";
    return -1;
}

int StochasticTruss::addInertiaLoadToUnbalance(const Vector& accel) {
    if (!attached() || length == 0.0 || massDensity == 0.0) return 0;
    // -M (r a): the nodes' influence (R, which moves a node of chaos terms by
    // the mean term of the ground's direction) times the ground's
    // acceleration, through the consistent mass.
    const int h = half();
    const Vector& R1 = theNodes[0]->getRV(accel);
    for (int k = 0; k < h && k < R1.size(); ++k) work(k) = R1(k);
    const Vector& R2 = theNodes[1]->getRV(accel);
    for (int k = 0; k < h && k < R2.size(); ++k) work(h + k) = R2(k);
    elementLoad.addMatrixVector(1.0, getMass(), work, -1.0);
    return 0;
}

void StochasticTruss::gather(const Vector& (Node::*get)(), Vector& out) const {
    const int h = half();
    const Vector& v1 = (theNodes[0]->*get)();
    const Vector& v2 = (theNodes[1]->*get)();
    const bool sinceActivation = get == &Node::getTrialDisp;
    for (int k = 0; k < h; ++k) {
        out(k) = v1(k) - (sinceActivation ? activationDisplacement(0, k) : 0.0);
        out(h + k) = v2(k) - (sinceActivation ? activationDisplacement(1, k) : 0.0);
    }
}

const Vector& StochasticTruss::getResistingForce() {
    forceVector.Zero();
    if (!attached() || length == 0.0 || STOCHASTOC_ANALYSIS_TAG) return forceVector;
    if (material->getClassTag() == StochasticElasticUniaxialMaterial::classTag) {
        gather(&Node::getTrialDisp, work);
        forceVector.addMatrixVector(0.0, getTangentStiff(), work, 1.0);
    } else if (auto* af = dynamic_cast<StochasticArmstrongFrederickUniaxialMaterial*>(material.get())) {
        // The stress acts across the axis in the one local direction the
        // element shears in (the strain increments go to the material from
        // that direction alone): the one its nodes have moved apart in, y
        // when they have not. Term k of the force is A times the stress's
        // Galerkin force of term k, as the stiffness of the increments gives
        // it.
        const int P = numPCTerms;
        const int h = half();
        double Sy = 0.0, Sz = 0.0;
        relativeMotion(&Node::getTrialDisp, Sy, Sz, nullptr, nullptr);
        const double* axis = Sz > Sy ? R[2] : R[1];
        for (int k = 0; k < P; ++k) {
            const double f = area * af->stressForce(k);
            for (int d = 0; d < 3; ++d) {
                forceVector(d * P + k) = -axis[d] * f;
                forceVector(h + d * P + k) = axis[d] * f;
            }
        }
    }
    forceVector -= elementLoad;
    return forceVector;
}

const Vector* StochasticTruss::getIncrementResistingForce() {
    incrementForce.Zero();
    if (!attached() || length == 0.0) return &incrementForce;
    gather(&Node::getIncrDisp, work);
    incrementForce.addMatrixVector(0.0, getTangentStiff(), work, 1.0);
    incrementForce -= elementLoad;
    return &incrementForce;
}

const Vector& StochasticTruss::getResistingForceIncInertia() {
    getResistingForce();
    if (!attached()) return forceVector;
    const bool withMass = length != 0.0 && massDensity != 0.0;
    if (withMass) {
        gather(&Node::getTrialAccel, work);
        forceVector.addMatrixVector(1.0, getMass(), work, 1.0);
    }
    const bool damped = getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0 ||
                        (withMass && getDamping_a0() != 0.0);
    if (damped) forceVector += getRayleighDampingForces();
    return forceVector;
}

Vector StochasticTruss::getForce() {
    std::cout << "Warning:: StochasticTruss::getForce() - Stochastic Truss still only works for nonconverghance check "
                 "algorithm, this function should not be called!!"
              << std::endl;
    if (numDOF != 6 && numDOF != 12) {
        std::cerr << "WARNING StochasticTruss::getForce() - wrong size of numDOF\n";
        return Vector(12);
    }
    return forceOnSixDofNodes(getResistingForceIncInertia(), numDOF);
}

int StochasticTruss::CheckMesh(std::ostream& s) { return checkTrussMesh(s, area); }

const std::vector<float>& StochasticTruss::getElementOutput() {
    static const std::vector<float> outputs(2, 0.0f);
    std::cout << "StochasticTruss::getElementOutput()- Error:: By design stochastic truss element should not have "
                 "elemental outputs. This function should not be called!!"
              << std::endl;
    return outputs;
}

// A record is read into values of its own and a new material, which the
// element takes once it was read whole. An element without a material writes
// its Vector and node tags before it refuses the record.
void StochasticTruss::record(RecordIO& r) {
    const bool sending = r.sending();
    const std::string who =
        sending ? "WARNING StochasticTruss::sendSelf() - " : "WARNING StochasticTruss::receiveSelf() - ";
    int tag = getTag(), dofs = numDOF, materialClass = 0, materialDb = 0, products = tripleProductTag;
    double A = area, rho = massDensity;
    if (sending && material) {
        materialClass = material->getClassTag();
        materialDb = part_records::dbTagOf(r.channel(), *material);
    }
    r.failingWith(sending ? who + std::to_string(tag) + " failed to send Vector\n" : who + "failed to receive Vector\n");
    r.doubles(Wrap::no, tag, dofs, A, materialClass, materialDb, rho, products);
    ID nodes;
    recordNodes(r, nodes, who + std::to_string(tag) + (sending ? " failed to send Vector\n" : " failed to receive ID\n"));
    if (sending && !material) {
        r.refuse((who + std::to_string(tag) + " failed to send its Material\n").c_str());
        return;
    }
    std::unique_ptr<UniaxialMaterial> read;
    r.failingWith(who + std::to_string(tag) +
                  (sending ? " failed to send its Material\n" : "failed to receive its Material\n"));
    const std::string notMade =
        who + std::to_string(tag) + " failed to get a blank Material of type " + std::to_string(materialClass) + "\n";
    r.part(sending ? material : read, materialClass, materialDb,
           [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); },
           notMade.c_str());
    if (sending || !r.ok()) return;
    setTag(tag);
    numDOF = dofs;  // until the nodes give it again
    area = A;
    massDensity = rho;
    tripleProductTag = products;
    connectedExternalNodes = nodes;
    material = std::move(read);
}

void StochasticTruss::Print(std::ostream& s, int flag) {
    if (!material) return;
    const double e = material->getStrain();
    const double f = area * material->getStress();
    if (flag == 0) {
        s << "Element: " << getTag() << " type: Truss  iNode: " << connectedExternalNodes(0)
          << " jNode: " << connectedExternalNodes(1) << " Area: " << area << " Mass/Length: " << massDensity
          << " \n\t strain: " << e << " axial load: " << f;
        if (length != 0.0 && numDOF >= 6) {
            const double* cosines = R[0];
            const int h = half();
            for (int d = 0; d < 3; ++d) {
                forceVector(d) = -f * cosines[d];
                forceVector(h + d) = f * cosines[d];
            }
            s << " \n\t unbalanced load: " << forceVector;
        }
        s << " \t Material: ";
        material->Print(s, flag);
        s << "\n";
    } else if (flag == 1) {
        s << getTag() << "  " << e << "  " << f << "\n";
    }
}
