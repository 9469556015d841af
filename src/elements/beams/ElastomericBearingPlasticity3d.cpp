/*
 * Turns the displacements of two nodes into six deformations of a bearing, finds the force and
 * stiffness of each, and carries them back to the nodes. attachNodes() must succeed first, because
 * it fixes the length and the rotation R that the mappings use. update() then stores ul, ub, qb
 * and kb, and the tangent and force methods read that state without recomputing it. Iterations
 * start from the committed plastic displacement, which commitState() moves forward. Displacements,
 * forces and stiffness all go through the same sparse rows, so a change to a row changes them
 * together.
 */
#include "elements/beams/ElastomericBearingPlasticity3d.h"

#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/ElementWork.h"
#include "domain/ElementalLoad.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "output/ElementClassTable.h"

VESK_REGISTER_ELEMENT(ElastomericBearingPlasticity3d, 125,
                      ElementDescription{.family = 1, .nodes = 2, .dofs_per_node = 6, .gauss_points = 0,
                                         .outputs = ElastomericBearingPlasticity3d::numberOfOutputs});

namespace {
// Nodes no further apart than this count as coincident, and their difference then gives no
// direction for x.
constexpr double machineEpsilon = 2.220446049250313e-16;

// The element outputs of the bearings, one set per thread (in the thread's
// element work), valid until the next such call on that thread.
struct BearingShared {
    // getElementOutput() writes twelve entries by index without resizing, so the size must stay at
    // numberOfOutputs.
    std::vector<float> output = std::vector<float>(12, 0.0f);
    static BearingShared& get() { return ElementWork::ofThisThread().scratch<BearingShared>(); }
};

// One row of the local-to-basic map: up to four (local DOF, factor) pairs.
struct BasicRow {
    // Loops stop at count, so the padding zeros in dof and factor are not used.
    int count;
    int dof[4];
    double factor[4];
};

// The rows of Tlb with a = shearDistI L, b = (1 - shearDistI) L.
void basicRows(double a, double b, BasicRow rows[6]) {
    rows[0] = {2, {0, 6, 0, 0}, {-1.0, 1.0, 0.0, 0.0}};
    // Shear along y is the relative displacement less what the end rotations explain. With a = b =
    // 1, a rigid rotation of 0.01 about z has ul[7] - ul[1] = 0.02, and 0.02 - 0.01 - 0.01 leaves
    // no shear.
    rows[1] = {4, {1, 7, 5, 11}, {-1.0, 1.0, -a, -b}};
    // The rotation factors have the opposite sign to the row above, because a positive rotation
    // about y moves a point on the x axis towards negative z.
    rows[2] = {4, {2, 8, 4, 10}, {-1.0, 1.0, a, b}};
    rows[3] = {2, {3, 9, 0, 0}, {-1.0, 1.0, 0.0, 0.0}};
    rows[4] = {2, {4, 10, 0, 0}, {-1.0, 1.0, 0.0, 0.0}};
    rows[5] = {2, {5, 11, 0, 0}, {-1.0, 1.0, 0.0, 0.0}};
}

double norm3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
}  // namespace

ElastomericBearingPlasticity3d::ElastomericBearingPlasticity3d(int tag, int Nd1, int Nd2, double kInit, double qd,
                                                               double alpha1, UniaxialMaterial** materials,
                                                               const Vector& yIn, const Vector& xIn, double alpha2,
                                                               double muIn, double shearDistIIn, int addRayleighIn,
                                                               double massIn)
    : TwoNodeElement(tag, classTag, Nd1, Nd2, 6),
      mu(muIn),
      shearDistI(shearDistIIn),
      addRayleigh(addRayleighIn),
      mass(massIn) {
    // A vector of another size counts as not given. A missing x can still come from the nodes,
    // while a missing y is reported only when setUp() runs.
    hasX = xIn.size() == 3;
    hasY = yIn.size() == 3;
    for (int i = 0; i < 3; ++i) {
        if (hasX) x[i] = xIn(i);
        if (hasY) y[i] = yIn(i);
    }
    // The initial stiffness is split so that k0 + k2 = kInit: kInit = 10 and alpha1 = 0.1 give k2
    // = 1 and k0 = 9. record() relies on this sum to recover kInit.
    k2 = kInit * alpha1;
    k3 = kInit * alpha2;
    k0 = (1.0 - alpha1) * kInit;
    // Chosen so that the total shear force at the displacement qd / kInit is qd. With kInit = 10,
    // qd = 5, alpha1 = 0.1 and alpha2 = 0, qYield is 4.5, and at 0.5 the linear spring adds the
    // other 0.5. The alpha2 term takes off what the k3 spring carries there.
    qYield = ((1.0 - alpha1) - alpha2 * std::pow(qd / kInit, mu - 1.0)) * qd;
    if (materials == nullptr) {
        std::cerr << "bearing_elastomeric_plasticity3d element " << tag << ": no materials given" << std::endl;
    } else {
        for (int i = 0; i < 4; ++i) {
            if (materials[i] == nullptr) {
                std::cerr << "bearing_elastomeric_plasticity3d element " << tag << ": a uniaxial material is missing"
                          << std::endl;
                // The remaining entries stay empty, so hasMaterials() returns false; that is how a
                // caller learns that construction failed.
                break;
            }
            theMaterials[i].reset(materials[i]->getCopy());
            if (!theMaterials[i]) {
                std::cerr << "bearing_elastomeric_plasticity3d element " << tag
                          << ": a uniaxial material could not be copied" << std::endl;
                break;
            }
        }
    }
    if (hasMaterials()) {
        // The stiffness must be built before the revert, which copies kbInit into kb. Both wait
        // for a full set of materials, since the build dereferences all four.
        buildInitialBasicStiffness(kInit);
        ElastomericBearingPlasticity3d::revertToStart();
    }
}

// Gives a blank element with no materials or orientation vectors, for record() to fill.
ElastomericBearingPlasticity3d::ElastomericBearingPlasticity3d() : TwoNodeElement(0, classTag, 0, 0, 6) {}

ElastomericBearingPlasticity3d::~ElastomericBearingPlasticity3d() = default;

bool ElastomericBearingPlasticity3d::hasMaterials() const {
    for (const auto& m : theMaterials)
        if (!m) return false;
    return true;
}

void ElastomericBearingPlasticity3d::buildInitialBasicStiffness(double kInit) {
    for (auto& row : kbInit)
        for (double& v : row) v = 0.0;
    kbInit[0][0] = theMaterials[0]->getInitialTangent();
    // At zero displacement the k3 spring has no stiffness when mu is above 1, so the shear
    // stiffness is kInit alone.
    kbInit[1][1] = kbInit[2][2] = kInit;
    // Material 0 is axial and basic directions 1 and 2 have no material, so directions 3 to 5 use
    // materials 1 to 3.
    for (int i = 3; i < 6; ++i) kbInit[i][i] = theMaterials[i - 2]->getInitialTangent();
}

// Finds the nodes, checks their DOFs and fixes the axes, in that order, because each step uses the
// one before. A failure detaches the element again, and isAttached is set only after all have
// passed.
int ElastomericBearingPlasticity3d::attachNodes(Domain* domain) {
    const Found found = findNodes(*domain);
    if (found != Found::both) {
        const bool first = found == Found::missingFirst;
        std::cerr << "WARNING " << statementType() << " element " << getTag() << ": node "
                  << connectedExternalNodes(first ? 0 : 1) << " does not exist in the model" << std::endl;
        detach();
        return -1;
    }
    for (int i = 0; i < 2; ++i)
        if (dofsOfNode(i) != 6) {
            std::cerr << statementType() << " element " << getTag() << ": node " << connectedExternalNodes(i)
                      << " has " << dofsOfNode(i) << " DOFs; the bearing needs 6" << std::endl;
            detach();
            return -1;
        }
    if (setUp() != 0) {
        detach();
        return -1;
    }
    DomainComponent::setDomain(domain);
    isAttached = true;
    return 0;
}

int ElastomericBearingPlasticity3d::setUp() {
    const Vector& X1 = theNodes[0]->getCrds();
    const Vector& X2 = theNodes[1]->getCrds();
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = X2(i) - X1(i);
    length = norm3(d);
    // A given x wins over the direction between the nodes. Coincident nodes leave x unset, so such
    // a bearing needs an x of its own. Once taken from the nodes, x counts as given, and a later
    // attachment keeps it.
    if (length > machineEpsilon && !hasX) {
        for (int i = 0; i < 3; ++i) x[i] = d[i];
        hasX = true;
    }
    if (!hasX || !hasY) {
        std::cerr << statementType() << " element " << getTag()
                  << ": its orientation vectors do not have three components" << std::endl;
        return -1;
    }
    // Crossing twice removes the part of y along x. For x = (2, 0, 0) and y = (1, 1, 0), z is (0,
    // 0, 2) and yz is (0, 4, 0), which scales to the unit vector (0, 1, 0).
    double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    const double yz[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    // The three vectors have different lengths, 2, 4 and 2 in that example, so each row of R is
    // divided by its own norm. Parallel x and y make z zero and are refused below.
    const double nx = norm3(x), ny = norm3(yz), nz = norm3(z);
    // A NaN norm is as invalid as a zero one.
    if (!(nx > 0.0) || !(ny > 0.0) || !(nz > 0.0) || !std::isfinite(nx * ny * nz)) {
        std::cerr << statementType() << " element " << getTag()
                  << ": its orientation vectors are zero or parallel and fix no local axes" << std::endl;
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        // The stored y becomes the orthogonal vector before scaling, and record() sends it in that
        // form.
        y[i] = yz[i];
        R[0][i] = x[i] / nx;
        R[1][i] = yz[i] / ny;
        R[2][i] = z[i] / nz;
    }
    return 0;
}

// Blocks 0 and 1 are the translations and rotations of the first node, 2 and 3 those of the
// second. Block 3, for example, rotates v2[3..5] into local[9..11].
void ElastomericBearingPlasticity3d::toLocal(const double* v1, const double* v2, double local[12]) const {
    for (int block = 0; block < 4; ++block) {
        const double* v = block < 2 ? v1 : v2;
        const int offset = 3 * (block % 2);
        for (int r = 0; r < 3; ++r)
            local[3 * block + r] = R[r][0] * v[offset] + R[r][1] * v[offset + 1] + R[r][2] * v[offset + 2];
    }
}

int ElastomericBearingPlasticity3d::update() {
    // Without an attachment there are no nodes to read and no axes, so the state stays as it is.
    if (!attached()) return 0;
    double uldot[12];
    // The nodes' displacements since the bearing joined the model.
    double u[2][6];
    for (int a = 0; a < 2; ++a) {
        const Vector& d = theNodes[a]->getTrialDisp();
        for (int k = 0; k < 6; ++k) u[a][k] = d(k);
        lessActivation(a, u[a], 6);
    }
    toLocal(u[0], u[1], ul);
    // Velocities are taken without an activation offset. Their rates reach only the uniaxial
    // materials; the shear law does not depend on rate.
    toLocal(theNodes[0]->getTrialVel().getData(), theNodes[1]->getTrialVel().getData(), uldot);
    BasicRow rows[6];
    basicRows(aDist(), bDist(), rows);
    double ubdot[6];
    for (int i = 0; i < 6; ++i) {
        ub[i] = ubdot[i] = 0.0;
        for (int k = 0; k < rows[i].count; ++k) {
            ub[i] += rows[i].factor[k] * ul[rows[i].dof[k]];
            ubdot[i] += rows[i].factor[k] * uldot[rows[i].dof[k]];
        }
    }
    // The elastic branch below does not write the coupling terms kb[1][2] and kb[2][1], so values
    // from an earlier yielding iteration would remain without this.
    for (auto& row : kb)
        for (double& v : row) v = 0.0;

    theMaterials[0]->setTrialStrain(ub[0], ubdot[0]);
    qb[0] = theMaterials[0]->getStress();
    kb[0][0] = theMaterials[0]->getTangent();

    // The hysteretic shear component: elastic trial, radial return to the
    // circle of radius qYield when outside it.
    const double qTrial[2] = {k0 * (ub[1] - ubPlasticC[0]), k0 * (ub[2] - ubPlasticC[1])};
    const double n = std::sqrt(qTrial[0] * qTrial[0] + qTrial[1] * qTrial[1]);
    // Positive when the trial force lies outside the yield circle. With k0 = 9, qYield = 4.5, no
    // plastic displacement and ub[1] = 1, ub[2] = 0, n is 9 and Y is 4.5.
    const double Y = n - qYield;
    double spring[2], springTangent[2];
    for (int i = 0; i < 2; ++i) {
        const double u = ub[1 + i];
        // The sign factor makes the spring resist equally both ways: k3 = 4 and mu = 2 at u = -0.5
        // give a force of -1 from this term and a stiffness of 4. Each direction has its own
        // spring, so only the hysteretic part couples them.
        spring[i] = k2 * u + k3 * sgn(u) * std::pow(std::fabs(u), mu);
        springTangent[i] = k2 + mu * k3 * std::pow(std::fabs(u), mu - 1.0);
    }
    if (Y <= 0.0) {
        // An earlier iteration may have yielded, so the trial plastic displacement goes back to
        // the committed one. With qYield not negative, a zero trial force also ends here, which
        // keeps n = 0 out of the divisions below.
        ubPlastic[0] = ubPlasticC[0];
        ubPlastic[1] = ubPlasticC[1];
        qb[1] = qTrial[0] + spring[0];
        qb[2] = qTrial[1] + spring[1];
        kb[1][1] = k0 + springTangent[0];
        kb[2][2] = k0 + springTangent[1];
    } else {
        // Plastic displacement grows along the trial force until the elastic force is back on the
        // circle. In the example dGamma is 4.5 / 9 = 0.5, ubPlastic[0] becomes 0.5, and 9 * (1 -
        // 0.5) = 4.5 = qYield.
        const double dGamma = Y / k0;
        const double n3 = std::pow(n, 3.0);
        for (int i = 0; i < 2; ++i) ubPlastic[i] = ubPlasticC[i] + dGamma * qTrial[i] / n;
        qb[1] = qYield * qTrial[0] / n + spring[0];
        qb[2] = qYield * qTrial[1] / n + spring[1];
        // These are the derivatives of qYield * qTrial / n. The hysteretic part has no stiffness
        // along the trial force and qYield * k0 / n across it: in the example 0 in kb[1][1] and
        // 4.5 in kb[2][2], before the springs are added.
        kb[1][1] = qYield * k0 * qTrial[1] * qTrial[1] / n3 + springTangent[0];
        kb[2][2] = qYield * k0 * qTrial[0] * qTrial[0] / n3 + springTangent[1];
        kb[1][2] = kb[2][1] = -qYield * k0 * qTrial[0] * qTrial[1] / n3;
    }

    for (int i = 3; i < 6; ++i) {
        UniaxialMaterial& m = *theMaterials[i - 2];
        m.setTrialStrain(ub[i], ubdot[i]);
        qb[i] = m.getStress();
        kb[i][i] = m.getTangent();
    }
    return 0;
}

void ElastomericBearingPlasticity3d::basicToLocal(const double k[6][6], double kl[12][12]) const {
    for (int p = 0; p < 12; ++p)
        for (int q = 0; q < 12; ++q) kl[p][q] = 0.0;
    BasicRow rows[6];
    basicRows(aDist(), bDist(), rows);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const double kij = k[i][j];
            // Most basic entries are zero, and an entry between the two shear rows alone would
            // cost sixteen products.
            if (kij == 0.0) continue;
            for (int s = 0; s < rows[i].count; ++s)
                for (int t = 0; t < rows[j].count; ++t)
                    kl[rows[i].dof[s]][rows[j].dof[t]] += rows[i].factor[s] * kij * rows[j].factor[t];
        }
}

// Rotates one 3 x 3 block at a time and assigns every entry of out, so the caller need not clear
// it first.
void ElastomericBearingPlasticity3d::localToGlobal(const double kl[12][12], Matrix& out) const {
    for (int I = 0; I < 4; ++I)
        for (int J = 0; J < 4; ++J) {
            // Rᵀ block R
            double tmp[3][3];
            for (int a = 0; a < 3; ++a)
                for (int j = 0; j < 3; ++j)
                    tmp[a][j] = kl[3 * I + a][3 * J] * R[0][j] + kl[3 * I + a][3 * J + 1] * R[1][j] +
                                kl[3 * I + a][3 * J + 2] * R[2][j];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    out(3 * I + i, 3 * J + j) = R[0][i] * tmp[0][j] + R[1][i] * tmp[1][j] + R[2][i] * tmp[2][j];
        }
}

int ElastomericBearingPlasticity3d::formTangent(Matrix& K, ElementWork&) {
    if (!attached()) {
        K.Zero();
        return 0;
    }
    double kl[12][12];
    basicToLocal(kb, kl);
    // The terms below are the derivatives of the P-Delta moments in localForces() with N held
    // fixed, so the two methods must change together. They make kl unsymmetric whenever N is not
    // zero: kl[5][1] gets a term and kl[1][5] does not.
    const double N = 0.5 * qb[0], a = aDist(), b = bDist();
    kl[5][1] -= N;
    kl[5][7] += N;
    kl[11][1] -= N;
    kl[11][7] += N;
    kl[4][2] += N;
    kl[4][8] -= N;
    kl[10][2] += N;
    kl[10][8] -= N;
    kl[5][5] += N * a;
    kl[5][11] -= N * b;
    kl[11][5] -= N * a;
    kl[11][11] += N * b;
    kl[4][4] += N * a;
    kl[4][10] -= N * b;
    kl[10][4] -= N * a;
    kl[10][10] += N * b;
    localToGlobal(kl, K);
    return 0;
}

int ElastomericBearingPlasticity3d::formInitialTangent(Matrix& K, ElementWork&) {
    if (!attached()) {
        K.Zero();
        return 0;
    }
    double kl[12][12];
    // The initial state carries no axial force, so no P-Delta terms are added.
    basicToLocal(kbInit, kl);
    localToGlobal(kl, K);
    return 0;
}

int ElastomericBearingPlasticity3d::formDamping(Matrix& C, ElementWork& work) {
    // The materials' damping, and the base's damping of the element's
    // factors when the bearing adds it.
    double base[144];
    // The storage is filled only when addRayleigh is 1, and the addition at the end must keep the
    // same condition, or it would add unset values.
    Matrix rayleigh(base, 12, 12);
    if (addRayleigh == 1) formBaseDamping(rayleigh, work);
    C.Zero();
    if (!attached()) return 0;
    // Rows 1 and 2 stay zero, so the shear directions get no material damping.
    double cb[6][6] = {};
    cb[0][0] = theMaterials[0]->getDampTangent();
    for (int i = 3; i < 6; ++i) cb[i][i] = theMaterials[i - 2]->getDampTangent();
    double cl[12][12];
    basicToLocal(cb, cl);
    localToGlobal(cl, C);
    if (addRayleigh == 1) C.addMatrix(1.0, rayleigh, 1.0);
    return 0;
}

// Half the mass goes to each node's translations and none to the rotations, so a mass of 200 puts
// 100 on each of six diagonal entries.
int ElastomericBearingPlasticity3d::formMass(Matrix& M, ElementWork&) {
    M.Zero();
    if (mass != 0.0)  // a NaN counts as not 0
        for (int i : {0, 1, 2, 6, 7, 8}) M(i, i) = 0.5 * mass;
    return 0;
}

void ElastomericBearingPlasticity3d::zeroLoad() {
    // Both are cleared together, because groundLoad records a share of theLoad; a leftover would
    // be added to the written forces without a matching load.
    theLoad.Zero();
    groundLoad.zero();
}

int ElastomericBearingPlasticity3d::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    const Vector& data = load->getData(type, loadFactor);
    if (type != ElementSelfWeight::classTag) {
        std::cerr << "ElastomericBearingPlasticity3d::addLoad() - " << getTag() << ", load type " << type
                  << "unknown" << std::endl;
        return -1;
    }
    // A bearing without mass accepts self-weight and adds nothing, which is not an error.
    if (mass == 0.0) return 0;
    // The lumped mass times the acceleration at both nodes' translations.
    for (int i = 0; i < 3; ++i) {
        theLoad(i) += 0.5 * mass * data(i) * loadFactor;
        theLoad(6 + i) += 0.5 * mass * data(i) * loadFactor;
    }
    return 0;
}

int ElastomericBearingPlasticity3d::addInertiaLoadToUnbalance(const Vector& accel) {
    if (mass == 0.0 || !attached()) return 0;
    double R1[6], R2[6];
    // Both nodes are evaluated before any load is added, so a failure leaves theLoad unchanged.
    if (!groundAccelerationAtNode(0, accel, 6, R1) || !groundAccelerationAtNode(1, accel, 6, R2)) return -1;
    double values[12] = {};
    Vector load(values, 12);
    for (int i = 0; i < 3; ++i) {
        // The load opposes the acceleration: a mass of 200 and an acceleration of 3 give -300 at
        // each node.
        load(i) = -0.5 * mass * R1[i];
        load(i + 6) = -0.5 * mass * R2[i];
    }
    groundLoad.add(load, theLoad);
    return 0;
}

// Applies the transpose of the displacement map. With a = b = 1, a shear qb[1] = 10 gives -10 and
// 10 in ql[1] and ql[7] and -10 in both ql[5] and ql[11], which is in moment equilibrium over the
// length of 2.
void ElastomericBearingPlasticity3d::localForces(double ql[12]) const {
    for (int p = 0; p < 12; ++p) ql[p] = 0.0;
    BasicRow rows[6];
    basicRows(aDist(), bDist(), rows);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < rows[i].count; ++k) ql[rows[i].dof[k]] += rows[i].factor[k] * qb[i];
    // Each end takes half the axial force times the relative displacement. With qb[0] = -100 and
    // ul[7] - ul[1] = 0.01, each end moment gets -0.5. The rotation terms cancel in the sum of the
    // two ends.
    const double N = 0.5 * qb[0], a = aDist(), b = bDist();
    ql[5] += N * (ul[7] - ul[1]) + N * a * ul[5] - N * b * ul[11];
    ql[11] += N * (ul[7] - ul[1]) - N * a * ul[5] + N * b * ul[11];
    ql[4] += -N * (ul[8] - ul[2]) + N * a * ul[4] - N * b * ul[10];
    ql[10] += -N * (ul[8] - ul[2]) - N * a * ul[4] + N * b * ul[10];
}

int ElastomericBearingPlasticity3d::formResistingForce(Vector& P, ElementWork&) {
    P.Zero();
    if (!attached()) return 0;
    double ql[12];
    localForces(ql);
    for (int block = 0; block < 4; ++block)
        for (int i = 0; i < 3; ++i)
            P(3 * block + i) = R[0][i] * ql[3 * block] + R[1][i] * ql[3 * block + 1] + R[2][i] * ql[3 * block + 2];
    // theLoad is in global components, so it is subtracted after the rotation.
    P.addVector(1.0, theLoad, -1.0);
    return 0;
}

int ElastomericBearingPlasticity3d::formResistingForceIncInertia(Vector& P, ElementWork& work) {
    formResistingForce(P, work);
    if (!attached()) return 0;
    // The Rayleigh forces are not requested when all four factors are zero.
    if (addRayleigh == 1 &&
        (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0))
        P.addVector(1.0, getRayleighDampingForces(), 1.0);
    if (mass != 0.0) {
        const Vector& a1 = theNodes[0]->getTrialAccel();
        const Vector& a2 = theNodes[1]->getTrialAccel();
        for (int i = 0; i < 3; ++i) {
            // The same lumping as in formMass(), translations only, so that forces and mass matrix
            // agree.
            P(i) += 0.5 * mass * a1(i);
            P(i + 6) += 0.5 * mass * a2(i);
        }
    }
    return 0;
}

// The bearing's forces: its resisting force without the ground
// acceleration's load on its mass.
const std::vector<float>& ElastomericBearingPlasticity3d::getElementOutput() {
    std::vector<float>& out = BearingShared::get().output;
    const Vector& P = getResistingForce();
    // P already has theLoad subtracted, so adding groundLoad cancels the ground's share: a ground
    // load of -300 appears in P as 300 and drops out. Self-weight stays in.
    for (int i = 0; i < 12; ++i) out[i] = static_cast<float>(P(i) + groundLoad[i]);
    return out;
}

int ElastomericBearingPlasticity3d::commitState() {
    // update() reads only the committed values, so repeated iterations within a step do not
    // accumulate plastic displacement.
    ubPlasticC[0] = ubPlastic[0];
    ubPlasticC[1] = ubPlastic[1];
    int result = 0;
    for (auto& m : theMaterials)
        if (m) result += m->commitState();
    return result + Element::commitState();
}

// Only the materials need a call: trial steps leave ubPlasticC alone, and the next update()
// recomputes the shear state from it. Until then qb and kb show the last trial.
int ElastomericBearingPlasticity3d::revertToLastCommit() {
    int result = 0;
    for (auto& m : theMaterials)
        if (m) result += m->revertToLastCommit();
    return result;
}

int ElastomericBearingPlasticity3d::revertToStart() {
    for (int i = 0; i < 6; ++i) ub[i] = qb[i] = 0.0;
    ubPlastic[0] = ubPlastic[1] = ubPlasticC[0] = ubPlasticC[1] = 0.0;
    // Gives a usable tangent before the first update().
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) kb[i][j] = kbInit[i][j];
    int result = 0;
    for (auto& m : theMaterials)
        if (m) result += m->revertToStart();
    return result;
}

void ElastomericBearingPlasticity3d::Print(std::ostream& s, int flag) {
    if (flag != 0) return;
    // A missing material prints as tag 0, so an incomplete element can still be printed.
    auto materialTag = [&](int i) { return theMaterials[i] ? theMaterials[i]->getTag() : 0; };
    s << "Element: " << getTag() << std::endl
      << "  type: ElastomericBearingPlasticity3d" << std::endl
      << "  iNode: " << connectedExternalNodes(0) << "  jNode: " << connectedExternalNodes(1) << std::endl
      << "  k0: " << k0 << "  qYield: " << qYield << "  k2: " << k2 << std::endl
      << "  k3: " << k3 << "  mu: " << mu << std::endl
      << "  Material ux: " << materialTag(0) << "  Material rx: " << materialTag(1)
      << "  Material ry: " << materialTag(2) << "  Material rz: " << materialTag(3) << std::endl
      << "  shearDistI: " << shearDistI << "  addRayleigh: " << addRayleigh << "  mass: " << mass << std::endl
      << "  resisting force: " << getResistingForce() << std::endl;
}

// A Vector of the tag, the constants, the sizes of the x and y vectors given
// (3, or 0 for none) and the damping factors; the node tags; an ID of the
// materials' class tags and their records; x and y when given, and the
// committed plastic displacement, so that a yielded bearing restarts where it
// was. A record is read into values of its own and new materials, which the
// element takes once it was read whole.
void ElastomericBearingPlasticity3d::record(RecordIO& r) {
    const bool sending = r.sending();
    const std::string who = std::string("WARNING ElastomericBearingPlasticity3d::") +
                            (sending ? "sendSelf() - " : "receiveSelf() - ");
    int tag = getTag();
    // The tag is captured by reference, so messages built after the first read name the received
    // tag rather than the element's earlier one.
    auto fault = [&](const char* item) {
        return who + std::to_string(tag) + (sending ? " failed to send " : " failed to receive ") + item + "\n";
    };
    // Checked before anything is written, because the class tags below are read through these
    // pointers.
    if (sending && !hasMaterials()) {
        r.refuse(fault("its materials: the element holds none").c_str());
        return;
    }
    double constants[6] = {k0, qYield, k2, k3, mu, shearDistI};
    int rayleigh = addRayleigh, xSize = hasX ? 3 : 0, ySize = hasY ? 3 : 0;
    double lumped = mass;
    double damping[4] = {getDamping_a0(), getDamping_a1(), getDamping_a2(), getDamping_a3()};
    r.failingWith(fault("Vector data")).doubles(Wrap::no, tag, constants, rayleigh, lumped, xSize, ySize, damping);
    ID nodes;
    recordNodes(r, nodes, fault("ID connectedExternalNodes"));
    ID classTags(4);
    if (sending)
        for (int i = 0; i < 4; ++i) classTags(i) = theMaterials[i]->getClassTag();
    r.failingWith(fault("ID of material class tags")).id(classTags);
    // A wrong size stops here, before the loop indexes four class tags.
    if (r.receiving() && r.ok() && classTags.size() != 4) r.refuse(fault("ID of material class tags").c_str());
    std::unique_ptr<UniaxialMaterial> read[4];
    for (int i = 0; i < 4 && r.ok(); ++i) {
        const std::string notMade = who + std::to_string(tag) + " failed to get a blank uniaxial material of class tag " +
                                    std::to_string(classTags(i)) + "\n";
        r.failingWith(fault("a material record"))
            .part(sending ? theMaterials[i] : read[i], classTags(i), 0,
                  [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); },
                  notMade.c_str());
    }
    double xRead[3] = {x[0], x[1], x[2]}, yRead[3] = {y[0], y[1], y[2]};
    if (xSize == 3) r.failingWith(fault("Vector x")).doubles(Wrap::no, xRead);
    if (ySize == 3) r.failingWith(fault("Vector y")).doubles(Wrap::no, yRead);
    double plastic[2] = {ubPlasticC[0], ubPlasticC[1]};
    r.failingWith(fault("Vector ubPlasticC")).doubles(Wrap::no, plastic);
    // Up to here a receiving element is unchanged, so a failed read leaves its former state whole.
    if (sending || !r.ok()) return;
    setTag(tag);
    k0 = constants[0], qYield = constants[1], k2 = constants[2], k3 = constants[3], mu = constants[4];
    shearDistI = constants[5];
    addRayleigh = rayleigh;
    mass = lumped;
    connectedExternalNodes = nodes;
    // Taking the new materials releases the old ones. This must come before the stiffness is
    // rebuilt, which reads their initial tangents.
    for (int i = 0; i < 4; ++i) theMaterials[i] = std::move(read[i]);
    if (xSize == 3) {
        for (int i = 0; i < 3; ++i) x[i] = xRead[i];
        hasX = true;
    }
    if (ySize == 3) {
        for (int i = 0; i < 3; ++i) y[i] = yRead[i];
        hasY = true;
    }
    // The factors go to the base with the damping rule the element has.
    if (damping[0] != 0.0 || damping[1] != 0.0 || damping[2] != 0.0 || damping[3] != 0.0)
        setDampingFactors(damping[0], damping[1], damping[2], damping[3], getDamping_stiffnesstype(),
                          getDamping_type());
    // The record holds no kInit, but k0 + k2 restores it, 9 + 1 = 10 in the constructor's example.
    buildInitialBasicStiffness(k0 + k2);
    // The trial state starts from the committed plastic displacement; the
    // materials keep the state their records gave them.
    for (int i = 0; i < 6; ++i) ub[i] = qb[i] = 0.0;
    for (int i = 0; i < 2; ++i) ubPlastic[i] = ubPlasticC[i] = plastic[i];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) kb[i][j] = kbInit[i][j];
}
