#include "transformations/CorotCrdTransf3d.h"

#include <cfloat>
#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Node.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

using fixed3::cross;
using fixed3::dot;
using fixed3::Mat3;
using fixed3::outer;
using fixed3::skew;
using fixed3::addDiagonal;
using fixed3::addOuter;
using fixed3::addSkew;
using fixed3::addSkewProduct;
using fixed3::Vec3;


namespace {

// The map Tp from natural to basic deformations by its non-zero entries.
struct TpEntry {
    int basic, natural;
    double value;
};
constexpr TpEntry Tp[] = {{0, 6, 1.0}, {1, 1, 1.0}, {2, 4, 1.0}, {3, 2, -1.0}, {4, 5, -1.0}, {5, 0, -1.0}, {5, 3, 1.0}};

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
}  // namespace

VESK_REGISTER(CrdTransf, CorotCrdTransf3d, 6);

// ---------------------------------------------------------------- construction

CorotCrdTransf3d::CorotCrdTransf3d() : RecordedCrdTransf(0, classTag) {}

CorotCrdTransf3d::CorotCrdTransf3d(int tag, const Vector& vecxzPlane, const Vector& jntOffsetI,
                                   const Vector& jntOffsetJ)
    : RecordedCrdTransf(tag, classTag) {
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

CorotCrdTransf3d::~CorotCrdTransf3d() = default;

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
    // Ends that coincide give no length (-2): the element says so, naming itself.
    if (L == 0.0) return -2;
    xAxis = dx / L;
    for (int i = 0; i < 3; ++i) x(i) = xAxis[i];
    Vec3 yAxis = cross(vAxis, xAxis);
    const double ynorm = fixed3::norm(yAxis);
    if (ynorm == 0.0) return -3;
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

bool CorotCrdTransf3d::planeVectorAndAxis(double (&v)[3], double (&axis)[3]) const {
    for (int i = 0; i < 3; ++i) {
        v[i] = vAxis[i];
        axis[i] = xAxis[i];
    }
    return true;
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
    frameCurrent = false;
    initialDisp.captureOnce(*nodeIPtr, *nodeJPtr);
    double axes[3][3];
    Vector x(axes[0], 3), y(axes[1], 3), z(axes[2], 3);
    if (int error = getLocalAxes(x, y, z); error != 0) return error;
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

    // The same displacements as at this object's last update, whose frame
    // is still the shared one: every value would come out the same.
    if (frameCurrent) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
            same = same && dI[i] == seenTranslation[i] && dJ[i] == seenTranslation[3 + i] && dI[3 + i] == alphaI[i] &&
                   dJ[3 + i] == alphaJ[i];
        if (same) {
            for (int i = 0; i < 7; ++i) ulPrev[i] = ul[i];
            return 0;
        }
    }
    frameCurrent = false;
    for (int i = 0; i < 3; ++i) {
        seenTranslation[i] = dI[i];
        seenTranslation[3 + i] = dJ[i];
    }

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
        std::cerr << "\n" << messageName << ": the ends of the deformed element coincide (length 0)\n";
        return -2;
    }
    if (halfTurn) {
        std::cerr << "\n" << messageName << ": the element's end sections turned 180 degrees against each other\n";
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
    double allSines[6];
    for (int end = 0; end < 2; ++end) {
        const Vec3 ri1 = triads[end]->col(0);
        const Vec3 ri2 = triads[end]->col(1);
        const Vec3 ri3 = triads[end]->col(2);
        const double sines[3] = {(dot(ri2, e3) - dot(ri3, e2)) / 2.0, (dot(ri1, e2) - dot(ri2, e1)) / 2.0,
                                 (dot(ri1, e3) - dot(ri3, e1)) / 2.0};
        for (int k = 0; k < 3; ++k) {
            if (!(std::abs(sines[k]) < 1.0 - singularTolerance)) {
                std::cerr << "\n" << messageName << ": a natural rotation of 90 degrees at end "
                          << (end == 0 ? "I" : "J") << "\n";
                return -3;
            }
            next[3 * end + k] = std::asin(sines[k]);
            allSines[3 * end + k] = sines[k];
        }
    }
    next[6] = 2.0 * dot(xJI + 0.5 * dJI, dJI) / (Ln + L);

    frame.RI = RI;
    frame.RJ = RJ;
    frame.Rbar = Rbar;
    frame.e.setCol(0, e1);
    frame.e.setCol(1, e2);
    frame.e.setCol(2, e3);
    for (int i = 0; i < 6; ++i) {
        frame.sines[i] = allSines[i];
        frame.cosines[i] = std::sqrt((1.0 - allSines[i]) * (1.0 + allSines[i]));
    }
    for (int i = 0; i < 7; ++i) {
        ulPrev[i] = ul[i];
        ul[i] = next[i];
    }
    compTransfMatrixBasicGlobal(frame, Ln);
    frameCurrent = true;
    return 0;
}

int CorotCrdTransf3d::commitState() {
    for (int i = 0; i < 7; ++i) ulCommit[i] = ul[i];
    alphaIqCommit = alphaIq;
    alphaJqCommit = alphaJq;
    return 0;
}

int CorotCrdTransf3d::revertToLastCommit() {
    frameCurrent = false;
    rotationsFromNodes();
    for (int i = 0; i < 7; ++i) ul[i] = ulCommit[i];
    alphaIq = alphaIqCommit;
    alphaJq = alphaJqCommit;
    update();
    return 0;
}

int CorotCrdTransf3d::revertToStart() {
    frameCurrent = false;
    for (double& v : ul) v = 0.0;
    alphaIq = alphaJq = initialQuaternion();
    alphaI = {};
    alphaJ = {};
    update();
    return 0;
}

// ---------------------------------------------------------------- basic values

void CorotCrdTransf3d::basicTrialDisp(Vector& ub) { basicFromNatural(ul, ub); }

void CorotCrdTransf3d::basicIncrDisp(Vector& ub) {
    double d[7];
    for (int i = 0; i < 7; ++i) d[i] = ul[i] - ulCommit[i];
    basicFromNatural(d, ub);
}

void CorotCrdTransf3d::basicIncrDeltaDisp(Vector& ub) {
    double d[7];
    for (int i = 0; i < 7; ++i) d[i] = ul[i] - ulPrev[i];
    basicFromNatural(d, ub);
}

void CorotCrdTransf3d::basicTrialVel(Vector& vb) {
    std::cerr << "WARNING CorotCrdTransf3d::getBasicTrialVel()" << " - has not been implemented yet. Returning zeros."
              << "\n";
    vb.Zero();
}

void CorotCrdTransf3d::basicTrialAccel(Vector& ab) {
    std::cerr << "WARNING CorotCrdTransf3d::getBasicTrialAccel()"
              << " - has not been implemented yet. Returning zeros." << "\n";
    ab.Zero();
}

void CorotCrdTransf3d::pointGlobalCoordFromLocal(const Vector&, Vector& xg) {
    std::cerr << " CorotCrdTransf3d::getPointGlobalCoordFromLocal: not implemented yet";
    xg.Zero();
}

void CorotCrdTransf3d::pointGlobalDisplFromBasic(double, const Vector&, Vector& uxg) {
    std::cerr << " CorotCrdTransf3d::getPointGlobalDisplFromBasic: not implemented yet";
    uxg.Zero();
}

// ---------------------------------------------------------------- tangent map

void CorotCrdTransf3d::getLMatrix(const Frame& frame, const Vec3& ri, double (&out)[12][3]) {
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

void CorotCrdTransf3d::compTransfMatrixBasicGlobal(Frame& frame, double Ln) {
    const Vec3 e1 = frame.e.col(0);
    const Vec3 e2 = frame.e.col(1);
    const Vec3 e3 = frame.e.col(2);
    frame.A = (1.0 / Ln) * (Mat3::identity() - outer(e1, e1));
    getLMatrix(frame, frame.Rbar.col(1), frame.Lr2);
    getLMatrix(frame, frame.Rbar.col(2), frame.Lr3);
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
    // The derivative of the arcsine: 1 / cos(ul(i)).
    for (int i = 0; i < 6; ++i) {
        const double scale = 1.0 / (2.0 * frame.cosines[i]);
        for (double& v : T[i]) v *= scale;
    }
}

// ---------------------------------------------------------------- forces and stiffness

void CorotCrdTransf3d::globalResistingForce(const Vector& pb, const Vector& p0, Vector& pg) {
    pg.Zero();
    if (update() != 0) return;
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
}

void CorotCrdTransf3d::materialStiffness(const Frame& frame, const Matrix& kb, const double (&diagonal)[7],
                                         double (&K)[12][12]) {
    // M = Tp^T kb Tp + diag(diagonal) in the natural space, then K = T^T M T.
    double M[7][7] = {};
    for (const TpEntry& a : Tp)
        for (const TpEntry& b : Tp) M[a.natural][b.natural] += a.value * kb(a.basic, b.basic) * b.value;
    for (int i = 0; i < 7; ++i) M[i][i] += diagonal[i];
    const auto& T = frame.T;
    // The sums over the seven natural values are written out, so that each
    // loop over twelve entries runs on whole rows.
    double MT[7][12];
    for (int i = 0; i < 7; ++i) {
        const double* m = M[i];
        for (int c = 0; c < 12; ++c)
            MT[i][c] = m[0] * T[0][c] + m[1] * T[1][c] + m[2] * T[2][c] + m[3] * T[3][c] + m[4] * T[4][c] +
                       m[5] * T[5][c] + m[6] * T[6][c];
    }
    for (int r = 0; r < 12; ++r) {
        const double t0 = T[0][r], t1 = T[1][r], t2 = T[2][r], t3 = T[3][r], t4 = T[4][r], t5 = T[5][r], t6 = T[6][r];
        for (int c = 0; c < 12; ++c)
            K[r][c] = t0 * MT[0][c] + t1 * MT[1][c] + t2 * MT[2][c] + t3 * MT[3][c] + t4 * MT[4][c] + t5 * MT[5][c] +
                      t6 * MT[6][c];
    }
}

void CorotCrdTransf3d::copyOut(const double (&K)[12][12], Matrix& kg) {
    double* out = kg.getData();
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < 12; ++r) out[c * 12 + r] = K[r][c];
}


void CorotCrdTransf3d::addKs2Matrix(double factor, const Vec3& ri, const Vec3& z, Mat3& translation,
                                    Mat3& translationRotation, Mat3& rotation) const {
    // With A = (I - e1 e1^T) / Ln, A v = (v - (e1 . v) e1) / Ln, and
    // S(a) S(b) = b a^T - (a . b) I, every term is a sum of outer products.
    const Vec3 e1 = frame.e.col(0);
    const Vec3 r1 = frame.Rbar.col(0);
    const double f = factor;
    const double a = dot(ri, e1);
    const double b = dot(z, e1);
    const double c = dot(z, r1);
    const Vec3 Az = (1.0 / Ln) * (z - b * e1);
    const Vec3 Ari = (1.0 / Ln) * (ri - a * e1);

    // U = -1/2 A z (A ri)^T + a / (2 Ln) A z e1^T + (b + c) / (2 Ln) A ri e1^T;
    // translation part U + U^T + (2 b + c) a / (2 Ln) A.
    const Vec3 v1 = -0.5 * Ari + (a / (2.0 * Ln)) * e1;
    const Vec3 v2 = ((b + c) / (2.0 * Ln)) * e1;
    addOuter(translation, f, Az, v1);
    addOuter(translation, f, v1, Az);
    addOuter(translation, f, Ari, v2);
    addOuter(translation, f, v2, Ari);
    const double kappa = f * (2.0 * b + c) * a / (2.0 * Ln) / Ln;
    addDiagonal(translation, kappa);
    addOuter(translation, -kappa, e1, e1);

    // -1/4 A z e1^T S(ri) - 1/4 A ri z^T S(r1) - (b + c) / 4 A S(ri), with
    // e1^T S(ri) = q^T, q = e1 x ri, and z^T S(r1) = -p^T, p = r1 x z.
    const Vec3 q = cross(e1, ri);
    const Vec3 p = cross(r1, z);
    const double g = (b + c) / (4.0 * Ln);
    addOuter(translationRotation, f, -0.25 * Az + g * e1, q);
    addOuter(translationRotation, 0.25 * f, Ari, p);
    addSkew(translationRotation, -f * g, ri);

    // -a/8 S(z) S(r1) + 1/8 S(r1) z e1^T S(ri) + 1/8 S(ri) e1 z^T S(r1)
    // - (b + c)/8 S(e1) S(ri) + 1/4 S(z) S(ri); the middle terms are
    // 1/8 p q^T and 1/8 q p^T.
    addSkewProduct(rotation, -f * a / 8.0, z, r1);
    addOuter(rotation, f / 8.0, p, q);
    addOuter(rotation, f / 8.0, q, p);
    addSkewProduct(rotation, -f * (b + c) / 8.0, e1, ri);
    addSkewProduct(rotation, f / 4.0, z, ri);
}

void CorotCrdTransf3d::globalStiffMatrix(const Matrix& kb, const Vector& pb, Matrix& kg) {
    double K[12][12];
    if (update() != 0) {
        for (auto& row : K)
            for (double& v : row) v = 0.0;
        copyOut(K, kg);
        return;
    }
    double pl[7];
    naturalForces(pb, pl);
    // m(i) = pl(i) / (2 cos(ul(i))). The arcsine terms pl(i) tan(ul(i))
    // t_i t_i^T, t_i row i of T, go with the material part as T^T D T.
    double m[6];
    double arcsine[7] = {};
    for (int i = 0; i < 6; ++i) {
        m[i] = pl[i] / (2.0 * frame.cosines[i]);
        arcsine[i] = pl[i] * (frame.sines[i] / frame.cosines[i]);
    }
    materialStiffness(frame, kb, arcsine, K);

    const Vec3 e1 = frame.e.col(0);
    const Vec3 e2 = frame.e.col(1);
    const Vec3 e3 = frame.e.col(2);
    const Vec3 r2 = frame.Rbar.col(1);
    const Vec3 r3 = frame.Rbar.col(2);
    const Vec3 rI1 = frame.RI.col(0), rI2 = frame.RI.col(1), rI3 = frame.RI.col(2);
    const Vec3 rJ1 = frame.RJ.col(0), rJ2 = frame.RJ.col(1), rJ3 = frame.RJ.col(2);

    // Coupling through the L matrices; m(0) enters nowhere, the twist
    // terms of both ends use m(3). A row l of L times S(x) is (l x x)^T.
    {
        const Vec3 uI = m[3] * rI3 + m[1] * rI1;
        const Vec3 wI = m[3] * rI2 - m[2] * rI1;
        const Vec3 uJ = m[3] * rJ3 - m[4] * rJ1;
        const Vec3 wJ = m[3] * rJ2 + m[5] * rJ1;
        for (int r = 0; r < 12; ++r) {
            const Vec3 l2 = {{frame.Lr2[r][0], frame.Lr2[r][1], frame.Lr2[r][2]}};
            const Vec3 l3 = {{frame.Lr3[r][0], frame.Lr3[r][1], frame.Lr3[r][2]}};
            const Vec3 kbarI = cross(l3, wI) - cross(l2, uI);
            const Vec3 kbarJ = cross(l2, uJ) - cross(l3, wJ);
            for (int j = 0; j < 3; ++j) {
                K[r][3 + j] += kbarI[j];
                K[3 + j][r] += kbarI[j];
                K[r][9 + j] += kbarJ[j];
                K[9 + j][r] += kbarJ[j];
            }
        }
    }

    // The remaining terms come in 3x3 blocks of a few kinds, summed first.
    // Translation blocks (added at I-I and J-J, subtracted at I-J, J-I): the
    // axial force and the bending terms, with v as below,
    //     pl(6) A + (e1 . v) A + A v e1^T + e1 v^T A.
    const Vec3 v = (1.0 / Ln) * (m[1] * rI2 + m[2] * rI3 + m[4] * rJ2 + m[5] * rJ3);
    const Vec3 Av = (1.0 / Ln) * (v - dot(e1, v) * e1);
    Mat3 translation = Mat3::zero();
    const double axial = (pl[6] + dot(e1, v)) / Ln;
    addDiagonal(translation, axial);
    addOuter(translation, -axial, e1, e1);
    addOuter(translation, 1.0, Av, e1);
    addOuter(translation, 1.0, e1, Av);
    // Translation-rotation blocks of each end, -A S(w) for w below, with
    // A S(w) = (S(w) - e1 (e1 x w)^T) / Ln.
    Mat3 rotationI = Mat3::zero();
    Mat3 rotationJ = Mat3::zero();
    const Vec3 wI = m[1] * rI2 + m[2] * rI3;
    const Vec3 wJ = m[4] * rJ2 + m[5] * rJ3;
    addSkew(rotationI, -1.0 / Ln, wI);
    addOuter(rotationI, 1.0 / Ln, e1, cross(e1, wI));
    addSkew(rotationJ, -1.0 / Ln, wJ);
    addOuter(rotationJ, 1.0 / Ln, e1, cross(e1, wJ));
    // Rotation-rotation blocks.
    Mat3 rotationII = Mat3::zero();
    addSkewProduct(rotationII, m[3], e2, rI3);
    addSkewProduct(rotationII, -m[3], e3, rI2);
    addSkewProduct(rotationII, m[1], e2, rI1);
    addSkewProduct(rotationII, -m[1], e1, rI2);
    addSkewProduct(rotationII, m[2], e3, rI1);
    addSkewProduct(rotationII, -m[2], e1, rI3);
    Mat3 rotationJJ = Mat3::zero();
    addSkewProduct(rotationJJ, -m[3], e2, rJ3);
    addSkewProduct(rotationJJ, m[3], e3, rJ2);
    addSkewProduct(rotationJJ, m[4], e2, rJ1);
    addSkewProduct(rotationJJ, -m[4], e1, rJ2);
    addSkewProduct(rotationJJ, m[5], e3, rJ1);
    addSkewProduct(rotationJJ, -m[5], e1, rJ3);

    // Frame terms, whose translation-rotation and rotation parts are the
    // same at both ends.
    Mat3 frameTR = Mat3::zero();
    Mat3 frameRR = Mat3::zero();
    addKs2Matrix(m[3], r2, rI3 - rJ3, translation, frameTR, frameRR);
    addKs2Matrix(m[3], r3, rJ2 - rI2, translation, frameTR, frameRR);
    addKs2Matrix(m[1], r2, rI1, translation, frameTR, frameRR);
    addKs2Matrix(m[2], r3, rI1, translation, frameTR, frameRR);
    addKs2Matrix(m[4], r2, rJ1, translation, frameTR, frameRR);
    addKs2Matrix(m[5], r3, rJ1, translation, frameTR, frameRR);
    rotationI += frameTR;
    rotationJ += frameTR;
    rotationII += frameRR;
    rotationJJ += frameRR;

    addBlock(K, 0, 0, translation, 1.0);
    addBlock(K, 6, 6, translation, 1.0);
    addBlock(K, 0, 6, translation, -1.0);
    addBlock(K, 6, 0, translation, -1.0);
    const Mat3* tr[2] = {&rotationI, &rotationJ};
    for (int end = 0; end < 2; ++end) {
        const int rot = end == 0 ? 3 : 9;
        addBlock(K, 0, rot, *tr[end], 1.0);
        addBlock(K, 6, rot, *tr[end], -1.0);
        addBlockTransposed(K, rot, 0, *tr[end], 1.0);
        addBlockTransposed(K, rot, 6, *tr[end], -1.0);
    }
    addBlock(K, 3, 3, rotationII, 1.0);
    addBlock(K, 9, 9, rotationJJ, 1.0);
    addBlock(K, 3, 9, frameRR, 1.0);
    addBlock(K, 9, 3, frameRR, 1.0);
    copyOut(K, kg);
}

void CorotCrdTransf3d::initialGlobalStiffMatrix(const Matrix& kb, Matrix& kg) {
    double K[12][12] = {};
    const double noDiagonal[7] = {};
    if (update() == 0) materialStiffness(frame, kb, noDiagonal, K);
    copyOut(K, kg);
}

void CorotCrdTransf3d::undeformedGlobalStiffMatrix(const Matrix& kb, Matrix& kg) {
    // Both triads, their mean and the frame are the local axes (the
    // columns of R0^T); no natural rotation, the initial chord.
    Frame initial = {};
    const Mat3 axes = fixed3::transpose(R0);
    initial.RI = initial.RJ = initial.Rbar = initial.e = axes;
    for (int i = 0; i < 6; ++i) initial.cosines[i] = 1.0;
    double K[12][12] = {};
    const double noDiagonal[7] = {};
    if (L != 0.0) {
        compTransfMatrixBasicGlobal(initial, L);
        materialStiffness(initial, kb, noDiagonal, K);
    }
    copyOut(K, kg);
}

void CorotCrdTransf3d::globalMatrixFromLocal(const Matrix& local, Matrix& global) {
    double T[144];
    Matrix Tlg(T, 12, 12);
    Tlg.Zero();
    for (int b = 0; b < 12; b += 3)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) Tlg(b + i, b + j) = R0(i, j);
    global.addMatrixTripleProduct(0.0, Tlg, local, 1.0);
}

// ---------------------------------------------------------------- print and restart

void CorotCrdTransf3d::Print(std::ostream& s, int) {
    s << "\nCrdTransf: " << getTag() << " Type: CorotCrdTransf3d" << "\tvAxis: " << toVector(vAxis)
      << "\tnodeI Offset: " << toVector(nodeIOffset) << "\tnodeJ Offset: " << toVector(nodeJOffset);
}

void CorotCrdTransf3d::record(RecordIO& r) {
    double unused = 0.0, initial[2][6] = {};
    initialDisp.write(0, initial[0]);
    initialDisp.write(1, initial[1]);
    r.failingWith(r.sending() ? " CorotCrdTransf3d::sendSelf() - data could not be sent\n"
                              : " CorotCrdTransf3d::receiveSelf() - data could not be received\n");
    r.doubles(Wrap::no, ulCommit, alphaIqCommit.q, alphaJqCommit.q, xAxis.v, vAxis.v, nodeIOffset.v, nodeJOffset.v,
              alphaI.v, alphaJ.v, unused, initial[0], initial[1], L, Ln);
    if (r.sending() || !r.ok()) return;
    initialDisp.read(0, initial[0]);
    initialDisp.read(1, initial[1]);
    for (int i = 0; i < 7; ++i) ul[i] = ulCommit[i];
    alphaIq = alphaIqCommit;
    alphaJq = alphaJqCommit;
    triadsFromRecord = true;
    frameCurrent = false;
}
