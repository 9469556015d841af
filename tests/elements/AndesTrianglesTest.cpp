// The membrane and bending triangles of the flat ANDES shells, checked on
// their own against what any such triangle owes: rigid motions without
// force, the exact energy of constant-strain and constant-curvature states
// (against the plate and plane-stress closed forms), a higher-order part
// that leaves those states alone, and consistent masses against direct
// integration of the displacement fields.
#include <gtest/gtest.h>

#include <cmath>

#include "elements/shells/AndesTriangle.h"
#include "elements/shells/ThreeNodeAndesBending.h"
#include "elements/shells/ThreeNodeAndesMembrane.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

// A scalene triangle, counter-clockwise.
TriangleFrame scalene() {
    TriangleFrame g;
    const double x[3] = {0.3, 2.1, 0.9}, y[3] = {-0.2, 0.4, 1.7};
    g.setCorners(x, y);
    g.area = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
    return g;
}

// Plane-stress matrix of an isotropic material, by hand.
PlaneStress isotropic(double E, double nu) {
    PlaneStress p;
    const double f = E / (1.0 - nu * nu);
    p.e[0][0] = p.e[1][1] = f;
    p.e[0][1] = p.e[1][0] = f * nu;
    p.e[2][2] = f * (1.0 - nu) / 2.0;
    return p;
}

double quadratic(const double K[9][9], const double v[9]) {
    double s = 0.0;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) s += v[i] * K[i][j] * v[j];
    return s;
}

void product(const double K[9][9], const double v[9], double out[9]) {
    for (int i = 0; i < 9; ++i) {
        out[i] = 0.0;
        for (int j = 0; j < 9; ++j) out[i] += K[i][j] * v[j];
    }
}

double largest(const double K[9][9]) {
    double m = 0.0;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) m = std::max(m, std::fabs(K[i][j]));
    return m;
}

// Membrane DOFs of the linear field u = a0 + a1 x + a2 y, v = b0 + b1 x +
// b2 y, with every corner rotation at the field's rotation (b1 - a2) / 2
// plus `extraRotation`.
void membraneField(const TriangleFrame& g, const double a[3], const double b[3], double extraRotation, double v[9]) {
    for (int i = 0; i < 3; ++i) {
        v[3 * i] = a[0] + a[1] * g.x[i] + a[2] * g.y[i];
        v[3 * i + 1] = b[0] + b[1] * g.x[i] + b[2] * g.y[i];
        v[3 * i + 2] = 0.5 * (b[1] - a[2]) + extraRotation;
    }
}

// Bending DOFs (w, dw/dy, -dw/dx) of w = c0 + c1 x + c2 y + kxx x^2/2 + kxy x y + kyy y^2/2.
void bendingField(const TriangleFrame& g, const double c[3], double kxx, double kyy, double kxy, double v[9]) {
    for (int i = 0; i < 3; ++i) {
        const double x = g.x[i], y = g.y[i];
        v[3 * i] = c[0] + c[1] * x + c[2] * y + 0.5 * kxx * x * x + kxy * x * y + 0.5 * kyy * y * y;
        v[3 * i + 1] = c[2] + kxy * x + kyy * y;
        v[3 * i + 2] = -(c[1] + kxx * x + kxy * y);
    }
}

// A degree-5 rule on the triangle (seven points): area coordinates and weights.
const double rule[7][4] = {{1.0 / 3, 1.0 / 3, 1.0 / 3, 0.225},
                           {0.059715871789770, 0.470142064105115, 0.470142064105115, 0.132394152788506},
                           {0.470142064105115, 0.059715871789770, 0.470142064105115, 0.132394152788506},
                           {0.470142064105115, 0.470142064105115, 0.059715871789770, 0.132394152788506},
                           {0.797426985353087, 0.101286507323456, 0.101286507323456, 0.125939180544827},
                           {0.101286507323456, 0.797426985353087, 0.101286507323456, 0.125939180544827},
                           {0.101286507323456, 0.101286507323456, 0.797426985353087, 0.125939180544827}};

}  // namespace

TEST(AndesMembrane, Beta0OfAnIsotropicMaterialIsHalfOfOneMinusFourNuSquared) {
    for (double nu : {0.0, 0.25, 0.3, 0.45}) {
        ElasticIsotropic3DLT material(1, 2.5e7, nu, 0.0);
        PlaneStress E;
        ASSERT_TRUE(planeStressOf(material, E));
        const PlaneStress expected = isotropic(2.5e7, nu);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(E.e[i][j], expected.e[i][j], 1e-6 * expected.e[0][0]);
        EXPECT_NEAR(ThreeNodeAndesMembrane::beta0(E), 0.5 * (1.0 - 4.0 * nu * nu), 1e-12) << "nu " << nu;
    }
    // Near incompressibility the formula falls below 0.01, where beta0 is held.
    EXPECT_DOUBLE_EQ(ThreeNodeAndesMembrane::beta0(isotropic(1.0, 0.499)), 0.01);
}

TEST(AndesMembrane, RigidMotionsGiveNoForceAndConstantStrainsTheirEnergy) {
    const TriangleFrame g = scalene();
    const double t = 0.2;
    const PlaneStress E = isotropic(3.0e4, 0.3);
    double Kb[9][9], Kh[9][9], K[9][9];
    ThreeNodeAndesMembrane::basicStiffness(g, t, E, Kb);
    ThreeNodeAndesMembrane::highOrderStiffness(g, t, E, ThreeNodeAndesMembrane::beta0(E), Kh);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) K[i][j] = Kb[i][j] + Kh[i][j];
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) EXPECT_EQ(K[i][j], K[j][i]);
    const double scale = largest(K);
    double v[9], f[9];
    // Translations along x and y, a rotation about a point off the triangle.
    const double rigid[3][2][3] = {{{1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0.7, 0, -1}, {-0.4, 1, 0}}};
    for (const auto& r : rigid) {
        membraneField(g, r[0], r[1], 0.0, v);
        product(K, v, f);
        for (double x : f) EXPECT_NEAR(x, 0.0, 1e-12 * scale);
    }
    // A constant strain: the higher-order part does not act, and the energy
    // is that of the strain over the triangle's volume.
    const double a[3] = {0.1, 2e-3, -1e-3}, b[3] = {-0.3, 4e-3, 3e-3};
    membraneField(g, a, b, 0.0, v);
    product(Kh, v, f);
    for (double x : f) EXPECT_NEAR(x, 0.0, 1e-12 * scale);
    const double eps[3] = {a[1], b[2], a[2] + b[1]};
    double energy = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) energy += eps[i] * E.e[i][j] * eps[j];
    EXPECT_NEAR(quadratic(K, v), energy * g.area * t, 1e-10 * energy * g.area * t);
    // A drilling rotation beyond the field's is resisted.
    membraneField(g, a, b, 1e-3, v);
    EXPECT_GT(quadratic(K, v), energy * g.area * t * (1.0 + 1e-6));
}

TEST(AndesMembrane, MassIsTheIntegralOfTheDrillingDisplacementField) {
    const TriangleFrame g = scalene();
    const double rho = 2400.0, t = 0.3;
    double M[9][9];
    ThreeNodeAndesMembrane::mass(g, rho, t, M);
    // The field's shape functions at area coordinates L: u and v of each DOF.
    auto shapes = [&](const double L[3], double Nu[9], double Nv[9]) {
        const double c = 0.75;
        for (int k = 0; k < 9; ++k) Nu[k] = Nv[k] = 0.0;
        const double xs[3] = {g.x12, g.x23, g.x31}, ys[3] = {g.y12, g.y23, g.y31};
        for (int i = 0; i < 3; ++i) Nu[3 * i] = Nv[3 * i + 1] = L[i];
        for (int s = 0; s < 3; ++s) {  // side s from corner s to corner s + 1
            const int i = s, j = (s + 1) % 3;
            const double b = c * L[i] * L[j];
            Nu[3 * i + 2] += b * ys[s], Nu[3 * j + 2] -= b * ys[s];
            Nv[3 * i + 2] -= b * xs[s], Nv[3 * j + 2] += b * xs[s];
        }
    };
    double Q[9][9] = {};
    for (const auto& p : rule) {
        double Nu[9], Nv[9];
        shapes(p, Nu, Nv);
        for (int a = 0; a < 9; ++a)
            for (int b = 0; b < 9; ++b) Q[a][b] += p[3] * g.area * rho * t * (Nu[a] * Nu[b] + Nv[a] * Nv[b]);
    }
    const double m = rho * t * g.area;
    for (int a = 0; a < 9; ++a)
        for (int b = 0; b < 9; ++b) EXPECT_NEAR(M[a][b], Q[a][b], 1e-12 * m) << a << ", " << b;
    // Between translations it is the mass of the linear triangle.
    EXPECT_NEAR(M[0][0], m / 6.0, 1e-12 * m);
    EXPECT_NEAR(M[0][3], m / 12.0, 1e-12 * m);
    EXPECT_NEAR(M[1][7], m / 12.0, 1e-12 * m);
}

TEST(AndesBending, ConstantCurvaturesAreExactAndRigidMotionsFree) {
    const TriangleFrame g = scalene();
    const double E = 2.1e11, nu = 0.3, t = 0.05;
    double D[3][3];
    ThreeNodeAndesBending::rigidity(isotropic(E, nu), t, D);
    // The plate's rigidity by hand: D (1, nu; nu, 1) on the normal
    // curvatures, D (1 - nu) / 2 on the twist 2 w,xy.
    const double Dp = E * t * t * t / (12.0 * (1.0 - nu * nu));
    EXPECT_NEAR(D[0][0], Dp, 1e-9 * Dp);
    EXPECT_NEAR(D[0][1], nu * Dp, 1e-9 * Dp);
    EXPECT_NEAR(D[2][2], 0.5 * (1.0 - nu) * Dp, 1e-9 * Dp);
    double Kb[9][9], Kh[9][9], K[9][9], L[3][9];
    ThreeNodeAndesBending::basicStiffness(g, D, Kb);
    ThreeNodeAndesBending::highOrderStiffness(g, D, Kh);
    ThreeNodeAndesBending::curvatureLumpingMatrix(g, L);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) K[i][j] = Kb[i][j] + Kh[i][j];
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) EXPECT_EQ(K[i][j], K[j][i]);
    const double scale = largest(K);
    double v[9], f[9];
    const double tilt[3] = {0.01, -0.4, 0.3};
    // Rigid motions: w = a + b x + c y.
    bendingField(g, tilt, 0.0, 0.0, 0.0, v);
    product(K, v, f);
    for (double x : f) EXPECT_NEAR(x, 0.0, 1e-12 * scale);
    // Each constant curvature, with a tilt: L v = A kappa, K_h v = 0, the
    // plate's energy density D (kxx^2 + kyy^2 + 2 nu kxx kyy + 2 (1 - nu)
    // kxy^2) over the area, and the moments D kappa.
    const double cases[4][3] = {{1e-3, 0, 0}, {0, 1e-3, 0}, {0, 0, 1e-3}, {2e-3, -1e-3, 5e-4}};
    for (const auto& k : cases) {
        bendingField(g, tilt, k[0], k[1], k[2], v);
        const double kappa[3] = {k[0], k[1], 2.0 * k[2]};
        for (int r = 0; r < 3; ++r) {
            double s = 0.0;
            for (int c = 0; c < 9; ++c) s += L[r][c] * v[c];
            EXPECT_NEAR(s, g.area * kappa[r], 1e-12 * g.area * 1e-3);
        }
        product(Kh, v, f);
        for (double x : f) EXPECT_NEAR(x, 0.0, 1e-12 * scale);
        const double density = Dp * (k[0] * k[0] + k[1] * k[1] + 2.0 * nu * k[0] * k[1] +
                                     2.0 * (1.0 - nu) * k[2] * k[2]);
        EXPECT_NEAR(quadratic(K, v), density * g.area, 1e-9 * density * g.area);
        double m[3];
        ThreeNodeAndesBending::momentField(g, D, v, m);
        const double expected[3] = {Dp * (k[0] + nu * k[1]), Dp * (nu * k[0] + k[1]), Dp * (1.0 - nu) * k[2]};
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(m[r], expected[r], 1e-9 * Dp * 1e-3);
    }
}

TEST(AndesBending, MassGivesTheKineticEnergyOfLinearDeflections) {
    const TriangleFrame g = scalene();
    const double rho = 7850.0, t = 0.02;
    double M[9][9];
    ASSERT_TRUE(ThreeNodeAndesBending::mass(g, rho, t, M));
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) EXPECT_NEAR(M[i][j], M[j][i], 1e-14 * rho * t * g.area);
    const double cases[3][3] = {{1.0, 0.0, 0.0}, {0.2, 1.5, 0.0}, {-0.3, 0.4, -2.0}};  // w = a + b x + c y
    for (const auto& c : cases) {
        double v[9];
        bendingField(g, c, 0.0, 0.0, 0.0, v);
        double integral = 0.0;
        for (const auto& p : rule) {
            const double x = p[0] * g.x[0] + p[1] * g.x[1] + p[2] * g.x[2];
            const double y = p[0] * g.y[0] + p[1] * g.y[1] + p[2] * g.y[2];
            const double w = c[0] + c[1] * x + c[2] * y;
            integral += p[3] * g.area * w * w;
        }
        EXPECT_NEAR(quadratic(M, v), rho * t * integral, 1e-10 * rho * t * integral);
    }
}
