#include "elements/shells/StepCorotation.h"

#include <algorithm>
#include <cmath>

namespace {

// S v = w x v.
void skew(const double w[3], double S[3][3]) {
    S[0][0] = 0.0, S[0][1] = -w[2], S[0][2] = w[1];
    S[1][0] = w[2], S[1][1] = 0.0, S[1][2] = -w[0];
    S[2][0] = -w[1], S[2][1] = w[0], S[2][2] = 0.0;
}

// C = A B, C = A^T B, C = A B^T (C distinct from A and B).
void mul(const double A[3][3], const double B[3][3], double C[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) C[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
}
void mulTN(const double A[3][3], const double B[3][3], double C[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) C[i][j] = A[0][i] * B[0][j] + A[1][i] * B[1][j] + A[2][i] * B[2][j];
}
void mulNT(const double A[3][3], const double B[3][3], double C[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) C[i][j] = A[i][0] * B[j][0] + A[i][1] * B[j][1] + A[i][2] * B[j][2];
}

// M = I + a S + b S^2 for S = skew(w).
void series(const double w[3], double a, double b, double M[3][3]) {
    double S[3][3], S2[3][3];
    skew(w, S);
    mul(S, S, S2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) M[i][j] = (i == j ? 1.0 : 0.0) + a * S[i][j] + b * S2[i][j];
}

// The rotation of the rotation vector w: I + sin t / t S + (1 - cos t) / t^2 S^2.
void expOf(const double w[3], double R[3][3]) {
    const double t2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2], t = std::sqrt(t2);
    const double a = t < 1e-4 ? 1.0 - t2 / 6.0 : std::sin(t) / t;
    const double b = t < 1e-4 ? 0.5 - t2 / 24.0 : (1.0 - std::cos(t)) / t2;
    series(w, a, b, R);
}

// Its tangent operator: d(exp w) exp(w)^T = skew(J dw),
// J = I + (1 - cos t) / t^2 S + (t - sin t) / t^3 S^2.
void tangentOf(const double w[3], double J[3][3]) {
    const double t2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2], t = std::sqrt(t2);
    const double a = t < 1e-4 ? 0.5 - t2 / 24.0 : (1.0 - std::cos(t)) / t2;
    const double b = t < 1e-4 ? 1.0 / 6.0 - t2 / 120.0 : (t - std::sin(t)) / (t2 * t);
    series(w, a, b, J);
}

// J^-1 = I - S / 2 + (1 / t^2 - (1 + cos t) / (2 t sin t)) S^2.
void inverseTangentOf(const double w[3], double J[3][3]) {
    const double t2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2], t = std::sqrt(t2);
    const double b = t < 1e-4 ? 1.0 / 12.0 + t2 / 720.0 : 1.0 / t2 - (1.0 + std::cos(t)) / (2.0 * t * std::sin(t));
    series(w, -0.5, b, J);
}

// The rotation vector of the rotation R (angle below pi).
void logOf(const double R[3][3], double w[3]) {
    const double s[3] = {0.5 * (R[2][1] - R[1][2]), 0.5 * (R[0][2] - R[2][0]), 0.5 * (R[1][0] - R[0][1])};
    const double sinT = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    const double cosT = 0.5 * (R[0][0] + R[1][1] + R[2][2] - 1.0);
    const double t = std::atan2(sinT, cosT);
    const double f = sinT < 1e-8 ? 1.0 + t * t / 6.0 : t / sinT;
    for (int k = 0; k < 3; ++k) w[k] = f * s[k];
}

double norm3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

constexpr double c1[4] = {-0.5, 0.5, 0.5, -0.5};  // d r1 / d x_c
constexpr double c2[4] = {-0.5, -0.5, 0.5, 0.5};  // d r2 / d x_c

}  // namespace

bool StepCorotation::frameOf(const double P[4][3], double E[3][3]) {
    double r1[3], r2[3], r3[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        r1[k] = 0.5 * (P[2][k] + P[1][k] - P[3][k] - P[0][k]);
        r2[k] = 0.5 * (P[3][k] + P[2][k] - P[1][k] - P[0][k]);
    }
    r3[0] = r1[1] * r2[2] - r1[2] * r2[1];
    r3[1] = r1[2] * r2[0] - r1[0] * r2[2];
    r3[2] = r1[0] * r2[1] - r1[1] * r2[0];
    e2[0] = r3[1] * r1[2] - r3[2] * r1[1];
    e2[1] = r3[2] * r1[0] - r3[0] * r1[2];
    e2[2] = r3[0] * r1[1] - r3[1] * r1[0];
    const double l1 = norm3(r1), l2 = norm3(e2), l3 = norm3(r3);
    if (!(l1 > 0.0 && l2 > 0.0 && l3 > 1e-12 * l1 * l1)) return false;
    for (int k = 0; k < 3; ++k) {
        E[0][k] = r1[k] / l1;
        E[1][k] = e2[k] / l2;
        E[2][k] = r3[k] / l3;
    }
    return true;
}

bool StepCorotation::form(const double Yin[4][3], const double Xin[4][3], const double dthetaIn[4][3]) {
    double ec[3][3], et[3][3];
    if (!frameOf(Yin, ec) || !frameOf(Xin, et)) return false;
    std::copy(&Yin[0][0], &Yin[0][0] + 12, &Y[0][0]);
    std::copy(&Xin[0][0], &Xin[0][0] + 12, &X[0][0]);
    std::copy(&dthetaIn[0][0], &dthetaIn[0][0] + 12, &dtheta[0][0]);
    std::copy(&ec[0][0], &ec[0][0] + 9, &Ec[0][0]);
    std::copy(&et[0][0], &et[0][0] + 9, &Et[0][0]);

    double ym[3] = {0.0, 0.0, 0.0}, xm[3] = {0.0, 0.0, 0.0};
    for (int a = 0; a < NEN; ++a)
        for (int k = 0; k < 3; ++k) {
            ym[k] += 0.25 * Y[a][k];
            xm[k] += 0.25 * X[a][k];
        }
    for (int a = 0; a < NEN; ++a)
        for (int r = 0; r < 3; ++r) {
            aLocal[a][r] = bLocal[a][r] = 0.0;
            for (int k = 0; k < 3; ++k) {
                aLocal[a][r] += Ec[r][k] * (Y[a][k] - ym[k]);
                bLocal[a][r] += Et[r][k] * (X[a][k] - xm[k]);
            }
            d[a][r] = bLocal[a][r] - aLocal[a][r];
        }

    double R[3][3], w[3];
    mulTN(Et, Ec, R);
    logOf(R, w);
    rigid = norm3(w);
    bent = 0.0;
    for (int a = 0; a < NEN; ++a) {
        double Q[3][3], EQ[3][3], M[3][3], J[3][3];
        expOf(dtheta[a], Q);
        mul(Et, Q, EQ);
        mulNT(EQ, Ec, M);
        logOf(M, &d[a][3]);
        bent = std::max(bent, norm3(&d[a][3]));
        inverseTangentOf(&d[a][3], H[a]);
        tangentOf(dtheta[a], J);
        mul(Et, J, A[a]);
    }

    // The frame's spin by the nodes' local translations: about axis3 the
    // turn of r1 in the plane, about axis2 its turn out of it, about axis1
    // the tilt of the normal r1 x r2 towards axis2.
    double r1[3], r2[3];
    for (int k = 0; k < 3; ++k) {
        r1[k] = 0.5 * (X[2][k] + X[1][k] - X[3][k] - X[0][k]);
        r2[k] = 0.5 * (X[3][k] + X[2][k] - X[1][k] - X[0][k]);
    }
    const double l1 = norm3(r1);
    const double r2e1 = Et[0][0] * r2[0] + Et[0][1] * r2[1] + Et[0][2] * r2[2];
    const double r2e2 = Et[1][0] * r2[0] + Et[1][1] * r2[1] + Et[1][2] * r2[2];
    for (int c = 0; c < NEN; ++c) {
        for (auto& row : G[c]) std::fill(row, row + 3, 0.0);
        G[c][0][2] = (l1 * c2[c] - r2e1 * c1[c]) / (l1 * r2e2);
        G[c][1][2] = -c1[c] / l1;
        G[c][2][1] = c1[c] / l1;
    }
    return true;
}

void StepCorotation::jacobian(double L[NDOF][NDOF], bool spins) const {
    for (int i = 0; i < NDOF; ++i) std::fill(L[i], L[i] + NDOF, 0.0);
    for (int a = 0; a < NEN; ++a) {
        double Sb[3][3];
        skew(bLocal[a], Sb);
        for (int c = 0; c < NEN; ++c) {
            double SG[3][3], SGE[3][3], HGE[3][3], GE[3][3];
            mul(Sb, G[c], SG);
            mul(SG, Et, SGE);
            mul(G[c], Et, GE);
            mul(H[a], GE, HGE);
            const double delta = (a == c ? 1.0 : 0.0) - 0.25;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    L[6 * a + i][6 * c + j] = delta * Et[i][j] + SGE[i][j];
                    L[6 * a + 3 + i][6 * c + j] = -HGE[i][j];
                }
        }
        double HA[3][3];
        mul(H[a], spins ? Et : A[a], HA);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) L[6 * a + 3 + i][6 * a + 3 + j] = HA[i][j];
    }
}

void StepCorotation::forces(const double q[NDOF], double f[NDOF]) const {
    // v: the frame spin's conjugate, less the moment of the local forces
    // about the centroid (zero for forces in balance).
    double v[3] = {0.0, 0.0, 0.0}, mean[3] = {0.0, 0.0, 0.0};
    double Hm[4][3];
    for (int a = 0; a < NEN; ++a) {
        const double* n = q + 6 * a;
        const double* m = q + 6 * a + 3;
        const double* b = bLocal[a];
        for (int k = 0; k < 3; ++k) Hm[a][k] = H[a][0][k] * m[0] + H[a][1][k] * m[1] + H[a][2][k] * m[2];
        v[0] -= b[1] * n[2] - b[2] * n[1] + Hm[a][0];
        v[1] -= b[2] * n[0] - b[0] * n[2] + Hm[a][1];
        v[2] -= b[0] * n[1] - b[1] * n[0] + Hm[a][2];
        for (int k = 0; k < 3; ++k) mean[k] += 0.25 * n[k];
    }
    for (int c = 0; c < NEN; ++c) {
        double local[3];
        for (int k = 0; k < 3; ++k)
            local[k] = q[6 * c + k] - mean[k] + G[c][0][k] * v[0] + G[c][1][k] * v[1] + G[c][2][k] * v[2];
        for (int k = 0; k < 3; ++k) {
            f[6 * c + k] = Et[0][k] * local[0] + Et[1][k] * local[1] + Et[2][k] * local[2];
            f[6 * c + 3 + k] = Et[0][k] * Hm[c][0] + Et[1][k] * Hm[c][1] + Et[2][k] * Hm[c][2];
        }
    }
}

void StepCorotation::addGeometricTangent(const double q[NDOF], double K[NDOF][NDOF]) const {
    // Steps of 1e-6 of the element's size and of a radian: the truncation
    // error of the central difference (1e-12 of the force) and its round-off
    // (1e-10) are far below what Newton's iterations see.
    double r1[3];
    for (int k = 0; k < 3; ++k) r1[k] = 0.5 * (X[2][k] + X[1][k] - X[3][k] - X[0][k]);
    const double size = norm3(r1);
    StepCorotation moved;
    double fp[NDOF], fm[NDOF];
    for (int col = 0; col < NDOF; ++col) {
        const int node = col / 6, c = col % 6;
        const double h = c < 3 ? 1e-6 * size : 1e-6;
        double Xs[4][3] = {}, ts[4][3] = {};
        for (int side = 0; side < 2; ++side) {
            std::copy(&X[0][0], &X[0][0] + 12, &Xs[0][0]);
            std::copy(&dtheta[0][0], &dtheta[0][0] + 12, &ts[0][0]);
            const double s = side == 0 ? h : -h;
            if (c < 3)
                Xs[node][c] += s;
            else
                ts[node][c - 3] += s;
            moved.form(Y, Xs, ts);
            moved.forces(q, side == 0 ? fp : fm);
        }
        for (int row = 0; row < NDOF; ++row) K[row][col] += (fp[row] - fm[row]) / (2.0 * h);
    }
}
