#include "elements/beams/Truss.h"

#include <cmath>
#include <iostream>
#include <string>
#include <limits>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/MissingTags.h"
#include "domain/Domain.h"
#include "domain/ElementalLoad.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/PartRecords.h"
#include "output/ElementClassTable.h"

VESK_REGISTER_ELEMENT(Truss, 88,
                      ElementDescription{.family = 1, .nodes = 2, .dofs_per_node = 3, .gauss_points = 0,
                                         .outputs = Truss::numberOfOutputs});

Truss::Truss(int tag, int node1, int node2, UniaxialMaterial& material, double A, double rho)
    : TwoNodeElement(tag, classTag, node1, node2, 3), theMaterial(material.getCopy()), A(A), rho(rho) {
    if (!theMaterial)
        std::cerr << "truss element " << tag << ": material " << material.getTag() << " could not be copied\n";
}

Truss::Truss() : TwoNodeElement(0, classTag, 0, 0, 3) {}

Truss::~Truss() = default;

namespace {

// The one line of a refusal of the truss's statement, as the user writes it.
void refuseTruss(int tag, const std::string& cause) { refuseElement("add element type truss", tag, cause); }

}  // namespace

int Truss::attachNodes(Domain* domain) {
    const int tag = getTag();
    const Found found = findNodes(*domain);
    if (found != Found::both) {
        const int missing = connectedExternalNodes(found == Found::missingFirst ? 0 : 1);
        refuseTruss(tag, "node " + std::to_string(missing) + " does not exist: add the node before the element");
        detach();
        return -1;
    }
    const int d1 = dofsOfNode(0), d2 = dofsOfNode(1);
    const std::string n1 = std::to_string(connectedExternalNodes(0)), n2 = std::to_string(connectedExternalNodes(1));
    if (d1 < 3 || d2 < 3) {
        refuseTruss(tag, "nodes " + n1 + " and " + n2 + " have " + std::to_string(d1) + " and " + std::to_string(d2) +
                             " DOFs; a truss needs at least 3 at each: give its nodes 3 DOFs (or 6)");
        detach();
        return -1;
    }
    if (d1 != 3 && d1 != 6) {
        refuseTruss(tag, "node " + n1 + " has " + std::to_string(d1) + " DOFs; a truss takes nodes of 3 or 6");
        detach();
        return -1;
    }
    // Each node contributes as many DOFs as node 1 has: a second node with
    // fewer than a six-DOF first node cannot give them.
    if (d1 == 6 && d2 < 6) {
        refuseTruss(tag, "node " + n1 + " has 6 DOFs but node " + n2 + " has " + std::to_string(d2) +
                             ": a truss on a six-DOF node needs six DOFs at its other node too");
        detach();
        return -1;
    }
    DomainComponent::setDomain(domain);
    isAttached = true;
    numDOF = 2 * d1;
    dofList(0) = dofList(1) = d1;
    if (theLoad.size() != numDOF) {
        theLoad.resize(numDOF);
        theLoad.Zero();
    }
    // A truss strains by the change of its length over its length: one of
    // zero length has neither, and stays with zero matrices and forces.
    if (!formAxes())
        std::cerr << "WARNING: (add element type truss) Element " << tag << ": its nodes " << n1 << " and " << n2
                  << " are at one place, so it has no axis and carries nothing: give its nodes apart, or tie them "
                     "(add constraint equal_dof ...)."
                  << std::endl;
    return 0;
}

int Truss::commitState() {
    int result = 0;
    if (Element::commitState() != 0) std::cerr << "Truss::commitState () - failed in base class";
    if (theMaterial) result = theMaterial->commitState();
    // The step's energy increments, read once the material took the step.
    if (active() && sumsEnergies()) {
        const double V = A * length;
        energySums[0] += V * theMaterial->getFiberEnergyDensity_SE_Incr();
        energySums[1] += V * theMaterial->getFiberEnergyDensity_PF_Incr();
        energySums[2] += V * theMaterial->getFiberEnergyDensity_PD_Incr();
    }
    return result;
}

int Truss::revertToLastCommit() { return theMaterial ? theMaterial->revertToLastCommit() : 0; }
int Truss::revertToStart() {
    // Back at the start nothing is stored or dissipated (an elastic load
    // case counts from the unloaded model).
    forgetEnergyOutputs();
    for (double& e : energySums) e = 0.0;
    sumsKnown = true;
    return theMaterial ? theMaterial->revertToStart() : 0;
}

bool Truss::sumsEnergies() const {
    return theMaterial && theMaterial->countsFiberEnergy() && std::isnan(theMaterial->getStoredEnergyDensity());
}

bool Truss::stateEnergies(double& kinetic, double& strain) {
    if (!theMaterial || !active()) return false;
    kinetic = 0.25 * rho * A * length * translationalSpeedsSquared();
    if (sumsEnergies())
        strain = energySums[0];
    else
        strain = theMaterial->getStoredEnergyDensity() * A * length;
    return true;
}

// A material whose stored energy is that of its state (elastic, viscous)
// stores no plastic energies; one that knows neither its stored energy nor
// its increments gives none (NaN).
void Truss::plasticEnergies(double& free, double& dissipated) {
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    if (sumsEnergies()) {
        free = energySums[1];
        dissipated = energySums[2];
    } else {
        free = dissipated = std::isnan(theMaterial->getStoredEnergyDensity()) ? unknown : 0.0;
    }
}

int Truss::update() {
    if (!theMaterial) return -1;
    if (!attached()) return 0;
    // A truss whose nodes coincide has no strain to measure: zero.
    double strain = 0.0, rate = 0.0;
    if (length != 0.0) {
        double du[3], dv[3];
        relativeDisplacement(du);
        relative(&Node::getTrialVel, dv);
        strain = du[2] / length;
        rate = dv[2] / length;
    }
    return theMaterial->setTrialStrain(strain, rate);
}

void Truss::addAxialPattern(Matrix& K, double k) {
    const double* c = cosX();
    const int n = half();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double v = c[i] * c[j] * k;
            K(i, j) += v;
            K(n + i, n + j) += v;
            K(i, n + j) -= v;
            K(n + i, j) -= v;
        }
}

int Truss::axialStiffness(Matrix& K, bool initial) {
    // The matrix comes in holding whatever was formed in it before (another
    // element's): on six-DOF nodes the rotations' rows and columns are none
    // of the truss's and must read zero.
    K.Zero();
    if (!active()) return 0;
    const double E = initial ? theMaterial->getInitialTangent() : theMaterial->getTangent();
    addAxialPattern(K, E * A / length);
    return 0;
}

int Truss::formTangent(Matrix& out, ElementWork&) { return axialStiffness(out, false); }
int Truss::formInitialTangent(Matrix& out, ElementWork&) { return axialStiffness(out, true); }

int Truss::formMass(Matrix& M, ElementWork&) {
    M.Zero();
    if (!active() || rho == 0.0) return 0;
    const double m = 0.5 * rho * A * length;
    const int n = half();
    for (int i = 0; i < 3; ++i) M(i, i) = M(n + i, n + i) = m;
    return 0;
}

int Truss::formDamping(Matrix& C, ElementWork& work) {
    if (!active()) {
        C.Zero();
        return 0;
    }
    // The damping of the element's factors (none without a rule), then the
    // material's.
    if (getDamping_type().empty())
        C.Zero();
    else
        formBaseDamping(C, work);
    addAxialPattern(C, theMaterial->getDampTangent() * A / length);
    return 0;
}

void Truss::zeroLoad() { theLoad.Zero(); }

int Truss::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    load->getData(type, loadFactor);
    if (type == ElementSelfWeight::classTag) return 0;
    std::cerr << "Truss::addLoad - load type unknown for truss with tag: " << getTag() << std::endl;
    return -1;
}

int Truss::addInertiaLoadToUnbalance(const Vector& accel) {
    if (!active() || rho == 0.0) return 0;
    double r1[3], r2[3];
    if (!groundAccelerationAtNode(0, accel, 3, r1) || !groundAccelerationAtNode(1, accel, 3, r2)) return -1;
    const double m = 0.5 * rho * A * length;
    const int n = half();
    for (int i = 0; i < 3; ++i) {
        theLoad(i) -= m * r1[i];
        theLoad(n + i) -= m * r2[i];
    }
    return 0;
}

int Truss::formResistingForce(Vector& P, ElementWork&) {
    P.Zero();
    if (!active()) return 0;
    const double N = A * theMaterial->getStress();
    const double* c = cosX();
    const int n = half();
    for (int i = 0; i < 3; ++i) {
        P(i) = -N * c[i];
        P(n + i) = N * c[i];
    }
    P.addVector(1.0, theLoad, -1.0);
    return 0;
}

int Truss::formResistingForceIncInertia(Vector& P, ElementWork& work) {
    formResistingForce(P, work);
    const bool anyFactor =
        getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0;
    if (active() && rho != 0.0) {
        const Vector& a1 = theNodes[0]->getTrialAccel();
        const Vector& a2 = theNodes[1]->getTrialAccel();
        const double m = 0.5 * rho * A * length;
        const int n = half();
        for (int i = 0; i < 3; ++i) {
            P(i) += m * a1(i);
            P(n + i) += m * a2(i);
        }
        if (anyFactor) P.addVector(1.0, getRayleighDampingForces(), 1.0);
    } else if (attached() &&
               (getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)) {
        P.addVector(1.0, getRayleighDampingForces(), 1.0);
    }
    return 0;
}

Vector Truss::getForce() {
    if (numDOF != 6 && numDOF != 12) return Vector(12);
    return forceOnSixDofNodes(getResistingForceIncInertia(), numDOF);
}

int Truss::CheckMesh(std::ostream& checkFile) { return checkTrussMesh(checkFile, A); }

const std::vector<float>& Truss::getElementOutput() {
    std::vector<float>& out = output;
    out[0] = theMaterial ? static_cast<float>(theMaterial->getStrain() * length) : 0.0f;
    out[1] = theMaterial ? static_cast<float>(theMaterial->getStress() * A) : 0.0f;
    return out;
}

void Truss::Print(std::ostream& s, int flag) {
    const double strain = theMaterial ? theMaterial->getStrain() : 0.0;
    const double force = theMaterial ? A * theMaterial->getStress() : 0.0;
    if (flag == 0) {
        s << "Element: " << getTag() << " type: Truss  iNode: " << connectedExternalNodes(0)
          << " jNode: " << connectedExternalNodes(1) << " Area: " << A << " Mass density: " << rho
          << " \n\t strain: " << strain << " axial load: " << force;
        if (length != 0.0 && numDOF != 0) {
            Vector P(numDOF);
            const int n = half();
            for (int i = 0; i < 3; ++i) {
                P(i) = -force * cosX()[i];
                P(n + i) = force * cosX()[i];
            }
            s << " \n\t unbalanced load: " << P;
        }
        s << " \t Material: ";
        if (theMaterial) theMaterial->Print(s, 0);
        s << "\n";
    } else if (flag == 1) {
        s << getTag() << "  " << strain << "  " << force << "\n";
    }
}

// A Vector (tag, numDOF, A, the material's class and database tags, rho,
// then, where the truss sums its material's energies, the three sums and
// whether they are known), the node tags and the material's own record. A
// record is read into values of its own and a new material, which the
// element takes once it was read whole. A record of a truss that sums its
// energies written before the records kept the sums ends the Vector at rho:
// the truss read from it does not know them.
void Truss::record(RecordIO& r) {
    const bool sending = r.sending();
    const std::string who = sending ? "WARNING Truss::sendSelf() - " : "WARNING Truss::receiveSelf() - ";
    if (sending && !theMaterial) {
        r.refuse((who + std::to_string(getTag()) + " failed to send its Material\n").c_str());
        return;
    }
    int tag = getTag(), dofs = numDOF, materialClass = 0, materialDb = 0;
    double area = A, density = rho;
    if (sending) {
        materialClass = theMaterial->getClassTag();
        materialDb = part_records::dbTagOf(r.channel(), *theMaterial);
    }
    r.failingWith(sending ? who + std::to_string(tag) + " failed to send Vector\n" : who + "failed to receive Vector\n");
    double sums[3] = {energySums[0], energySums[1], energySums[2]};
    bool known = sumsKnown;
    constexpr int shortSize = 6;
    const bool withSums =
        sending ? sumsEnergies() : r.ok() && r.channel().nextVectorSize() != shortSize;
    if (withSums)
        r.doubles(Wrap::no, tag, dofs, area, materialClass, materialDb, density, sums, known);
    else
        r.doubles(Wrap::no, tag, dofs, area, materialClass, materialDb, density);
    ID nodes;
    recordNodes(r, nodes, who + std::to_string(tag) + (sending ? " failed to send ID\n" : " failed to receive ID\n"));
    std::unique_ptr<UniaxialMaterial> read;
    r.failingWith(who + std::to_string(tag) + (sending ? " failed to send its Material\n" : "failed to receive its Material\n"));
    const std::string notMade =
        who + std::to_string(tag) + " failed to get a blank Material of type " + std::to_string(materialClass) + "\n";
    r.part(sending ? theMaterial : read, materialClass, materialDb,
           [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); },
           notMade.c_str());
    if (sending || !r.ok()) return;
    setTag(tag);
    numDOF = dofs;
    A = area;
    rho = density;
    connectedExternalNodes = nodes;
    theMaterial = std::move(read);
    for (int k = 0; k < 3; ++k) energySums[k] = withSums && known ? sums[k] : 0.0;
    sumsKnown = withSums ? known : !sumsEnergies();
}
