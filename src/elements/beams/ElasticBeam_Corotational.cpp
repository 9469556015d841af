/*
 * Turns the nodes' displacements into the forces, stiffness, mass, energies and output of an
 * elastic beam that may move and rotate far from its start. The transformation corot holds the
 * geometric state: update() brings it to the trial state, it then yields six basic deformations, a
 * constant 6x6 stiffness turns these into basic forces, and corot carries the result to the twelve
 * global directions. attachNodes() has to succeed first, since corot gets its initial length and
 * axes there; before that, update() returns -1 and the forming methods give zeros. Work matrices
 * lie on the stack, so forming leaves no result behind in the element.
 */
#include "elements/beams/ElasticBeam_Corotational.h"

#include <iostream>
#include <string>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementWork.h"
#include "domain/ElementalLoad.h"
#include "domain/Node.h"
#include "elements/DampingRecord.h"
#include "output/ElementClassTable.h"

VESK_REGISTER_ELEMENT(ElasticBeam_Corotational, 134,
                      ElementDescription{.family = 1, .nodes = 2, .dofs_per_node = 6, .gauss_points = 0,
                                         .outputs = ElasticBeam_Corotational::numberOfOutputs});

namespace {
// The element outputs of the corotational beams, one set per thread (in the
// thread's element work), valid until the next such call on that thread.
struct Shared {
    std::vector<float> output = std::vector<float>(ElasticBeam_Corotational::numberOfOutputs, 0.0f);
};
Shared& shared() { return ElementWork::ofThisThread().scratch<Shared>(); }
// Its transformation's messages name the element by its statement's type.
constexpr const char* typeName = "beam_elastic_corotational";

Vector three(double x, double y, double z) {
    Vector v(3);
    v(0) = x, v(1) = y, v(2) = z;
    return v;
}
}  // namespace

ElasticBeam_Corotational::ElasticBeam_Corotational(int tag, double A, double E, double G, double Jx, double Iy,
                                                   double Iz, int nodeI, int nodeJ, double rho, int, double vecxzX,
                                                   double vecxzY, double vecxzZ, double offsetIX, double offsetIY,
                                                   double offsetIZ, double offsetJX, double offsetJY,
                                                   double offsetJZ)
    : SixDofBeam(tag, classTag, nodeI, nodeJ, rho), A(A), E(E), G(G), Jx(Jx), Iy(Iy), Iz(Iz),
      corot(1, three(vecxzX, vecxzY, vecxzZ), Vector(3), Vector(3)) {
    corot.setMessageName(typeName);
    // The parameter Jx hides the member, so the test and the assignment go through this->; a plain
    // Jx here would change only the parameter.
    if (this->Jx == 0.0) {
        std::cerr << typeName << " element " << tag << ": no torsion constant given; GJ = 1.0e10 is taken" << std::endl;
        this->Jx = 1.0e10;
    }
    const double offsets[6] = {offsetIX, offsetIY, offsetIZ, offsetJX, offsetJY, offsetJZ};
    // One message is enough however many offsets are nonzero, hence the break.
    for (double o : offsets)
        if (o != 0.0) {
            std::cerr << typeName << " element " << tag << ": rigid joint offsets are not implemented; zero offsets are taken" << std::endl;
            break;
        }
}

ElasticBeam_Corotational::ElasticBeam_Corotational() : SixDofBeam(0, classTag, 0, 0, 0.0) {
    corot.setMessageName(typeName);
}

int ElasticBeam_Corotational::attachNodes(Domain* domain) {
    if (findSixDofNodes(domain) != 0) return -1;
    // The transformation is set up from the nodes just found, so this step comes second. A failure
    // undoes the attachment, and markAttached() is reached only when both steps have succeeded.
    if (initializeTransformation(corot, "its coordinate transformation cannot be set up") != 0) {
        detach();
        return -1;
    }
    length = corot.getInitialLength();
    markAttached(domain);
    return 0;
}

// ---------------------------------------------------------------- state

int ElasticBeam_Corotational::commitState() {
    // Makes the current geometric state the one revertToLastCommit() goes back to.
    corot.commitState();
    return Element::commitState();
}

int ElasticBeam_Corotational::revertToLastCommit() {
    if (attached()) corot.revertToLastCommit();
    return 0;
}

int ElasticBeam_Corotational::revertToStart() {
    forgetEnergyOutputs();
    if (attached()) corot.revertToStart();
    return 0;
}

// Needs an attached beam, because the node pointers are read without a test.
bool ElasticBeam_Corotational::stateEnergies(double& kinetic, double& strain) {
    double k[36], b[6], u[6], m[144], v[12];
    Matrix kb(k, 6, 6), M(m, 12, 12);
    Vector q(b, 6), ub(u, 6);
    basicForces(kb, q);
    corot.basicTrialDisp(ub);
    // Half the product of deformations and forces, as q = kb ub. With elongation 0.002 and EA/L =
    // 1000 the axial force is 2 and its share is 0.5 * 0.002 * 2 = 0.002.
    strain = 0.5 * (ub ^ q);
    formMass(M, ElementWork::ofThisThread());
    for (int a = 0; a < 2; ++a) {
        const Vector& va = theNodes[a]->getTrialVel();
        for (int i = 0; i < 6; ++i) v[6 * a + i] = va(i);
    }
    kinetic = 0.0;
    // The double sum takes in the off-diagonal terms, which a consistent mass has. Without density
    // formMass() gives zeros, and the kinetic energy is 0.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) kinetic += 0.5 * v[i] * M(i, j) * v[j];
    return true;
}

int ElasticBeam_Corotational::update() { return attached() ? corot.update() : -1; }

// ---------------------------------------------------------------- stiffness and forces

void ElasticBeam_Corotational::basicStiffness(Matrix& kb) {
    // Order of the basic values: elongation, two end rotations about z, two about y, twist. The
    // initial length is used, so kb stays the same however the beam deforms. For E = 200, Iz = 3,
    // L = 2 the bending terms are 1200 and 600; equal end rotations of 0.01 then give 18 at each
    // end, opposite ones 6 and -6.
    const double L = corot.getInitialLength();
    // Callers pass unset stack storage and only ten of the 36 entries are assigned below.
    kb.Zero();
    kb(0, 0) = E * A / L;
    kb(1, 1) = kb(2, 2) = 4.0 * E * Iz / L;
    kb(1, 2) = kb(2, 1) = 2.0 * E * Iz / L;
    kb(3, 3) = kb(4, 4) = 4.0 * E * Iy / L;
    kb(3, 4) = kb(4, 3) = 2.0 * E * Iy / L;
    kb(5, 5) = G * Jx / L;
}

void ElasticBeam_Corotational::basicForces(Matrix& kb, Vector& q) {
    basicStiffness(kb);
    double ub[6];
    Vector basic(ub, 6);
    corot.basicTrialDisp(basic);
    // The factor 0.0 drops the old contents of q, which callers leave unset.
    q.addMatrixVector(0.0, kb, basic, 1.0);
}

int ElasticBeam_Corotational::formTangent(Matrix& K, ElementWork&) {
    if (!attached()) {
        K.Zero();
        return 0;
    }
    double k[36], b[6];
    Matrix kb(k, 6, 6);
    Vector q(b, 6);
    // The basic forces go into the tangent along with kb, because its second-order terms depend on
    // the forces already carried.
    basicForces(kb, q);
    corot.globalStiffMatrix(kb, q, K);
    return 0;
}

int ElasticBeam_Corotational::formInitialTangent(Matrix& K, ElementWork&) {
    if (!attached()) {
        K.Zero();
        return 0;
    }
    double k[36];
    Matrix kb(k, 6, 6);
    basicStiffness(kb);
    corot.undeformedGlobalStiffMatrix(kb, K);
    return 0;
}

int ElasticBeam_Corotational::formMass(Matrix& M, ElementWork&) {
    // Written as a negated comparison so that a density that is not a number also gives zero mass.
    if (!(rho > 0.0) || !attached()) {
        M.Zero();
        return 0;
    }
    double local[144];
    Matrix ml(local, 12, 12);
    const double L = corot.getInitialLength();
    // The first argument is the total mass: rho = 8, A = 0.5, L = 3 give 12. The matrix is built
    // in local axes and turned to global ones afterwards.
    consistentMass(rho * A * L, L, A, 0.0, 0.0, Jx, ml);
    corot.globalMatrixFromLocal(ml, M);
    return 0;
}

int ElasticBeam_Corotational::formResistingForce(Vector& P, ElementWork&) {
    if (!attached()) {
        P.Zero();
        return 0;
    }
    double k[36], b[6], none[5] = {};
    Matrix kb(k, 6, 6);
    Vector q(b, 6);
    // No member load has fixed-end forces.
    const Vector p0(none, 5);
    basicForces(kb, q);
    corot.globalResistingForce(q, p0, P);
    // Applied loads count against the internal forces. Both load methods of this class return
    // early at zero density, so the same test is used here.
    if (rho != 0.0) P.addVector(1.0, Q, -1.0);
    return 0;
}

int ElasticBeam_Corotational::formResistingForceIncInertia(Vector& P, ElementWork& work) {
    // Has to come first: it overwrites P, while damping and inertia are added to it.
    formResistingForce(P, work);
    if (!attached()) return 0;
    if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0) {
        const Vector& F = getRayleighDampingForces();
        for (int i = 0; i < 12; ++i) P(i) += F(i);
    }
    if (rho != 0.0) addInertiaForces(P, work);
    return 0;
}

// ---------------------------------------------------------------- loads

int ElasticBeam_Corotational::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    // getData() also fills in type, so it must run before the test. An unknown type is refused
    // even on a massless beam, whereas self weight on one is accepted without effect.
    const Vector& data = load->getData(type, loadFactor);
    if (type != ElementSelfWeight::classTag) {
        std::cerr << "ElasticBeam_Corotational::addLoad() - " << getTag() << ",load type " << type << "unknown"
                  << std::endl;
        return -1;
    }
    if (rho == 0.0 || !attached()) return 0;
    addSelfWeight(data, loadFactor);
    return 0;
}

int ElasticBeam_Corotational::addInertiaLoadToUnbalance(const Vector& accel) {
    if (rho == 0.0 || !attached()) return 0;
    return addSupportInertia(accel);
}

// ---------------------------------------------------------------- output

const std::vector<float>& ElasticBeam_Corotational::getElementOutput() {
    std::vector<float>& out = shared().output;
    // The vector is shared by the beams of a thread, so all 24 entries are rewritten on each path;
    // otherwise values of another beam would remain.
    if (!attached()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return out;
    }
    double u[12];
    gather(&Node::getTrialDisp, u);
    const fixed3::Mat3& R0 = corot.getInitialAxes();  // rows: local x, y, z
    // Blocks 0, 3, 6 and 9 are node I's translations and rotations, then node J's, each turned as
    // a three-component vector. If local x points along global Y, the first row of R0 is (0, 1, 0)
    // and a displacement (0, 5, 0) gives out[0] = 5.
    for (int block = 0; block < 12; block += 3)
        for (int i = 0; i < 3; ++i)
            out[block + i] = static_cast<float>(R0(i, 0) * u[block] + R0(i, 1) * u[block + 1] +
                                                R0(i, 2) * u[block + 2]);
    for (int i = 12; i < numberOfOutputs; ++i) out[i] = 0.0f;
    return out;
}

void ElasticBeam_Corotational::Print(std::ostream&, int) {}

// ---------------------------------------------------------------- restart

// A Vector of the constants, the tag and the nodes, a Vector of the damping
// factors, the transformation's record (the end triads, the natural
// deformations and the initial displacements, which the transformation keeps
// when the element joins the domain again) and the damping's stiffness and
// rule names. A record is read into values of its own and a copy of the
// transformation, which the element takes once it was read whole.
void ElasticBeam_Corotational::record(RecordIO& r) {
    // The same sequence of calls writes and reads, so the order of the items is the record's
    // format and both directions change together.
    const bool sending = r.sending();
    double constants[7] = {A, E, G, Jx, Iy, Iz, rho};
    int tag = getTag(), nodes[2] = {connectedExternalNodes(0), connectedExternalNodes(1)};
    DampingRecord damping;
    if (sending) damping = DampingRecord(*this);
    CorotCrdTransf3d read;
    if (!sending) read = corot;
    const std::string could = sending ? "ElasticBeam_Corotational::sendSelf -- could not send "
                                      : "ElasticBeam_Corotational::receiveSelf -- could not receive ";
    r.failingWith(could + (sending ? "element_parameters Vector\n" : "element_parameters\n"));
    r.doubles(Wrap::no, constants, tag, nodes);
    r.failingWith(could + "damping_parameters Vector\n").doubles(Wrap::no, damping.a);
    r.failingWith(could + "transformation_parameters Vector\n").object(sending ? corot : read);
    r.failingWith(could + "stiffness_type\n").string(damping.stiffnessType);
    r.failingWith(could + "damping_type\n").string(damping.dampingType);
    // Up to here a read has touched only local values, so a failed one leaves the element as it
    // was. The beam's length is not among the items; attachNodes() sets it from the
    // transformation.
    if (sending || !r.ok()) return;
    A = constants[0], E = constants[1], G = constants[2], Jx = constants[3], Iy = constants[4], Iz = constants[5];
    rho = constants[6];
    setTag(tag);
    connectedExternalNodes(0) = nodes[0];
    connectedExternalNodes(1) = nodes[1];
    corot = read;
    if (damping.given()) damping.give(*this);
}
