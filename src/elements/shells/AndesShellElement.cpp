#include "elements/shells/AndesShellElement.h"

#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "materials/nd/NDMaterialLT.h"

namespace {

// A material copy the element may use: a copy that exists and has no
// negative density; null after the message otherwise.
std::shared_ptr<NDMaterialLT> copyOf(NDMaterialLT* material, const std::string& name) {
    std::shared_ptr<NDMaterialLT> copy(material != nullptr ? material->getCopy() : nullptr);
    if (!copy) {
        std::cerr << " " << name << "::" << name << " -- failed to allocate material model pointer\n";
        return nullptr;
    }
    if (copy->getRho() < 0.0) {
        std::cerr << " ThreeNodeAndesMembrane::ThreeNodeAndesMembrane -- rho = " << copy->getRho() << "\n";
        return nullptr;
    }
    return copy;
}

}  // namespace

template <int NEN>
AndesShellElement<NEN>::AndesShellElement(int tag, int classTag, const int (&tags)[NEN], double thickness,
                                          NDMaterialLT* given)
    : Element(tag, classTag), thickness(thickness) {
    for (int i = 0; i < NEN; ++i) nodeTags(i) = tags[i];
    if (given != nullptr) setMaterialTag(given->getTag());
    // The derived class's name is not known yet: the message names it by NEN.
    material = copyOf(given, NEN == 3 ? "ThreeNodeAndesShell" : "FourNodeAndesShell");
}

template <int NEN>
AndesShellElement<NEN>::AndesShellElement(int classTag) : Element(0, classTag) {}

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
    if (attached && getDomain() == domain) {
        bool same = true;
        for (int i = 0; i < NEN; ++i) same = same && domain->getNode(nodeTags(i)) == nodes[i];
        if (same) return;
    }
    attachNodes(domain);
}

template <int NEN>
int AndesShellElement<NEN>::attachNodes(Domain* domain) {
    attached = false;
    bool missing = false, wrongDofs = false;
    for (int i = 0; i < NEN; ++i) {
        nodes[i] = domain->getNode(nodeTags(i));
        if (nodes[i] == nullptr)
            missing = true;
        else if (nodes[i]->getNumberDOF() != 6)
            wrongDofs = true;
    }
    const char* problem = missing     ? "), node not found in domain\n"
                          : wrongDofs ? "), has differing number of DOFs at its nodes\n"
                                      : nullptr;
    if (problem != nullptr) {
        std::cerr << "FATAL ERROR " << getElementName() << " (" << tagLabel() << getTag() << problem;
        for (Node*& n : nodes) n = nullptr;
        return -1;
    }
    if (!material) {
        std::cerr << "FATAL ERROR " << getElementName() << " (" << tagLabel() << getTag()
                  << "), has no material\n";
        for (Node*& n : nodes) n = nullptr;
        return -1;
    }
    if (!attachTriangles()) {
        for (Node*& n : nodes) n = nullptr;
        return -1;
    }
    DomainComponent::setDomain(domain);
    attached = true;
    return 0;
}

template <int NEN>
void AndesShellElement<NEN>::gather(const Vector& (Node::*get)(), double out[NDOF]) const {
    for (int i = 0; i < NEN; ++i) {
        const Vector& v = (nodes[i]->*get)();
        for (int k = 0; k < 6; ++k) out[6 * i + k] = k < v.size() ? v(k) : 0.0;
    }
}

template <int NEN>
const Matrix& AndesShellElement<NEN>::keptStiffness() {
    if (stiffness.rowCount() != NDOF) stiffness.resize(NDOF, NDOF), stiffness.Zero();
    if (!stiffnessFormed && attached) {
        if (buildStiffness(stiffness))
            stiffnessFormed = true;
        else
            std::cerr << getElementName() << " (tag: " << getTag()
                      << "): the material's tangent has no plane-stress part; the stiffness is zero\n";
    }
    return stiffness;
}

template <int NEN>
const Matrix& AndesShellElement<NEN>::keptMass() {
    if (mass.rowCount() != NDOF) mass.resize(NDOF, NDOF), mass.Zero();
    if (!massFormed && attached) {
        if (buildMass(mass))
            massFormed = true;
        else
            std::cerr << getElementName() << " (tag: " << getTag() << "): the mass cannot be formed\n";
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
    Vector d(values, NDOF);
    gather(&Node::getTrialDisp, values);
    out.addMatrixVector(0.0, keptStiffness(), d, 1.0);
    out.addVector(1.0, appliedLoads, loadSign());
    return 0;
}

template <int NEN>
int AndesShellElement<NEN>::formResistingForceIncInertia(Vector& out, ElementWork& work) {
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
    const Vector& data = load->getData(type, loadFactor);
    if (type != ElementSelfWeight::classTagElementSelfWeight) {
        std::cerr << getElementName() << "::addLoad() - addLoad " << getTag() << ",load type " << type
                  << "unknown\n";
        return -1;
    }
    double values[NDOF];
    Vector force(values, NDOF);
    formBodyForce(loadFactor, data, force);
    appliedLoads.addVector(1.0, force, -loadSign());
    return 0;
}

template <int NEN>
int AndesShellElement<NEN>::addInertiaLoadToUnbalance(const Vector& accel) {
    if (NEN == 4 && !gotMass()) {
        std::cout << "FourNodeAndesShell::addInertiaLoadToUnbalance: Quick return!" << std::endl;
        return 0;
    }
    if (!attached) return 0;
    const Vector* r[NEN];
    for (int i = 0; i < NEN; ++i) {
        r[i] = &nodes[i]->getRV(accel);
        if (r[i]->size() != 6) {
            std::cerr << getElementName()
                      << "::addInertiaLoadToUnbalance matrix and vector sizes are incompatable\n";
            return -1;
        }
    }
    double values[NDOF];
    Vector ra(values, NDOF);
    for (int i = 0; i < NEN; ++i)
        for (int k = 0; k < 6; ++k) ra(6 * i + k) = (*r[i])(k);
    appliedLoads.addMatrixVector(1.0, keptMass(), ra, loadSign());
    return 0;
}

template <int NEN>
int AndesShellElement<NEN>::sendSelf(int commitTag, Channel& channel) {
    const std::string name = getElementName();
    auto warn = [&](const char* what) {
        std::cerr << "WARNING  " << name << "::sendSelf - " << getTag() << what;
        return -1;
    };
    if (!material) return warn(" failed to send NDMaterialLT\n");
    // The restart record reads back only an element that can be made again:
    // one with a positive thickness (the commands refuse any other).
    if (!(thickness > 0.0)) {
        std::cerr << " " << name << "::sendSelf -- Element Number #" << getTag()
                  << "  Element thickness is zero ... \n";
        return -1;
    }
    ID idData(NEN + 4);
    idData(0) = material->getClassTag();
    idData(1) = getTag();
    for (int i = 0; i < NEN; ++i) idData(2 + i) = nodeTags(i);
    idData(NEN + 2) = material->getDbTag();
    idData(NEN + 3) = getTag();
    if (channel.sendID(getDbTag(), commitTag, idData) < 0) return warn(" failed to send ID\n");
    if (material->sendSelf(commitTag, channel) < 0) return warn(" failed to send NDMaterialLT\n");
    Vector matProp(5);
    matProp(0) = 0.0;
    for (int k = 0; k < 3; ++k) matProp(1 + k) = bodyAcceleration(k);
    matProp(4) = thickness;
    if (channel.sendVector(getDbTag(), commitTag, matProp) < 0) return warn(" failed to send its Material Property\n");
    Vector floatData(4);
    floatData(0) = getDamping_a0(), floatData(1) = getDamping_a1();
    floatData(2) = getDamping_a2(), floatData(3) = getDamping_a3();
    const char* failed = nullptr;
    if (channel.sendVector(0, commitTag, floatData) < 0)
        failed = "floatData Vector";
    else if (channel.sendString(0, commitTag, getDamping_stiffnesstype()) < 0)
        failed = "stiffness_type";
    else if (channel.sendString(0, commitTag, getDamping_type()) < 0)
        failed = "damping_type";
    if (failed != nullptr) {
        std::cerr << name << "::sendSelf -- could not send " << failed << "\n";
        return -1;
    }
    return 0;
}

template <int NEN>
int AndesShellElement<NEN>::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    const std::string name = getElementName();
    ID idData(NEN + 4);
    if (channel.receiveID(getDbTag(), commitTag, idData) < 0 || idData.size() != NEN + 4) {
        std::cerr << "WARNIN " << name << "::receiveSelf() - " << getTag() << " failed to receive IdData\n";
        return -1;
    }
    setTag(idData(1));
    for (int i = 0; i < NEN; ++i) nodeTags(i) = idData(2 + i);
    std::shared_ptr<NDMaterialLT> received(broker.getNewNDMaterialLT(idData(0)));
    if (!received) {
        std::cerr << "WARNING " << name << "::receiveSelf() - Broker could not create NDMaterialLT of class type "
                  << idData(0) << "\n";
        return -1;
    }
    received->setDbTag(idData(NEN + 2));
    if (received->receiveSelf(commitTag, channel, broker) < 0) {
        std::cerr << name << "::receiveSelf() - material failed to recv itself\n";
        return -1;
    }
    Vector matProp(5);
    if (channel.receiveVector(getDbTag(), commitTag, matProp) < 0) {
        std::cerr << "WARNING " << name << "::receiveSelf() - failed to recv matProb!\n";
        return -1;
    }
    if (!(matProp(4) > 0.0) || !std::isfinite(matProp(4))) {
        std::cerr << name << "::receiveSelf() -- Element Number #" << idData(NEN + 3)
                  << "   Element thickness is zero ... \n";
        return -1;
    }
    for (int k = 0; k < 3; ++k) bodyAcceleration(k) = matProp(1 + k);
    thickness = matProp(4);
    material = std::move(received);
    setMaterialTag(material->getTag());
    setTag(idData(NEN + 3));
    stiffnessFormed = massFormed = attached = false;
    for (Node*& n : nodes) n = nullptr;
    makeTriangles();
    Vector floatData(4);
    std::string stiffnessType, dampingType;
    const char* failed = nullptr;
    if (channel.receiveVector(0, commitTag, floatData) < 0)
        failed = "floatData Vector";
    else if (channel.receiveString(0, commitTag, stiffnessType) < 0)
        failed = "stiffness_type";
    else if (channel.receiveString(0, commitTag, dampingType) < 0)
        failed = "damping_type";
    if (failed != nullptr) {
        std::cerr << name << "::receiveSelf -- could not receive " << failed << "\n";
        return -1;
    }
    if (floatData(0) != 0.0 || floatData(1) != 0.0 || floatData(2) != 0.0 || floatData(3) != 0.0 ||
        !dampingType.empty())
        setDampingFactors(floatData(0), floatData(1), floatData(2), floatData(3), stiffnessType, dampingType);
    return 0;
}

template class AndesShellElement<3>;
template class AndesShellElement<4>;
