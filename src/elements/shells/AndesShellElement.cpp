/*
 * Implements a three- or four-node shell with six unknowns per node whose stiffness and mass are
 * built on first use and then reused. Attaching to a domain resolves the node pointers, checks
 * them and the material, and has the triangles attached; until that succeeds the element
 * contributes zero forces. Residuals combine the kept matrices with trial displacements and
 * accelerations gathered from the nodes, and with one load vector whose sign convention comes from
 * loadSign. The record routine serves sending and receiving alike, and a received record leaves
 * the element detached, so it must be given its domain again before it is used.
 */
#include "elements/shells/AndesShellElement.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/RecordIO.h"
#include "materials/nd/NDMaterialLT.h"

namespace {

// A material copy the element may use: a copy that exists and has no
// negative density; null after the message otherwise.
std::shared_ptr<NDMaterialLT> copyOf(NDMaterialLT* material, const std::string& name) {
    // The shared pointer takes ownership at once, so a copy refused for its density is released on
    // return. A null material and a failed copy end in the same message.
    std::shared_ptr<NDMaterialLT> copy(material != nullptr ? material->getCopy() : nullptr);
    if (!copy) {
        std::cerr << " " << name << ": the element has no copy of its material\n";
        return nullptr;
    }
    // Zero density passes: such an element has stiffness but no mass, which gotMass reports.
    if (copy->getRho() < 0.0) {
        std::cerr << " " << name << ": the density of its material is negative, rho = " << copy->getRho() << "\n";
        return nullptr;
    }
    return copy;
}

}  // namespace

// A null or refused material does not stop construction. The element then holds no material, and
// attachNodes refuses it later.
template <int NEN>
AndesShellElement<NEN>::AndesShellElement(int tag, int classTag, const int (&tags)[NEN], double thickness,
                                          NDMaterialLT* given)
    : RecordedElement(tag, classTag), thickness(thickness) {
    for (int i = 0; i < NEN; ++i) nodeTags(i) = tags[i];
    if (given != nullptr) setMaterialTag(given->getTag());
    // The derived class is not known yet: the message names its type by NEN.
    material = copyOf(given, NEN == 3 ? "3NodeShell_ANDES" : "4NodeShell_ANDES");
}

// Makes a blank element with tag 0 and no material; record fills in the tag, nodes, thickness and
// material on receipt.
template <int NEN>
AndesShellElement<NEN>::AndesShellElement(int classTag) : RecordedElement(0, classTag) {}

// The list is built once for each NEN and shared by its elements; for three nodes it is (6, 6, 6).
template <int NEN>
const ID& AndesShellElement<NEN>::getDofList() {
    static const ID list = [] {
        ID sixes(NEN);
        for (int i = 0; i < NEN; ++i) sixes(i) = 6;
        return sixes;
    }();
    return list;
}

template <int NEN>
bool AndesShellElement<NEN>::gotMass() const {
    return material && material->getRho() > 0.0;
}

template <int NEN>
void AndesShellElement<NEN>::setDomain(Domain* domain) {
    if (domain == nullptr) {
        for (Node*& n : nodes) n = nullptr;
        attached = false;
        return;
    }
    // Setting the same domain again does nothing while every node tag still resolves to the
    // pointer held. If a node was replaced under its tag, the pointers differ and the element
    // attaches anew.
    if (attached && getDomain() == domain) {
        bool same = true;
        for (int i = 0; i < NEN; ++i) same = same && domain->getNode(nodeTags(i)) == nodes[i];
        if (same) return;
    }
    attachNodes(domain);
}

// Returns 0 when attached and -1 when refused. Each refusal clears all node pointers, so no partly
// resolved set remains. The checks run in order: missing nodes, DOF counts, material, triangles.
template <int NEN>
int AndesShellElement<NEN>::attachNodes(Domain* domain) {
    // Cleared first, so that every early return below leaves the element detached even if it was
    // attached before.
    attached = false;
    bool missing = false;
    int wrongDofs = -1;  // the first node of another number of DOFs than 6
    for (int i = 0; i < NEN; ++i) {
        nodes[i] = domain->getNode(nodeTags(i));
        if (nodes[i] == nullptr)
            missing = true;
        else if (nodes[i]->getNumberDOF() != 6 && wrongDofs < 0)
            wrongDofs = i;
    }
    if (missing) {
        nodesExistOrRefuse(*domain, statementType(), getTag(), &nodeTags(0), NEN);
        for (Node*& n : nodes) n = nullptr;
        return -1;
    }
    if (wrongDofs >= 0) {
        refuseElement("add element type " + std::string(statementType()), getTag(),
                      nodeDofsCause(nodeTags(wrongDofs), nodes[wrongDofs]->getNumberDOF(), 6, false));
        for (Node*& n : nodes) n = nullptr;
        return -1;
    }
    if (!material) {
        refuseElement("add element type " + std::string(statementType()), getTag(),
                      "it has no material: give it one of the model's three-dimensional materials");
        for (Node*& n : nodes) n = nullptr;
        return -1;
    }
    if (!attachTriangles()) {
        for (Node*& n : nodes) n = nullptr;
        return -1;
    }
    // The base class learns of the domain only after every check has passed.
    DomainComponent::setDomain(domain);
    attached = true;
    return 0;
}

// Packs one nodal quantity into a flat array, six entries per node: component 3 of node 2 lands at
// index 15. A node vector shorter than six is padded with zeros. Displacements alone also go
// through lessActivation, so the getter passed in matters; velocities or accelerations are taken
// as they are.
template <int NEN>
void AndesShellElement<NEN>::gather(const Vector& (Node::*get)(), double out[NDOF]) const {
    const bool sinceActivation = get == &Node::getTrialDisp;
    for (int i = 0; i < NEN; ++i) {
        const Vector& v = (nodes[i]->*get)();
        for (int k = 0; k < 6; ++k) out[6 * i + k] = k < v.size() ? v(k) : 0.0;
        if (sinceActivation) lessActivation(i, out + 6 * i, std::min(6, v.size()));
    }
}

template <int NEN>
const Matrix& AndesShellElement<NEN>::keptStiffness() {
    // Sizing comes before the attached test, so an element without a domain still returns a zero
    // matrix of full size.
    if (stiffness.rowCount() != NDOF) stiffness.resize(NDOF, NDOF), stiffness.Zero();
    // The flag is set only on success, so a failed build is tried again, and reported again, at
    // the next call.
    if (!stiffnessFormed && attached) {
        if (buildStiffness(stiffness))
            stiffnessFormed = true;
        else
            std::cerr << statementType() << " element " << getTag()
                      << ": the material's tangent has no plane-stress part; the stiffness is zero\n";
    }
    return stiffness;
}

template <int NEN>
const Matrix& AndesShellElement<NEN>::keptMass() {
    // Follows the same scheme as the stiffness: sized first, built once while attached, and
    // retried after a failure.
    if (mass.rowCount() != NDOF) mass.resize(NDOF, NDOF), mass.Zero();
    if (!massFormed && attached) {
        if (buildMass(mass))
            massFormed = true;
        else
            std::cerr << statementType() << " element " << getTag() << ": the mass cannot be formed\n";
    }
    return mass;
}

template <int NEN>
int AndesShellElement<NEN>::formTangent(Matrix& out, ElementWork&) {
    out = keptStiffness();
    return 0;
}

template <int NEN>
int AndesShellElement<NEN>::formMass(Matrix& out, ElementWork&) {
    out = keptMass();
    return 0;
}

template <int NEN>
int AndesShellElement<NEN>::formResistingForce(Vector& out, ElementWork&) {
    out.Zero();
    if (!attached) return 0;
    double values[NDOF];
    // The vector is a view of the array, which is why gather can fill values after d is made.
    Vector d(values, NDOF);
    gather(&Node::getTrialDisp, values);
    out.addMatrixVector(0.0, keptStiffness(), d, 1.0);
    // Adding with loadSign gives stiffness times displacement minus external load under either
    // convention. For an external force of 10, a sign of -1 stores +10 and adds -10 here; a sign
    // of +1 stores -10 and adds it unchanged.
    out.addVector(1.0, appliedLoads, loadSign());
    return 0;
}

template <int NEN>
int AndesShellElement<NEN>::formResistingForceIncInertia(Vector& out, ElementWork& work) {
    // This call overwrites out, so it must come first; the inertia and damping terms below
    // accumulate with a factor of 1.0.
    formResistingForce(out, work);
    if (!attached) return 0;
    double values[NDOF];
    Vector a(values, NDOF);
    gather(&Node::getTrialAccel, values);
    out.addMatrixVector(1.0, keptMass(), a, 1.0);
    if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)
        out.addVector(1.0, getRayleighDampingForces(), 1.0);
    return 0;
}

template <int NEN>
void AndesShellElement<NEN>::formBodyForce(double loadFactor, const Vector& data, Vector& bforce) {
    bforce.Zero();
    // The three-node shell keeps the last acceleration whatever its density;
    // the four-node shell only when it has mass.
    const bool massive = gotMass();
    if (NEN == 3 || massive)
        for (int k = 0; k < 3; ++k) bodyAcceleration(k) = k < data.size() ? data(k) : 0.0;
    if (!massive) return;
    // The acceleration is spread over the three translations of each node, rotations staying zero,
    // and multiplied by the mass matrix. With a load factor of 0.5 and data (0, 0, -10), entry 6i
    // + 2 is -5 for each node i.
    double values[NDOF];
    Vector pattern(values, NDOF);
    pattern.Zero();
    for (int i = 0; i < NEN; ++i)
        for (int k = 0; k < 3; ++k) pattern(6 * i + k) = loadFactor * bodyAcceleration(k);
    bforce.addMatrixVector(0.0, keptMass(), pattern, 1.0);
}

template <int NEN>
int AndesShellElement<NEN>::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    // getData fills in type, so it has to run before the test below.
    const Vector& data = load->getData(type, loadFactor);
    if (type != ElementSelfWeight::classTag) {
        std::cerr << statementType() << "::addLoad() - addLoad " << getTag() << ",load type " << type
                  << "unknown\n";
        return -1;
    }
    double values[NDOF];
    Vector force(values, NDOF);
    formBodyForce(loadFactor, data, force);
    // Stored with the sign opposite to loadSign, which the residual then multiplies by loadSign,
    // so the force is always subtracted there.
    appliedLoads.addVector(1.0, force, -loadSign());
    return 0;
}

// The loads as external forces: appliedLoads, of the sign loadSign tells.
template <int NEN>
const Vector& AndesShellElement<NEN>::getAppliedLoads() {
    if (loadSign() < 0.0) return appliedLoads;
    // One buffer serves all elements of this NEN on a thread, so the returned reference holds only
    // until the next call that fills it.
    thread_local Vector external(NDOF);
    external.addVector(0.0, appliedLoads, -1.0);
    return external;
}

template <int NEN>
int AndesShellElement<NEN>::addInertiaLoadToUnbalance(const Vector& accel) {
    if (NEN == 4 && !gotMass()) {
        std::cout << "FourNodeAndesShell::addInertiaLoadToUnbalance: Quick return!" << std::endl;
        return 0;
    }
    if (!attached) return 0;
    double values[NDOF];
    Vector ra(values, NDOF);
    // All nodes are read before appliedLoads is touched, so a failure here leaves the loads
    // unchanged.
    for (int i = 0; i < NEN; ++i)
        if (!groundAccelerationAtNode(i, accel, 6, values + 6 * i)) return -1;
    // Mass times ground acceleration enters with loadSign itself, not its opposite as in addLoad:
    // in the residual it becomes a positive inertia term.
    appliedLoads.addMatrixVector(1.0, keptMass(), ra, loadSign());
    return 0;
}

// The record: an ID (the material's class tag, the element tag, the node
// tags, the material's database tag, the element tag again), the material's
// record, a Vector (0, the body acceleration, the thickness), a Vector of the
// four damping factors and the two damping names. A record is read into
// values of its own, which the element takes only once it was read whole.
template <int NEN>
void AndesShellElement<NEN>::record(RecordIO& r) {
    const std::string name = getElementName();
    const bool sending = r.sending();
    const std::string sent = "WARNING  " + name + "::sendSelf - " + std::to_string(getTag());
    if (sending && !material) {
        r.refuse((sent + " failed to send NDMaterialLT\n").c_str());
        return;
    }
    // Only an element that can be made again is written: one with a positive
    // thickness (the commands refuse any other).
    if (sending && !(thickness > 0.0)) {
        r.refuse((" " + name + "::sendSelf -- Element Number #" + std::to_string(getTag()) +
                  "  Element thickness is zero ... \n")
                     .c_str());
        return;
    }
    // For three nodes the ID has seven entries: class tag, element tag, three node tags at 2 to 4,
    // material database tag at 5 and the element tag again at 6.
    ID idData(NEN + 4);
    if (sending) {
        idData(0) = material->getClassTag();
        idData(1) = getTag();
        for (int i = 0; i < NEN; ++i) idData(2 + i) = nodeTags(i);
        idData(NEN + 2) = material->getDbTag();
        idData(NEN + 3) = getTag();
    }
    const std::string idFault = "WARNING " + name + "::receiveSelf() - " + std::to_string(getTag()) +
                                " failed to receive IdData\n";
    r.failingWith(sending ? sent + " failed to send ID\n" : idFault).id(idData);
    if (!r.ok()) return;
    if (!sending && idData.size() != NEN + 4) {
        r.refuse(idFault.c_str());
        return;
    }
    std::shared_ptr<NDMaterialLT> read;
    // Built only after the ID has been read, because the message quotes the received class tag.
    const std::string notMade = "WARNING " + name +
                                "::receiveSelf() - Broker could not create NDMaterialLT of class type " +
                                std::to_string(idData(0)) + "\n";
    r.failingWith(sending ? sent + " failed to send NDMaterialLT\n"
                          : name + "::receiveSelf() - material failed to recv itself\n");
    // On receipt the material goes into read, so the element's present material stays in place if
    // a later item fails.
    r.part(sending ? material : read, idData(0), idData(NEN + 2),
           [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewNDMaterialLT(classTag); }, notMade.c_str());
    Vector matProp(5);
    if (sending) {
        for (int k = 0; k < 3; ++k) matProp(1 + k) = bodyAcceleration(k);
        matProp(4) = thickness;
    }
    r.failingWith(sending ? sent + " failed to send its Material Property\n"
                          : "WARNING " + name + "::receiveSelf() - failed to recv matProb!\n");
    r.vector(matProp);
    // This one test covers both the material and the vector before any received value is used.
    if (!r.ok()) return;
    // Written as a negated comparison so that NaN is refused too; the second test refuses
    // infinity.
    if (!sending && (!(matProp(4) > 0.0) || !std::isfinite(matProp(4)))) {
        r.refuse((name + "::receiveSelf() -- Element Number #" + std::to_string(idData(NEN + 3)) +
                  "   Element thickness is zero ... \n")
                     .c_str());
        return;
    }
    Vector floatData(4);
    std::string stiffnessType, dampingType;
    if (sending) {
        floatData(0) = getDamping_a0(), floatData(1) = getDamping_a1();
        floatData(2) = getDamping_a2(), floatData(3) = getDamping_a3();
        stiffnessType = getDamping_stiffnesstype();
        dampingType = getDamping_type();
    }
    const std::string notSent =
        name + (sending ? "::sendSelf -- could not send " : "::receiveSelf -- could not receive ");
    r.failingWith(notSent + "floatData Vector\n").vector(floatData);
    r.failingWith(notSent + "stiffness_type\n").string(stiffnessType);
    r.failingWith(notSent + "damping_type\n").string(dampingType);
    // Sending ends here. Everything below changes the element and runs only after every item was
    // received.
    if (sending || !r.ok()) return;
    for (int k = 0; k < 3; ++k) bodyAcceleration(k) = matProp(1 + k);
    thickness = matProp(4);
    material = std::move(read);
    // The tag is taken from material, since read is empty after the move.
    setMaterialTag(material->getTag());
    setTag(idData(NEN + 3));
    for (int i = 0; i < NEN; ++i) nodeTags(i) = idData(2 + i);
    // The kept matrices and node pointers belong to the former data. Clearing the flags forces a
    // rebuild, and clearing attached stops setDomain from taking its early return.
    stiffnessFormed = massFormed = attached = false;
    for (Node*& n : nodes) n = nullptr;
    makeTriangles();
    // Damping is set only when a factor is nonzero or a damping type was named; a stiffness type
    // alone does not trigger it.
    if (floatData(0) != 0.0 || floatData(1) != 0.0 || floatData(2) != 0.0 || floatData(3) != 0.0 ||
        !dampingType.empty())
        setDampingFactors(floatData(0), floatData(1), floatData(2), floatData(3), stiffnessType, dampingType);
}

// The member templates are defined in this source file, so both node counts are instantiated here
// for other sources to link against.
template class AndesShellElement<3>;
template class AndesShellElement<4>;
