/*
 * Builds the matrices that turn nodal deflections and rotations into transverse shear strains at
 * the four Gauss points of a four-node shell. Both form methods work in two stages: they tie one
 * covariant strain to each edge midpoint, then blend opposite edges at a Gauss point and turn the
 * pair into the local axes. The tied strains agree; the closed form turns them with angles taken
 * at the element's centre, the other with the Gauss point's own inverse Jacobian. Nothing is kept
 * between calls, and Bs is overwritten in full.
 */
#include "elements/shells/MITC4Shear.h"

#include <cmath>

#include "elements/shells/QuadShape.h"

namespace mitc4 {

void ordinaryShear(const double shp[3][4], int i, double B[2][3]) {
    B[0][0] = shp[0][i];
    B[0][1] = 0.0;
    B[0][2] = shp[2][i];
    B[1][0] = shp[1][i];
    B[1][1] = -shp[2][i];
    B[1][2] = 0.0;
}

void EdgeTyingShear::form(const double x[2][4], const double[4][3][4], const double xsj[4], ShearOperators& Bs) {
    const double *X = x[0], *Y = x[1];
    // Row r ties the edge from node a to node b: -1/2 w_a + 1/2 w_b
    // - (y_b - y_a)/4 (theta1_a + theta1_b) + (x_b - x_a)/4 (theta2_a + theta2_b).
    constexpr int edges[4][2] = {{0, 3}, {0, 1}, {1, 2}, {3, 2}};
    double T[4][12] = {};
    for (int r = 0; r < 4; ++r) {
        // Pairs run toward the growing natural coordinate, so opposite edges share a sign and can
        // be blended; a reversed pair would flip its row. With dx = 2, dy = 0, w = 1 and -1 at the
        // ends and theta2 = 1 at both, the row gives -0.5 - 0.5 + 0.5 + 0.5 = 0: a rigid tilt
        // carries no shear.
        const int a = edges[r][0], b = edges[r][1];
        const double dx = X[b] - X[a], dy = Y[b] - Y[a];
        T[r][3 * a] = -0.5;
        T[r][3 * b] = 0.5;
        T[r][3 * a + 1] = T[r][3 * b + 1] = -0.25 * dy;
        T[r][3 * a + 2] = T[r][3 * b + 2] = 0.25 * dx;
    }
    // (Ax + eta Bx) / 4 is dx/dxi and (Cx + xi Bx) / 4 is dx/deta, likewise in y; Bx and By vanish
    // on a parallelogram.
    const double Ax = X[1] - X[0] + X[2] - X[3], Ay = Y[1] - Y[0] + Y[2] - Y[3];
    const double Cx = -X[0] - X[1] + X[2] + X[3], Cy = -Y[0] - Y[1] + Y[2] + Y[3];
    const double Bx = X[0] - X[1] + X[2] - X[3], By = Y[0] - Y[1] + Y[2] - Y[3];
    // An arctangent of a ratio loses the quadrant, so these angles hold only for Ax > 0 and Cy >
    // 0, that is, for local axes laid along the element's mean directions.
    const double alpha = std::atan(Ay / Ax);
    const double beta = 0.5 * M_PI - std::atan(Cx / Cy);
    const double R[2][2] = {{std::sin(beta), -std::sin(alpha)}, {-std::cos(beta), std::cos(alpha)}};
    for (int k = 0; k < 4; ++k) {
        const double xi = quad4::sg[k], eta = quad4::tg[k];
        // L1 is four times the tangent length along eta, L2 the same along xi; the other factor 2
        // in the 8 averages the two edges. A 2 x 2 square has L1 = 4 and xsj = 1, so f0 = 0.5.
        const double L1 = std::sqrt((Cy + xi * By) * (Cy + xi * By) + (Cx + xi * Bx) * (Cx + xi * Bx));
        const double L2 = std::sqrt((Ay + eta * By) * (Ay + eta * By) + (Ax + eta * Bx) * (Ax + eta * Bx));
        const double f0 = L1 / (8.0 * xsj[k]), f1 = L2 / (8.0 * xsj[k]);
        for (int c = 0; c < 12; ++c) {
            const double p0 = f0 * ((1.0 - eta) * T[1][c] + (1.0 + eta) * T[3][c]);
            const double p1 = f1 * ((1.0 - xi) * T[0][c] + (1.0 + xi) * T[2][c]);
            Bs[k][c / 3][0][c % 3] = R[0][0] * p0 + R[0][1] * p1;
            Bs[k][c / 3][1][c % 3] = R[1][0] * p0 + R[1][1] * p1;
        }
    }
}

namespace {

// J[a][b] = d(in-plane a)/d(natural b) at (xi, eta) and its inverse.
void jacobianAt(double xi, double eta, const double x[2][4], double J[2][2], double Jinv[2][2]) {
    constexpr double s[4] = {-0.5, 0.5, 0.5, -0.5}, t[4] = {-0.5, -0.5, 0.5, 0.5};
    J[0][0] = J[0][1] = J[1][0] = J[1][1] = 0.0;
    for (int i = 0; i < 4; ++i) {
        // Derivatives of N_i = (0.5 + s xi)(0.5 + t eta).
        const double dxi = s[i] * (0.5 + t[i] * eta), deta = t[i] * (0.5 + s[i] * xi);
        J[0][0] += x[0][i] * dxi;
        J[0][1] += x[0][i] * deta;
        J[1][0] += x[1][i] * dxi;
        J[1][1] += x[1][i] * deta;
    }
    const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
    Jinv[0][0] = J[1][1] / det;
    Jinv[1][1] = J[0][0] / det;
    Jinv[0][1] = -J[0][1] / det;
    Jinv[1][0] = -J[1][0] / det;
}

}  // namespace

void CovariantTyingShear::form(const double x[2][4], const double[4][3][4], const double[4], ShearOperators& Bs) {
    // Covariant rows of every node at the tying points B (0, -1) and D (0, 1)
    // along the first natural direction, A (-1, 0) and C (1, 0) along the
    // second, each projected on the Jacobian column of its own point.
    constexpr double tying[4][2] = {{0.0, -1.0}, {0.0, 1.0}, {-1.0, 0.0}, {1.0, 0.0}};
    double gamma[4][4][3];  // [tying point B, D, A, C][node][column]
    for (int p = 0; p < 4; ++p) {
        double tshp[3][4], txsj, sx[2][2], J[2][2], Jinv[2][2];
        quad4::shape2d(tying[p][0], tying[p][1], x, tshp, txsj, sx);
        jacobianAt(tying[p][0], tying[p][1], x, J, Jinv);
        const int col = p < 2 ? 0 : 1;
        const double e0 = J[0][col], e1 = J[1][col];
        for (int i = 0; i < 4; ++i) {
            double B[2][3];
            ordinaryShear(tshp, i, B);
            // The projection turns N,x and N,y into the derivative along the edge: at (0, -1) the
            // w column is -0.5 for node 1, 0.5 for node 2 and 0 for the other two.
            for (int c = 0; c < 3; ++c) gamma[p][i][c] = e0 * B[0][c] + e1 * B[1][c];
        }
    }
    for (int k = 0; k < 4; ++k) {
        const double xi = quad4::sg[k], eta = quad4::tg[k];
        double J[2][2], Jinv[2][2];
        jacobianAt(xi, eta, x, J, Jinv);
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) {
                const double g1 = 0.5 * ((1.0 - eta) * gamma[0][i][c] + (1.0 + eta) * gamma[1][i][c]);
                const double g2 = 0.5 * ((1.0 - xi) * gamma[2][i][c] + (1.0 + xi) * gamma[3][i][c]);
                // Jinv^T (g1; g2): gamma_x = dxi/dx g1 + deta/dx g2.
                Bs[k][i][0][c] = Jinv[0][0] * g1 + Jinv[1][0] * g2;
                Bs[k][i][1][c] = Jinv[0][1] * g1 + Jinv[1][1] * g2;
            }
    }
}

}  // namespace mitc4
