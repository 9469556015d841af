/*
 * Forms the bending stiffness, the mass and the constant moments of a thin triangular plate from
 * its side projections and a 3 x 3 rigidity. The basic stiffness and the moments rest on one
 * matrix that turns corner values into area times curvature; the higher-order stiffness answers
 * only to the departure of each side from constant curvature. Results are written over the
 * caller's arrays, not added, so the two stiffness parts need separate arrays before they are
 * summed.
 */
#include "elements/shells/ThreeNodeAndesBending.h"

#include <cmath>

#include "elements/shells/ShellVectors.h"

namespace {

// The integrals are whole numbers over the common denominator 1680, so mirrored entries come out
// exactly equal; the first is 1960 / 1680 = 7/6.
struct MqTable {
    double m[9][9];
    MqTable() {
        static constexpr int table[9][9] = {{1960, 1540, 1540, 280, 224, 336, 112, -56, -56},
                                            {1540, 1960, 1540, 336, 280, 224, -56, 112, -56},
                                            {1540, 1540, 1960, 224, 336, 280, -56, -56, 112},
                                            {280, 336, 224, 112, 56, 56, 0, 32, -32},
                                            {224, 280, 336, 56, 112, 56, -32, 0, 32},
                                            {336, 224, 280, 56, 56, 112, 32, -32, 0},
                                            {112, -56, -56, 0, -32, 32, 60, -27, -27},
                                            {-56, 112, -56, 32, 0, -32, -27, 60, -27},
                                            {-56, -56, 112, -32, 32, 0, -27, -27, 60}};
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) m[i][j] = table[i][j] / 1680.0;
    }
};

}  // namespace

const double (&ThreeNodeAndesBending::Mq())[9][9] {
    // Built on the first call and shared read-only by later ones.
    static const MqTable table;
    return table.m;
}

void ThreeNodeAndesBending::rigidity(const PlaneStress& E, double t, double D[3][3]) {
    // Rigidity grows with the cube of the thickness: t = 2 gives f = 8/12, t = 4 gives 64/12,
    // eight times as much.
    const double f = t * t * t / 12.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D[i][j] = f * E.e[i][j];
}

void ThreeNodeAndesBending::curvatureLumpingMatrix(const TriangleFrame& g, double L[3][9]) {
    // Sides 12, 23, 31: projections and direction cosines from their first
    // to their second corner.
    const double xs[3] = {g.x12, g.x23, g.x31}, ys[3] = {g.y12, g.y23, g.y31};
    double c[3], s[3];
    for (int k = 0; k < 3; ++k) {
        const double l = std::sqrt(xs[k] * xs[k] + ys[k] * ys[k]);
        // The projections are first corner less second, hence the minus signs: from (0, 0) to (1,
        // 0), x12 = -1 and c = 1. Corners must be distinct, as l divides.
        c[k] = -xs[k] / l;
        s[k] = -ys[k] / l;
    }
    for (int i = 0; i < 3; ++i) {
        const int ij = i, ki = (i + 2) % 3;  // the side starting at corner i, the side ending at it
        const double cij = c[ij], sij = s[ij], cki = c[ki], ski = s[ki];
        const int w = 3 * i, tx = w + 1, ty = w + 2;
        // Each side adds c s at the corner where it ends and subtracts it where it starts, so the
        // three entries of a row cancel when all w are equal: a translation gives no curvature.
        L[0][w] = cki * ski - cij * sij;
        L[1][w] = cij * sij - cki * ski;
        L[2][w] = (ski * ski - cki * cki) - (sij * sij - cij * cij);
        L[0][tx] = 0.5 * (sij * sij * xs[ij] + ski * ski * xs[ki]);
        L[1][tx] = 0.5 * (cij * cij * xs[ij] + cki * cki * xs[ki]);
        L[2][tx] = -(cij * cij * ys[ij] + cki * cki * ys[ki]);
        L[0][ty] = 0.5 * (sij * sij * ys[ij] + ski * ski * ys[ki]);
        L[1][ty] = 0.5 * (cij * cij * ys[ij] + cki * cki * ys[ki]);
        L[2][ty] = -(sij * sij * xs[ij] + ski * ski * xs[ki]);
    }
}

void ThreeNodeAndesBending::basicStiffness(const TriangleFrame& g, const double D[3][3], double K[9][9]) {
    double L[3][9];
    curvatureLumpingMatrix(g, L);
    // L v is area times curvature, so two factors of L bring the area squared, and one division
    // leaves the area that the energy needs.
    const double f = 1.0 / g.area;
    double DL[3][9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 9; ++c) DL[r][c] = D[r][0] * L[0][c] + D[r][1] * L[1][c] + D[r][2] * L[2][c];
    for (int i = 0; i < 9; ++i)
        for (int j = i; j < 9; ++j) K[i][j] = K[j][i] = f * (L[0][i] * DL[0][j] + L[1][i] * DL[1][j] + L[2][i] * DL[2][j]);
}

void ThreeNodeAndesBending::highOrderStiffness(const TriangleFrame& g, const double D[3][3], double K[9][9]) {
    const double x12 = g.x12, x23 = g.x23, x31 = g.x31, y12 = g.y12, y23 = g.y23, y31 = g.y31;
    const double A = g.area;
    // T_e: natural curvatures of the sides 12, 23, 31 to kappa.
    const double f = 1.0 / (4.0 * A * A);
    const double Te[3][3] = {{-y31 * y23 * f, -y12 * y31 * f, -y23 * y12 * f},
                             {-x31 * x23 * f, -x12 * x31 * f, -x23 * x12 * f},
                             {(y23 * x31 + x23 * y31) * f, (y31 * x12 + y12 * x31) * f, (y12 * x23 + x12 * y23) * f}};
    double Dnat[3][3];
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) {
            double v = 0.0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) v += Te[a][r] * D[a][b] * Te[b][s];
            Dnat[r][s] = v;
        }
    const double l12 = x12 * x12 + y12 * y12, l23 = x23 * x23 + y23 * y23, l31 = x31 * x31 + y31 * y31;
    // p[k] tells where the foot of the perpendicular from the opposite corner falls along side k,
    // as a fraction from its first corner: 1/2 on an equilateral triangle, outside 0 to 1 when an
    // angle at that side is obtuse.
    const double p[3] = {-(x12 * x31 + y12 * y31) / l12, -(x23 * x12 + y23 * y12) / l23,
                         -(x31 * x23 + y31 * y23) / l31};
    double W[3][3];
    // With every p = 1/2 the diagonal is 2 (1/4 - 1/2 + 1) = 1.5 and the other entries are 0.75 -
    // 0.5 - 1 = -0.75.
    for (int k = 0; k < 3; ++k) W[k][k] = 2.0 * (p[k] * p[k] - p[k] + 1.0);
    W[0][1] = W[1][0] = (2.0 - p[0]) * p[1] - p[0] - 1.0;
    W[1][2] = W[2][1] = (2.0 - p[1]) * p[2] - p[1] - 1.0;
    W[2][0] = W[0][2] = (2.0 - p[2]) * p[0] - p[2] - 1.0;
    // d_ij . v = 2 (w_i - w_j) - y_ij (thx_i + thx_j) + x_ij (thy_i + thy_j).
    const double xs[3] = {x12, x23, x31}, ys[3] = {y12, y23, y31};
    double d[3][9] = {};
    for (int k = 0; k < 3; ++k) {
        const int i = k, j = (k + 1) % 3;
        // For w = x^2 / 2, thy = -x and the row gives (x_i^2 - x_j^2) - x_ij (x_i + x_j) = 0:
        // constant curvature is left wholly to the basic part.
        d[k][3 * i] += 2.0, d[k][3 * j] -= 2.0;
        d[k][3 * i + 1] -= ys[k], d[k][3 * j + 1] -= ys[k];
        d[k][3 * i + 2] += xs[k], d[k][3 * j + 2] += xs[k];
    }
    double C[3][3];
    // W multiplies Dnat entry by entry, not as a matrix product; with a symmetric D, C is
    // symmetric too and the upper triangle below suffices.
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) C[r][s] = A * Dnat[r][s] * W[r][s];
    for (int a = 0; a < 9; ++a)
        for (int b = a; b < 9; ++b) {
            double v = 0.0;
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s) v += C[r][s] * d[r][a] * d[s][b];
            K[a][b] = v;
            K[b][a] = v;
        }
}

bool ThreeNodeAndesBending::mass(const TriangleFrame& g, double rho, double t, double M[9][9]) {
    const double* x = g.x;
    const double* y = g.y;
    const double D = x[0] * (y[1] - y[2]) + x[1] * (y[2] - y[0]) + x[2] * (y[0] - y[1]);
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // Three times the corner's offset from the centroid, so a and b each sum to zero.
        a[i] = 2.0 * x[i] - x[j] - x[k];
        b[i] = 2.0 * y[i] - y[j] - y[k];
    }
    double H[9][9];
    static constexpr double wRows[3][9] = {
        {2, 1, 0, 1, 0, 1, 1, 0, -1}, {0, 2, 1, 1, 1, 0, -1, 1, 0}, {1, 0, 2, 0, 1, 1, 0, -1, 1}};
    // The rotation rows of corner i for the coefficients c (a for thx, b for thy).
    auto rotationRow = [&](int i, const double c[3], double* row) {
        // One pattern serves both thx = dw/dy and thy = -dw/dx: the minus in thy cancels the
        // opposite sign of the area coordinates' x derivatives.
        const double base[3] = {c[2], c[0], c[1]};
        for (int k = 0; k < 3; ++k) row[k] = base[k] / D;
        double q[6] = {0, 0, 0, 0, 0, 0};
        if (i == 0) q[0] = 2 * c[2], q[1] = 0, q[2] = -2 * c[1], q[3] = 3 * c[2], q[4] = 0, q[5] = 3 * c[1];
        if (i == 1) q[0] = -2 * c[2], q[1] = 2 * c[0], q[2] = 0, q[3] = 3 * c[2], q[4] = 3 * c[0], q[5] = 0;
        if (i == 2) q[0] = 0, q[1] = -2 * c[0], q[2] = 2 * c[1], q[3] = 0, q[4] = 3 * c[0], q[5] = 3 * c[1];
        for (int k = 0; k < 6; ++k) row[3 + k] = q[k] / D;
    };
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 9; ++k) H[3 * i][k] = wRows[i][k];
        rotationRow(i, a, H[3 * i + 1]);
        rotationRow(i, b, H[3 * i + 2]);
    }
    // H maps the nine coefficients to corner values until here, and corner values to coefficients
    // afterwards. On failure M is left untouched.
    if (!shell::invertInPlace<9>(H)) return false;
    const double(&mq)[9][9] = Mq();
    double MqH[9][9];
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            double v = 0.0;
            for (int k = 0; k < 9; ++k) v += mq[r][k] * H[k][c];
            MqH[r][c] = v;
        }
    // A unit translation has its first three coefficients at 1/3 and the rest at zero; that block
    // of Mq sums to 9, so v^T M v = f * 9 / 9, the whole mass.
    const double f = rho * g.area * t;
    for (int i = 0; i < 9; ++i)
        for (int j = i; j < 9; ++j) {
            double v = 0.0;
            for (int k = 0; k < 9; ++k) v += H[k][i] * MqH[k][j];
            M[i][j] = M[j][i] = f * v;
        }
    return true;
}

void ThreeNodeAndesBending::momentField(const TriangleFrame& g, const double D[3][3], const double v[9],
                                        double m[3]) {
    double L[3][9];
    curvatureLumpingMatrix(g, L);
    double kappa[3];
    for (int r = 0; r < 3; ++r) {
        double s = 0.0;
        for (int c = 0; c < 9; ++c) s += L[r][c] * v[c];
        // One curvature stands for the whole triangle, so the moments do not vary within it.
        kappa[r] = s / g.area;
    }
    for (int r = 0; r < 3; ++r) m[r] = D[r][0] * kappa[0] + D[r][1] * kappa[1] + D[r][2] * kappa[2];
}
