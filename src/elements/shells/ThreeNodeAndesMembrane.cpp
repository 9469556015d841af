/*
 * Forms the in-plane stiffness and mass of a flat triangle whose corners also turn about the
 * normal. The basic part lumps a constant stress to the corners; the higher-order part strips the
 * mean rotation from the corner rotations and weighs the natural strains that the remainder
 * causes. Both go through a helper that adds to its target, so each routine clears its matrix
 * first, and the caller sums the two parts. The factor beta0 is passed to the higher-order part as
 * an argument.
 */
#include "elements/shells/ThreeNodeAndesMembrane.h"

namespace {

// out (n x n, row-major) = A^T B A for A (3 x n) and symmetric B (3 x 3),
// upper triangle computed and mirrored, scaled by f and added.
template <int N>
void addSymmetricTripleProduct(const double A[3][N], const double B[3][3], double f, double out[N][N]) {
    double BA[3][N];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < N; ++c) BA[r][c] = B[r][0] * A[0][c] + B[r][1] * A[1][c] + B[r][2] * A[2][c];
    for (int i = 0; i < N; ++i)
        for (int j = i; j < N; ++j) {
            const double s = f * (A[0][i] * BA[0][j] + A[1][i] * BA[1][j] + A[2][i] * BA[2][j]);
            out[i][j] += s;
            // The diagonal is its own mirror; without this test it would be added twice.
            if (j != i) out[j][i] += s;
        }
}

}  // namespace

// A ratio of two cubic forms in E, so the scale of the moduli drops out. For E = diag(1, 1, 0.5),
// isotropic with nu = 0, det = 0.5 and N = 64, giving 256 * 0.5 / 64 - 1.5 = 0.5. Only the upper
// triangle of E is read.
double ThreeNodeAndesMembrane::beta0(const PlaneStress& E) {
    const double e11 = E.e[0][0], e12 = E.e[0][1], e13 = E.e[0][2];
    const double e22 = E.e[1][1], e23 = E.e[1][2], e33 = E.e[2][2];
    const double det = e11 * e22 * e33 + 2.0 * e12 * e13 * e23 - e11 * e23 * e23 - e22 * e13 * e13 -
                       e33 * e12 * e12;
    const double N = 5.0 * e11 * e11 * e22 + 5.0 * e11 * e22 * e22 - 5.0 * e11 * e12 * e12 -
                     5.0 * e12 * e12 * e22 - 6.0 * e12 * e12 * e12 + 6.0 * e11 * e12 * e22 -
                     3.0 * e11 * e13 * e13 + 14.0 * e12 * e13 * e13 - 75.0 * e13 * e13 * e22 -
                     14.0 * e11 * e13 * e23 + 92.0 * e12 * e13 * e23 - 14.0 * e13 * e22 * e23 -
                     75.0 * e11 * e23 * e23 + 14.0 * e12 * e23 * e23 - 3.0 * e22 * e23 * e23 +
                     (3.0 * e11 * e11 + 82.0 * e11 * e22 + 3.0 * e22 * e22 - 24.0 * e12 * e12 -
                      20.0 * e13 * e13 + 24.0 * e13 * e23 - 20.0 * e23 * e23) *
                         e33 +
                     (20.0 * e11 - 24.0 * e12 + 20.0 * e22) * e33 * e33;
    const double b = 256.0 * det / N - 1.5;
    // The isotropic value reaches 0 at nu = 0.5. The floor keeps the higher-order stiffness from
    // vanishing, since the basic part has rank 3 at most and would leave deforming motions without
    // resistance.
    return b < 0.01 ? 0.01 : b;
}

void ThreeNodeAndesMembrane::forceLumpingMatrix(const TriangleFrame& g, double t, double L[3][9]) {
    const double x12 = g.x12, x23 = g.x23, x31 = g.x31, y12 = g.y12, y23 = g.y23, y31 = g.y31;
    // L v comes out as A t times the strain: with corners (0, 0), (1, 0), (0, 1) and u = x, the
    // first row gives t/2 * y31 = t/2, which is A t for A = 1/2.
    const double a = alpha, h = 0.5 * t;
    // Corner i: the side opposite (jk) and the two sides that meet at it.
    const double xo[3] = {x23, x31, x12}, yo[3] = {y23, y31, y12};
    const double dy[3] = {y12 - y31, y23 - y12, y31 - y23}, dx[3] = {x31 - x12, x12 - x23, x23 - x31};
    const double s[3] = {x12 * y12 - x31 * y31, x23 * y23 - x12 * y12, x31 * y31 - x23 * y23};
    for (int i = 0; i < 3; ++i) {
        const int u = 3 * i, v = u + 1, th = u + 2;
        L[0][u] = h * yo[i], L[1][u] = 0.0, L[2][u] = -h * xo[i];
        L[0][v] = 0.0, L[1][v] = -h * xo[i], L[2][v] = h * yo[i];
        // In each row the rotation entries of the three corners sum to zero, so equal rotations
        // give no strain.
        L[0][th] = h * a * yo[i] * dy[i] / 6.0;
        L[1][th] = -h * a * xo[i] * dx[i] / 6.0;
        L[2][th] = h * a * s[i] / 3.0;
    }
}

void ThreeNodeAndesMembrane::hierarchicalProjection(const TriangleFrame& g, double T[3][9]) {
    const double f = 1.0 / (4.0 * g.area);
    // The shared row is minus the rotation of the in-plane field. The rigid turn u = -y, v = x,
    // theta = 1 makes it -1, and the 1 added at the corner's own theta brings the result to 0.
    const double row[9] = {-g.x23 * f, -g.y23 * f, 0.0, -g.x31 * f, -g.y31 * f, 0.0, -g.x12 * f, -g.y12 * f, 0.0};
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 9; ++c) T[k][c] = row[c];
        T[k][3 * k + 2] += 1.0;
    }
}

void ThreeNodeAndesMembrane::naturalStrainProjection(const TriangleFrame& g, double T[3][3]) {
    const double x12 = g.x12, x23 = g.x23, x31 = g.x31, y12 = g.y12, y23 = g.y23, y31 = g.y31;
    const double f = 1.0 / (4.0 * g.area * g.area);
    const double l21 = x12 * x12 + y12 * y12, l32 = x23 * x23 + y23 * y23, l13 = x31 * x31 + y31 * y31;
    // Each column, once scaled, is the Cartesian strain when one side alone stretches by a unit
    // strain. For corners (0, 0), (1, 0), (0, 1) the first is (1, 0, 1), which leaves the other
    // two sides at their lengths.
    const double cols[3][3] = {{-y23 * y31, -x23 * x31, y23 * x31 + x23 * y31},
                               {-y31 * y12, -x31 * x12, y31 * x12 + x31 * y12},
                               {-y12 * y23, -x12 * x23, y12 * x23 + x12 * y23}};
    const double scale[3] = {f * l21, f * l32, f * l13};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) T[r][c] = scale[c] * cols[c][r];
}

void ThreeNodeAndesMembrane::basicStiffness(const TriangleFrame& g, double t, const PlaneStress& E,
                                            double K[9][9]) {
    double L[3][9];
    forceLumpingMatrix(g, t, L);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) K[i][j] = 0.0;
    addSymmetricTripleProduct<9>(L, E.e, 1.0 / (g.area * t), K);
}

void ThreeNodeAndesMembrane::highOrderStiffness(const TriangleFrame& g, double t, const PlaneStress& E,
                                                double b0, double K[9][9]) {
    const double x12 = g.x12, x23 = g.x23, x31 = g.x31, y12 = g.y12, y23 = g.y23, y31 = g.y31;
    const double A = g.area;
    const double c21 = 2.0 * A / (3.0 * (x12 * x12 + y12 * y12));
    const double c32 = 2.0 * A / (3.0 * (x23 * x23 + y23 * y23));
    const double c13 = 2.0 * A / (3.0 * (x31 * x31 + y31 * y31));
    const double* b = beta;
    const double Q1[3][3] = {{c21 * b[1], c21 * b[2], c21 * b[3]},
                             {c32 * b[4], c32 * b[5], c32 * b[6]},
                             {c13 * b[7], c13 * b[8], c13 * b[9]}};
    // Q2 and Q3 repeat Q1 with the betas moved one and two places down and across, wrapping round:
    // b[1] sits at (0, 0), (1, 1), then (2, 2). So no corner is favoured by the numbering, while
    // each length factor stays with its side's row.
    const double Q2[3][3] = {{c21 * b[9], c21 * b[7], c21 * b[8]},
                             {c32 * b[3], c32 * b[1], c32 * b[2]},
                             {c13 * b[6], c13 * b[4], c13 * b[5]}};
    const double Q3[3][3] = {{c21 * b[5], c21 * b[6], c21 * b[4]},
                             {c32 * b[8], c32 * b[9], c32 * b[7]},
                             {c13 * b[2], c13 * b[3], c13 * b[1]}};
    double Q4[3][3], Q5[3][3], Q6[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The averages are the values at the side midpoints of a field linear between the
            // corners; sampling there integrates its quadratic energy exactly.
            Q4[r][c] = 0.5 * (Q1[r][c] + Q2[r][c]);
            Q5[r][c] = 0.5 * (Q2[r][c] + Q3[r][c]);
            Q6[r][c] = 0.5 * (Q3[r][c] + Q1[r][c]);
        }
    double Te[3][3];
    naturalStrainProjection(g, Te);
    PlaneStress Enat;
    // The product is added, so Enat has to start at zero.
    addSymmetricTripleProduct<3>(Te, E.e, 1.0, Enat.e);
    double Ktheta[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    const double f = 0.75 * b0 * A;
    addSymmetricTripleProduct<3>(Q4, Enat.e, f, Ktheta);
    addSymmetricTripleProduct<3>(Q5, Enat.e, f, Ktheta);
    addSymmetricTripleProduct<3>(Q6, Enat.e, f, Ktheta);
    double T[3][9];
    hierarchicalProjection(g, T);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) K[i][j] = 0.0;
    // Thickness enters only here; Ktheta is formed without it.
    addSymmetricTripleProduct<9>(T, Ktheta, t, K);
}

void ThreeNodeAndesMembrane::mass(const TriangleFrame& g, double rho, double t, double M[9][9]) {
    // Nothing below writes the entries between u and v, so this clearing is what sets them to
    // zero.
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) M[i][j] = 0.0;
    // m(u_i, theta_j) for the projections p of the sides (y for u, x for v).
    auto drilling = [](double p12, double p23, double p31, double m[3][3]) {
        // Each row sums to zero, as do the rows of mt: equal rotations at all corners bring no
        // inertia, only their differences do.
        m[0][0] = 4.5 * (p12 - p31), m[0][1] = 2.25 * p23 - 4.5 * p12, m[0][2] = 4.5 * p31 - 2.25 * p23;
        m[1][0] = 4.5 * p12 - 2.25 * p31, m[1][1] = 4.5 * (p23 - p12), m[1][2] = 2.25 * p31 - 4.5 * p23;
        m[2][0] = 2.25 * p12 - 4.5 * p31, m[2][1] = 4.5 * p23 - 2.25 * p12, m[2][2] = 4.5 * (p31 - p23);
    };
    double mu[3][3], mv[3][3];
    drilling(g.y12, g.y23, g.y31, mu);
    drilling(g.x12, g.x23, g.x31, mv);
    auto s = [&](double xa, double ya, double xb, double yb) { return xa * xb + ya * yb; };
    const double s1212 = s(g.x12, g.y12, g.x12, g.y12), s2323 = s(g.x23, g.y23, g.x23, g.y23),
                 s3131 = s(g.x31, g.y31, g.x31, g.y31), s1223 = s(g.x12, g.y12, g.x23, g.y23),
                 s1231 = s(g.x12, g.y12, g.x31, g.y31), s2331 = s(g.x23, g.y23, g.x31, g.y31);
    double mt[3][3];
    mt[0][0] = 1.125 * (s1212 - s1231 + s3131);
    mt[1][1] = 1.125 * (s1212 - s1223 + s2323);
    mt[2][2] = 1.125 * (s2323 - s2331 + s3131);
    mt[0][1] = mt[1][0] = -1.125 * s1212 + 0.5625 * (s1223 + s1231 - s2331);
    mt[0][2] = mt[2][0] = -1.125 * s3131 + 0.5625 * (s1231 + s2331 - s1223);
    mt[1][2] = mt[2][1] = -1.125 * s2323 + 0.5625 * (s1223 + s2331 - s1231);
    const double f = rho * t * g.area / 180.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Three diagonal entries of 30 and six others of 15 make 180, so each direction
            // carries rho t A in total.
            const double translation = f * (i == j ? 30.0 : 15.0);
            M[3 * i][3 * j] = translation;
            M[3 * i + 1][3 * j + 1] = translation;
            M[3 * i][3 * j + 2] = M[3 * j + 2][3 * i] = f * mu[i][j];
            // The sign is opposite to that of u because a positive turn moves a point by -y in u
            // and by +x in v.
            M[3 * i + 1][3 * j + 2] = M[3 * j + 2][3 * i + 1] = -f * mv[i][j];
            M[3 * i + 2][3 * j + 2] = f * mt[i][j];
        }
}
