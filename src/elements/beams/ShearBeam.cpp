/*
 * Turns the relative displacement of two nodes into one uniform strain, hands it to a material
 * copy and forms forces and stiffness from the material's answer. attachNodes must succeed first,
 * since it fixes the signed height and the length that the later steps divide by; without nodes or
 * a material, stiffness and internal force are zero. update sets the material's trial strain, and
 * getTangentStiff and getResistingForce then read its tangent and stress. Applied loads gather in
 * Q, which getResistingForce subtracts, and commitState passes the accepted step to the material.
 */
#include "elements/beams/ShearBeam.h"

#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "domain/ElementalLoad.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "materials/nd/IntegrationPlace.h"
#include "output/ElementClassTable.h"

VESK_REGISTER_ELEMENT(ShearBeam, 93,
                      ElementDescription{.family = 3, .nodes = 2, .dofs_per_node = 3, .gauss_points = 1,
                                         .outputs = 0});

namespace {
// What the column answers in and works with, one set per thread: valid
// until the next such call on that thread.
struct ThreadStorage {
    // Three blocks of six floats: strain, plastic strain, stress.
    std::vector<float> output = std::vector<float>(18, 0.0f);
    DTensor2 strain = DTensor2(3, 3, 0.0);
};
ThreadStorage& threadStorage() {
    thread_local ThreadStorage storage;
    return storage;
}
}  // namespace

// The density is taken from the given material and the element integrates a copy, not the object
// passed in. A null material leaves rho at 0 and the element without stiffness or stress.
ShearBeam::ShearBeam(int tag, int node1, int node2, double cross_section, NDMaterialLT* material)
    : TwoNodeElement(tag, classTag, node1, node2, 3), cross_section(cross_section) {
    if (material != nullptr) {
        setMaterialTag(material->getTag());
        rho = material->getRho();
        materialCopy.reset(material->getCopy());
    }
}

ShearBeam::ShearBeam() : TwoNodeElement(0, classTag, -1, -1, 3) {}

ShearBeam::~ShearBeam() = default;

int ShearBeam::attachNodes(Domain* domain) {
    if (findNodes(*domain) != Found::both) {
        const int tags[2] = {getExternalNodes()(0), getExternalNodes()(1)};
        nodesExistOrRefuse(*domain, "ShearBeam", getTag(), tags, 2);
        detach();
        return -1;
    }
    // Only a shortfall is refused here; when both nodes have too few DOFs, the message names the
    // first.
    if (dofsOfNode(0) <= 2 || dofsOfNode(1) <= 2) {
        const int a = dofsOfNode(0) <= 2 ? 0 : 1;
        refuseElement("add element type ShearBeam", getTag(),
                      nodeDofsCause(connectedExternalNodes(a), dofsOfNode(a), 3, true) +
                          " (the column moves its nodes along ux, uy and uz)");
        detach();
        return -1;
    }
    const Vector& c1 = theNodes[0]->getCrds();
    const Vector& c2 = theNodes[1]->getCrds();
    // The column's strains are measured over the height between its nodes.
    if (c1(2) == c2(2)) {
        refuseElement("add element type ShearBeam", getTag(),
                      "its nodes " + std::to_string(connectedExternalNodes(0)) + " and " +
                          std::to_string(connectedExternalNodes(1)) +
                          " are at the same height, so the column has no length: give the second node above or "
                          "below the first (the column stands along z)");
        detach();
        return -1;
    }
    // An offset draws a warning only, and the column is attached all the same.
    if (!(c1(0) == c2(0)) || !(c1(1) == c2(1)))
        std::cerr << "WARNING: ShearBeam element " << getTag() << ": its nodes " << connectedExternalNodes(0) << " and "
                  << connectedExternalNodes(1)
                  << " are not one above the other: the column shears over the height between them alone, its "
                     "horizontal offset left out; give the second node the first's x and y.\n";
    // Each check that can refuse the element comes before this point, so the domain and isAttached
    // are set only for a column with two usable nodes and a nonzero height.
    DomainComponent::setDomain(domain);
    isAttached = true;
    for (int k = 0; k < 3; ++k) gaussCoordinates(0, k) = (c1(k) + c2(k)) * 0.5;
    // The sign is kept for strains and shape function slopes, the absolute value for volume and
    // mass. With z1 = 5 and z2 = 3, height is -2 and length is 2, so dz(0) is +0.5 and dz(1) is
    // -0.5.
    height = c2(2) - c1(2);
    length = std::fabs(height);
    return 0;
}

int ShearBeam::update() {
    if (!attached() || !materialCopy) return 0;
    DTensor2& strain = threadStorage().strain;
    // The nodes' displacements since the column joined the model.
    double u[2][3];
    for (int a = 0; a < 2; ++a) {
        const Vector& d = theNodes[a]->getTrialDisp();
        for (int k = 0; k < 3; ++k) u[a][k] = d(k);
        lessActivation(a, u[a], 3);
    }
    // The components not set below (xx, yy, xy) stay zero: the column has no strain across its
    // height.
    strain *= 0.0;
    // The tensor holds half the engineering shear strain. With a height of 2 and a relative x
    // displacement of 0.02, the slope is 0.01 and each of the two entries is 0.005.
    strain(0, 2) = strain(2, 0) = 0.5 * (u[1][0] - u[0][0]) / height;
    strain(1, 2) = strain(2, 1) = 0.5 * (u[1][1] - u[0][1]) / height;
    strain(2, 2) = (u[1][2] - u[0][2]) / height;
    // A material that refuses the strain names the element (its one point, 0).
    const IntegrationPlaceScope place(getTag(), 0);
    if (materialCopy->setTrialStrain(strain) != 0) {
        std::cerr << "ShearBeam element " << getTag() << ": the update failed at its Gauss point\n";
        return -1;
    }
    return 0;
}

// The product of two slopes, each 1/height in size, times the volume A L leaves A/L, and the sign
// of height cancels, so length serves here. E(a, 2, c, 2) needs no factor for the halved shear
// strains: with E symmetric in its last two indices, the halves at (c, 2) and (2, c) add up to the
// full slope. All 36 entries are assigned, so K need not be cleared first.
void ShearBeam::stiffnessOf(const DTensor4& E, Matrix& K) const {
    const double f = cross_section / length;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double s = (i == j ? 1.0 : -1.0) * f;
            for (int a = 0; a < 3; ++a)
                for (int c = 0; c < 3; ++c) K(3 * i + a, 3 * j + c) = s * E(a, 2, c, 2);
        }
}

const Matrix& ShearBeam::getTangentStiff() {
    if (!attached() || !materialCopy) {
        K.Zero();
        return K;
    }
    stiffnessOf(materialCopy->getTangentTensor(), K);
    return K;
}

// Of the material's initial tangent: an element read back from a restart
// record at a yielded state takes the stiffness the run began with.
const Matrix& ShearBeam::getInitialStiff() {
    if (Ki) return *Ki;
    // Nothing is stored in Ki in this case, so a call made after the column is attached still
    // forms the real matrix.
    if (!attached() || !materialCopy) return getTangentStiff();
    DTensor4 E(3, 3, 3, 3, 0.0);
    materialCopy->initialTangentTensor(E);
    Ki = std::make_unique<Matrix>(6, 6);
    stiffnessOf(E, *Ki);
    return *Ki;
}

// Formed once and then kept. A call before attachment leaves the flag unset, so the mass is still
// formed when the length is known.
void ShearBeam::formMass() {
    if (massFormed || !attached()) return;
    const double m = rho * cross_section * length;
    // With rho = 2, A = 3 and L = 5, m is 30: 10 on the diagonal and 5 between the nodes. The four
    // entries of one direction add up to 30, the whole mass.
    for (int k = 0; k < 6; ++k) M(k, k) = m / 3.0;
    for (int a = 0; a < 3; ++a) M(a, a + 3) = M(a + 3, a) = m / 6.0;
    massFormed = 1;
}

const Matrix& ShearBeam::getMass() {
    formMass();
    return M;
}

int ShearBeam::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    const Vector& data = load->getData(type, loadFactor);
    if (type == ElementSelfWeight::classTag) {
        double f[6];
        Vector force(f, 6);
        // formBodyForce clears force before it does anything else, so the unset values of f are
        // not added to Q.
        formBodyForce(loadFactor, data, force);
        Q.addVector(1.0, force, 1.0);
    }
    return 0;
}

// Both nodes get the same acceleration, so each carries half the weight in each direction (m/3 +
// m/6). With m = 30, factor 1 and a z acceleration of -10, each node gets -150 along z. bf keeps
// the data without the factor.
void ShearBeam::formBodyForce(double factor, const Vector& data, Vector& bforce) {
    bforce.Zero();
    if (rho == 0.0) return;
    for (int i = 0; i < 3; ++i) bf(i) = data(i);
    double v[6];
    for (int i = 0; i < 3; ++i) v[i] = v[i + 3] = factor * bf(i);
    const Matrix& mass = getMass();
    for (int r = 0; r < 6; ++r) {
        double s = 0.0;
        for (int c = 0; c < 6; ++c) s += mass(r, c) * v[c];
        bforce(r) = s;
    }
}

int ShearBeam::addInertiaLoadToUnbalance(const Vector& accel) {
    if (rho == 0.0 || !attached()) return 0;
    // The element moves with the translations of its nodes.
    double r[6];
    // Both shares are read before Q is touched, so a failure leaves the loads as they were.
    if (!groundAccelerationAtNode(0, accel, 3, r) || !groundAccelerationAtNode(1, accel, 3, r + 3)) return -1;
    formMass();
    for (int i = 0; i < 6; ++i) {
        double s = 0.0;
        for (int j = 0; j < 6; ++j) s += M(i, j) * r[j];
        // Q is subtracted in getResistingForce, so this minus sign puts the inertia force there
        // with a plus.
        Q(i) -= s;
    }
    return 0;
}

const Vector& ShearBeam::getResistingForce() {
    P.Zero();
    if (!attached() || !materialCopy) return P;
    const DTensor2& sigma = materialCopy->getStressTensor();
    // length * dz(n) is -1 or +1, so the end forces are the area times the stress on the
    // horizontal plane. With A = 2, a stress xz of 10 and the second node above, node one gets -20
    // and node two +20 along x; with the second node below, the signs swap.
    for (int n = 0; n < 2; ++n)
        for (int a = 0; a < 3; ++a) P(3 * n + a) = length * cross_section * sigma(a, 2) * dz(n);
    P.addVector(1.0, Q, -1.0);
    return P;
}

const Vector& ShearBeam::getResistingForceIncInertia() {
    // Refills P, to which the inertia and damping terms are then added; P therefore holds
    // whichever of the two forces was asked for last.
    getResistingForce();
    if (!attached()) return P;
    if (rho != 0.0) {
        const Matrix& mass = getMass();
        const Vector& a1 = theNodes[0]->getTrialAccel();
        const Vector& a2 = theNodes[1]->getTrialAccel();
        const double a[6] = {a1(0), a1(1), a1(2), a2(0), a2(1), a2(2)};
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) P(i) += mass(i, j) * a[j];
        if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)
            P.addVector(1.0, getRayleighDampingForces(), 1.0);
    } else if (getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0) {
        // Without density there is no mass for a0 to act on, so a0 alone does not lead here.
        P.addVector(1.0, getRayleighDampingForces(), 1.0);
    }
    return P;
}

const std::vector<float>& ShearBeam::getGaussOutput() {
    std::vector<float>& out = threadStorage().output;
    if (!materialCopy) return out;
    // The order within each block is xx, yy, zz, xy, xz, yz. Stress xz, for instance, has k = 4
    // and lands in out[16]. Shear strains are written as tensor components, half the engineering
    // values.
    static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    const DTensor2& strain = materialCopy->getStrainTensor();
    const DTensor2& plastic = materialCopy->getPlasticStrainTensor();
    const DTensor2& stress = materialCopy->getStressTensor();
    for (int k = 0; k < 6; ++k) {
        const int i = pairs[k][0], j = pairs[k][1];
        out[k] = static_cast<float>(strain(i, j));
        out[6 + k] = static_cast<float>(plastic(i, j));
        out[12 + k] = static_cast<float>(stress(i, j));
    }
    return out;
}

int ShearBeam::commitState() {
    const int r = Element::commitState();
    if (r != 0) std::cerr << "ShearBeam::commitState () - failed in base class";
    // Leaves P at the static force of the step being committed, without inertia or damping; P is
    // part of the record.
    getResistingForce();
    // The material commits even if the base class failed, and the two codes are added.
    return r + (materialCopy ? materialCopy->commitState() : 0);
}

// Only the material holds a state to go back to; K and P follow when they are next asked for.
int ShearBeam::revertToLastCommit() { return materialCopy ? materialCopy->revertToLastCommit() : 0; }
int ShearBeam::revertToStart() { return materialCopy ? materialCopy->revertToStart() : 0; }

int ShearBeam::startNewStage() {
    if (materialCopy) materialCopy->startNewStage();
    return 0;
}

int ShearBeam::getObjectSize() {
    std::cerr << "ShearBeam::getObjectSize() -- Not yet implemented" << std::endl;
    return 0;
}

// A Vector (tag, the material's class tag, whether the mass is formed, the
// cross section, length and rho), the node tags, the material's own record,
// then Q, bf, K, M and P. A record is read into values of its own and a new
// material, which the element takes once it was read whole.
void ShearBeam::record(RecordIO& r) {
    const bool sending = r.sending();
    const std::string who = sending ? "WARNING ShearBeam::sendSelf() - " : "WARNING ShearBeam::receiveSelf() - ";
    auto fault = [&](int tag, const char* text) { return who + std::to_string(tag) + text; };
    if (sending && !materialCopy) {
        r.refuse(fault(getTag(), " failed to send material models\n").c_str());
        return;
    }
    int tag = getTag(), materialClass = sending ? materialCopy->getClassTag() : 0, mass = massFormed;
    // The local height carries the member length and hides the signed member height, which is not
    // in the record and comes from attachNodes, as do the Gauss point's coordinates.
    double section = cross_section, height = length, density = rho;
    r.failingWith(fault(tag, sending ? " failed to send dat_a\n" : " failed to receive dat_a\n"));
    // Sending and receiving share this call, so the order of the arguments is the layout of the
    // record.
    r.doubles(Wrap::no, tag, materialClass, mass, section, height, density);
    ID nodes;
    recordNodes(r, nodes, fault(tag, sending ? " failed to send ID connectedExternalNodes\n"
                                             : " failed to receive ID connectedExternalNodes\n"));
    std::unique_ptr<NDMaterialLT> material;
    r.failingWith(sending ? fault(tag, " failed to send material models\n")
                          : who + "NDMaterialLT could not receiveSelf \n");
    // When receiving, materialClass has its value only after the Vector above was read, so this
    // text cannot be built earlier.
    const std::string notMade = who + "Broker could not create NDMaterialLT of class type " +
                                std::to_string(materialClass) + "\n";
    r.part(sending ? materialCopy : material, materialClass, 0,
           [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewNDMaterialLT(classTag); },
           notMade.c_str());
    Vector q(6), b(3), p(6);
    Matrix k(6, 6), m(6, 6);
    const char* send[5] = {" failed to send its Q\n", " failed to send its bf\n", " failed to send its K\n",
                           " failed to send its M\n", " failed to send its resisting force P\n"};
    const char* receive[5] = {" failed to receive its Q\n", " failed to receive its bf\n",
                              " failed to receive its K\n", " failed to receive its M\n",
                              " failed to receive its resisting force P\n"};
    const char* const* says = sending ? send : receive;
    r.failingWith(fault(tag, says[0])).vector(sending ? Q : q);
    r.failingWith(fault(tag, says[1])).vector(sending ? bf : b);
    r.failingWith(fault(tag, says[2])).matrix(sending ? K : k);
    r.failingWith(fault(tag, says[3])).matrix(sending ? M : m);
    r.failingWith(fault(tag, says[4])).vector(sending ? P : p);
    // Up to here a read has changed only local values, so a failed one leaves the element as it
    // was.
    if (sending || !r.ok()) return;
    setTag(tag);
    // Goes together with M below: with the flag set, formMass keeps the restored matrix.
    massFormed = mass;
    cross_section = section;
    length = height;
    rho = density;
    connectedExternalNodes = nodes;
    materialCopy = std::move(material);
    // Read through materialCopy because the move has emptied the local pointer.
    setMaterialTag(materialCopy->getTag());
    Q = q, bf = b, K = k, M = m, P = p;
}
