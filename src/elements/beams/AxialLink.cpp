// The two-node links: one template over the force law, compiled here once
// for each law.
#include "elements/beams/AxialLink.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "output/ElementClassTable.h"

namespace {

void toMatrix(const double a[3][3], Matrix& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = a[i][j];
}
void fromMatrix(const Matrix& m, double a[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = m(i, j);
}

}  // namespace

template <class Law>
AxialLink<Law>::AxialLink(int tag, int node1, int node2, const double (&values)[Law::constants])
    : TwoNodeElement(tag, classTag, node1, node2, 3) {
    for (int i = 0; i < Law::constants; ++i) constants[i] = values[i];
}

template <class Law>
AxialLink<Law>::AxialLink() : TwoNodeElement(0, classTag, -1, -1, 3) {}

template <class Law>
int AxialLink<Law>::attachNodes(Domain* domain) {
    const Found found = findNodes(*domain);
    if (found != Found::both) {
        const int tags[2] = {getExternalNodes()(0), getExternalNodes()(1)};
        nodesExistOrRefuse(*domain, statementType(), getTag(), tags, 2);
        detach();
        return -1;
    }
    if (dofsOfNode(0) <= 2 || dofsOfNode(1) <= 2) {
        const int a = dofsOfNode(0) <= 2 ? 0 : 1;
        refuseElement("add element type " + std::string(statementType()), getTag(),
                      nodeDofsCause(connectedExternalNodes(a), dofsOfNode(a), 3, true));
        detach();
        return -1;
    }
    // The link acts along the line between its nodes: coincident nodes give none.
    if (!formAxes()) {
        refuseElement("add element type " + std::string(statementType()), getTag(),
                      "its nodes " + std::to_string(connectedExternalNodes(0)) + " and " +
                          std::to_string(connectedExternalNodes(1)) +
                          " coincide, so the element has no axis: give nodes apart along the link's direction");
        detach();
        return -1;
    }
    DomainComponent::setDomain(domain);
    isAttached = true;
    Law::locals(constants, K_local, C_local);
    return 0;
}

template <class Law>
int AxialLink<Law>::global(Matrix& m, const double local[3][3]) {
    m.Zero();
    if (attached()) addBtLB(m, local, 3);
    return 0;
}

template <class Law>
int AxialLink<Law>::formTangent(Matrix& out, ElementWork&) {
    return global(out, K_local);
}

template <class Law>
int AxialLink<Law>::formInitialTangent(Matrix& out, ElementWork&) {
    return global(out, K_local);
}

// The link's own dashpot and the damping of its factors: its force with
// inertia adds both.
template <class Law>
int AxialLink<Law>::formDamping(Matrix& out, ElementWork& work) {
    const int status = formBaseDamping(out, work);
    if (attached()) addBtLB(out, C_local, 3);
    return status;
}

template <class Law>
int AxialLink<Law>::formMass(Matrix& out, ElementWork&) {
    double M_local[3][3];
    Law::massMatrix(constants, M_local);
    return global(out, M_local);
}

template <class Law>
int AxialLink<Law>::formResistingForce(Vector& resisting_force, ElementWork&) {
    resisting_force.Zero();
    if (!attached()) return 0;
    double rel[3], R[3];
    relativeDisplacement(rel);
    for (int i = 0; i < 3; ++i) R[i] = K_local[i][0] * rel[0] + K_local[i][1] * rel[1] + K_local[i][2] * rel[2];
    axial_deformation = rel[2];
    axial_force = R[2];
    addBtR(resisting_force, R, 3);
    return 0;
}

template <class Law>
int AxialLink<Law>::formResistingForceIncInertia(Vector& resisting_force, ElementWork& work) {
    formResistingForce(resisting_force, work);
    if (!attached()) return 0;
    double rel[3], R[3], rateLocal[3][3];
    relative(Law::rate, rel);
    Law::rateMatrix(constants, C_local, rateLocal);
    for (int i = 0; i < 3; ++i)
        R[i] = rateLocal[i][0] * rel[0] + rateLocal[i][1] * rel[1] + rateLocal[i][2] * rel[2];
    axial_rate = rel[2];
    axial_force += R[2];
    addBtR(resisting_force, R, 3);
    if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)
        resisting_force.addVector(1.0, getRayleighDampingForces(), 1.0);
    return 0;
}

template <class Law>
int AxialLink<Law>::addDampingThroughElement(Vector& force) {
    const int status = Element::addDampingThroughElement(force);
    if constexpr (Law::dashpot) {
        if (attached()) {
            double rel[3], R[3], rateLocal[3][3];
            relative(Law::rate, rel);
            Law::rateMatrix(constants, C_local, rateLocal);
            for (int i = 0; i < 3; ++i)
                R[i] = rateLocal[i][0] * rel[0] + rateLocal[i][1] * rel[1] + rateLocal[i][2] * rel[2];
            addBtR(force, R, 3);
        }
    }
    return status;
}

// The axial deformation, rate and force of the nodes' trial state, the state
// that output reads once a step is committed (the forces of the last
// iteration were formed before its correction, which a run without
// convergence checks does not form again).
template <class Law>
void AxialLink<Law>::measure() {
    if (!attached()) return;
    double rel[3], rate[3], rateLocal[3][3];
    relativeDisplacement(rel);
    relative(Law::rate, rate);
    Law::rateMatrix(constants, C_local, rateLocal);
    axial_deformation = rel[2];
    axial_rate = rate[2];
    axial_force = 0.0;
    for (int j = 0; j < 3; ++j) axial_force += K_local[2][j] * rel[j] + rateLocal[2][j] * rate[j];
}

template <class Law>
const std::vector<float>& AxialLink<Law>::getElementOutput() {
    measure();
    std::vector<float>& out = output;
    out[0] = static_cast<float>(axial_deformation);
    out[1] = static_cast<float>(axial_rate);
    out[2] = static_cast<float>(axial_force);
    out[3] = out[4] = 0.0f;
    return out;
}

template <class Law>
void AxialLink<Law>::Print(std::ostream& s, int flag) {
    if (flag < 0) return;
    s << Law::printHead << getTag() << std::endl
      << " \t Node " << connectedExternalNodes(0) << " " << connectedExternalNodes(1) << std::endl;
}

template <class Law>
bool AxialLink<Law>::stateEnergies(double& kinetic, double& strain) {
    double du[3], dv[3], M[3][3] = {};
    relativeDisplacement(du);
    relative(&Node::getTrialVel, dv);
    Law::massMatrix(constants, M);
    kinetic = strain = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            strain += 0.5 * du[i] * K_local[i][j] * du[j];
            kinetic += 0.5 * dv[i] * M[i][j] * dv[j];
        }
    return true;
}

// An ID of the tag, a Vector of the constants, B = [-T | T], K_local and
// C_local, the damping's stiffness and rule names and the node tags. The
// record carries the damping rule and its stiffness but not the factors: the
// element takes the rule with the factors it has. A record is read into
// values of its own, which the element takes once it was read whole.
template <class Law>
void AxialLink<Law>::record(RecordIO& r) {
    const bool sending = r.sending();
    int tag = getTag();
    auto fault = [&](const char* item) {
        return std::string("WARNING ") + Law::name + (sending ? "::sendSelf() - " : "::receiveSelf() - ") +
               std::to_string(tag) + (sending ? " failed to send " : " failed to recieve ") + item + "\n";
    };
    ID idData(1);
    idData(0) = tag;
    r.failingWith(fault("ID idData")).id(idData);
    if (r.receiving() && r.ok()) {
        if (idData.size() != 1) r.refuse(fault("ID idData").c_str());
        else tag = idData(0);
    }
    double values[Law::constants];
    for (int i = 0; i < Law::constants; ++i) values[i] = constants[i];
    r.failingWith(fault("Vector floatData")).doubles(Wrap::no, values);
    Matrix B(3, 6), K(3, 3), C(3, 3);
    if (sending) {
        for (int row = 0; row < 3; ++row)
            for (int j = 0; j < 3; ++j) {
                B(row, j) = -T[row][j];
                B(row, j + 3) = T[row][j];
            }
        toMatrix(K_local, K);
        toMatrix(C_local, C);
    }
    r.failingWith(fault("Matrix B")).matrix(B);
    r.failingWith(fault("Matrix K_local")).matrix(K);
    r.failingWith(fault("Matrix C_local")).matrix(C);
    std::string stiffnessType = sending ? getDamping_stiffnesstype() : std::string();
    std::string dampingType = sending ? getDamping_type() : std::string();
    r.failingWith(fault("String stiffness_type")).string(stiffnessType);
    r.failingWith(fault("String damping_type")).string(dampingType);
    ID nodes;
    recordNodes(r, nodes, fault("ID connectedExternalNodes"));
    if (sending || !r.ok()) return;
    setTag(tag);
    for (int i = 0; i < Law::constants; ++i) constants[i] = values[i];
    for (int row = 0; row < 3; ++row)
        for (int j = 0; j < 3; ++j) T[row][j] = B(row, j + 3);
    fromMatrix(K, K_local);
    fromMatrix(C, C_local);
    if (!dampingType.empty())
        setDampingFactors(getDamping_a0(), getDamping_a1(), getDamping_a2(), getDamping_a3(), stiffnessType,
                          dampingType);
    connectedExternalNodes = nodes;
}

template class AxialLink<KelvinVoigtLaw>;
template class AxialLink<InerterLaw>;

// The result file sees two nodes of three DOFs, no Gauss points and the
// link's outputs.
constexpr ElementDescription linkDescription{
    .family = 4, .nodes = 2, .dofs_per_node = 3, .gauss_points = 0, .outputs = AxialLink<InerterLaw>::numberOfOutputs};
VESK_REGISTER_ELEMENT_INSTANCE(Dashpot_KelvinVoigt, KelvinVoigtLaw, 131, linkDescription);
VESK_REGISTER_ELEMENT_INSTANCE(Inerter, InerterLaw, 135, linkDescription);
