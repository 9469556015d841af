/*
 * Models a linear elastic beam between two six-DOF nodes through six basic quantities: axial, the
 * two end moments about local z, the two about local y, and torque. attachNodes must succeed
 * first, because it sets the length L by which the stiffness divides. The nodes' trial
 * displacements then go through basicDeformation and basicStiffness to the basic forces q, which
 * the coordinate transformation carries into the global force P. addLoad gathers member loads as
 * fixed-end forces and reactions that join this path until zeroLoad clears them. The mass acts on
 * translations alone. q stays behind after each force computation, and endForces and Print read it
 * from there.
 */
#include "elements/beams/ElasticBeamLumpedMass.h"

#include "elements/beams/SectionRigidities.h"
#include "materials/sections/SectionForceDeformation.h"

#include <algorithm>
#include <iostream>

#include "domain/BeamLoads.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/ElementWork.h"
#include "domain/ElementalLoad.h"
#include "domain/Node.h"
#include "elements/beams/BeamEnds.h"
#include "output/ElementClassTable.h"

VESK_REGISTER_ELEMENT(ElasticBeamLumpedMass, 90,
                      ElementDescription{.family = 1, .nodes = 2, .dofs_per_node = 6, .gauss_points = 0,
                                         .outputs = ElasticBeamLumpedMass::numberOfOutputs});

namespace {
// The element outputs of the lumped-mass beams, one set per thread (in the
// thread's element work), valid until the next such call on that thread.
struct Shared {
    // The registration above announces the same constant as the output count. getElementOutput
    // writes entries 0 to 23, so the constant must not drop below 24.
    std::vector<float> output = std::vector<float>(ElasticBeamLumpedMass::numberOfOutputs, 0.0f);
};
Shared& shared() { return ElementWork::ofThisThread().scratch<Shared>(); }
constexpr const char* className = "ElasticBeamLumpedMass";

Vector three(const double (&v)[3]) {
    Vector r(3);
    for (int i = 0; i < 3; ++i) r(i) = v[i];
    return r;
}
}  // namespace

// Takes the constants as given and builds the transformation, but looks for no nodes; that waits
// for attachNodes. sectionTag is a label for Print: the stiffness comes from the constants alone.
ElasticBeamLumpedMass::ElasticBeamLumpedMass(int tag, double A, double E, double G, double Jx, double Iy, double Iz,
                                             int nodeI, int nodeJ, double rho, int sectionTag, double vecxzX,
                                             double vecxzY, double vecxzZ, double offsetIX, double offsetIY,
                                             double offsetIZ, double offsetJX, double offsetJY, double offsetJZ)
    : SixDofBeam(tag, classTag, nodeI, nodeJ, rho), A(A), E(E), G(G), Jx(Jx), Iy(Iy), Iz(Iz),
      sectionTag(sectionTag) {
    makeTransformation({vecxzX, vecxzY, vecxzZ}, {offsetIX, offsetIY, offsetIZ}, {offsetJX, offsetJY, offsetJZ});
}

ElasticBeamLumpedMass::ElasticBeamLumpedMass(int tag, int nodeI, int nodeJ, SectionForceDeformation* section,
                                             double rho, double vecxzX, double vecxzY, double vecxzZ, double offsetIX,
                                             double offsetIY, double offsetIZ, double offsetJX, double offsetJY,
                                             double offsetJZ)
    : SixDofBeam(tag, classTag, nodeI, nodeJ, rho) {
    // Built before the section is examined, so even a refused element has a transformation, which
    // Print and record dereference without a test.
    makeTransformation({vecxzX, vecxzY, vecxzZ}, {offsetIX, offsetIY, offsetIZ}, {offsetJX, offsetJY, offsetJZ});
    if (section == nullptr) {
        std::cerr << "beam_elastic_lumped_mass element " << tag << ": no section given" << std::endl;
        refusal = "was made without a section";
        return;
    }
    const SectionRigidities k(*section);
    // With unit moduli the products E*A, E*Iz, E*Iy and G*Jx in basicStiffness equal the section's
    // rigidities. For EA = 2.0e6 and L = 4 the axial term is 1/4 * 1 * 2.0e6 = 5.0e5. In such an
    // element A is therefore a rigidity, and CheckMesh tests and prints it as such.
    E = G = 1.0;
    A = k.EA;
    Iz = k.EIz;
    Iy = k.EIy;
    Jx = k.GJ;
    sectionTag = section->getTag();
    // Left at zero, Jx would make kb(5, 5) zero and the member would offer no resistance to twist.
    if (Jx == 0.0) {
        std::cerr << "beam_elastic_lumped_mass element " << tag
                  << ": its section has no torsion constant; GJ = 1.0e10 is taken" << std::endl;
        Jx = 1.0e10;
    }
}

// The zero vector defines no local axes, so this transformation is a placeholder; record()
// replaces it with one made from the received axes and offsets.
ElasticBeamLumpedMass::ElasticBeamLumpedMass() : SixDofBeam(0, classTag, 0, 0, 0.0) {
    makeTransformation({0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
}

void ElasticBeamLumpedMass::makeTransformation(const double (&vecxz)[3], const double (&offsetI)[3],
                                               const double (&offsetJ)[3]) {
    // emplace discards any transformation already held, which lets record() call this again on an
    // existing element.
    transf.emplace(1, three(vecxz), three(offsetI), three(offsetJ));
    // The transformation reads no reference state from the nodes: the beam
    // gives it its nodes' displacements since it joined the model
    // (basicDeformation), which the element base keeps.
    transf->measureFromUndisplacedNodes();
}

// Needs both node pointers set. The displacements are copied into u before the activation values
// come off, so the nodes' own vectors stay untouched. A node now at 0.03 that stood at 0.01 when
// the beam joined contributes 0.02.
void ElasticBeamLumpedMass::basicDeformation(Vector& ub) const {
    double u[2][6];
    for (int a = 0; a < 2; ++a) {
        const Vector& d = theNodes[a]->getTrialDisp();
        for (int k = 0; k < 6; ++k) u[a][k] = d(k);
        lessActivation(a, u[a], 6);
    }
    transf->basicDispOfEnds(u[0], u[1], ub);
}

// Each step relies on the one before: the transformation needs the nodes, and L needs the
// transformation. markAttached comes last, so a failure returns -1 before the element is marked,
// and a failed transformation also lets go of the nodes already found.
int ElasticBeamLumpedMass::attachNodes(Domain* domain) {
    if (refusedAtConstruction()) return -1;
    if (findSixDofNodes(domain) != 0) return -1;
    if (initializeTransformation(*transf, "its coordinate transformation cannot be set up") != 0) {
        detach();
        return -1;
    }
    L = length = transf->getInitialLength();
    markAttached(domain);
    return 0;
}

int ElasticBeamLumpedMass::commitState() {
    const int result = Element::commitState();
    if (result != 0) std::cerr << "ElasticBeamLumpedMass::commitState () - failed in base class";
    return result;
}

// ---------------------------------------------------------------- stiffness and mass

void ElasticBeamLumpedMass::basicStiffness(Matrix& kb) const {
    // Requires L to be non-zero, so callers that may run before attachment test attached() first.
    const double oneOverL = 1.0 / L;
    const double EoverL = oneOverL * E, EIz2 = 2.0 * Iz * EoverL, EIy2 = 2.0 * Iy * EoverL;
    // Callers pass a matrix over an uninitialised stack array, and the lines below assign just the
    // non-zero terms, so the clearing cannot be dropped.
    kb.Zero();
    kb(0, 0) = EoverL * A;
    // EIz2 is 2EIz/L, so the diagonal is 4EIz/L and the coupling between the ends 2EIz/L. With EIz
    // = 300 and L = 3 these are 400 and 200. The y terms follow the same pattern.
    kb(1, 1) = kb(2, 2) = 2.0 * EIz2;
    kb(1, 2) = kb(2, 1) = EIz2;
    kb(3, 3) = kb(4, 4) = 2.0 * EIy2;
    kb(3, 4) = kb(4, 3) = EIy2;
    kb(5, 5) = G * Jx * oneOverL;
}

int ElasticBeamLumpedMass::formStiffness(Matrix& K) {
    // Before attachment there is no length to divide by; the matrix is zero and the call still
    // reports success.
    if (!attached()) {
        K.Zero();
        return 0;
    }
    double k[36];
    Matrix kb(k, 6, 6);
    basicStiffness(kb);
    transf->initialGlobalStiffMatrix(kb, K);
    return 0;
}

// The tangent and the initial tangent are the same matrix, since formStiffness uses no
// displacement and no load.
int ElasticBeamLumpedMass::formTangent(Matrix& K, ElementWork&) { return formStiffness(K); }

int ElasticBeamLumpedMass::formInitialTangent(Matrix& K, ElementWork&) { return formStiffness(K); }

int ElasticBeamLumpedMass::formMass(Matrix& M, ElementWork&) {
    M.Zero();
    // Kept in the element as well as written to M, because record() stores the value formed last.
    // The rotational diagonal entries 3 to 5 and 9 to 11 stay zero.
    lumpedMass = rho != 0.0 ? halfMass() : 0.0;
    if (rho != 0.0)
        for (int i : {0, 1, 2, 6, 7, 8}) M(i, i) = lumpedMass;
    return 0;
}

bool ElasticBeamLumpedMass::stateEnergies(double& kinetic, double& strain) {
    if (!transf) return false;
    double k[36], b[6];
    Matrix kb(k, 6, 6);
    Vector ub(b, 6);
    basicStiffness(kb);
    basicDeformation(ub);
    // Half of ub^T kb ub: an axial stiffness of 100 stretched by 0.2 gives 0.5 * 0.2 * 100 * 0.2 =
    // 2. Fixed-end forces of member loads do not enter.
    strain = 0.0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) strain += 0.5 * ub(i) * kb(i, j) * ub(j);
    // Counts translational speeds alone, in step with formMass, which gives the rotations no mass.
    kinetic = rho != 0.0 ? 0.5 * halfMass() * translationalSpeedsSquared() : 0.0;
    return true;
}

// ---------------------------------------------------------------- loads and forces

void ElasticBeamLumpedMass::zeroLoad() {
    SixDofBeam::zeroLoad();
    // addLoad accumulates into both arrays, so without this the loads of one step would be added
    // to those of the next.
    for (int i = 0; i < 5; ++i) fixedEndForces[i] = fixedEndReactions[i] = 0.0;
}

int ElasticBeamLumpedMass::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    const Vector& data = load->getData(type, loadFactor);
    double* p0 = fixedEndReactions;
    double* pf = fixedEndForces;
    if (type == Beam3dUniformLoad::classTag) {
        // The load data come in the order y, z, x, with the axial part last.
        const double wy = data(0) * loadFactor, wz = data(1) * loadFactor, wx = data(2) * loadFactor;
        const double Vy = 0.5 * wy * L, Vz = 0.5 * wz * L, Pa = wx * L;
        const double Mz = Vy * L / 6.0, My = Vz * L / 6.0;
        p0[0] -= Pa, p0[1] -= Vy, p0[2] -= Vy, p0[3] -= Vz, p0[4] -= Vz;
        pf[0] -= 0.5 * Pa, pf[1] -= Mz, pf[2] += Mz, pf[3] += My, pf[4] -= My;
        return 0;
    }
    if (type == Beam3dPointLoad::classTag) {
        const double aOverL = data(3);
        if (aOverL < 0.0 || aOverL > 1.0) return 0;
        const double Py = data(0) * loadFactor, Pz = data(1) * loadFactor, N = data(2) * loadFactor;
        // L2 is the inverse of L squared. For Py = -8 at a quarter of L = 4, a = 1 and b = 3: the
        // reactions gain 6 and 2, the end moments +8 * 9 / 16 = 4.5 and -8 * 3 / 16 = -1.5.
        const double a = aOverL * L, b = L - a, L2 = 1.0 / (L * L);
        p0[0] -= N, p0[1] -= (1.0 - aOverL) * Py, p0[2] -= aOverL * Py;
        p0[3] -= (1.0 - aOverL) * Pz, p0[4] -= aOverL * Pz;
        pf[0] -= N * aOverL, pf[1] -= a * b * b * Py * L2, pf[2] += a * a * b * Py * L2;
        pf[3] += a * b * b * Pz * L2, pf[4] -= a * a * b * Pz * L2;
        return 0;
    }
    std::cerr << "ElasticBeamLumpedMass::addLoad()  -- load type unknown for element with tag: " << getTag()
              << std::endl;
    return -1;
}

const Vector& ElasticBeamLumpedMass::getAppliedLoads() {
    if (!attached()) return Q;
    return withMemberLoads(*transf, fixedEndForces, fixedEndReactions);
}

int ElasticBeamLumpedMass::addInertiaLoadToUnbalance(const Vector& accel) {
    if (rho == 0.0 || !attached()) return 0;
    return addSupportInertia(accel);
}

const Vector& ElasticBeamLumpedMass::getResistingForce() {
    if (!attached()) {
        P.Zero();
        return P;
    }
    double k[36];
    Matrix kb(k, 6, 6);
    basicStiffness(kb);
    double ub[6];
    Vector basic(ub, 6);
    basicDeformation(basic);
    // The factor 0.0 drops the previous q, so calling again in the same state does not accumulate.
    // The fixed-end forces are added next, since a beam with its ends held still carries them at
    // zero deformation.
    q.addMatrixVector(0.0, kb, basic, 1.0);
    for (int i = 0; i < 5; ++i) q(i) += fixedEndForces[i];
    double reactions[5];
    for (int i = 0; i < 5; ++i) reactions[i] = fixedEndReactions[i];
    const Vector p0(reactions, 5);
    transf->globalResistingForce(q, p0, P);
    // Q is subtracted after the transformation because its entries are already global nodal loads.
    P.addVector(1.0, Q, -1.0);
    return P;
}

const Vector& ElasticBeamLumpedMass::getResistingForceIncInertia() {
    // Refills P first, because damping and inertia are added to P in place. Afterwards P holds the
    // total until getResistingForce runs again, and record() sends whichever was formed last.
    getResistingForce();
    if (!attached()) return P;
    if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)
        P.addVector(1.0, getRayleighDampingForces(), 1.0);
    if (rho != 0.0) addInertiaForces(P, ElementWork::ofThisThread());
    return P;
}

// ---------------------------------------------------------------- output and print

const std::vector<float>& ElasticBeamLumpedMass::getElementOutput() {
    std::vector<float>& out = shared().output;
    if (!attached()) {
        // The buffer is shared by the thread's beams and may still hold another element's values.
        std::fill(out.begin(), out.end(), 0.0f);
        return out;
    }
    BeamEnds ends;
    ends.R = transf->axes();
    for (int end = 0; end < 2; ++end) {
        fixed3::Vec3 o;
        if (transf->offsetOf(end, o)) ends.setOffset(end, o);
    }
    double u[12], local[12], p[12];
    gather(&Node::getTrialDisp, u);
    ends.toLocal(BeamLayout<4>::blocks, u, local);
    for (int i = 0; i < 12; ++i) out[i] = static_cast<float>(local[i]);
    // The member's forces: without the ground acceleration's load.
    const Vector& P = getResistingForce();
    // P already has Q subtracted, with the ground's part in it; adding that part back cancels it.
    // The sum is a separate array, so P itself is unchanged.
    for (int i = 0; i < 12; ++i) p[i] = P(i) + groundLoad[i];
    ends.forcesToLocal(BeamLayout<4>::blocks, p, local);
    for (int i = 0; i < 12; ++i) out[12 + i] = static_cast<float>(local[i]);
    return out;
}

// Findings are only written to the stream; the result is 0 either way.
int ElasticBeamLumpedMass::CheckMesh(std::ostream& checkFile) {
    if (L <= 0.0)
        checkFile << "\n Warning!!! ElasticBeamLumpedMass number (" << getTag()
                  << "): has zero/negative element length! L = " << L << std::endl;
    if (A <= 0.0)
        checkFile << "\n Warning!!! ElasticBeamLumpedMass number (" << getTag()
                  << "): has zero/negative cross_section area! A = " << A << std::endl;
    return 0;
}

// Works from the q that the last getResistingForce left, and does not refresh it.
void ElasticBeamLumpedMass::endForces(double (&end1)[6], double (&end2)[6]) const {
    const double* p0 = fixedEndReactions;
    const double oneOverL = L != 0.0 ? 1.0 / L : 0.0;
    const double N = q(0), Mz1 = q(1), Mz2 = q(2), My1 = q(3), My2 = q(4), Mx = q(5);
    // Shear from the end moments alone; the load's own reactions are added below. For the uniform
    // load of 2 over L = 6 with both ends held, the moments 6 and -6 cancel, Vy is 0, and each end
    // shows its reaction of 6.
    const double Vy = (Mz1 + Mz2) * oneOverL, Vz = -(My1 + My2) * oneOverL;
    // Axial, shear y, shear z, torque, moment y, moment z.
    const double one[6] = {p0[0] - N, Vy + p0[1], Vz + p0[3], -Mx, My1, Mz1};
    const double two[6] = {N, p0[2] - Vy, p0[4] - Vz, Mx, My2, Mz2};
    for (int i = 0; i < 6; ++i) end1[i] = one[i], end2[i] = two[i];
}

void ElasticBeamLumpedMass::Print(std::ostream& s, int flag) {
    const int nodeI = connectedExternalNodes(0), nodeJ = connectedExternalNodes(1);
    if (flag == -1) {
        s << "EL_BEAM\t" << getTag() << "\t" << sectionTag << "\t" << sectionTag << "\t" << nodeI << "\t" << nodeJ
          << "\t0\t0.0000000\n";
        return;
    }
    // Flags from 0 up recompute q for the current trial state; negative flags print the forces as
    // last computed.
    if (flag >= 0 && attached()) getResistingForce();
    double one[6], two[6];
    endForces(one, two);
    if (flag < -1) {
        // The negative flag carries the number printed in each line: -2 gives 1, -5 gives 4.
        const int c = -flag - 1;
        s << "FORCE\t" << getTag() << "\t" << c << "\t0\t" << one[0] << "\t" << one[1] << "\t" << one[2] << "\n";
        s << "FORCE\t" << getTag() << "\t" << c << "\t1\t" << two[0] << " " << two[1] << " " << two[2] << "\n";
        s << "MOMENT\t" << getTag() << "\t" << c << "\t0\t" << one[3] << "\t" << one[4] << "\t" << one[5] << "\n";
        s << "MOMENT\t" << getTag() << "\t" << c << "\t1\t" << two[3] << " " << two[4] << " " << two[5] << "\n";
        return;
    }
    if (flag == 2) {
        const fixed3::Mat3& R = transf->axes();
        s << "#ElasticBeamColumn3D\n#LocalAxis";
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s << " " << R(i, j);
        s << "\n";
        for (Node* node : theNodes) {
            s << "#NODE";
            // A node not yet found still gets its line, without values, so the count of lines
            // stays the same.
            if (node != nullptr) {
                for (int i = 0; i < 3; ++i) s << " " << node->getCrds()(i);
                for (int i = 0; i < 6; ++i) s << " " << node->getDisp()(i);
            }
            s << "\n";
        }
        for (const double* end : {one, two}) {
            s << "#END_FORCES";
            for (int i = 0; i < 6; ++i) s << " " << end[i];
            s << "\n";
        }
        return;
    }
    // Axial, then the moment about z before the shear y, the moment about y
    // before the shear z, and the torque.
    const int order[6] = {0, 5, 1, 4, 2, 3};
    s << "\nElasticBeamLumpedMass: " << getTag() << "\n";
    s << "\tConnected Nodes: " << nodeI << " " << nodeJ << " \n";
    for (int end = 0; end < 2; ++end) {
        const double* v = end == 0 ? one : two;
        s << "\tEnd " << end + 1 << " Forces (P Mz Vy My Vz T):";
        for (int i : order) s << " " << v[i];
        s << "\n";
    }
}

// ---------------------------------------------------------------- restart

// A Vector of the constants and the tag, the node tags, the joint offsets,
// the axes, the last resisting force (with inertia when that was asked
// last), the element's load vector Q and the mass the element formed last
// (zeros before its first). A record is read
// into values of its own, which the element takes once it was read whole.
void ElasticBeamLumpedMass::record(RecordIO& r) {
    const bool sending = r.sending();
    // The order here must match the assignments after the read, and a change to it would misread
    // records already written.
    double constants[7] = {A, E, G, Jx, Iy, Iz, rho};
    int tag = getTag();
    Vector offsets[2] = {Vector(3), Vector(3)};
    Matrix R(3, 3);
    if (sending) {
        for (int end = 0; end < 2; ++end) {
            // Starts at zero so that an end without a joint offset is sent as a zero vector.
            fixed3::Vec3 o{};
            transf->offsetOf(end, o);
            for (int i = 0; i < 3; ++i) offsets[end](i) = o[i];
        }
        const fixed3::Mat3& axes = transf->axes();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) R(i, j) = axes(i, j);
    }
    // This q is the copy of the load vector Q for the record and hides the member q, the basic
    // forces, throughout this function.
    Vector p(12), q(12);
    // The member's own loads: the ground's load is applied again with the
    // loads of the next step.
    if (sending) {
        q = Q;
        groundLoad.removeFrom(q);
    }
    // The mass of the lumped masses formed last (zeros before).
    Matrix m(12, 12);
    if (sending)
        for (int i : {0, 1, 2, 6, 7, 8}) m(i, i) = lumpedMass;
    const std::string could = sending ? "ElasticBeamLumpedMass::sendSelf -- could not send "
                                      : "ElasticBeamLumpedMass::receiveSelf -- could not receive ";
    auto says = [&](const char* send, const char* receive) { return could + (sending ? send : receive) + "\n"; };
    // One sequence of calls serves both sending and receiving, which keeps the two in the same
    // order.
    r.failingWith(says("parameters Vector", "data Vector")).doubles(Wrap::no, constants, tag);
    ID nodes;
    recordNodes(r, nodes, says("connectivity Vector", "data Vector"));
    r.failingWith(says("nodeIOffset Vector", "data nodeIOffset")).vector(offsets[0]);
    r.failingWith(says("nodeJOffset Vector", "data nodeJOffset")).vector(offsets[1]);
    r.failingWith(says("R", "data R")).matrix(R);
    r.failingWith(says("P", "data P")).vector(sending ? P : p);
    r.failingWith(says("Q", "data Q")).vector(q);
    r.failingWith(says("Stiffness", "the lumped mass matrix (Stiffness)")).matrix(m);
    if (sending || !r.ok()) return;
    A = constants[0], E = constants[1], G = constants[2], Jx = constants[3], Iy = constants[4], Iz = constants[5];
    rho = constants[6];
    setTag(tag);
    // The record carries no section tag, so a received beam prints 0 for it.
    sectionTag = 0;
    connectedExternalNodes = nodes;
    P = p;
    Q = q;
    // The received Q came without the ground's part, so groundLoad must be zero too; otherwise
    // getElementOutput would add back a load that Q does not contain.
    groundLoad.zero();
    // The six translational entries are equal, so the first one gives the value.
    lumpedMass = m(0, 0);
    // Row 2 of the stored axes is the local z axis, which lies in the x-z
    // plane: the axes come out as they were when the element joins the model,
    // and until then they are the recorded ones.
    double offset[2][3], vecxz[3];
    for (int i = 0; i < 3; ++i) {
        offset[0][i] = offsets[0](i);
        offset[1][i] = offsets[1](i);
        vecxz[i] = R(2, i);
    }
    makeTransformation(vecxz, offset[0], offset[1]);
    fixed3::Mat3 axes;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) axes(i, j) = R(i, j);
    transf->setAxes(axes);
    // Member loads are not in the record either; the arrays start empty and fill again through
    // addLoad.
    for (int i = 0; i < 5; ++i) fixedEndForces[i] = fixedEndReactions[i] = 0.0;
}
