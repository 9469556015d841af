#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "BrickModel.h"
#include "DampingQuotient.h"
#include "FormedInTurn.h"
#include "../domain/record_checks.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/CosseratBrick.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/cosserat/CosseratElasticIsotropic3D.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

constexpr double rho = 1800.0, lambda = 4.0e6, mu = 3.0e6, chi = 1.0e6, pi1 = 50.0, pi2 = 20.0, pi3 = 80.0;

// One Cosserat brick on nodes 101 to 108 of six DOFs.
struct CosseratModel {
    explicit CosseratModel(const Coords8& x, double chiValue = chi, double density = rho)
        : material(1, density, lambda, mu, chiValue, pi1, pi2, pi3) {
        std::array<int, 8> tags{};
        for (int a = 0; a < 8; ++a) {
            tags[a] = 101 + a;
            domain.addNode(new Node(tags[a], 6, x[a][0], x[a][1], x[a][2]));
        }
        brick = new Cosserat_8node_brick(1, tags, &material);
        domain.addElement(brick);
    }
    // Trial displacements and rotations of every node from f(x) (six values).
    template <class F>
    void impose(F f) {
        for (int a = 0; a < 8; ++a) {
            Node* node = domain.getNode(101 + a);
            const Vector& x = node->getCrds();
            const std::array<double, 6> v = f(x(0), x(1), x(2));
            Vector d(6);
            for (int k = 0; k < 6; ++k) d(k) = v[k];
            node->setTrialDisp(d);
        }
    }
    Domain domain;
    CosseratElasticIsotropic3D material;
    Cosserat_8node_brick* brick = nullptr;
};

// The six rigid-body modes of a micropolar body: translations, and
// rotations omega with u = omega x r and phi = omega.
std::array<double, 6> rigidMode(int mode, double x, double y, double z) {
    std::array<double, 6> v{};
    if (mode < 3) {
        v[mode] = 1.0;
        return v;
    }
    double w[3] = {0, 0, 0};
    w[mode - 3] = 1.0;
    const double r[3] = {x - 1.0, y + 2.0, z - 0.5};
    v[0] = w[1] * r[2] - w[2] * r[1];
    v[1] = w[2] * r[0] - w[0] * r[2];
    v[2] = w[0] * r[1] - w[1] * r[0];
    for (int k = 0; k < 3; ++k) v[3 + k] = w[k];
    return v;
}

// The geometry in index notation on a box of half-lengths 1.5, 2 and 0.5
// about (1, -1, 3), nodes at the corners of the natural table: x = c +
// diag(h) (r, s, t), so J = diag(h) at every point, its inverse diag(1/h),
// and dN/dx_j = dN/dr_j / h_j.
TEST(CosseratBrick, GeometryOperationsByHand) {
    const double h[3] = {1.5, 2.0, 0.5}, c[3] = {1.0, -1.0, 3.0};
    Coords8 x{};
    for (int a = 0; a < 8; ++a)
        for (int k = 0; k < 3; ++k) x[a][k] = c[k] + h[k] * Hex8Shape::natural[a][k];
    CosseratModel m(x);
    Cosserat_8node_brick& b = *m.brick;
    const double r = 0.3, s = -0.6, t = 0.45;

    const DTensor1& N = Cosserat_8node_brick::interp_poli_at(1.0, 1.0, 1.0);
    for (int a = 0; a < 8; ++a) EXPECT_EQ(N(a), a == 0 ? 1.0 : 0.0) << a;
    for (int a = 0; a < 8; ++a) EXPECT_EQ(Cosserat_8node_brick::interp_poli_at(0, 0, 0)(a), 0.125);
    const DTensor1 Nrst = Cosserat_8node_brick::interp_poli_at(r, s, t);
    double sum = 0.0;
    for (int a = 0; a < 8; ++a) sum += Nrst(a);
    EXPECT_NEAR(sum, 1.0, 1e-15);
    const DTensor2& H = Cosserat_8node_brick::H_3D(r, s, t);
    for (int a = 0; a < 8; ++a)
        for (int k = 0; k < 3; ++k)
            for (int q = 0; q < 3; ++q) EXPECT_EQ(H(3 * a + k, q), k == q ? Nrst(a) : 0.0);

    const DTensor2 dh = Cosserat_8node_brick::dh_drst_at(r, s, t);
    const DTensor2& X = b.Nodal_Coordinates();
    for (int a = 0; a < 8; ++a)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(X(a, k), x[a][k]);
            // dN_a/dr_k = n_k prod over the other directions of (1 + n q) / 8.
            const double* n = Hex8Shape::natural[a];
            const double q[3] = {r, s, t};
            double d = n[k] / 8.0;
            for (int o = 0; o < 3; ++o)
                if (o != k) d *= 1.0 + n[o] * q[o];
            EXPECT_NEAR(dh(a, k), d, 1e-15) << a << " " << k;
        }
    const DTensor2 J = b.Jacobian_3D(dh);
    const DTensor2 Jinv = b.Jacobian_3Dinv(dh);
    const DTensor2& g = b.global_dh_drst_at(r, s, t);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(J(i, j), i == j ? h[i] : 0.0, 1e-14) << i << " " << j;
            EXPECT_NEAR(Jinv(i, j), i == j ? 1.0 / h[i] : 0.0, 1e-14) << i << " " << j;
        }
    for (int a = 0; a < 8; ++a)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(g(a, j), dh(a, j) / h[j], 1e-14);

    // The node blocks: N1 (3i + j, j) = g_i; N2 the -e_ijk N_a of the
    // rotations; N3 (3i + j, i) = -g_j; and the full operator holds them.
    const int n = 5;
    const DTensor2 B1 = b.strain_displ_N1(n, r, s, t), B2 = b.strain_displ_N2(n, r, s, t),
                   B3 = b.strain_displ_N3(n, r, s, t);
    const DTensor2& B = b.strain_displ_full(r, s, t);
    const int e[3][3][3] = {{{0, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, 0, 0}, {1, 0, 0}},
                            {{0, 1, 0}, {-1, 0, 0}, {0, 0, 0}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                const int row = 3 * i + j;
                EXPECT_NEAR(B1(row, k), k == j ? g(n, i) : 0.0, 1e-15);
                EXPECT_NEAR(B2(row, k), -e[i][j][k] * Nrst(n), 1e-15);
                EXPECT_NEAR(B3(row, k), k == i ? -g(n, j) : 0.0, 1e-15);
                EXPECT_EQ(B(row, 6 * n + k), B1(row, k));
                EXPECT_EQ(B(row, 6 * n + 3 + k), B2(row, k));
                EXPECT_EQ(B(9 + row, 6 * n + 3 + k), B3(row, k));
                EXPECT_EQ(B(9 + row, 6 * n + k), 0.0);
            }
    EXPECT_EQ(b.strain_displ_N1(8, r, s, t)(0, 0), 0.0);

    // A rotation field phi_z = omega: eps_01 = -omega, eps_10 = +omega, no
    // twist; phi_x = a y: kappa_01 = -a and no other twist.
    const double omega = 2e-3, slope = 5e-4;
    for (int field = 0; field < 2; ++field) {
        m.impose([&](double, double py, double) {
            return field == 0 ? std::array<double, 6>{0, 0, 0, 0, 0, omega}
                              : std::array<double, 6>{0, 0, 0, slope * py, 0, 0};
        });
        const DTensor1 d = b.total_disp();
        const DTensor1& incr = b.incr_disp();
        for (int a = 0; a < 8; ++a) {
            const Vector& v = m.domain.getNode(101 + a)->getTrialDisp();
            for (int k = 0; k < 6; ++k) {
                EXPECT_EQ(d(6 * a + k), v(k));
                EXPECT_EQ(incr(6 * a + k), v(k));  // nothing committed yet
            }
        }
        const DTensor2& Bf = b.strain_displ_full(r, s, t);
        double strain[18] = {};
        for (int i = 0; i < 18; ++i)
            for (int q = 0; q < 48; ++q) strain[i] += Bf(i, q) * d(q);
        for (int i = 9; i < 18; ++i) EXPECT_NEAR(strain[i], field == 1 && i == 10 ? -slope : 0.0, 1e-15) << i;
        if (field == 0) {
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(strain[i], i == 1 ? -omega : i == 3 ? omega : 0.0, 1e-15) << i;
        }
    }

    // The two-point row of the Gauss tables.
    EXPECT_EQ(Cosserat_8node_brick::get_Gauss_p_c()(2, 1), -0.577350269189626);
    EXPECT_EQ(Cosserat_8node_brick::get_Gauss_p_c()(2, 2), 0.577350269189626);
    EXPECT_EQ(Cosserat_8node_brick::get_Gauss_p_w()(2, 1), 1.0);
    EXPECT_EQ(Cosserat_8node_brick::get_Gauss_p_w()(2, 2), 1.0);
}

TEST(CosseratBrick, RigidBodyModesCarryNoForce) {
    for (const Coords8& x : {naturalCube(), shearedFrustum()}) {
        CosseratModel m(x);
        ASSERT_TRUE(m.brick->isAttached());
        const Matrix K = m.brick->getTangentStiff();
        const double scale = maxAbs(K);
        for (int mode = 0; mode < 6; ++mode) {
            Vector d(48);
            for (int a = 0; a < 8; ++a) {
                const Vector& c = m.domain.getNode(101 + a)->getCrds();
                const auto v = rigidMode(mode, c(0), c(1), c(2));
                for (int k = 0; k < 6; ++k) d(6 * a + k) = v[k];
            }
            Vector f(48);
            f.addMatrixVector(0.0, K, d, 1.0);
            EXPECT_LT(maxAbs(f), 1e-9 * scale) << "mode " << mode;
            // The same from the materials: update and the resisting force.
            m.impose([&](double px, double py, double pz) { return rigidMode(mode, px, py, pz); });
            ASSERT_EQ(m.brick->update(), 0);
            EXPECT_LT(maxAbs(m.brick->getResistingForce()), 1e-9 * scale) << "mode " << mode;
        }
    }
}

// A linear displacement field with the constant rotation that takes away
// its skew part: symmetric force strain, zero curvature; the force stress is
// lambda tr(eps) I + (2 mu + chi) eps at every point, the couple stress zero.
TEST(CosseratBrick, ConstantStrainPatchWithTheMacroRotation) {
    const double B[3][3] = {{1.0e-3, 4.0e-4, -2.0e-4}, {-1.0e-4, -6.0e-4, 3.0e-4}, {5.0e-4, 2.0e-4, 8.0e-4}};
    // u_j = B_jl x_l, so du_j/dx_i = B_ji; the skew part W_ij = (B_ji - B_ij)/2
    // is taken away by phi_k = e_kij W_ij / 2.
    double W[3][3], phi[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) W[i][j] = 0.5 * (B[j][i] - B[i][j]);
    phi[0] = W[1][2];
    phi[1] = W[2][0];
    phi[2] = W[0][1];
    CosseratModel m(shearedFrustum());
    m.impose([&](double x, double y, double z) {
        const double X[3] = {x, y, z};
        std::array<double, 6> v{0.01, -0.02, 0.03, phi[0], phi[1], phi[2]};
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 3; ++l) v[j] += B[j][l] * X[l];
        return v;
    });
    ASSERT_EQ(m.brick->update(), 0);
    const double trace = B[0][0] + B[1][1] + B[2][2];
    for (int g = 0; g < 8; ++g) {
        const Cosserat3DMaterial& p = m.brick->pointMaterial(g);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const double eps = 0.5 * (B[i][j] + B[j][i]);
                const double sigma = (i == j ? lambda * trace : 0.0) + (2 * mu + chi) * eps;
                EXPECT_NEAR(p.getForceStrain()(i, j), eps, 1e-15) << g << i << j;
                EXPECT_NEAR(p.getForceStress()(i, j), sigma, 1e-9 * mu) << g << i << j;
                EXPECT_NEAR(p.getTwistStress()(i, j), 0.0, 1e-12) << g << i << j;
            }
    }
}

// A material whose tangent lacks major symmetry (the elastic law plus a
// skew perturbation of both blocks).
class SkewTangentMaterial : public CosseratElasticIsotropic3D {
public:
    using CosseratElasticIsotropic3D::CosseratElasticIsotropic3D;
    void tangentBlocks(double (&force)[81], double (&twist)[81]) const override {
        CosseratElasticIsotropic3D::tangentBlocks(force, twist);
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) {
                force[9 * r + c] += 1e5 * (r - c) * ((r + 2 * c) % 3);
                twist[9 * r + c] += 3.0 * (c - r) * ((2 * r + c) % 4);
            }
    }
    Cosserat3DMaterial* getCopy() override {
        return new SkewTangentMaterial(getTag(), rho, el_lambda, el_mu, el_chi, el_pi1, el_pi2, el_pi3);
    }
};

// The stiffness is the Gauss sum of w B^T D B, formed here densely from the
// element's 18x48 operator, for a tangent with and without major symmetry,
// on an affine (sheared and stretched) brick: det J = det A at every point.
TEST(CosseratBrick, StiffnessIsTheGaussSumOfBTransposeDB) {
    const double A[3][3] = {{1.5, 0.3, 0.0}, {-0.2, 1.0, 0.4}, {0.1, 0.0, 0.8}};
    const double detA = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                        A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                        A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    Coords8 x{};
    for (int a = 0; a < 8; ++a)
        for (int i = 0; i < 3; ++i)
            x[a][i] = 2.0 + A[i][0] * Hex8Shape::natural[a][0] + A[i][1] * Hex8Shape::natural[a][1] +
                      A[i][2] * Hex8Shape::natural[a][2];
    CosseratElasticIsotropic3D symmetric(1, rho, lambda, mu, chi, pi1, pi2, pi3);
    SkewTangentMaterial skew(1, rho, lambda, mu, chi, pi1, pi2, pi3);
    for (Cosserat3DMaterial* material : {static_cast<Cosserat3DMaterial*>(&symmetric),
                                         static_cast<Cosserat3DMaterial*>(&skew)}) {
        Domain domain;
        std::array<int, 8> tags{};
        for (int a = 0; a < 8; ++a) {
            tags[a] = 101 + a;
            domain.addNode(new Node(tags[a], 6, x[a][0], x[a][1], x[a][2]));
        }
        auto* brick = new Cosserat_8node_brick(1, tags, material);
        domain.addElement(brick);
        double force[81], twist[81];
        material->tangentBlocks(force, twist);
        Matrix expected(48, 48);
        for (int g = 0; g < 8; ++g) {
            const Matrix B = brick->strainOperator(GaussRule<2>::coordinate(g, 0), GaussRule<2>::coordinate(g, 1),
                                                   GaussRule<2>::coordinate(g, 2));
            for (int i = 0; i < 48; ++i)
                for (int j = 0; j < 48; ++j) {
                    double sum = 0.0;
                    for (int r = 0; r < 18; ++r)
                        for (int c = 0; c < 18; ++c) {
                            if ((r < 9) != (c < 9)) continue;
                            const double D = r < 9 ? force[9 * r + c] : twist[9 * (r - 9) + c - 9];
                            sum += B(r, i) * D * B(c, j);
                        }
                    expected(i, j) += detA * sum;
                }
        }
        const Matrix& K = brick->getTangentStiff();
        const double scale = maxAbs(expected);
        for (int i = 0; i < 48; ++i)
            for (int j = 0; j < 48; ++j) EXPECT_NEAR(K(i, j), expected(i, j), 1e-12 * scale) << i << "," << j;
    }
}

// With chi = 0 the displacements alone see lambda and mu: the displacement
// block of the stiffness is the eight-node brick's of the same Lame
// constants.
TEST(CosseratBrick, DisplacementBlockWithoutCouplingIsTheEightNodeBrick) {
    const double E = mu * (3 * lambda + 2 * mu) / (lambda + mu), nu = lambda / (2 * (lambda + mu));
    const Coords8 x = shearedFrustum();
    CosseratModel m(x, 0.0);
    Domain domain;
    ElasticIsotropic3DLT material(1, E, nu, rho);
    std::array<int, 8> tags{};
    for (int a = 0; a < 8; ++a) {
        tags[a] = 101 + a;
        domain.addNode(new Node(tags[a], 3, x[a][0], x[a][1], x[a][2]));
    }
    auto* plain = new EightNodeBrick(1, tags, &material);
    domain.addElement(plain);
    const Matrix Kc = m.brick->getTangentStiff();
    const Matrix& K = plain->getTangentStiff();
    const double scale = maxAbs(K);
    for (int a = 0; a < 8; ++a)
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < 8; ++b)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(Kc(6 * a + i, 6 * b + j), K(3 * a + i, 3 * b + j), 1e-12 * scale);
}

// The consistent mass carries rho V in each of the six directions and
// couples no two directions.
TEST(CosseratBrick, MassSumsToDensityTimesVolumePerDirection) {
    CosseratModel m(shearedFrustum());
    const Matrix& M = m.brick->getMass();
    for (int c = 0; c < 6; ++c) {
        double sum = 0.0;
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b)
                for (int d = 0; d < 6; ++d) {
                    if (d != c) {
                        EXPECT_EQ(M(6 * a + c, 6 * b + d), 0.0);
                    } else {
                        sum += M(6 * a + c, 6 * b + c);
                    }
                }
        EXPECT_NEAR(sum, rho * kFrustumVolume, 1e-9 * rho * kFrustumVolume) << "direction " << c;
    }
    m.brick->ComputeVolume();
    EXPECT_NEAR(m.brick->getVolume(), kFrustumVolume, 1e-12);
}

// Self-weight: the vertical forces sum to -g rho V, nothing on the rotations.
// Face pressure: p times the face area along the outward normal, in any
// node order; nodes off the element or off one face refuse the load.
TEST(CosseratBrick, SelfWeightAndFacePressureTotals) {
    CosseratModel m(shearedFrustum());
    ASSERT_EQ(addSelfWeight(*m.brick, 0.0, 0.0, -9.81), 0);
    const Vector& P = m.brick->getResistingForce();  // zero strain: -Q
    double fz = 0.0, rotation = 0.0;
    for (int a = 0; a < 8; ++a) {
        fz += -P(6 * a + 2);
        for (int k = 0; k < 3; ++k) rotation = std::max(rotation, std::fabs(P(6 * a + 3 + k)));
    }
    EXPECT_NEAR(fz, -9.81 * rho * kFrustumVolume, 1e-9 * rho * kFrustumVolume);
    EXPECT_EQ(rotation, 0.0);

    CosseratModel cube(naturalCube());
    ID elements(1);
    elements(0) = 1;
    const int orders[2][4] = {{102, 103, 104, 101}, {104, 101, 103, 102}};
    for (const auto& o : orders) {
        cube.brick->zeroLoad();
        BrickSurfaceLoad load(1, elements, o[0], o[1], o[2], o[3], 5.0, 5.0, 5.0, 5.0);
        ASSERT_EQ(cube.brick->addLoad(&load, 2.0), 0);
        const Vector& F = cube.brick->getResistingForce();
        for (int a = 0; a < 8; ++a)
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR(-F(6 * a + k), (a < 4 && k == 2) ? 10.0 : 0.0, 1e-12) << a << "," << k;
    }
    struct Refused {
        const char* name;
        int nodes[4];
    };
    const Refused refused[] = {{"a node of another element", {101, 102, 103, 999}},
                               {"nodes not on one face", {101, 102, 103, 108}}};
    for (const Refused& r : refused) {
        cube.brick->zeroLoad();
        BrickSurfaceLoad load(2, elements, r.nodes[0], r.nodes[1], r.nodes[2], r.nodes[3], 1.0, 1.0, 1.0, 1.0);
        EXPECT_EQ(cube.brick->addLoad(&load, 1.0), -1) << r.name;
        EXPECT_EQ(maxAbs(cube.brick->getResistingForce()), 0.0) << r.name;
    }
}

// Nodes that cannot carry the brick refuse it without ending the run: a
// missing node, a node with three DOFs, an inverted node order (its update
// fails, its matrices are zero).
TEST(CosseratBrick, UnfitNodesAndInvertedGeometryAreRefused) {
    CosseratElasticIsotropic3D material(1, rho, lambda, mu, chi, pi1, pi2, pi3);
    const Coords8 x = naturalCube();
    {
        Domain domain;
        for (int a = 0; a < 7; ++a) domain.addNode(new Node(101 + a, 6, x[a][0], x[a][1], x[a][2]));
        domain.addNode(new Node(108, 3, x[7][0], x[7][1], x[7][2]));
        Cosserat_8node_brick brick(1, {101, 102, 103, 104, 105, 106, 107, 108}, &material);
        EXPECT_EQ(brick.attachNodes(&domain), -1);
        Cosserat_8node_brick missing(2, {101, 102, 103, 104, 105, 106, 107, 999}, &material);
        EXPECT_EQ(missing.attachNodes(&domain), -1);
        EXPECT_EQ(missing.update(), -1);
    }
    Domain domain;
    for (int a = 0; a < 8; ++a) domain.addNode(new Node(101 + a, 6, x[a][0], x[a][1], x[a][2]));
    Cosserat_8node_brick inverted(1, {105, 106, 107, 108, 101, 102, 103, 104}, &material);
    ASSERT_EQ(inverted.attachNodes(&domain), 0);
    std::ostringstream check;
    inverted.CheckMesh(check);
    EXPECT_NE(check.str().find("negative Jacobian"), std::string::npos);
    EXPECT_EQ(inverted.update(), -1);
    EXPECT_EQ(maxAbs(inverted.getTangentStiff()), 0.0);
}

// ------------------------------------------------------------ shear layer
// A layer of height h between two faces with the rotations held, the bottom
// held, the top sheared by tau: the micropolar closed form of the top
// displacement. A column of n bricks, each level's four nodes tied (the
// layer is infinite in x and y), assembled and solved here.
double shearLayerTop(int n, double h, double tau, double chiValue, double pi3Value) {
    CosseratElasticIsotropic3D material(1, 0.0, lambda, mu, chiValue, 0.0, 0.0, pi3Value);
    Domain domain;
    const double dz = h / n;
    for (int level = 0; level <= n; ++level)
        for (int c = 0; c < 4; ++c) {
            const double x = (c == 0 || c == 3) ? 1.0 : 0.0, y = (c < 2) ? 1.0 : 0.0;
            domain.addNode(new Node(1 + 4 * level + c, 6, x, y, level * dz));
        }
    const int N = 6 * (n + 1);
    std::vector<double> K(static_cast<std::size_t>(N) * N, 0.0), F(N, 0.0);
    for (int e = 0; e < n; ++e) {
        const int top = 1 + 4 * (e + 1), bottom = 1 + 4 * e;
        auto* brick = new Cosserat_8node_brick(e + 1, {top, top + 1, top + 2, top + 3, bottom, bottom + 1, bottom + 2,
                                                       bottom + 3},
                                               &material);
        domain.addElement(brick);
        const Matrix& Ke = brick->getTangentStiff();
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b)
                for (int i = 0; i < 6; ++i)
                    for (int j = 0; j < 6; ++j) {
                        const int I = 6 * (a < 4 ? e + 1 : e) + i, J = 6 * (b < 4 ? e + 1 : e) + j;
                        K[static_cast<std::size_t>(I) * N + J] += Ke(6 * a + i, 6 * b + j);
                    }
    }
    F[6 * n] = tau * 1.0;  // the traction on the unit top face
    std::vector<bool> fixed(N, false);
    for (int k = 0; k < 6; ++k) fixed[k] = true;
    for (int k = 3; k < 6; ++k) fixed[6 * n + k] = true;
    for (int I = 0; I < N; ++I)
        if (fixed[I]) {
            for (int J = 0; J < N; ++J) K[static_cast<std::size_t>(I) * N + J] = K[static_cast<std::size_t>(J) * N + I] = 0.0;
            K[static_cast<std::size_t>(I) * N + I] = 1.0;
            F[I] = 0.0;
        }
    // Gaussian elimination with partial pivoting.
    for (int c = 0; c < N; ++c) {
        int p = c;
        for (int r = c + 1; r < N; ++r)
            if (std::fabs(K[static_cast<std::size_t>(r) * N + c]) > std::fabs(K[static_cast<std::size_t>(p) * N + c])) p = r;
        for (int j = 0; j < N; ++j) std::swap(K[static_cast<std::size_t>(c) * N + j], K[static_cast<std::size_t>(p) * N + j]);
        std::swap(F[c], F[p]);
        for (int r = c + 1; r < N; ++r) {
            const double f = K[static_cast<std::size_t>(r) * N + c] / K[static_cast<std::size_t>(c) * N + c];
            if (f == 0.0) continue;
            for (int j = c; j < N; ++j) K[static_cast<std::size_t>(r) * N + j] -= f * K[static_cast<std::size_t>(c) * N + j];
            F[r] -= f * F[c];
        }
    }
    std::vector<double> u(N, 0.0);
    for (int r = N - 1; r >= 0; --r) {
        double s = F[r];
        for (int j = r + 1; j < N; ++j) s -= K[static_cast<std::size_t>(r) * N + j] * u[j];
        u[r] = s / K[static_cast<std::size_t>(r) * N + r];
    }
    return u[6 * n];
}

// Two Cosserat bricks of different shapes and states formed in turn with one
// work give what each gives alone.
TEST(CosseratBrick, TwoBricksFormedInTurnGiveWhatEachGivesAlone) {
    CosseratModel a(shearedFrustum()), b(naturalCube());
    a.impose([](double x, double y, double z) {
        return std::array<double, 6>{1e-3 * x, 2e-4 * z, -3e-4 * y, 1e-4 * z, 0.0, -2e-4 * x};
    });
    b.impose([](double x, double y, double z) {
        return std::array<double, 6>{-2e-4 * y, 5e-4 * x, 1e-3 * z, 0.0, 3e-4 * y, 1e-4 * x};
    });
    ASSERT_EQ(a.brick->update(), 0);
    ASSERT_EQ(b.brick->update(), 0);
    formed_in_turn::expectFormedInTurnAsAlone(*a.brick, *b.brick);
}

// The record of a deformed, damped and committed brick that formed its
// stiffness and mass and carries a load, read into an empty brick, writes the
// same bytes again; cut short after any item (one of a point's material
// included), it is refused by a brick of another shape and material, which
// keeps what it had.
TEST(CosseratBrick, RecordReadWholeWritesTheSameBytesAndCutShortChangesNothing) {
    CosseratModel writer(shearedFrustum()), reader(naturalCube(), 2.0 * chi, 2.0 * rho);
    writer.impose([](double x, double y, double z) {
        return std::array<double, 6>{1e-3 * x, 2e-4 * z, -3e-4 * y, 1e-4 * z, 0.0, -2e-4 * x};
    });
    writer.brick->setElasticMaterialStatus(0);
    ASSERT_EQ(writer.brick->setDampingFactors(0.1, 0.002, 0.0, 0.0, "Initial_Stiffness", "Rayleigh"), 0);
    ASSERT_EQ(writer.brick->update(), 0);
    writer.brick->getTangentStiff();
    Vector a(6);
    a(2) = -9.81;
    ASSERT_EQ(writer.brick->addInertiaLoadToUnbalance(a), 0);
    ASSERT_EQ(writer.brick->commitState(), 0);
    Cosserat_8node_brick fresh;
    record_checks::expectRecordHolds<Element>(*writer.brick, fresh, *reader.brick, "Cosserat8NodeBrick");
}

// The damping matrix, with no factors and with Rayleigh factors on the
// initial and the current stiffness, is the derivative of the force with
// inertia in the velocities of the displacements and the rotations.
TEST(CosseratBrick, DampingIsTheDerivativeOfTheForceInTheVelocities) {
    const char* const rules[] = {nullptr, "Initial_Stiffness", "Current_Stiffness"};
    for (const char* rule : rules) {
        SCOPED_TRACE(rule != nullptr ? rule : "no damping factors");
        CosseratModel m(shearedFrustum());
        m.impose([](double x, double y, double z) {
            return std::array<double, 6>{1e-3 * x, 2e-4 * z, -3e-4 * y, 1e-4 * z, 0.0, -2e-4 * x};
        });
        for (int a = 0; a < 8; ++a) {
            Vector v(6), acc(6);
            for (int k = 0; k < 6; ++k) {
                v(k) = 0.1 * std::sin(1.0 + a + 2.0 * k);
                acc(k) = std::cos(0.3 * a - k);
            }
            m.domain.getNode(101 + a)->setTrialVel(v);
            m.domain.getNode(101 + a)->setTrialAccel(acc);
        }
        ASSERT_EQ(m.brick->update(), 0);
        if (rule != nullptr) {
            ASSERT_EQ(m.brick->setDampingFactors(0.7, 2e-3, 0.0, 0.0, rule, "Rayleigh"), 0);
        }
        damping_quotient::expectDampingIsTheVelocityDerivative(*m.brick);
    }
}

TEST(CosseratBrick, ShearLayerConvergesToTheMicropolarClosedForm) {
    const double h = 1.0, tau = 1.0e3, chiValue = 3.0e6;
    // A boundary layer of a few elements at n = 10: w h = 6.
    const double w = 6.0 / h;
    const double pi3Value = chiValue * (2 * mu + chiValue) / ((mu + chiValue) * w * w);
    const double exact = tau * h / (mu + chiValue) + chiValue * tau / ((mu + chiValue) * (2 * mu + chiValue)) *
                                                         (h - (2.0 / w) * std::tanh(w * h / 2.0));
    double error[3];
    const int columns[3] = {10, 20, 40};
    for (int k = 0; k < 3; ++k) error[k] = std::fabs(shearLayerTop(columns[k], h, tau, chiValue, pi3Value) - exact) / exact;
    EXPECT_LT(error[2], 0.01);
    for (int k = 0; k < 2; ++k) {
        const double ratio = error[k] / error[k + 1];
        EXPECT_GT(ratio, 3.0) << columns[k];
        EXPECT_LT(ratio, 5.0) << columns[k];
    }
}

}  // namespace
