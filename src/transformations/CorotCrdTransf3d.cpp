#include "transformations/CorotCrdTransf3d.h"

#include <cfloat>
#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/Node.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

using fixed3::cross;
using fixed3::dot;
using fixed3::Mat3;
using fixed3::outer;
using fixed3::skew;
using fixed3::Vec3;

CorotCrdTransf3d::Frame CorotCrdTransf3d::frame = {};

namespace {

// The map Tp from natural to basic deformations by its non-zero entries.
struct TpEntry {
    int basic, natural;
    double value;
};
constexpr TpEntry Tp[] = {{0, 6, 1.0}, {1, 1, 1.0}, {2, 4, 1.0}, {3, 2, -1.0}, {4, 5, -1.0}, {5, 0, -1.0}, {5, 3, 1.0}};

// Results of the class, made on first use.
struct Results {
    Vector ub = Vector(6);
    Vector Dub = Vector(6);
    Vector dub = Vector(6);
    Vector zeroVel = Vector(6);
    Vector zeroAccel = Vector(6);
    Vector xg = Vector(3);
    Vector uxg = Vector(3);
    Vector pg = Vector(12);
    Matrix kg = Matrix(12, 12);
    Matrix Tlg = Matrix(12, 12);
    Vector axes[3] = {Vector(3), Vector(3), Vector(3)};
    Vector record = Vector(48);
};

Results& results() {
    static Results storage;
    return storage;
}

// Natural rotations whose sine is this close to 1 count as 90 degrees, and
// end triads whose relative rotation has a scalar part this small against
// its vector part count as turned by 180 degrees: the tangent has no finite
// value there, and near them it is rounding noise.
constexpr double singularTolerance = 64.0 * DBL_EPSILON;

Vector toVector(const Vec3& a) {
    Vector v(3);
    for (int i = 0; i < 3; ++i) v(i) = a[i];
    return v;
}

// pl = Tp^T pb.
void naturalForces(const Vector& pb, double (&pl)[7]) {
    for (double& v : pl) v = 0.0;
    for (const TpEntry& t : Tp) pl[t.natural] += t.value * pb(t.basic);
}

void basicFromNatural(const double (&v)[7], Vector& result) {
    for (int i = 0; i < 6; ++i) result[i] = 0.0;
    for (const TpEntry& t : Tp) result[t.basic] += t.value * v[t.natural];
}

// K's 3x3 block at (r, c) += sign M (or M^T).
void addBlock(double (&K)[12][12], int r, int c, const Mat3& M, double sign) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) K[r + i][c + j] += sign * M(i, j);
}
void addBlockTransposed(double (&K)[12][12], int r, int c, const Mat3& M, double sign) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) K[r + i][c + j] += sign * M(j, i);
}

// (12x3) x (3-vector)
void times(const double (&M)[12][3], const Vec3& v, double (&out)[12]) {
    for (int r = 0; r < 12; ++r) out[r] = M[r][0] * v[0] + M[r][1] * v[1] + M[r][2] * v[2];
}
// out (12x3) += factor * M (12x3) * S (3x3)
void addTimes(const double (&M)[12][3], const Mat3& S, double factor, double (&out)[12][3]) {
    for (int r = 0; r < 12; ++r)
        for (int j = 0; j < 3; ++j) out[r][j] += factor * (M[r][0] * S(0, j) + M[r][1] * S(1, j) + M[r][2] * S(2, j));
}

}  // namespace

// ---------------------------------------------------------------- construction

CorotCrdTransf3d::CorotCrdTransf3d() : CrdTransf(0, classTag) {}

CorotCrdTransf3d::CorotCrdTransf3d(int tag, const Vector& vecxzPlane, const Vector& jntOffsetI,
                                   const Vector& jntOffsetJ)
    : CrdTransf(tag, classTag) {
    if (vecxzPlane.size() == 3) {
        vAxis = {{vecxzPlane(0), vecxzPlane(1), vecxzPlane(2)}};
    } else {
        std::cerr << "CorotCrdTransf3d::CorotCrdTransf3d:  Vector that defines local xz plane is invalid\n"
                  << "Size must be 3\n. Using (0,0,1)";
        vAxis = {{0.0, 0.0, 1.0}};
    }
    const Vector* given[2] = {&jntOffsetI, &jntOffsetJ};
    Vec3* offsets[2] = {&nodeIOffset, &nodeJOffset};
    for (int end = 0; end < 2; ++end) {
        if (given[end]->size() == 3) {
            *offsets[end] = {{(*given[end])(0), (*given[end])(1), (*given[end])(2)}};
        } else {
            std::cerr << "CorotCrdTransf3d::CorotCrdTransf3d:  Invalid rigid joint offset vector for node "
                      << (end == 0 ? "I" : "J") << "\n"
                      << "Size must be 3\n";
        }
    }
    if (fixed3::norm(nodeIOffset) > 0.0 || fixed3::norm(nodeJOffset) > 0.0) {
        std::cerr << "CorotCrdTransf3d::CorotCrdTransf3d: rigid joint zones not implemented yet\n"
                  << "Using zero values\n";
        nodeIOffset = {};
        nodeJOffset = {};
    }
}

CrdTransf* CorotCrdTransf3d::getCopy3d() {
    auto* copy = new CorotCrdTransf3d(getTag(), toVector(vAxis), toVector(nodeIOffset), toVector(nodeJOffset));
    copy->nodeIPtr = nodeIPtr;
    copy->nodeJPtr = nodeJPtr;
    copy->xAxis = xAxis;
    copy->L = L;
    copy->Ln = Ln;
    copy->R0 = R0;
    copy->alphaIq = alphaIq;
    copy->alphaJq = alphaJq;
    copy->alphaIqCommit = alphaIqCommit;
    copy->alphaJqCommit = alphaJqCommit;
    for (int i = 0; i < 7; ++i) {
        copy->ul[i] = ul[i];
        copy->ulCommit[i] = ulCommit[i];
    }
    return copy;
}

// ---------------------------------------------------------------- binding

int CorotCrdTransf3d::getLocalAxes(Vector& x, Vector& y, Vector& z) {
    const Vector& xI = nodeIPtr->getCrds();
    const Vector& xJ = nodeJPtr->getCrds();
    Vec3 dx;
    for (int i = 0; i < 3; ++i)
        dx[i] = (xJ(i) + nodeJOffset[i]) - (xI(i) + nodeIOffset[i]) - initialDisp(0, i) + initialDisp(1, i);
    L = fixed3::norm(dx);
    if (L == 0.0) {
        std::cerr << "\nCorotCrdTransf3d::computeElemtLengthAndOrien: 0 length\n";
        return -2;
    }
    xAxis = dx / L;
    for (int i = 0; i < 3; ++i) x(i) = xAxis[i];
    Vec3 yAxis = cross(vAxis, xAxis);
    const double ynorm = fixed3::norm(yAxis);
    if (ynorm == 0.0) {
        std::cerr << "\nCorotCrdTransf3d::getElementLengthAndOrientation"
                  << "\nvector v that defines plane xz is parallel to x axis\n";
        return -3;
    }
    yAxis = yAxis / ynorm;
    const Vec3 zAxis = cross(xAxis, yAxis);
    for (int i = 0; i < 3; ++i) {
        y(i) = yAxis[i];
        z(i) = zAxis[i];
    }
    R0.setRow(0, xAxis);
    R0.setRow(1, yAxis);
    R0.setRow(2, zAxis);
    return 0;
}

corot::Quaternion CorotCrdTransf3d::initialQuaternion() const {
    return corot::getQuaternionFromRotMatrix(fixed3::transpose(R0));
}

int CorotCrdTransf3d::initialize(Node* nodeI, Node* nodeJ) {
    nodeIPtr = nodeI;
    nodeJPtr = nodeJ;
    if (nodeIPtr == nullptr || nodeJPtr == nullptr) {
        std::cerr << "\nCorotCrdTransf3d::initialize" << "\ninvalid pointers to the element nodes\n";
        return -1;
    }
    initialDisp.captureOnce(*nodeIPtr, *nodeJPtr);
    Vector* axes = results().axes;
    if (int error = getLocalAxes(axes[0], axes[1], axes[2]); error != 0) return error;
    if (triadsFromRecord) {
        alphaIq = alphaIqCommit;
        alphaJq = alphaJqCommit;
    } else {
        // Both end triads start as the local frame: no natural deformation
        // in the initial configuration.
        alphaIq = alphaJq = initialQuaternion();
    }
    commitState();
    return 0;
}

// ---------------------------------------------------------------- state

void CorotCrdTransf3d::endDisplacements(double (&dI)[6], double (&dJ)[6]) const {
    const Vector& uI = nodeIPtr->getTrialDisp();
    const Vector& uJ = nodeJPtr->getTrialDisp();
    for (int i = 0; i < 6; ++i) {
        dI[i] = uI(i) - initialDisp(0, i);
        dJ[i] = uJ(i) - initialDisp(1, i);
    }
}

void CorotCrdTransf3d::rotationsFromNodes() {
    double dI[6];
    double dJ[6];
    endDisplacements(dI, dJ);
    for (int i = 0; i < 3; ++i) {
        alphaI[i] = dI[3 + i];
        alphaJ[i] = dJ[3 + i];
    }
}

int CorotCrdTransf3d::update() {
    double dI[6];
    double dJ[6];
    endDisplacements(dI, dJ);

    // The nodes' rotational DOFs are additive totals: their change since
    // the last update is a pseudo-rotation applied after the current
    // orientation (spatial update). Quaternions are not renormalised.
    Vec3 dAlphaI;
    Vec3 dAlphaJ;
    for (int i = 0; i < 3; ++i) {
        dAlphaI[i] = dI[3 + i] - alphaI[i];
        dAlphaJ[i] = dJ[3 + i] - alphaJ[i];
        alphaI[i] = dI[3 + i];
        alphaJ[i] = dJ[3 + i];
    }
    alphaIq = corot::quaternionProduct(alphaIq, corot::getQuaternionFromPseudoRotVector(dAlphaI));
    alphaJq = corot::quaternionProduct(alphaJq, corot::getQuaternionFromPseudoRotVector(dAlphaJ));

    const Mat3 RI = corot::getRotationMatrixFromQuaternion(alphaIq);
    const Mat3 RJ = corot::getRotationMatrixFromQuaternion(alphaJq);

    // Mean rotation from half the relative rotation of the two triads.
    const corot::Quaternion qGamma = corot::getQuaternionFromRotMatrix(RJ * fixed3::transpose(RI));
    const bool halfTurn =
        std::abs(qGamma.scalarPart()) <= singularTolerance * fixed3::norm(qGamma.vectorPart());

    Vec3 dJI;
    Vec3 xJI;
    const Vector& xI = nodeIPtr->getCrds();
    const Vector& xJ = nodeJPtr->getCrds();
    for (int i = 0; i < 3; ++i) {
        dJI[i] = dJ[i] - dI[i];
        xJI[i] = xJ(i) - xI(i) - initialDisp(0, i) + initialDisp(1, i);
    }
    const Vec3 dx = xJI + dJI;
    Ln = fixed3::norm(dx);
    if (Ln == 0.0) {
        std::cerr << "\nCorotCrdTransf3d::update: 0 deformed length\n";
        return -2;
    }
    if (halfTurn) {
        std::cerr << "\nCorotCrdTransf3d::update: end triads turned 180 degrees against each other\n";
        return -3;
    }
    const Vec3 gamma = corot::getTangScaledPseudoVectorFromQuaternion(qGamma);
    const Mat3 Rbar = corot::getRotMatrixFromTangScaledPseudoVector(0.5 * gamma) * RI;

    const Vec3 r1 = Rbar.col(0);
    const Vec3 r2 = Rbar.col(1);
    const Vec3 r3 = Rbar.col(2);
    const Vec3 e1 = dx / Ln;
    const Vec3 e2 = r2 - (dot(r2, e1) / 2.0) * (e1 + r1);
    const Vec3 e3 = r3 - (dot(r3, e1) / 2.0) * (e1 + r1);

    // Natural deformations: each end's rotations about e1, e3 and minus e2,
    // from the sine of the angle; then the elongation, free of cancellation.
    const Mat3* triads[2] = {&RI, &RJ};
    double next[7];
    for (int end = 0; end < 2; ++end) {
        const Vec3 ri1 = triads[end]->col(0);
        const Vec3 ri2 = triads[end]->col(1);
        const Vec3 ri3 = triads[end]->col(2);
        const double sines[3] = {(dot(ri2, e3) - dot(ri3, e2)) / 2.0, (dot(ri1, e2) - dot(ri2, e1)) / 2.0,
                                 (dot(ri1, e3) - dot(ri3, e1)) / 2.0};
        for (int k = 0; k < 3; ++k) {
            if (!(std::abs(sines[k]) < 1.0 - singularTolerance)) {
                std::cerr << "\nCorotCrdTransf3d::update: natural rotation of 90 degrees at end "
                          << (end == 0 ? "I" : "J") << "\n";
                return -3;
            }
            next[3 * end + k] = std::asin(sines[k]);
        }
    }
    next[6] = 2.0 * dot(xJI + 0.5 * dJI, dJI) / (Ln + L);

    frame.RI = RI;
    frame.RJ = RJ;
    frame.Rbar = Rbar;
    frame.e.setCol(0, e1);
    frame.e.setCol(1, e2);
    frame.e.setCol(2, e3);
    for (int i = 0; i < 7; ++i) {
        ulPrev[i] = ul[i];
        ul[i] = next[i];
    }
    compTransfMatrixBasicGlobal();
    return 0;
}

int CorotCrdTransf3d::commitState() {
    for (int i = 0; i < 7; ++i) ulCommit[i] = ul[i];
    alphaIqCommit = alphaIq;
    alphaJqCommit = alphaJq;
    return 0;
}

int CorotCrdTransf3d::revertToLastCommit() {
    rotationsFromNodes();
    for (int i = 0; i < 7; ++i) ul[i] = ulCommit[i];
    alphaIq = alphaIqCommit;
    alphaJq = alphaJqCommit;
    update();
    return 0;
}

int CorotCrdTransf3d::revertToStart() {
    for (double& v : ul) v = 0.0;
    alphaIq = alphaJq = initialQuaternion();
    alphaI = {};
    alphaJ = {};
    update();
    return 0;
}

// ---------------------------------------------------------------- basic values

const Vector& CorotCrdTransf3d::getBasicTrialDisp() {
    basicFromNatural(ul, results().ub);
    return results().ub;
}

const Vector& CorotCrdTransf3d::getBasicIncrDisp() {
    double d[7];
    for (int i = 0; i < 7; ++i) d[i] = ul[i] - ulCommit[i];
    basicFromNatural(d, results().Dub);
    return results().Dub;
}

const Vector& CorotCrdTransf3d::getBasicIncrDeltaDisp() {
    double d[7];
    for (int i = 0; i < 7; ++i) d[i] = ul[i] - ulPrev[i];
    basicFromNatural(d, results().dub);
    return results().dub;
}

const Vector& CorotCrdTransf3d::getBasicTrialVel() {
    std::cerr << "WARNING CorotCrdTransf3d::getBasicTrialVel()" << " - has not been implemented yet. Returning zeros."
              << "\n";
    results().zeroVel.Zero();
    return results().zeroVel;
}

const Vector& CorotCrdTransf3d::getBasicTrialAccel() {
    std::cerr << "WARNING CorotCrdTransf3d::getBasicTrialAccel()"
              << " - has not been implemented yet. Returning zeros." << "\n";
    results().zeroAccel.Zero();
    return results().zeroAccel;
}

const Vector& CorotCrdTransf3d::getPointGlobalCoordFromLocal(const Vector&) {
    std::cerr << " CorotCrdTransf3d::getPointGlobalCoordFromLocal: not implemented yet";
    results().xg.Zero();
    return results().xg;
}

const Vector& CorotCrdTransf3d::getPointGlobalDisplFromBasic(double, const Vector&) {
    std::cerr << " CorotCrdTransf3d::getPointGlobalDisplFromBasic: not implemented yet";
    results().uxg.Zero();
    return results().uxg;
}

// ---------------------------------------------------------------- tangent map

void CorotCrdTransf3d::getLMatrix(const Vec3& ri, double (&out)[12][3]) {
    const Vec3 e1 = frame.e.col(0);
    const Vec3 r1 = frame.Rbar.col(0);
    const Mat3& A = frame.A;
    const double rie1 = dot(ri, e1);
    const Vec3 e1r1 = e1 + r1;
    const Mat3 L1 = (rie1 / 2.0) * A + 0.5 * outer(A * ri, e1r1);
    const Mat3 L2 = 0.5 * skew(ri) - (rie1 / 4.0) * skew(r1) - 0.25 * outer(cross(ri, e1), e1r1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out[i][j] = L1(i, j);
            out[3 + i][j] = L2(i, j);
            out[6 + i][j] = -L1(i, j);
            out[9 + i][j] = L2(i, j);
        }
}

void CorotCrdTransf3d::compTransfMatrixBasicGlobal() {
    const Vec3 e1 = frame.e.col(0);
    const Vec3 e2 = frame.e.col(1);
    const Vec3 e3 = frame.e.col(2);
    frame.A = (1.0 / Ln) * (Mat3::identity() - outer(e1, e1));
    getLMatrix(frame.Rbar.col(1), frame.Lr2);
    getLMatrix(frame.Rbar.col(2), frame.Lr3);
    const Mat3& A = frame.A;
    auto& T = frame.T;
    for (auto& row : T)
        for (double& v : row) v = 0.0;

    // Rows 0-2 for end I (translations at columns 0 and 6, rotations at 3),
    // rows 3-5 for end J (rotations at 9).
    const Mat3* triads[2] = {&frame.RI, &frame.RJ};
    for (int end = 0; end < 2; ++end) {
        const Vec3 ri1 = triads[end]->col(0);
        const Vec3 ri2 = triads[end]->col(1);
        const Vec3 ri3 = triads[end]->col(2);
        const int row = 3 * end;
        const int rot = end == 0 ? 3 : 9;
        const Vec3 rotTerms[3] = {cross(e2, ri3) + cross(ri2, e3), cross(e1, ri2) + cross(ri1, e2),
                                  cross(e1, ri3) + cross(ri1, e3)};
        const Vec3 transTerms[3] = {Vec3{}, A * ri2, A * ri3};
        double lTerms[3][12];
        {
            double a[12];
            double b[12];
            times(frame.Lr3, ri2, a);
            times(frame.Lr2, ri3, b);
            for (int c = 0; c < 12; ++c) lTerms[0][c] = a[c] - b[c];
            times(frame.Lr2, ri1, lTerms[1]);
            times(frame.Lr3, ri1, lTerms[2]);
        }
        for (int k = 0; k < 3; ++k) {
            double* t = T[row + k];
            for (int c = 0; c < 3; ++c) {
                t[c] += transTerms[k][c];
                t[6 + c] -= transTerms[k][c];
                t[rot + c] += rotTerms[k][c];
            }
            for (int c = 0; c < 12; ++c) t[c] += lTerms[k][c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        T[6][c] = -e1[c];
        T[6][6 + c] = e1[c];
    }
    // The derivative of the arcsine.
    for (int i = 0; i < 6; ++i) {
        const double scale = 1.0 / (2.0 * std::cos(ul[i]));
        for (double& v : T[i]) v *= scale;
    }
}

// ---------------------------------------------------------------- forces and stiffness

const Vector& CorotCrdTransf3d::getGlobalResistingForce(const Vector& pb, const Vector& p0) {
    Vector& pg = results().pg;
    pg.Zero();
    if (update() != 0) return pg;
    double pl[7];
    naturalForces(pb, pl);
    for (int c = 0; c < 12; ++c) {
        double sum = 0.0;
        for (int i = 0; i < 7; ++i) sum += frame.T[i][c] * pl[i];
        pg[c] = sum;
    }
    // The member loads' fixed-end forces act along the corotated axes.
    const Vec3 e1 = frame.e.col(0);
    Vec3 e2 = frame.e.col(1);
    Vec3 e3 = frame.e.col(2);
    e2 = e2 / fixed3::norm(e2);
    e3 = e3 / fixed3::norm(e3);
    const Vec3 FI = p0(0) * e1 + p0(1) * e2 + p0(3) * e3;
    const Vec3 FJ = p0(2) * e2 + p0(4) * e3;
    for (int c = 0; c < 3; ++c) {
        pg[c] += FI[c];
        pg[6 + c] += FJ[c];
    }
    return pg;
}

void CorotCrdTransf3d::materialStiffness(const Matrix& kb, double (&K)[12][12]) const {
    double kl[7][7] = {};
    for (const TpEntry& a : Tp)
        for (const TpEntry& b : Tp) kl[a.natural][b.natural] += a.value * kb(a.basic, b.basic) * b.value;
    const auto& T = frame.T;
    double klT[7][12];
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 12; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 7; ++k) sum += kl[i][k] * T[k][c];
            klT[i][c] = sum;
        }
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 7; ++k) sum += T[k][r] * klT[k][c];
            K[r][c] = sum;
        }
}

const Matrix& CorotCrdTransf3d::copyOut(const double (&K)[12][12]) {
    Matrix& kg = results().kg;
    double* out = kg.getData();
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < 12; ++r) out[c * 12 + r] = K[r][c];
    return kg;
}

void CorotCrdTransf3d::addKs2Matrix(double factor, const Vec3& ri, const Vec3& z, double (&K)[12][12]) const {
    const Vec3 e1 = frame.e.col(0);
    const Vec3 r1 = frame.Rbar.col(0);
    const Mat3& A = frame.A;
    const double a = dot(ri, e1);
    const double b = dot(z, e1);
    const double c = dot(z, r1);
    const Vec3 Az = A * z;
    const Vec3 Ari = A * ri;

    const Mat3 U = -0.5 * outer(Az, Ari) + (a / (2.0 * Ln)) * outer(Az, e1) + ((b + c) / (2.0 * Ln)) * outer(Ari, e1);
    const Mat3 ks00 = factor * (U + fixed3::transpose(U) + ((2.0 * b + c) * a / (2.0 * Ln)) * A);
    addBlock(K, 0, 0, ks00, 1.0);
    addBlock(K, 6, 6, ks00, 1.0);
    addBlock(K, 0, 6, ks00, -1.0);
    addBlock(K, 6, 0, ks00, -1.0);

    // e1^T S(ri) = (e1 x ri)^T and z^T S(r1) = (z x r1)^T.
    const Vec3 e1xri = cross(e1, ri);
    const Vec3 zxr1 = cross(z, r1);
    const Mat3 ks03 = factor * (-0.25 * outer(Az, e1xri) - 0.25 * outer(Ari, zxr1) - ((b + c) / 4.0) * (A * skew(ri)));
    addBlock(K, 0, 3, ks03, 1.0);
    addBlock(K, 0, 9, ks03, 1.0);
    addBlock(K, 6, 3, ks03, -1.0);
    addBlock(K, 6, 9, ks03, -1.0);
    addBlockTransposed(K, 3, 0, ks03, 1.0);
    addBlockTransposed(K, 9, 0, ks03, 1.0);
    addBlockTransposed(K, 3, 6, ks03, -1.0);
    addBlockTransposed(K, 9, 6, ks03, -1.0);

    // S(r1) z e1^T S(ri) = (r1 x z)(e1 x ri)^T; S(ri) e1 z^T S(r1) = (ri x e1)(z x r1)^T.
    const Mat3 Sz = skew(z);
    const Mat3 ks33 =
        factor * (-(a / 8.0) * (Sz * skew(r1)) + 0.125 * outer(cross(r1, z), e1xri) +
                  0.125 * outer(cross(ri, e1), zxr1) - ((b + c) / 8.0) * (skew(e1) * skew(ri)) + 0.25 * (Sz * skew(ri)));
    addBlock(K, 3, 3, ks33, 1.0);
    addBlock(K, 3, 9, ks33, 1.0);
    addBlock(K, 9, 3, ks33, 1.0);
    addBlock(K, 9, 9, ks33, 1.0);
}

const Matrix& CorotCrdTransf3d::getGlobalStiffMatrix(const Matrix& kb, const Vector& pb) {
    double K[12][12] = {};
    if (update() != 0) return copyOut(K);
    materialStiffness(kb, K);

    double pl[7];
    naturalForces(pb, pl);
    double m[6];
    for (int i = 0; i < 6; ++i) m[i] = pl[i] / (2.0 * std::cos(ul[i]));

    const Mat3& A = frame.A;
    const Vec3 e1 = frame.e.col(0);
    const Vec3 e2 = frame.e.col(1);
    const Vec3 e3 = frame.e.col(2);
    const Vec3 r2 = frame.Rbar.col(1);
    const Vec3 r3 = frame.Rbar.col(2);
    const Vec3 rI1 = frame.RI.col(0), rI2 = frame.RI.col(1), rI3 = frame.RI.col(2);
    const Vec3 rJ1 = frame.RJ.col(0), rJ2 = frame.RJ.col(1), rJ3 = frame.RJ.col(2);

    // Axial force.
    addBlock(K, 0, 0, A, pl[6]);
    addBlock(K, 6, 6, A, pl[6]);
    addBlock(K, 0, 6, A, -pl[6]);
    addBlock(K, 6, 0, A, -pl[6]);

    // Coupling through the L matrices; m(0) enters nowhere, the twist
    // terms of both ends use m(3).
    {
        double kbar[12][3] = {};
        addTimes(frame.Lr2, m[3] * skew(rI3) + m[1] * skew(rI1), -1.0, kbar);
        addTimes(frame.Lr3, m[3] * skew(rI2) - m[2] * skew(rI1), 1.0, kbar);
        for (int r = 0; r < 12; ++r)
            for (int j = 0; j < 3; ++j) {
                K[r][3 + j] += kbar[r][j];
                K[3 + j][r] += kbar[r][j];
            }
    }
    {
        double kbar[12][3] = {};
        addTimes(frame.Lr2, m[3] * skew(rJ3) - m[4] * skew(rJ1), 1.0, kbar);
        addTimes(frame.Lr3, m[3] * skew(rJ2) + m[5] * skew(rJ1), -1.0, kbar);
        for (int r = 0; r < 12; ++r)
            for (int j = 0; j < 3; ++j) {
                K[r][9 + j] += kbar[r][j];
                K[9 + j][r] += kbar[r][j];
            }
    }

    // Rotation-rotation blocks.
    const Mat3 S1 = skew(e1);
    const Mat3 S2 = skew(e2);
    const Mat3 S3 = skew(e3);
    addBlock(K, 3, 3,
             m[3] * (S2 * skew(rI3)) - m[3] * (S3 * skew(rI2)) + m[1] * (S2 * skew(rI1)) - m[1] * (S1 * skew(rI2)) +
                 m[2] * (S3 * skew(rI1)) - m[2] * (S1 * skew(rI3)),
             1.0);
    addBlock(K, 9, 9,
             -m[3] * (S2 * skew(rJ3)) + m[3] * (S3 * skew(rJ2)) + m[4] * (S2 * skew(rJ1)) - m[4] * (S1 * skew(rJ2)) +
                 m[5] * (S3 * skew(rJ1)) - m[5] * (S1 * skew(rJ3)),
             1.0);

    // Translation-translation blocks.
    {
        const Vec3 v = (1.0 / Ln) * (m[1] * rI2 + m[2] * rI3 + m[4] * rJ2 + m[5] * rJ3);
        const Mat3 ks = dot(e1, v) * A + outer(A * v, e1) + outer(e1, A * v);
        addBlock(K, 0, 0, ks, 1.0);
        addBlock(K, 6, 6, ks, 1.0);
        addBlock(K, 0, 6, ks, -1.0);
        addBlock(K, 6, 0, ks, -1.0);
    }

    // Translation-rotation blocks.
    {
        const Mat3 ks = -m[1] * (A * skew(rI2)) - m[2] * (A * skew(rI3));
        addBlock(K, 0, 3, ks, 1.0);
        addBlock(K, 6, 3, ks, -1.0);
        addBlockTransposed(K, 3, 0, ks, 1.0);
        addBlockTransposed(K, 3, 6, ks, -1.0);
    }
    {
        const Mat3 ks = -m[4] * (A * skew(rJ2)) - m[5] * (A * skew(rJ3));
        addBlock(K, 0, 9, ks, 1.0);
        addBlock(K, 6, 9, ks, -1.0);
        addBlockTransposed(K, 9, 0, ks, 1.0);
        addBlockTransposed(K, 9, 6, ks, -1.0);
    }

    // Frame terms.
    addKs2Matrix(m[3], r2, rI3 - rJ3, K);
    addKs2Matrix(m[3], r3, rJ2 - rI2, K);
    addKs2Matrix(m[1], r2, rI1, K);
    addKs2Matrix(m[2], r3, rI1, K);
    addKs2Matrix(m[4], r2, rJ1, K);
    addKs2Matrix(m[5], r3, rJ1, K);

    // Arcsine terms.
    for (int i = 0; i < 6; ++i) {
        const double f = pl[i] * std::tan(ul[i]);
        if (f == 0.0) continue;
        const double* t = frame.T[i];
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 12; ++c) K[r][c] += f * t[r] * t[c];
    }
    return copyOut(K);
}

const Matrix& CorotCrdTransf3d::getInitialGlobalStiffMatrix(const Matrix& kb) {
    double K[12][12] = {};
    if (update() == 0) materialStiffness(kb, K);
    return copyOut(K);
}

const Matrix& CorotCrdTransf3d::getGlobalMatrixFromLocal(const Matrix& local) {
    Results& r = results();
    r.Tlg.Zero();
    for (int b = 0; b < 12; b += 3)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.Tlg(b + i, b + j) = R0(i, j);
    r.kg.addMatrixTripleProduct(0.0, r.Tlg, local, 1.0);
    return r.kg;
}

// ---------------------------------------------------------------- print and restart

void CorotCrdTransf3d::Print(std::ostream& s, int) {
    s << "\nCrdTransf: " << getTag() << " Type: CorotCrdTransf3d" << "\tvAxis: " << toVector(vAxis)
      << "\tnodeI Offset: " << toVector(nodeIOffset) << "\tnodeJ Offset: " << toVector(nodeJOffset);
}

int CorotCrdTransf3d::sendSelf(int commitTag, Channel& channel) {
    Vector& data = results().record;
    double* d = data.getData();
    for (int i = 0; i < 7; ++i) d[i] = ulCommit[i];
    for (int i = 0; i < 4; ++i) {
        d[7 + i] = alphaIqCommit[i];
        d[11 + i] = alphaJqCommit[i];
    }
    for (int i = 0; i < 3; ++i) {
        d[15 + i] = xAxis[i];
        d[18 + i] = vAxis[i];
        d[21 + i] = nodeIOffset[i];
        d[24 + i] = nodeJOffset[i];
        d[27 + i] = alphaI[i];
        d[30 + i] = alphaJ[i];
    }
    d[33] = 0.0;
    initialDisp.write(0, d + 34);
    initialDisp.write(1, d + 40);
    d[46] = L;
    d[47] = Ln;
    if (channel.sendVector(getDbTag(), commitTag, data) < 0) {
        std::cerr << " CorotCrdTransf3d::sendSelf() - data could not be sent\n";
        return -1;
    }
    return 0;
}

int CorotCrdTransf3d::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    Vector& data = results().record;
    if (channel.receiveVector(getDbTag(), commitTag, data) < 0) {
        std::cerr << " CorotCrdTransf3d::receiveSelf() - data could not be received\n";
        return -1;
    }
    const double* d = data.getData();
    for (int i = 0; i < 7; ++i) ulCommit[i] = d[i];
    for (int i = 0; i < 4; ++i) {
        alphaIqCommit[i] = d[7 + i];
        alphaJqCommit[i] = d[11 + i];
    }
    for (int i = 0; i < 3; ++i) {
        xAxis[i] = d[15 + i];
        vAxis[i] = d[18 + i];
        nodeIOffset[i] = d[21 + i];
        nodeJOffset[i] = d[24 + i];
        alphaI[i] = d[27 + i];
        alphaJ[i] = d[30 + i];
    }
    initialDisp.read(0, d + 34);
    initialDisp.read(1, d + 40);
    L = d[46];
    Ln = d[47];
    for (int i = 0; i < 7; ++i) ul[i] = ulCommit[i];
    alphaIq = alphaIqCommit;
    alphaJq = alphaJqCommit;
    triadsFromRecord = true;
    return 0;
}
