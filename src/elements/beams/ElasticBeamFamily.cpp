/*
 * Forms the closed-form stiffness and mass matrices of four kinds of linear elastic two-node beam
 * and lets one class template turn them into forces, loads, outputs and restart records. A Kind
 * supplies the matrices in the beam's own axes; the template rotates them to global axes, moves
 * them to the nodes, and keeps them until a restart record is read. Construction stores constants,
 * offsets and the plane vector, and attachNodes must then succeed before the length and axes
 * exist. Forces are K u - Q, where Q gathers self weight and ground inertia together, while
 * groundLoad remembers the ground's share so that outputs and records can take it out again. A
 * beam made from an unusable section is still constructed, but attachNodes turns it away.
 */
#include "elements/beams/ElasticBeamFamily.h"

#include "elements/beams/SectionRigidities.h"

#include <algorithm>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementWork.h"
#include "domain/ElementalLoad.h"
#include "domain/Node.h"
#include "elements/DampingRecord.h"
#include "elements/beams/ElasticBeam.h"
#include "elements/beams/ElasticBeam_Timoshenko.h"
#include "elements/beams/ElasticBeam_Timoshenko_Directional.h"
#include "elements/beams/SixDofBeam.h"
#include "elements/beams/rank_one_deficient_elastic_pinned_fixed_beam.h"
#include "output/ElementClassTable.h"
#include "transformations/CrdTransf.h"

using fixed3::Vec3;

// ---------------------------------------------------------------- local matrices

namespace {

// Bending in one plane of a twelve-DOF beam, with shear deformation phi:
// the translation t and rotation r of each end, and the sign of the
// translation-rotation coupling (+1 in the x-y plane, -1 in the x-z plane).
struct BendingPlane {
    // Indices into the twelve local DOFs: u, v, w and the rotations about x, y, z at end I (0-5),
    // then the same at end J (6-11).
    int tI, rI, tJ, rJ;
    double sign;
};
// A positive rotation about z raises v along the beam, but a positive rotation about y lowers w,
// so the x-z plane uses the same formulas with its couplings negated.
constexpr BendingPlane planeXY = {1, 5, 7, 11, 1.0};
constexpr BendingPlane planeXZ = {2, 4, 8, 10, -1.0};

// Assigns and does not accumulate, so a later call for the same pair replaces the earlier value.
// Either triangle may be named, and i == j is fine.
template <int N>
void setSymmetric(double (&m)[N][N], int i, int j, double v) {
    m[i][j] = m[j][i] = v;
}

// Axial, torsional and bending stiffness; phiY = phiZ = 0 is the
// Euler-Bernoulli beam.
void beamStiffness(const ElasticBeamConstants& c, double L, double phiY, double phiZ, double (&k)[12][12]) {
    // The entries set below cover just the coupled DOFs; the others must read zero, and the
    // caller's array arrives uninitialised.
    for (auto& row : k)
        for (double& v : row) v = 0.0;
    const double EA = c.E * c.A / L, GJ = c.G * c.Jx / L;
    setSymmetric(k, 0, 0, EA), setSymmetric(k, 6, 6, EA), setSymmetric(k, 0, 6, -EA);
    setSymmetric(k, 3, 3, GJ), setSymmetric(k, 9, 9, GJ), setSymmetric(k, 3, 9, -GJ);
    // Bending in x-y goes with Iz and phiZ, bending in x-z with Iy and phiY. Swapping one of a
    // pair would still give a symmetric matrix, so the mistake would not show by its form.
    const struct {
        BendingPlane p;
        double I, phi;
    } planes[2] = {{planeXY, c.Iz, phiZ}, {planeXZ, c.Iy, phiY}};
    for (const auto& [p, I, phi] : planes) {
        // The common factor of the plane. With E I = 1, L = 2 and phi = 0, f = 1/8: the
        // translations get 12 f = 1.5, the couplings 6 f L = 1.5, the near rotation 4 f L L = 2
        // (4EI/L) and the far one 2 f L L = 1 (2EI/L).
        const double f = c.E * I / ((1.0 + phi) * L * L * L);
        const double s = p.sign;
        setSymmetric(k, p.tI, p.tI, 12.0 * f), setSymmetric(k, p.tJ, p.tJ, 12.0 * f);
        setSymmetric(k, p.tI, p.tJ, -12.0 * f);
        setSymmetric(k, p.tI, p.rI, s * 6.0 * f * L), setSymmetric(k, p.tI, p.rJ, s * 6.0 * f * L);
        setSymmetric(k, p.rI, p.tJ, -s * 6.0 * f * L), setSymmetric(k, p.tJ, p.rJ, -s * 6.0 * f * L);
        // Shear deformation changes the near and far rotation terms differently: phi = 2 makes the
        // far term below vanish, and a larger phi makes it negative, which is right for a short,
        // shear-dominated beam.
        setSymmetric(k, p.rI, p.rI, (4.0 + phi) * f * L * L), setSymmetric(k, p.rJ, p.rJ, (4.0 + phi) * f * L * L);
        setSymmetric(k, p.rI, p.rJ, (2.0 - phi) * f * L * L);
    }
}

// phi_y and phi_z of the Timoshenko beams.
void shearParameters(const ElasticBeamConstants& c, double L, double& phiY, double& phiZ) {
    // k G A L^2 is a divisor, so G, A, L and both coefficients must be nonzero; acceptsConstants
    // and the section constructor check the constants, initialize the length. For E Iy = 10, ky G
    // A = 30 and L = 2, phiY = 120 / 120 = 1, which halves the translational stiffness 12 f.
    const double GAL2 = c.G * c.A * L * L;
    phiY = 12.0 * c.E * c.Iy / (c.ky * GAL2);
    phiZ = 12.0 * c.E * c.Iz / (c.kz * GAL2);
}

}  // namespace

// With both shear parameters zero, ky and kz are never read, so this kind needs no shear
// coefficients.
void EulerBernoulliBeam::stiffness(const ElasticBeamConstants& c, double L, double (&k)[12][12]) {
    beamStiffness(c, L, 0.0, 0.0, k);
}

// The mass comes from the routine shared with the six-DOF beams, which takes a Matrix; local is
// laid over the stack array, and its entries are then copied to the plain array the template works
// with.
void EulerBernoulliBeam::mass(const ElasticBeamConstants& c, double L, double (&m)[12][12]) {
    double values[144];
    Matrix local(values, 12, 12);
    SixDofBeam::consistentMass(c.rho * c.A * L, L, c.A, c.Iz, c.Iy, c.Jx, local);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) m[i][j] = local(i, j);
}

// Stiffness and mass both take phi from shearParameters, so the two matrices rest on the same
// deflected shapes.
void TimoshenkoBeam::stiffness(const ElasticBeamConstants& c, double L, double (&k)[12][12]) {
    double phiY, phiZ;
    shearParameters(c, L, phiY, phiZ);
    beamStiffness(c, L, phiY, phiZ, k);
}

// With phi = 0 the bending terms become the Euler-Bernoulli ones with rotary inertia, for example
// 78/210 = 13/35 of the beam's mass on a translation's diagonal. That limit is a handy check after
// an edit.
void TimoshenkoBeam::mass(const ElasticBeamConstants& c, double L, double (&m)[12][12]) {
    for (auto& row : m)
        for (double& v : row) v = 0.0;
    double phiY, phiZ;
    shearParameters(c, L, phiY, phiZ);
    const double AL = c.A * L, rho = c.rho;
    // Axial and torsion: linear interpolation.
    setSymmetric(m, 0, 0, rho * AL / 3.0), setSymmetric(m, 6, 6, rho * AL / 3.0);
    setSymmetric(m, 0, 6, rho * AL / 6.0);
    setSymmetric(m, 3, 3, rho * c.Jx * L / 3.0), setSymmetric(m, 9, 9, rho * c.Jx * L / 3.0);
    setSymmetric(m, 3, 9, rho * c.Jx * L / 6.0);
    const struct {
        BendingPlane p;
        double I, phi;
    } planes[2] = {{planeXY, c.Iz, phiZ}, {planeXZ, c.Iy, phiY}};
    for (const auto& [p, I, f] : planes) {
        const double s = p.sign, f2 = f * f;
        // Translational inertia (mt) and rotary inertia (mr) of the plane.
        const double mt = rho * AL / (210.0 * (1.0 + f) * (1.0 + f));
        // The rotary part divides by L where the translational part multiplies by it, so its share
        // grows as the beam gets shorter.
        const double mr = rho * I / (30.0 * (1.0 + f) * (1.0 + f) * L);
        // A rigid translation must feel the whole mass: twice this polynomial plus twice the one
        // for the I-J pair is 210 f^2 + 420 f + 210 = 210 (1 + f)^2, which cancels the divisor of
        // mt and leaves rho A L. The 36 mr terms cancel each other.
        const double diagT = (70.0 * f2 + 147.0 * f + 78.0) * mt + 36.0 * mr;
        setSymmetric(m, p.tI, p.tI, diagT), setSymmetric(m, p.tJ, p.tJ, diagT);
        setSymmetric(m, p.tI, p.tJ, (35.0 * f2 + 63.0 * f + 27.0) * mt - 36.0 * mr);
        // Couples a translation with the rotation of its own end; far, below, couples it with the
        // opposite end. The rotary term 3 - 15 f is common to both and changes sign at f = 0.2.
        const double near = (35.0 * f2 + 77.0 * f + 44.0) * mt * L / 4.0 + (3.0 - 15.0 * f) * mr * L;
        setSymmetric(m, p.tI, p.rI, s * near), setSymmetric(m, p.tJ, p.rJ, -s * near);
        const double far = (35.0 * f2 + 63.0 * f + 26.0) * mt * L / 4.0;
        // The I-J and J-I couplings are opposite in sign, as mirroring the beam about its middle
        // requires; the same holds for the two near couplings above.
        setSymmetric(m, p.tI, p.rJ, s * (-far + (3.0 - 15.0 * f) * mr * L));
        setSymmetric(m, p.rI, p.tJ, s * (far - (3.0 - 15.0 * f) * mr * L));
        const double diagR = (7.0 * f2 + 14.0 * f + 8.0) * mt * L * L / 4.0 + (10.0 * f2 + 5.0 * f + 4.0) * mr * L * L;
        setSymmetric(m, p.rI, p.rI, diagR), setSymmetric(m, p.rJ, p.rJ, diagR);
        setSymmetric(m, p.rI, p.rJ,
                     -(7.0 * f2 + 14.0 * f + 6.0) * mt * L * L / 4.0 + (5.0 * f2 - 5.0 * f - 1.0) * mr * L * L);
    }
}

namespace {
// The nine-DOF beam's local DOFs: node I's u, v, w (0-2), node J's u, v, w
// (3-5) and rotations about x, y, z (6-8).
void clear(double (&m)[9][9]) {
    for (auto& row : m)
        for (double& v : row) v = 0.0;
}
}  // namespace

void PinnedFixedBeam::stiffness(const ElasticBeamConstants& c, double L, double (&k)[9][9]) {
    clear(k);
    const double EA = c.E * c.A / L;
    setSymmetric(k, 0, 0, EA), setSymmetric(k, 3, 3, EA), setSymmetric(k, 0, 3, -EA);
    const double z = 3.0 * c.E * c.Iz / (L * L * L), y = 3.0 * c.E * c.Iy / (L * L * L);
    setSymmetric(k, 1, 1, z), setSymmetric(k, 4, 4, z), setSymmetric(k, 1, 4, -z);
    // With E Iz = 8 and L = 2, z = 3 and the rotation's diagonal is z L L = 12 = 3EI/L. A rigid
    // rotation t about end I (v at J = t L, rz = t) gives -z L t + z L t = 0 at end I, so it
    // causes no force.
    setSymmetric(k, 1, 8, z * L), setSymmetric(k, 4, 8, -z * L), setSymmetric(k, 8, 8, z * L * L);
    setSymmetric(k, 2, 2, y), setSymmetric(k, 5, 5, y), setSymmetric(k, 2, 5, -y);
    setSymmetric(k, 2, 7, -y * L), setSymmetric(k, 5, 7, y * L), setSymmetric(k, 7, 7, y * L * L);
}

void PinnedFixedBeam::mass(const ElasticBeamConstants& c, double L, double (&m)[9][9]) {
    clear(m);
    const double A = c.A;
    // Up to the scaling at the end the entries are fractions of the beam's mass rho A L, which is
    // why the inertia terms below are divided by A.
    setSymmetric(m, 0, 0, 1.0 / 3.0), setSymmetric(m, 3, 3, 1.0 / 3.0), setSymmetric(m, 0, 3, 1.0 / 6.0);
    // Bending about local z (v, rz) and about local y (w, ry, opposite
    // couplings).
    const struct {
        int tI, tJ, rJ;
        double I, s;
    } planes[2] = {{1, 4, 8, c.Iz, 1.0}, {2, 5, 7, c.Iy, -1.0}};
    for (const auto& [tI, tJ, rJ, I, s] : planes) {
        const double r = 6.0 * I / (5.0 * A * L * L);
        // The three translational fractions keep the whole mass under a rigid translation: 33/140
        // + 17/35 + 2 (39/280) = 1, and the r terms cancel. End J takes the larger share because
        // its rotation is held to the node.
        setSymmetric(m, tI, tI, 33.0 / 140.0 + r);
        setSymmetric(m, tJ, tJ, 17.0 / 35.0 + r);
        setSymmetric(m, tI, tJ, 39.0 / 280.0 - r);
        setSymmetric(m, tI, rJ, s * (I / (5.0 * A * L) - 11.0 * L / 280.0));
        setSymmetric(m, tJ, rJ, s * (-3.0 * L / 35.0 - I / (5.0 * A * L)));
        setSymmetric(m, rJ, rJ, I / (5.0 * A) + 2.0 * L * L / 105.0);
    }
    setSymmetric(m, 6, 6, c.Jx / A);
    const double f = c.rho * A * L;
    for (auto& row : m)
        for (double& v : row) v *= f;
}

// ---------------------------------------------------------------- storage of the thread

namespace {

// zero is what an unattached beam answers as its stiffness. Beams of one Kind on a thread share
// both members, so a caller has to use or copy output before asking another such beam.
template <class Kind>
struct Shared {
    static constexpr int N = ElasticBeamFamily<Kind>::N;
    std::vector<float> output = std::vector<float>(ElasticBeamFamily<Kind>::numberOfOutputs, 0.0f);
    Matrix zero = Matrix(N, N);
};

// Results and work of one class, one set per thread (in the
// thread's element work), valid until the next such call on that thread.
template <class Kind>
Shared<Kind>& shared() {
    return ElementWork::ofThisThread().scratch<Shared<Kind>>();
}

}  // namespace

// ---------------------------------------------------------------- construction and geometry

template <class Kind>
ElasticBeamFamily<Kind>::ElasticBeamFamily() : TwoNodeElement(0, classTag, 0, 0, 6) {
    // The base class is given six DOFs per node; node I's count is then set to the Kind's own,
    // which is 3 for the nine-DOF beam.
    dofList(0) = dofsAtNodeI;
    setNumberOfBoundaryNodes(1);
}

// No node is known yet, so this just stores what was given; L and the axes come with attachNodes.
template <class Kind>
ElasticBeamFamily<Kind>::ElasticBeamFamily(int tag, const ElasticBeamConstants& constants, int nodeI, int nodeJ,
                                           const double (&vecxz)[3], const double (&offsetI)[3],
                                           const double (&offsetJ)[3])
    : TwoNodeElement(tag, classTag, nodeI, nodeJ, 6), c(constants) {
    dofList(0) = dofsAtNodeI;
    setNumberOfBoundaryNodes(1);
    // Row 2 of R holds the given plane vector until initialize forms the axes from it, so R is not
    // a rotation matrix before then.
    beamEnds.R.setRow(2, {{vecxz[0], vecxz[1], vecxz[2]}});
    beamEnds.setOffset(0, {{offsetI[0], offsetI[1], offsetI[2]}});
    beamEnds.setOffset(1, {{offsetJ[0], offsetJ[1], offsetJ[2]}});
}

// Lets a command test the constants before it makes an element. Kinds without shear coefficients
// divide by none of these products and pass at once.
template <class Kind>
bool ElasticBeamFamily<Kind>::acceptsConstants(const ElasticBeamConstants& k, const char* command, int number) {
    if constexpr (Kind::coefficients == 0) {
        return true;
    } else {
        // Written as "greater than zero" tests joined by and, so a NaN fails as well. A kind with
        // one coefficient needs it in both ky and kz, though the message names just ky.
        if (k.ky > 0.0 && k.kz > 0.0 && k.G > 0.0 && k.A > 0.0) return true;
        std::cerr << "Error: (" << command << ") Element " << number << ": ";
        if (Kind::coefficients == 1)
            std::cerr << "shear_correction_coefficient = " << k.ky;
        else
            std::cerr << "shear_correction_coefficient_y = " << k.ky << ", shear_correction_coefficient_z = " << k.kz;
        std::cerr << ", shear_modulus = " << k.G << " Pa and cross_section = " << k.A
                  << " m^2 must all be positive (the shear deformation of the beam divides by their product); the "
                     "element is not made."
                  << std::endl;
        return false;
    }
}

// Delegates with default constants to get the geometry stored, then fills the constants from the
// section's rigidities. A constructor has no result to return, so a failure is printed and left in
// refusal for attachNodes to act on.
template <class Kind>
ElasticBeamFamily<Kind>::ElasticBeamFamily(int tag, int nodeI, int nodeJ, SectionForceDeformation* section, double rho,
                                           const double (&vecxz)[3], const double (&offsetI)[3],
                                           const double (&offsetJ)[3])
    : ElasticBeamFamily(tag, ElasticBeamConstants{}, nodeI, nodeJ, vecxz, offsetI, offsetJ) {
    c.rho = rho;
    if (section == nullptr) {
        std::cerr << elementStatementType(Kind::name) << " element " << tag << ": no section given" << std::endl;
        refusal = "was made without a section";
        return;
    }
    const SectionRigidities k(*section);
    c.E = c.G = 1.0;
    c.A = k.EA;
    c.Iz = k.EIz;
    c.Iy = k.EIy;
    c.Jx = k.GJ;
    if (c.Jx == 0.0) {
        std::cerr << elementStatementType(Kind::name) << " element " << tag
                  << ": its section has no torsion constant (GJ = 0)" << std::endl;
        refusal = "was made from a section without torsion";
        return;
    }
    if constexpr (Kind::coefficients > 0) {
        // The stiffness forms k G A, so the coefficient is the shear rigidity over EA. With EA = 6
        // and GAy = 2, k = 1/3 and k G A = (1/3)(1)(6) = 2 again. A kind with a single coefficient
        // takes GAy, or GAz when GAy is zero.
        if (Kind::coefficients == 1) {
            c.ky = c.kz = (k.GAy != 0.0 ? k.GAy : k.GAz) / c.A;
        } else {
            // The pairing is crossed on purpose: kz enters phiZ, which belongs to bending about z,
            // and the shear of that bending acts along y.
            c.kz = k.GAy / c.A;
            c.ky = k.GAz / c.A;
        }
        // The divisions above come before this test; a zero EA leaves an infinity or NaN in them,
        // which the finite checks catch here.
        const bool shear = c.A > 0.0 && std::isfinite(c.ky) && std::isfinite(c.kz) && c.ky > 0.0 && c.kz > 0.0;
        if (!shear) {
            std::cerr << elementStatementType(Kind::name) << " element " << tag
                      << ": its section has no shear rigidity (or no axial rigidity to measure it by)" << std::endl;
            refusal = "was made from a section without shear";
        }
    }
}

// Failures of the section, the nodes or the geometry all come back as -1 after a message. The
// order matters: the geometry reads the nodes' coordinates, so findBeamNodes goes first.
template <class Kind>
int ElasticBeamFamily<Kind>::attachNodes(Domain* domain) {
    if (refusedAtConstruction()) return -1;
    if (findBeamNodes(domain, dofsAtNodeI, nineDof, 6) != 0) return -1;
    if (const int code = initialize(); code != 0) {
        // A plane vector along the member, and ends that coincide, were named by initialize.
        if (code != -3 && code != -2)
            std::cerr << statementType() << " element " << getTag() << ": its coordinate transformation cannot be set up"
                      << std::endl;
        // The nodes were already found, so they are let go again and the beam is not left half
        // attached.
        detach();
        return -1;
    }
    // Comes last because the matrix and force methods test attached() before they use L and the
    // axes.
    markAttached(domain);
    return 0;
}

// Sets L and the axes from the nodes' coordinates and the end offsets. Returns 0, -2 for
// coinciding ends or -3 for a plane vector along the member; attachNodes relies on these two codes
// to avoid a second message.
template <class Kind>
int ElasticBeamFamily<Kind>::initialize() {
    const Vector& xI = theNodes[0]->getCrds();
    const Vector& xJ = theNodes[1]->getCrds();
    // The length runs between the beam's ends, not its nodes: nodes at X = 0 and X = 5 with
    // offsets of +0.5 and -0.5 along X give L = 4.
    const Vec3 d = beamEnds.chord({{xI(0), xI(1), xI(2)}}, {{xJ(0), xJ(1), xJ(2)}});
    const double length = fixed3::norm(d);
    // Has to precede setAxisX, since a zero chord has no direction. The test is for exact zero; a
    // very short beam passes.
    if (length == 0.0) {
        std::cerr << statementType() << " element " << getTag() << " has zero length: its two ends coincide"
                  << std::endl;
        return -2;
    }
    L = length;
    // The local variable hides the inherited member of the same name, hence the explicit this.
    this->length = length;
    beamEnds.setAxisX(d, L);
    if (!beamEnds.formAxesYZ()) {
        // Row 2 of R still holds the vector given, row 0 the axis.
        const Vec3 v = beamEnds.R.row(2), x = beamEnds.R.row(0);
        reportPlaneVectorAlongAxis(std::cerr, statementType().c_str(), getTag(), connectedExternalNodes(0), connectedExternalNodes(1),
                                   v.v, x.v);
        return -3;
    }
    return 0;
}

template <class Kind>
int ElasticBeamFamily<Kind>::commitState() {
    // The beam is elastic and keeps no history of its own, so the base class does all the
    // committing.
    const int result = Element::commitState();
    if (result != 0) std::cerr << Kind::name << "::commitState () - failed in base class";
    return result;
}

// ---------------------------------------------------------------- stiffness and mass

template <class Kind>
const Matrix& ElasticBeamFamily<Kind>::getTangentStiff() {
    // Constants, length and axes stay fixed once attached, so the global matrix is formed once and
    // handed out by reference; record clears the flag when it replaces the constants.
    if (stiffnessFormed) return Stiffness;
    if (!attached()) return shared<Kind>().zero;
    double k[N][N];
    Kind::stiffness(c, L, k);
    beamEnds.toGlobal(layout, k, Stiffness);
    stiffnessFormed = true;
    return Stiffness;
}

template <class Kind>
void ElasticBeamFamily<Kind>::localMass(double (&m)[N][N]) const {
    // Formed afresh on each call, in local axes; getMass keeps the global matrix.
    Kind::mass(c, L, m);
}

template <class Kind>
const Matrix& ElasticBeamFamily<Kind>::getMass() {
    if (massFormed) return Mass;
    Mass.Zero();
    // Leaves massFormed false, so a beam asked for its mass before it is attached forms it on a
    // later call.
    if (c.rho == 0.0 || !attached()) return Mass;
    double m[N][N];
    Kind::mass(c, L, m);
    beamEnds.toGlobal(layout, m, Mass);
    massFormed = true;
    return Mass;
}

// ---------------------------------------------------------------- loads and forces

template <class Kind>
void ElasticBeamFamily<Kind>::gather(const Vector& (Node::*get)(), double (&out)[N]) const {
    // Packs one nodal quantity, chosen by the accessor passed in, in the element's DOF order. For
    // the nine-DOF beam, node I's three translations fill places 0-2 and node J's six values
    // places 3-8.
    const int counts[2] = {dofsAtNodeI, 6};
    int pos = 0;
    for (int a = 0; a < 2; ++a) {
        const Vector& v = (theNodes[a]->*get)();
        for (int k = 0; k < counts[a]; ++k) out[pos++] = v(k);
    }
}

template <class Kind>
void ElasticBeamFamily<Kind>::gatherDeformation(double (&out)[N]) const {
    // Takes off the displacements the nodes already had when the beam joined the model, so it
    // starts without force. out + dofsAtNodeI is where node J's values begin.
    gather(&Node::getTrialDisp, out);
    lessActivation(0, out, dofsAtNodeI);
    lessActivation(1, out + dofsAtNodeI, 6);
}

// Adds f M v to out, so a caller wanting the bare product must pass a zeroed vector, and f = -1
// gives an opposing inertia load.
template <class Kind>
void ElasticBeamFamily<Kind>::addMassTimes(const double (&v)[N], double f, Vector& out) {
    const Matrix& M = getMass();
    for (int i = 0; i < N; ++i) {
        double s = 0.0;
        for (int j = 0; j < N; ++j) s += M(i, j) * v[j];
        out(i) += f * s;
    }
}

template <class Kind>
void ElasticBeamFamily<Kind>::zeroLoad() {
    // Q includes what groundLoad records, so the two must be cleared together; otherwise the
    // outputs would add back a load that is no longer in Q.
    Q.Zero();
    groundLoad.zero();
    if constexpr (!nineDof) P.Zero();
}

template <class Kind>
int ElasticBeamFamily<Kind>::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    const Vector& data = load->getData(type, loadFactor);
    // Self weight is the one member load taken; another type is reported and answered with -1,
    // leaving Q as it was.
    if (type != ElementSelfWeight::classTag) {
        std::cerr << Kind::name << "::addLoad() - " << getTag() << ",load type " << type << "unknown" << std::endl;
        return -1;
    }
    if (c.rho == 0.0 || !attached()) return 0;
    // The acceleration field at every translation; rotations take none.
    double a[N] = {};
    // A block is three DOFs, so block b starts at 3 b. The consistent mass times this field gives
    // end moments as well as end forces, although the rotations of the field are zero.
    for (int b = 0; b < blocks; ++b)
        if (!layout[b].rotation)
            for (int k = 0; k < 3; ++k) a[3 * b + k] = loadFactor * data(k);
    addMassTimes(a, 1.0, Q);
    return 0;
}

template <class Kind>
int ElasticBeamFamily<Kind>::addInertiaLoadToUnbalance(const Vector& accel) {
    // A massless or unattached beam feels no ground motion, which counts as success.
    if (c.rho == 0.0 || !attached()) return 0;
    const int counts[2] = {dofsAtNodeI, 6};
    double r[N];
    int pos = 0;
    for (int a = 0; a < 2; ++a) {
        // Both nodes are read before Q is touched, so a failure at the second leaves the loads
        // unchanged.
        if (!groundAccelerationAtNode(a, accel, counts[a], r + pos)) return -1;
        pos += counts[a];
    }
    // Starts from zero because addMassTimes accumulates. The load is built apart from Q so that
    // groundLoad can record the same amount that it adds.
    double values[N] = {};
    Vector load(values, N);
    addMassTimes(r, -1.0, load);
    groundLoad.add(load, Q);
    return 0;
}

// P = K u - Q, with u counted from activation. P belongs to the element and is overwritten by the
// next call, as it is by the dynamic version below.
template <class Kind>
const Vector& ElasticBeamFamily<Kind>::getResistingForce() {
    if (!attached()) {
        P.Zero();
        return P;
    }
    double u[N];
    gatherDeformation(u);
    const Matrix& K = getTangentStiff();
    for (int i = 0; i < N; ++i) {
        double s = 0.0;
        for (int j = 0; j < N; ++j) s += K(i, j) * u[j];
        P(i) = s - Q(i);
    }
    return P;
}

template <class Kind>
const Vector& ElasticBeamFamily<Kind>::getResistingForceIncInertia() {
    // Called for its effect: it leaves the static forces in P, to which damping and inertia are
    // added in place.
    getResistingForce();
    if (!attached()) return P;
    // The damping forces are asked for when at least one factor is nonzero, which spares undamped
    // beams the work.
    if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)
        P.addVector(1.0, getRayleighDampingForces(), 1.0);
    if (c.rho != 0.0) {
        double a[N];
        gather(&Node::getTrialAccel, a);
        addMassTimes(a, 1.0, P);
    }
    return P;
}

// ---------------------------------------------------------------- outputs

template <class Kind>
const std::vector<float>& ElasticBeamFamily<Kind>::getElementOutput() {
    // Twelve-DOF beams give local displacements and then local end forces, N values each; the
    // nine-DOF beam gives twelve forces in global components. Both overwrite the thread's shared
    // vector.
    std::vector<float>& out = shared<Kind>().output;
    if (!attached()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return out;
    }
    if constexpr (nineDof) {
        // The resisting force of the state as it is over twelve places: node
        // I's moments are 0.
        const int place[9] = {0, 1, 2, 6, 7, 8, 9, 10, 11};
        std::fill(out.begin(), out.end(), 0.0f);
        const Vector& force = getResistingForce();
        // Q holds the ground's inertia load, so adding it back leaves K u less the member loads.
        // With K u = 10 and Q = 4, of which 3 is ground load, the force is 6 and the output 9 = 10
        // - 1.
        for (int i = 0; i < 9; ++i) out[place[i]] = static_cast<float>(force(i) + groundLoad[i]);
    } else {
        double u[N], local[N], p[N];
        // The displacements written are the nodes' whole displacements, while the forces below
        // count from activation, so the two need not match through K for a beam activated later.
        gather(&Node::getTrialDisp, u);
        beamEnds.toLocal(layout, u, local);
        for (int i = 0; i < N; ++i) out[i] = static_cast<float>(local[i]);
        const Vector& force = getResistingForce();
        for (int i = 0; i < N; ++i) p[i] = force(i) + groundLoad[i];
        beamEnds.forcesToLocal(layout, p, local);
        for (int i = 0; i < N; ++i) out[N + i] = static_cast<float>(local[i]);
    }
    return out;
}

template <class Kind>
bool ElasticBeamFamily<Kind>::stateEnergies(double& kinetic, double& strain) {
    // Half v M v and half u K u from the present trial state. The nodes are read without a test,
    // so the beam must be attached.
    double v[N], u[N];
    gather(&Node::getTrialVel, v);
    gatherDeformation(u);
    const Matrix& M = getMass();
    const Matrix& K = getTangentStiff();
    kinetic = strain = 0.0;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            kinetic += 0.5 * v[i] * M(i, j) * v[j];
            strain += 0.5 * u[i] * K(i, j) * u[j];
        }
    return true;
}

template <class Kind>
int ElasticBeamFamily<Kind>::CheckMesh(std::ostream& checkFile) {
    // Both findings are warnings in the check file; the result is 0 either way.
    const char* word = nineDof ? "beam_9dof_elastic" : "beam_elastic";
    if (L <= 0.0)
        checkFile << "\n Warning!!! " << word << " number (" << getTag()
                  << "): has zero/negative element length! L = " << L << std::endl;
    if (c.A <= 0.0)
        checkFile << "\n Warning!!! " << word << " number (" << getTag()
                  << "): has zero/negative cross_section area! A = " << c.A << std::endl;
    return 0;
}

// ---------------------------------------------------------------- restart

// The record of the Kind (ElasticBeamRecord). A record is read into values
// of its own, which the element takes once it was read whole; the matrices
// are formed again from the restored constants and axes.
template <class Kind>
void ElasticBeamFamily<Kind>::record(RecordIO& r) {
    // One body serves both directions, so the order of the calls below is the record's layout:
    // moving, adding or dropping one changes what existing records mean.
    const bool sending = r.sending();
    const std::string could = std::string(Kind::name) +
                              (sending ? "::sendSelf -- could not send " : "::receiveSelf -- could not receive ");
    auto says = [&](const char* send, const char* receive) { return could + (sending ? send : receive) + "\n"; };
    double constants[7] = {c.A, c.E, c.G, c.Jx, c.Iy, c.Iz, c.rho};
    int tag = getTag();
    Vector offsets[2] = {Vector(3), Vector(3)}, initial[2] = {Vector(dofsAtNodeI), Vector(6)};
    Matrix R(3, 3);
    for (int a = 0; a < 2 && sending; ++a) {
        for (int k = 0; k < 3; ++k) offsets[a](k) = beamEnds.offset[a][k];
        for (int k = 0; k < initial[a].size(); ++k) initial[a](k) = activationDisplacement(a, k);
    }
    for (int i = 0; i < 3 && sending; ++i)
        for (int j = 0; j < 3; ++j) R(i, j) = beamEnds.R(i, j);
    Matrix stiffness(N, N), mass(N, N);
    Vector p(N), q(N);
    // Sending works on the element's own matrices and forces; receiving goes into the temporaries,
    // so a read that fails halfway leaves the element as it was.
    Matrix& K = sending ? Stiffness : stiffness;
    Matrix& M = sending ? Mass : mass;
    Vector& force = sending ? P : p;
    // The member's own loads: the ground's load is applied again with the
    // loads of the next step.
    Vector member(Q);
    groundLoad.removeFrom(member);
    Vector& load = sending ? member : q;
    DampingRecord damping;
    if (sending) damping = DampingRecord(*this);
    auto recordDamping = [&] {
        r.failingWith(says("floatData Vector", "floatData Vector")).doubles(Wrap::no, damping.a);
        r.failingWith(says("stiffness_type", "stiffness_type")).string(damping.stiffnessType);
        r.failingWith(says("damping_type", "damping_type")).string(damping.dampingType);
    };
    auto recordOffsets = [&] {
        r.failingWith(says("nodeIOffset Vector", "data nodeIOffset")).vector(offsets[0]);
        r.failingWith(says("nodeJOffset Vector", "data nodeJOffset")).vector(offsets[1]);
    };
    auto recordInitial = [&] {
        r.failingWith(says("nodeIInitialDisp Vector", "data nodeIInitialDisp")).vector(initial[0]);
        r.failingWith(says("nodeJInitialDisp Vector", "data nodeJInitialDisp")).vector(initial[1]);
    };
    auto recordAxesAndForces = [&] {
        r.failingWith(says("R", "data R")).matrix(R);
        r.failingWith(says("P", "data P")).vector(force);
        r.failingWith(says("Q", "data Q")).vector(load);
    };
    double shear[2] = {c.ky, c.kz};
    ID nodes(2);
    if constexpr (Kind::record == ElasticBeamRecord::nineDof) {
        // The two unused numbers hold places in the record and are ignored when read.
        int ends[2] = {connectedExternalNodes(0), connectedExternalNodes(1)}, unused[2] = {0, 0};
        r.failingWith(says("data Vector", "data Vector")).doubles(Wrap::no, constants, tag, ends, unused);
        recordOffsets();
        r.failingWith(says("Mass", "data Mass")).matrix(M);
        r.failingWith(says("Stiffness", "data Stiffness")).matrix(K);
        recordAxesAndForces();
        // The basic forces: zeros.
        Vector basic(6);
        r.failingWith(says("q", "data q")).vector(basic);
        recordInitial();
        nodes(0) = ends[0], nodes(1) = ends[1];
    } else {
        // The kinds differ in where the damping stands: straight after the parameters, or at the
        // very end.
        constexpr bool dampingFirst = Kind::record == ElasticBeamRecord::dampingAfterParameters;
        r.failingWith(says("parameters Vector", "data Vector")).doubles(Wrap::no, constants, tag);
        if (dampingFirst) recordDamping();
        recordNodes(r, nodes, says("connectivity Vector", "data Vector"));
        recordOffsets();
        recordInitial();
        recordAxesAndForces();
        r.failingWith(says("Stiffness", "Stiffness")).matrix(K);
        // Appended: the shear coefficients (which the stiffness and mass
        // divide by), then the damping of a class whose items lack it.
        r.failingWith(says("shear correction coefficients", "shear correction coefficients"));
        // The record carries as many shear coefficients as the Kind has: none, one or two.
        if constexpr (Kind::coefficients == 1) r.doubles(Wrap::no, shear[0]);
        if constexpr (Kind::coefficients == 2) r.doubles(Wrap::no, shear);
        if (!dampingFirst) recordDamping();
    }
    // Past this point the element is changed, and just after a complete read.
    if (sending || !r.ok()) return;
    c.A = constants[0], c.E = constants[1], c.G = constants[2], c.Jx = constants[3], c.Iy = constants[4];
    c.Iz = constants[5], c.rho = constants[6];
    if constexpr (Kind::coefficients > 0) {
        c.ky = shear[0];
        // A single coefficient serves both planes, as shearParameters reads ky and kz separately.
        c.kz = Kind::coefficients == 2 ? shear[1] : shear[0];
    }
    setTag(tag);
    connectedExternalNodes = nodes;
    // The ends' displacements the record holds are not read: what the beam
    // counts from comes with the file (Element::activationDisplacements),
    // and the records of earlier builds hold there the nodes' displacements
    // when the beam was last attached, a restart's included, from which no
    // beam of theirs counted.
    for (int a = 0; a < 2; ++a) beamEnds.setOffset(a, {{offsets[a](0), offsets[a](1), offsets[a](2)}});
    // L is not in the record; initialize finds it again from the nodes, and takes row 2 of this R
    // as its plane vector.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) beamEnds.R(i, j) = R(i, j);
    Stiffness = stiffness, Mass = mass, P = p, Q = q;
    // The Q in the record had the ground's load removed, so nothing is left for groundLoad to
    // account for.
    groundLoad.zero();
    // The matrices are formed again from the restored constants and axes.
    stiffnessFormed = massFormed = false;
    // The nine-DOF record holds no damping; for the others it is handed over if the record gave
    // any.
    if constexpr (Kind::record != ElasticBeamRecord::nineDof)
        if (damping.given()) damping.give(*this);
}

// The template's members are defined in this source file, so a new Kind needs its own line here or
// its users will not link.
template class ElasticBeamFamily<EulerBernoulliBeam>;
template class ElasticBeamFamily<TimoshenkoBeam>;
template class ElasticBeamFamily<TimoshenkoDirectionalBeam>;
template class ElasticBeamFamily<PinnedFixedBeam>;

// The four classes register here; their kinds hold their tags. The result
// file sees two nodes of six DOFs (node J's for the nine-DOF beam), no Gauss
// points and the outputs of getElementOutput.
template <class Beam>
constexpr ElementDescription beamDescription() {
    // The output count comes from the class itself, so the description stays in step with the
    // vector that getElementOutput fills.
    return {.family = 1, .nodes = 2, .dofs_per_node = 6, .gauss_points = 0, .outputs = Beam::numberOfOutputs};
}
VESK_REGISTER_ELEMENT_INSTANCE(ElasticBeam, EulerBernoulliBeam, 89, beamDescription<ElasticBeam>());
VESK_REGISTER_ELEMENT_INSTANCE(ElasticBeam_Timoshenko, TimoshenkoBeam, 129, beamDescription<ElasticBeam_Timoshenko>());
VESK_REGISTER_ELEMENT_INSTANCE(ElasticBeam_Timoshenko_Directional, TimoshenkoDirectionalBeam, 132,
                               beamDescription<ElasticBeam_Timoshenko_Directional>());
VESK_REGISTER_ELEMENT_INSTANCE(rank_one_deficient_elastic_pinned_fixed_beam, PinnedFixedBeam, 94,
                               beamDescription<rank_one_deficient_elastic_pinned_fixed_beam>());
