#ifndef VESK_TESTS_ELEMENTS_UPBRICKCLASSESTEST_H
#define VESK_TESTS_ELEMENTS_UPBRICKCLASSESTEST_H

// The tests that every u-p brick class (three solid displacements and the
// pore pressure at every node) and every u-p-U brick class (and the three
// fluid displacements) passes, as one table; the files UpBrickClasses*Test.cpp
// and UpUBrickClasses*Test.cpp run it over the classes of a node set each.
// The numbers are those mechanics fixes independently of the code:
//   - on every element and rule: the mass tensor Ms(a, b) = int N_a N_b adds
//     up to the volume; the coupling tensor Q(a, i, b) = int dN_a/dx_i N_b
//     sums to zero over a (the N add up to one) and reproduces the identity
//     against the nodal coordinates (sum over a, b of x_a,j Q(a, i, b) =
//     delta_ij V); the permeability tensor H(a, b) = int grad N_a k grad N_b
//     is symmetric, has the constant pressure in its null space and gives
//     x_j^T H x_l = k_j delta_jl V; exact with any rule on an affine element;
//   - on the unit cube, entry by entry, once the rule integrates them: for
//     the eight- and twenty-seven-node (Lagrange) sets products of
//     one-dimensional integrals of the linear or quadratic Lagrange
//     functions; for the twenty-node set the serendipity integrals of a
//     corner and of a mid-side node;
//   - M, C and KFluid made of these with the porous medium's constants, each
//     block where the DOF layout puts it: for u-p the mixture's mass, the
//     coupling and the storage; for u-p-U each phase's own mass, the drag
//     n^2 / k between the phases and the couplings of both phases with the
//     pressure;
//   - the solid block of the tangent is the displacement brick's stiffness of
//     the same node set and rule (symmetric, the rigid modes in its null
//     space), the pressure rows take nothing from the displacements;
//   - self-weight gives the mixture's weight and a flow whose first moment is
//     rho_f k b V (u-p), or each phase its own weight and no flow (u-p-U); a
//     face pressure acts whole on the displacement rows (u-p, whose rows
//     balance the mixture, and u-p-U, whose skeleton carries the load of a
//     drained face); exposed faces report their geometric area;
//   - a Gauss point whose material refuses its strain increment ends the
//     update there, but on the eight-node u-p-U bricks, which go on with the
//     other points;
//   - a restart record rebuilds the element in its own class.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BrickModel.h"
#include "FormedInTurn.h"
#include "RefusingMaterial.h"
#include "RestartChannels.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/EightNodeBrickUp.h"
#include "elements/bricks/EightNodeBrickUpU.h"
#include "elements/bricks/TwentyNodeBrick.h"
#include "elements/bricks/TwentyNodeBrickUp.h"
#include "elements/bricks/TwentyNodeBrickUpU.h"
#include "elements/bricks/TwentySevenNodeBrick.h"
#include "elements/bricks/TwentySevenNodeBrickUp.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "elements/bricks/VariableNodeBrickUp.h"
#include "elements/bricks/VariableNodeBrickUpU.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace up_classes {

using Point = std::array<double, 3>;
using Map = Point (*)(double r, double s, double t);
using Mask = Hex8to27Shape::Mask;

inline Point unitCube(double r, double s, double t) { return {(1 + r) / 2, (1 + s) / 2, (1 + t) / 2}; }
// A sheared, stretched box: affine, det J the same at every point.
inline Point parallelepiped(double r, double s, double t) {
    return {4.0 + 2.0 * r + 0.3 * s + 0.2 * t, -2.0 + 0.1 * r + 1.5 * s - 0.3 * t, 1.0 + 0.2 * r + 0.25 * s + 1.2 * t};
}
// A distorted hexahedron: an affine map plus a quadratic bulge, so that det J
// varies and the mid-side positions are not the mid-points.
inline Point distorted(double r, double s, double t) {
    return {2.0 * r + 0.3 * s + 0.1 * t + 0.15 * r * s + 4.0, 0.2 * r + 1.5 * s - 0.2 * t + 0.1 * s * t - 1.0,
            0.1 * r - 0.15 * s + 1.2 * t + 0.12 * r * t + 0.08 * r * r};
}

constexpr double kE = 2.0e7, kNu = 0.25, kRho = 1800.0;

inline PorousMediumConstants soil(double alpha = 0.9, double porosity = 0.4) {
    PorousMediumConstants c;
    c.porosity = porosity;
    c.alpha = alpha;
    c.rho_s = 2650.0;
    c.rho_f = 1000.0;
    c.k[0] = 2.0e-8;
    c.k[1] = 3.0e-8;
    c.k[2] = 5.0e-8;
    c.K_s = 3.6e10;
    c.K_f = 2.2e9;
    return c;
}

// Every position of a node set, or of the variable-node set as a mask says.
template <class Brick>
constexpr Mask allPositions() {
    return (Mask(1) << Brick::NEN) - 1;
}

inline Point noFluidMotion(const Point&) { return {0.0, 0.0, 0.0}; }

// One brick of class Brick whose positions (those of mask) hold nodes of the
// brick's DOF count, tags 101 + position, at the map of their natural
// coordinates, in a domain of its own. The brick lists its present nodes in
// position order.
template <class Brick>
struct UpModel {
    static constexpr int NEN = Brick::NEN;
    static constexpr int NDF = Brick::NDF;

    explicit UpModel(Map map, const PorousMediumConstants& c = soil(), Mask mask = allPositions<Brick>(),
                     int dofs = NDF)
        : material(1, kE, kNu, kRho), constants(c) {
        std::array<int, NEN> tags{};
        for (int a = 0; a < NEN; ++a) {
            if (!((mask >> a) & 1u)) continue;
            tags[a] = 101 + a;
            const auto& n = Brick::NodeSet::natural[a];
            x[a] = map(n[0], n[1], n[2]);
            domain.addNode(new Node(tags[a], dofs, x[a][0], x[a][1], x[a][2]));
        }
        brick = new Brick(1, tags, &material, c);
        domain.addElement(brick);
        const ID& present = brick->getExternalNodes();
        for (int j = 0; j < present.size(); ++j) position.push_back(present(j) - 101);
    }
    int nodes() const { return static_cast<int>(position.size()); }
    const Point& at(int j) const { return x[position[j]]; }

    // Element vector of the nodal fields u(x), p(x) and, where the nodes
    // carry it, the fluid displacement f(x), node by node.
    template <class U, class P, class F = Point (*)(const Point&)>
    Vector nodal(U u, P p, F f = noFluidMotion) const {
        Vector v(NDF * nodes());
        for (int j = 0; j < nodes(); ++j) {
            const Point value = u(at(j));
            for (int k = 0; k < 3; ++k) v(Brick::dof(j, BrickField::Displacement, k)) = value[k];
            v(Brick::dof(j, BrickField::PorePressure, 0)) = p(at(j));
            if constexpr (Brick::fluidDisplacements) {
                const Point fluid = f(at(j));
                for (int k = 0; k < 3; ++k) v(Brick::dof(j, BrickField::FluidDisplacement, k)) = fluid[k];
            }
        }
        return v;
    }
    template <class U, class P, class F = Point (*)(const Point&)>
    void impose(U u, P p, F f = noFluidMotion) {
        const Vector v = nodal(u, p, f);
        for (int j = 0; j < nodes(); ++j) {
            Vector d(NDF);
            for (int k = 0; k < NDF; ++k) d(k) = v(NDF * j + k);
            domain.getNode(101 + position[j])->setTrialDisp(d);
        }
    }

    Domain domain;
    ElasticIsotropic3DLT material;
    PorousMediumConstants constants;
    std::array<Point, NEN> x{};
    std::vector<int> position;
    Brick* brick = nullptr;
};

template <class Brick>
constexpr int u(int a, int i) {
    return Brick::dof(a, BrickField::Displacement, i);
}
template <class Brick>
constexpr int p(int a) {
    return Brick::dof(a, BrickField::PorePressure, 0);
}
template <class Brick>
constexpr int fluid(int a, int i) {
    return Brick::dof(a, BrickField::FluidDisplacement, i);
}

// The displacement brick of the same node set and Gauss rule.
template <class Brick>
struct Twin {
    template <class... ByOrder>
    using Pick = std::tuple_element_t<Brick::GaussPoints::order - 1, std::tuple<ByOrder...>>*;
    static auto choose() {
        if constexpr (Brick::VariableNodes)
            return Pick<VariableNodeBrickOrderOne, VariableNodeBrickOrderTwo, VariableNodeBrickOrderThree,
                        VariableNodeBrickOrderFour, VariableNodeBrickOrderFive, VariableNodeBrickOrderSix>{};
        else if constexpr (Brick::NEN == 8)
            return Pick<EightNodeBrickOrderOne, EightNodeBrickOrderTwo, EightNodeBrickOrderThree,
                        EightNodeBrickOrderFour, EightNodeBrickOrderFive, EightNodeBrickOrderSix>{};
        else if constexpr (Brick::NEN == 20)
            return Pick<TwentyNodeBrickOrderOne, TwentyNodeBrickOrderTwo, TwentyNodeBrickOrderThree,
                        TwentyNodeBrickOrderFour, TwentyNodeBrickOrderFive, TwentyNodeBrickOrderSix>{};
        else
            return Pick<TwentySevenNodeBrickOrderOne, TwentySevenNodeBrickOrderTwo, TwentySevenNodeBrickOrderThree,
                        TwentySevenNodeBrickOrderFour, TwentySevenNodeBrickOrderFive, TwentySevenNodeBrickOrderSix>{};
    }
};
template <class Brick>
using DisplacementTwin = std::remove_pointer_t<decltype(Twin<Brick>::choose())>;

// One-dimensional integrals over [0, 1] of the Lagrange functions of the
// nodes 0, 1/2, 1 (quadratic) and 0, 1 (linear): int L_i L_j, int L_i' L_j
// and int L_i' L_j', indexed by the natural coordinate + 1 (-1, 0, +1).
constexpr double kQuadMass[3][3] = {{2.0 / 15, 1.0 / 15, -1.0 / 30}, {1.0 / 15, 8.0 / 15, 1.0 / 15},
                                    {-1.0 / 30, 1.0 / 15, 2.0 / 15}};
constexpr double kQuadDerivative[3][3] = {{-0.5, -2.0 / 3, 1.0 / 6}, {2.0 / 3, 0.0, -2.0 / 3},
                                          {-1.0 / 6, 2.0 / 3, 0.5}};
constexpr double kQuadStiffness[3][3] = {{7.0 / 3, -8.0 / 3, 1.0 / 3}, {-8.0 / 3, 16.0 / 3, -8.0 / 3},
                                         {1.0 / 3, -8.0 / 3, 7.0 / 3}};
constexpr double kLinMass[3][3] = {{1.0 / 3, 0, 1.0 / 6}, {0, 0, 0}, {1.0 / 6, 0, 1.0 / 3}};
constexpr double kLinDerivative[3][3] = {{-0.5, 0, -0.5}, {0, 0, 0}, {0.5, 0, 0.5}};
constexpr double kLinStiffness[3][3] = {{1.0, 0, -1.0}, {0, 0, 0}, {-1.0, 0, 1.0}};

// The exact unit-cube integrals of a tensor-product (Lagrange) node set:
// quadratic for the 27 positions, linear for the 8 corners.
struct LagrangeCube {
    bool quadratic;
    int n(const Point& x, int i) const { return static_cast<int>(std::lround(2.0 * x[i])); }
    double m(int a, int b) const { return quadratic ? kQuadMass[a][b] : kLinMass[a][b]; }
    double Ms(const Point& xa, const Point& xb) const {
        double v = 1.0;
        for (int i = 0; i < 3; ++i) v *= m(n(xa, i), n(xb, i));
        return v;
    }
    double Q(const Point& xa, int i, const Point& xb) const {
        double v = quadratic ? kQuadDerivative[n(xa, i)][n(xb, i)] : kLinDerivative[n(xa, i)][n(xb, i)];
        for (int q = 1; q < 3; ++q) v *= m(n(xa, (i + q) % 3), n(xb, (i + q) % 3));
        return v;
    }
    double H(const Point& xa, const Point& xb, const double (&k)[3]) const {
        double h = 0.0;
        for (int i = 0; i < 3; ++i) {
            double v = k[i] * (quadratic ? kQuadStiffness[n(xa, i)][n(xb, i)] : kLinStiffness[n(xa, i)][n(xb, i)]);
            for (int q = 1; q < 3; ++q) v *= m(n(xa, (i + q) % 3), n(xb, (i + q) % 3));
            h += v;
        }
        return h;
    }
};

// The entries (a, i; b, j) of M, C and KFluid, i and j the nodal DOFs, made
// of the element integrals Ms, Q and H with the porous medium's constants
// (n the porosity, S the storage coefficient):
//   u-p:   M  rho Ms on each solid direction, rho the mixture's density;
//          C  Q(b, j, a) from the solid DOFs into the pressure row, S Ms on
//             p-p;
//          KFluid  -alpha Q(a, i, b) from the pressure into the solid rows,
//             H on p-p;
//   u-p-U: M  (1 - n) rho_s Ms on the solid, n rho_f Ms on the fluid;
//          C  n^2 / k_d Ms between the same direction d of the two phases,
//             positive within a phase and negative across;
//          KFluid  -(alpha - n) Q between the solid and the pressure and
//             -n Q between the fluid and the pressure, both ways, -S Ms on
//             p-p.
template <class Brick>
std::array<double, 3> closedFormEntries(const PorousMediumConstants& c, const DTensor2& Ms, const DTensor3& Q,
                                        const DTensor2& H, int a, int i, int b, int j) {
    const double n = c.porosity, S = (c.alpha - n) / c.K_s + n / c.K_f;
    constexpr int pressure = p<Brick>(0);
    if constexpr (!Brick::fluidDisplacements) {
        const double rho = (1 - n) * c.rho_s + n * c.rho_f;
        const double m = i == j && i != pressure ? rho * Ms(a, b) : 0.0;
        const double damping = i == pressure ? (j == pressure ? S * Ms(a, b) : c.alpha * Q(b, j, a)) : 0.0;
        const double kf = j == pressure ? (i == pressure ? H(a, b) : -c.alpha * Q(a, i, b)) : 0.0;
        return {m, damping, kf};
    } else {
        // Phase (0 solid, 1 fluid, -1 pressure) and direction of a nodal DOF.
        constexpr int fluid0 = fluid<Brick>(0, 0);
        auto phase = [](int d) { return d == pressure ? -1 : d >= fluid0 ? 1 : 0; };
        auto direction = [](int d) { return d >= fluid0 ? d - fluid0 : d; };
        const int pi = phase(i), pj = phase(j);
        double m = 0.0, damping = 0.0, kf = 0.0;
        if (pi >= 0 && pj >= 0 && direction(i) == direction(j)) {
            if (pi == pj) m = (pi == 0 ? (1 - n) * c.rho_s : n * c.rho_f) * Ms(a, b);
            const double drag = n * n / c.k[direction(i)] * Ms(a, b);
            damping = pi == pj ? drag : -drag;
        }
        const double share[2] = {c.alpha - n, n};
        if (pi >= 0 && pj < 0) kf = -share[pi] * Q(a, direction(i), b);
        if (pi < 0 && pj >= 0) kf = -share[pj] * Q(b, direction(j), a);
        if (pi < 0 && pj < 0) kf = -S * Ms(a, b);
        return {m, damping, kf};
    }
}

template <class F>
std::unique_ptr<BrickSurfaceLoad> topFaceLoad(const std::vector<int>& tags, F pressure) {
    ID elements(1);
    elements(0) = 1;
    std::vector<double> p(tags.size());
    for (size_t k = 0; k < tags.size(); ++k) p[k] = pressure(k);
    if (tags.size() == 4)
        return std::make_unique<BrickSurfaceLoad>(1, elements, tags[0], tags[1], tags[2], tags[3], p[0], p[1], p[2],
                                                  p[3]);
    if (tags.size() == 8)
        return std::make_unique<BrickSurfaceLoad>(1, elements, tags[0], tags[1], tags[2], tags[3], tags[4], tags[5],
                                                  tags[6], tags[7], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    return std::make_unique<BrickSurfaceLoad>(1, elements, tags[0], tags[1], tags[2], tags[3], tags[4], tags[5],
                                              tags[6], tags[7], tags[8], p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                                              p[7], p[8]);
}

}  // namespace up_classes

template <class Brick>
class UpBrickClass : public testing::Test {};

class UpBrickClassNames {
public:
    template <class Brick>
    static std::string GetName(int) {
        return Brick::ClassTraits::name;
    }
};
TYPED_TEST_SUITE_P(UpBrickClass);

// The three integrals of the element and the matrices made of them.
TYPED_TEST_P(UpBrickClass, PorePressureIntegralsMeetTheirClosedForms) {
    using namespace up_classes;
    using Brick = TypeParam;
    const PorousMediumConstants c = soil();
    const int order = Brick::GaussPoints::order;
    for (Map map : {unitCube, parallelepiped}) {
        UpModel<Brick> model(map, c);
        Brick& brick = *model.brick;
        const int n = model.nodes();
        const DTensor2 Ms = brick.getMassTensorMs();
        const DTensor3 Q = brick.getStiffnessTensorQ();
        const DTensor2 H = brick.getStiffnessTensorH();
        // The volume from the Jacobian of the affine map.
        const Point o = map(0, 0, 0), er = map(1, 0, 0), es = map(0, 1, 0), et = map(0, 0, 1);
        const double A[3][3] = {{er[0] - o[0], es[0] - o[0], et[0] - o[0]},
                                {er[1] - o[1], es[1] - o[1], et[1] - o[1]},
                                {er[2] - o[2], es[2] - o[2], et[2] - o[2]}};
        const double V = 8.0 * (A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                                A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                                A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]));
        double total = 0.0, QX[3][3] = {}, HX[3][3] = {};
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                total += Ms(a, b);
                EXPECT_NEAR(Ms(a, b), Ms(b, a), 1e-15 * V);
                EXPECT_NEAR(H(a, b), H(b, a), 1e-15 * c.k[2] * V);
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        QX[i][j] += model.at(a)[j] * Q(a, i, b);
                        HX[i][j] += model.at(a)[i] * H(a, b) * model.at(b)[j];
                    }
            }
        EXPECT_NEAR(total, V, 1e-13 * V);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(QX[i][j], i == j ? V : 0.0, 1e-12 * V) << i << j;
                EXPECT_NEAR(HX[i][j], i == j ? c.k[i] * V : 0.0, 1e-12 * c.k[2] * V) << i << j;
            }
        for (int b = 0; b < n; ++b) {
            double rowH = 0.0;
            for (int a = 0; a < n; ++a) rowH += H(a, b);
            EXPECT_NEAR(rowH, 0.0, 1e-13 * c.k[2]);
            for (int i = 0; i < 3; ++i) {
                double column = 0.0;
                for (int a = 0; a < n; ++a) column += Q(a, i, b);
                EXPECT_NEAR(column, 0.0, 1e-13);
            }
        }

        if (map != unitCube) continue;
        // Entry by entry on the unit cube, where the rule is exact (its
        // integrands are of degree 2 per direction for the corners, 4 for the
        // quadratic sets).
        if (Brick::NEN == 20) {
            if (order >= 3) {
                // Corner 0 and the mid-side node 8 (on the edge along x).
                EXPECT_NEAR(Ms(0, 0), 7.0 / 270, 1e-14);
                EXPECT_NEAR(Ms(8, 8), 8.0 / 135, 1e-14);
                EXPECT_NEAR(Ms(0, 1), 11.0 / 540, 1e-14);
                EXPECT_NEAR(Ms(0, 8), -4.0 / 135, 1e-14);
                EXPECT_NEAR(H(0, 0), 49.0 / 270 * (c.k[0] + c.k[1] + c.k[2]), 1e-14 * c.k[2]);
                EXPECT_NEAR(H(8, 8), 16.0 / 27 * c.k[0] + 8.0 / 45 * (c.k[1] + c.k[2]), 1e-14 * c.k[2]);
            }
            if (order >= 2) {
                // int dN_K/dx_i = the face integral of N_K n_i: -A/12 at a
                // corner, A/3 at a mid-side node off direction i, 0 along it.
                for (int a = 0; a < 20; ++a)
                    for (int i = 0; i < 3; ++i) {
                        double sum = 0.0;
                        for (int b = 0; b < 20; ++b) sum += Q(a, i, b);
                        const double side = 2.0 * model.at(a)[i] - 1.0;
                        const bool corner = a < 8;
                        EXPECT_NEAR(sum, corner ? -side / 12.0 : side / 3.0, 1e-14) << a << ", " << i;
                    }
            }
        } else if (order >= (Brick::NEN == 8 ? 2 : 3)) {
            const LagrangeCube cube{Brick::NEN != 8};
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b) {
                    EXPECT_NEAR(Ms(a, b), cube.Ms(model.at(a), model.at(b)), 1e-14) << a << ", " << b;
                    EXPECT_NEAR(H(a, b), cube.H(model.at(a), model.at(b), c.k), 1e-14 * c.k[2]) << a << ", " << b;
                    for (int i = 0; i < 3; ++i)
                        EXPECT_NEAR(Q(a, i, b), cube.Q(model.at(a), i, model.at(b)), 1e-14) << a << i << b;
                }
        }

        // M, C and KFluid made of the three, block by block.
        const Matrix M = brick.getMass(), C = brick.getDamp(), KF = brick.getKFluid();
        constexpr int NDF = Brick::NDF;
        ASSERT_EQ(M.rowCount(), NDF * n);
        ASSERT_EQ(C.rowCount(), NDF * n);
        ASSERT_EQ(KF.rowCount(), NDF * n);
        double worst[3] = {}, scale[3] = {};
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                for (int i = 0; i < NDF; ++i)
                    for (int j = 0; j < NDF; ++j) {
                        const std::array<double, 3> expected = closedFormEntries<Brick>(c, Ms, Q, H, a, i, b, j);
                        const double found[3] = {M(NDF * a + i, NDF * b + j), C(NDF * a + i, NDF * b + j),
                                                 KF(NDF * a + i, NDF * b + j)};
                        for (int k = 0; k < 3; ++k) {
                            worst[k] = std::max(worst[k], std::fabs(found[k] - expected[k]));
                            scale[k] = std::max(scale[k], std::fabs(expected[k]));
                        }
                    }
        for (int k = 0; k < 3; ++k) EXPECT_LE(worst[k], 1e-12 * scale[k]) << "M, C, KFluid"[3 * k];
    }
}

// The solid block of the tangent is the displacement brick's stiffness of the
// same node set and rule: symmetric, with the rigid modes in its null space
// (the fluid, where the nodes carry it, moving with the solid). The other
// blocks are KFluid's: for u-p the u-p and p-p blocks, the p-u block zero;
// for u-p-U the couplings of both phases with the pressure, both ways, so
// that the whole tangent is symmetric.
TYPED_TEST_P(UpBrickClass, TangentIsTheDisplacementStiffnessBesideTheFluidBlocks) {
    using namespace up_classes;
    using Brick = TypeParam;
    using Plain = DisplacementTwin<Brick>;
    constexpr int NDF = Brick::NDF;
    UpModel<Brick> model(distorted);
    Domain plainDomain;
    ElasticIsotropic3DLT material(1, kE, kNu, kRho);
    std::array<int, Brick::NEN> tags{};
    for (int a = 0; a < Brick::NEN; ++a) {
        tags[a] = 201 + a;
        plainDomain.addNode(new Node(tags[a], 3, model.x[a][0], model.x[a][1], model.x[a][2]));
    }
    auto* plain = new Plain(1, tags, &material);
    plainDomain.addElement(plain);
    const Matrix Ku = plain->getTangentStiff();
    const Matrix K = model.brick->getTangentStiff();
    const Matrix KF = model.brick->getKFluid();
    const double scale = maxAbs(Ku);
    const int n = model.nodes();
    double worst = 0.0, asymmetry = 0.0;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int i = 0; i < NDF; ++i)
                for (int j = 0; j < NDF; ++j) {
                    const bool solid = i < 3 && j < 3;
                    const double expected = solid ? Ku(3 * a + i, 3 * b + j) : KF(NDF * a + i, NDF * b + j);
                    worst = std::max(worst, std::fabs(K(NDF * a + i, NDF * b + j) - expected));
                    if (solid || Brick::fluidDisplacements)
                        asymmetry = std::max(asymmetry, std::fabs(K(NDF * a + i, NDF * b + j) - K(NDF * b + j, NDF * a + i)));
                }
    EXPECT_LT(worst, 1e-12 * scale);
    EXPECT_LT(asymmetry, 1e-12 * scale);
    if constexpr (!Brick::fluidDisplacements) {
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                for (int j = 0; j < 3; ++j) {
                    EXPECT_EQ(K(p<Brick>(a), u<Brick>(b, j)), 0.0);
                }
    }
    for (int mode = 0; mode < 6; ++mode) {
        auto rigid = [&](const Point& x) { return rigidMode(mode, x); };
        const Vector motion = model.nodal(rigid, [](const Point&) { return 0.0; }, rigid);
        EXPECT_LT((K * motion).Norm(), 1e-9 * scale * motion.Norm()) << "mode " << mode;
    }
    EXPECT_FALSE(model.brick->hasSymmetricTangent());
}

// The force with inertia is the resisting force plus the mass times the
// nodes' accelerations (the mixture's inertia on the solid DOFs, or each
// phase's on its own) plus the damping matrix (the coupling transposed and
// the storage term, or the drag between the phases) times their velocities,
// with every DOF of a node moving, pressures included.
TYPED_TEST_P(UpBrickClass, ForceWithInertiaAddsMassTimesAccelerationAndDampingTimesVelocity) {
    using namespace up_classes;
    using Brick = TypeParam;
    constexpr int NDF = Brick::NDF;
    UpModel<Brick> model(distorted);
    const int n = model.nodes();
    model.impose([](const Point& x) { return Point{1e-4 * x[2], -1e-4 * x[0], 2e-4 * x[1]}; },
                 [](const Point& x) { return 1e3 * x[2]; },
                 [](const Point& x) { return Point{-2e-4 * x[1], 1e-4 * x[0] * x[2], 5e-5}; });
    Vector a(NDF * n), v(NDF * n);
    for (int j = 0; j < n; ++j) {
        Vector aj(NDF), vj(NDF);
        for (int k = 0; k < NDF; ++k) {
            aj(k) = std::sin(1.0 + j + 0.5 * k);
            vj(k) = std::cos(2.0 + 0.3 * j + k) * (k == p<Brick>(0) ? 1e3 : 1e-2);
            a(NDF * j + k) = aj(k);
            v(NDF * j + k) = vj(k);
        }
        Node* node = model.domain.getNode(101 + model.position[j]);
        node->setTrialAccel(aj);
        node->setTrialVel(vj);
    }
    ASSERT_EQ(model.brick->update(), 0);
    const Vector P = model.brick->getResistingForce();
    const Matrix M = model.brick->getMass(), C = model.brick->getDamp();
    const Vector expected = P + M * a + C * v;
    const Vector& withInertia = model.brick->getResistingForceIncInertia();
    ASSERT_EQ(withInertia.size(), expected.size());
    double scale = 0.0;
    for (int i = 0; i < expected.size(); ++i) scale = std::max(scale, std::fabs(expected(i)));
    for (int i = 0; i < expected.size(); ++i) EXPECT_NEAR(withInertia(i), expected(i), 1e-12 * scale) << i;
}

// Self-weight on an affine element. A u-p brick: the mixture's weight rho b V
// on the solid DOFs, and on the pressure DOFs the flow rho_f k b that the
// acceleration drives (zero sum; first moment rho_f k_i b_i V). A u-p-U
// brick: each phase's weight on its own DOFs, (1 - n) rho_s b V on the solid
// and n rho_f b V on the fluid, nothing on the pressure. A face pressure q on
// the top face of the unit cube (area 1) adds up, along its outward normal on
// the face's nodes only, to q on the displacement rows, whatever alpha - n:
// the whole traction on a u-p brick, whose rows balance the mixture, and on
// the skeleton of every u-p-U brick, the water of a drained face taking none
// (a share n q on its rows, which the 20- and 27-node u-p-U bricks once put
// there, kept a loaded column from settling at all); the variable-node
// bricks refuse it with a message.
TYPED_TEST_P(UpBrickClass, SelfWeightAndFacePressure) {
    using namespace up_classes;
    using Brick = TypeParam;
    constexpr bool upU = Brick::fluidDisplacements;
    const PorousMediumConstants c = soil();
    UpModel<Brick> model(unitCube, c);
    const int n = model.nodes();
    ID elements(1);
    elements(0) = 1;
    const double b[3] = {0.5, -1.0, -9.81};
    Vector acceleration(3);
    for (int i = 0; i < 3; ++i) acceleration(i) = b[i];
    ElementSelfWeight weight(1, elements, acceleration);
    ASSERT_EQ(model.brick->addLoad(&weight, 2.0), 0);
    const double rho = (1 - c.porosity) * c.rho_s + c.porosity * c.rho_f;
    Vector F = model.brick->getResistingForce();  // minus the load
    double solid[3] = {}, fluidWeight[3] = {}, flow = 0.0, moment[3] = {};
    for (int a = 0; a < n; ++a) {
        for (int i = 0; i < 3; ++i) {
            solid[i] -= F(u<Brick>(a, i));
            if constexpr (upU) fluidWeight[i] -= F(fluid<Brick>(a, i));
            moment[i] -= model.at(a)[i] * F(p<Brick>(a));
        }
        flow -= F(p<Brick>(a));
    }
    for (int i = 0; i < 3; ++i) {
        if constexpr (upU) {
            EXPECT_NEAR(solid[i], 2.0 * (1 - c.porosity) * c.rho_s * b[i], 1e-11 * rho * 10);
            EXPECT_NEAR(fluidWeight[i], 2.0 * c.porosity * c.rho_f * b[i], 1e-11 * rho * 10);
            EXPECT_EQ(moment[i], 0.0);
        } else {
            EXPECT_NEAR(solid[i], 2.0 * rho * b[i], 1e-11 * rho * 10);
            EXPECT_NEAR(moment[i], 2.0 * c.rho_f * c.k[i] * b[i], 1e-16);
        }
    }
    EXPECT_NEAR(flow, 0.0, 1e-16);

    model.brick->zeroLoad();
    std::vector<int> top, below;  // the nodes on the face z = 1, and the others
    for (int a = 0; a < Brick::NEN; ++a) (model.x[a][2] == 1.0 ? top : below).push_back(101 + a);
    const double q = 3.0e4;
    std::unique_ptr<BrickSurfaceLoad> face = topFaceLoad(top, [&](size_t) { return q; });
    if constexpr (!Brick::ClassTraits::surfaceLoads) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(model.brick->addLoad(face.get(), 1.0), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  elementStatementType(Brick::ClassTraits::name) + "::addLoad() - " + Brick::ClassTraits::name +
                      "1,load type 80000unknown\n");
        EXPECT_EQ(model.brick->getResistingForce().Norm(), 0.0);
    } else {
        ASSERT_EQ(model.brick->addLoad(face.get(), 1.0), 0);
        F = model.brick->getResistingForce();
        double total[3] = {}, totalFluid[3] = {};
        for (int a = 0; a < n; ++a) {
            const bool onFace = model.at(a)[2] == 1.0;
            for (int i = 0; i < 3; ++i) {
                total[i] -= F(u<Brick>(a, i));
                if constexpr (upU) totalFluid[i] -= F(fluid<Brick>(a, i));
                if (!onFace) {
                    EXPECT_EQ(F(u<Brick>(a, i)), 0.0);
                    if constexpr (upU) {
                        EXPECT_EQ(F(fluid<Brick>(a, i)), 0.0);
                    }
                }
            }
            EXPECT_EQ(F(p<Brick>(a)), 0.0);
        }
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(total[i], 0.0, 1e-10 * q);
        EXPECT_NEAR(total[2], q, 1e-10 * q);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(totalFluid[i], 0.0);

        // A face load of another size than this brick's faces (of four, eight
        // or nine nodes) is refused with a message and adds nothing: never
        // read shifted by a node.
        for (const size_t size : {4u, 8u, 9u}) {
            if (size == top.size()) continue;
            std::vector<int> other(top.begin(), top.begin() + std::min(size, top.size()));
            // (An eight-node brick has four nodes below its top face: a face of
            // nine takes one of them twice.)
            for (size_t k = 0; other.size() < size; ++k) other.push_back(below[k % below.size()]);
            std::unique_ptr<BrickSurfaceLoad> wrong = topFaceLoad(other, [&](size_t) { return q; });
            model.brick->zeroLoad();
            testing::internal::CaptureStderr();
            EXPECT_EQ(model.brick->addLoad(wrong.get(), 1.0), -1) << size;
            EXPECT_NE(testing::internal::GetCapturedStderr().find("the BrickSurfaceLoad gives"), std::string::npos);
            EXPECT_EQ(model.brick->getResistingForce().Norm(), 0.0);
        }
    }
}

// The exposed faces at a node carry their outward unit normal and the node's
// geometric share of the face, whatever alpha - n is (0.5, 0, -0.3): on the
// unit cube's face z = 1 a quarter at the eight-node corners; 1/12 and 1/3 of
// the face at the twenty-node corners and mid-sides; 1/36, 1/9 and 4/9 at
// the twenty-seven-node corners, mid-sides and centre (the face rule of two
// points on integrates them). A node whose share the one-point face rule
// makes zero reports no face at all, never a normal out of a zero length.
TYPED_TEST_P(UpBrickClass, ExposedFacesReportTheirGeometricShares) {
    using namespace up_classes;
    using Brick = TypeParam;
    if constexpr (Brick::ClassTraits::surfaceLoads) {
        for (const double alpha : {0.9, 0.4, 0.1}) {
            UpModel<Brick> model(unitCube, soil(alpha, 0.4));
            model.domain.formElementsSharedPerNode();
            for (int a = 0; a < Brick::NEN; ++a) {
                const Point& x = model.x[a];
                if (x[2] != 1.0) continue;
                const int halves = (x[0] == 0.5) + (x[1] == 0.5);
                const double share = Brick::NEN == 8 ? 0.25
                                     : Brick::NEN == 20 ? (halves == 0 ? 1.0 / 12 : 1.0 / 3)
                                                        : (halves == 0 ? 1.0 / 36 : halves == 1 ? 1.0 / 9 : 4.0 / 9);
                const std::vector<double> faces = model.brick->getExposedSurfaceNormalsAndArea(101 + a);
                ASSERT_EQ(faces.size() % 4, 0u);
                bool topFound = false;
                for (size_t f = 0; f < faces.size(); f += 4) {
                    const double length = std::hypot(faces[f], faces[f + 1], faces[f + 2]);
                    EXPECT_NEAR(length, 1.0, 1e-14) << "node " << a;
                    EXPECT_GT(faces[f + 3], 0.0);
                    EXPECT_LT(faces[f + 3], 1.0 + 1e-14);
                    if (faces[f + 2] > 0.5) {
                        topFound = true;
                        if (Brick::GaussPoints::order >= 2) {
                            EXPECT_NEAR(faces[f + 3], share, 1e-14) << "node " << a;
                        }
                    }
                }
                if (Brick::GaussPoints::order >= 2) {
                    EXPECT_TRUE(topFound) << "node " << a;
                    Vector up(3);
                    up(2) = 2.0;
                    EXPECT_NEAR(model.brick->getSurafceArea(101 + a, up), share, 1e-14) << "node " << a;
                }
            }
        }
    } else {
        UpModel<Brick> model(unitCube);
        model.domain.formElementsSharedPerNode();
        EXPECT_TRUE(model.brick->getExposedSurfaceNormalsAndArea(101).empty());
    }
}

// Two bricks of the class on different shapes, soils and nodal fields,
// formed in turn with one work: each gives what it gives alone, its kept
// fluid stiffness and pore-fluid damping its own.
TYPED_TEST_P(UpBrickClass, TwoBricksFormedInTurnGiveWhatEachGivesAlone) {
    using namespace up_classes;
    using Brick = TypeParam;
    UpModel<Brick> first(distorted);
    UpModel<Brick> second(parallelepiped, soil(0.8, 0.3));
    first.impose([](const Point& x) { return Point{1e-4 * x[2], -1e-4 * x[0], 2e-4 * x[1]}; },
                 [](const Point& x) { return 50.0 + 10.0 * x[0] - 5.0 * x[2]; },
                 [](const Point& x) { return Point{2e-4 * x[1], 0.0, -1e-4 * x[0]}; });
    second.impose([](const Point& x) { return Point{-3e-4 * x[1], 2e-4 * x[2], 1e-4 * x[0]}; },
                  [](const Point& x) { return -20.0 + 4.0 * x[1]; },
                  [](const Point& x) { return Point{0.0, 1e-4 * x[2], 3e-4 * x[0]}; });
    ASSERT_EQ(first.brick->update(), 0);
    ASSERT_EQ(second.brick->update(), 0);
    const auto [a, b] = formed_in_turn::expectFormedInTurnAsAlone(*first.brick, *second.brick);
    // The pore fluid's damping is each brick's own.
    EXPECT_GT(maxAbs(a.C), 0.0);
    EXPECT_FALSE(a.C == b.C);
}

// A brick that stored its tangent, formed its mass, damping and fluid
// stiffness and carries a load comes back from its restart record in its own
// class with the same matrices, constants, material tag and forces. The
// variable-node bricks hold a graded node set: the corners, the top face's
// edges and its centre.
TYPED_TEST_P(UpBrickClass, RestartRecordRebuildsTheElementInItsOwnClass) {
    using namespace up_classes;
    using Brick = TypeParam;
    Mask mask = allPositions<Brick>();
    if constexpr (Brick::VariableNodes) mask = Hex8to27Shape::cornerPositions | (0xFu << 8) | (Mask(1) << 25);
    auto uField = [](const Point& x) { return Point{1e-4 * x[2], 0.0, -2e-4 * x[0] * x[1]}; };
    auto pField = [](const Point& x) { return 1e3 * x[2] + 50.0 * x[0]; };
    auto fField = [](const Point& x) { return Point{-1e-4 * x[1], 3e-4 * x[2], 0.0}; };
    const PorousMediumConstants c = soil();
    Matrix K, M, C, KF;
    Vector P;
    std::unique_ptr<Element> back;
    std::array<Point, Brick::NEN> x{};
    {
        UpModel<Brick> source(distorted, c, mask);
        x = source.x;
        source.impose(uField, pField, fField);
        source.brick->setElasticMaterialStatus(0);
        source.brick->update();
        K = source.brick->getTangentStiff();
        M = source.brick->getMass();
        C = source.brick->getDamp();
        KF = source.brick->getKFluid();
        ID elements(1);
        elements(0) = 1;
        Vector g(3);
        g(2) = -9.81;
        ElementSelfWeight weight(1, elements, g);
        ASSERT_EQ(source.brick->addLoad(&weight, 1.0), 0);
        source.brick->commitState();
        P = source.brick->getResistingForce();
        back = restoredThroughFile(*source.brick, std::string("vesk_up_class_restart_") + Brick::ClassTraits::name);
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getClassTag(), Brick::classTag);
    EXPECT_EQ(back->getElementName(), Brick::ClassTraits::name);
    EXPECT_EQ(back->getMaterialTag(), 1);
    EXPECT_EQ(back->getElasticMaterialStatus(), 1);
    EXPECT_TRUE(back->getTangentStiff() == K);
    EXPECT_TRUE(back->getMass() == M);
    EXPECT_TRUE(back->getDamp() == C);
    auto* restored = dynamic_cast<Brick*>(back.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->getKFluid() == KF);
    const PorousMediumConstants& r = restored->formulationParameters();
    double saved[9], read[9];
    c.write(saved);
    r.write(read);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(read[i], saved[i]) << i;

    // On its nodes again (with the same trial state) it resists as before.
    Domain domain;
    for (int a = 0; a < Brick::NEN; ++a) {
        if (!((mask >> a) & 1u)) continue;
        domain.addNode(new Node(101 + a, Brick::NDF, x[a][0], x[a][1], x[a][2]));
        Vector d(Brick::NDF);
        const Point value = uField(x[a]), fluidValue = fField(x[a]);
        for (int k = 0; k < 3; ++k) d(Brick::dof(0, BrickField::Displacement, k)) = value[k];
        d(Brick::dof(0, BrickField::PorePressure, 0)) = pField(x[a]);
        if constexpr (Brick::fluidDisplacements)
            for (int k = 0; k < 3; ++k) d(Brick::dof(0, BrickField::FluidDisplacement, k)) = fluidValue[k];
        domain.getNode(101 + a)->setTrialDisp(d);
        domain.getNode(101 + a)->commitState();
    }
    Element* added = back.release();
    ASSERT_TRUE(domain.addElement(added));
    const Vector& again = added->getResistingForce();
    ASSERT_EQ(again.size(), P.size());
    for (int i = 0; i < P.size(); ++i) EXPECT_NEAR(again(i), P(i), 1e-9 * P.Norm()) << i;
}

// The record of a brick that stored its tangent, formed its mass, damping
// and fluid stiffness and carries a load, read into an empty brick of its
// class, writes the same bytes again; cut short after any item (one of a
// point's material included), it is refused by a brick of another shape,
// other constants and (for the variable-node bricks) other nodes, which
// keeps what it had.
TYPED_TEST_P(UpBrickClass, RestartRecordReadWholeWritesTheSameBytesAndCutShortChangesNothing) {
    using namespace up_classes;
    using Brick = TypeParam;
    Mask graded = allPositions<Brick>();
    if constexpr (Brick::VariableNodes) graded = Hex8to27Shape::cornerPositions | (0xFu << 8) | (Mask(1) << 25);
    UpModel<Brick> writer(distorted, soil(), graded), reader(parallelepiped, soil(0.8, 0.3));
    writer.impose([](const Point& x) { return Point{1e-4 * x[2], 0.0, -2e-4 * x[0] * x[1]}; },
                  [](const Point& x) { return 1e3 * x[2] + 50.0 * x[0]; });
    writer.brick->setElasticMaterialStatus(0);
    ASSERT_EQ(writer.brick->update(), 0);
    writer.brick->getTangentStiff();
    writer.brick->getMass();
    writer.brick->getDamp();
    writer.brick->getKFluid();
    expectLoadedBrickRecordHolds(*writer.brick, *reader.brick, Brick::ClassTraits::name);
}

// What the result writer reads: 18 values and 12 energy values per Gauss
// point, 12 element energies, one row of coordinates per point.
TYPED_TEST_P(UpBrickClass, OutputsHaveTheSizesTheResultWriterReads) {
    using namespace up_classes;
    using Brick = TypeParam;
    UpModel<Brick> model(distorted);
    EXPECT_EQ(model.brick->getGaussOutput().size(), 18u * Brick::NGP);
    EXPECT_EQ(model.brick->getEnergyDensityGPOutput().size(), 12u * Brick::NGP);
    EXPECT_EQ(model.brick->getEnergyDensityElementOutput().size(), 12u);
    EXPECT_EQ(model.brick->getEnergyElementOutput().size(), 12u);
    EXPECT_EQ(model.brick->getGaussCoordinates().rowCount(), Brick::NGP);
}

// The energies of a step from rest on the parallelepiped (det J the same at
// every point, so that every rule gives its volume V = 8 |det A|): a
// uniform strain eps of the solid, with no pressure, stores the density
// 1/2 eps : D : eps at every point and that times V in the element; uniform
// velocities vs of the solid and vf of the fluid give the kinetic energy
// 1/2 rho |vs|^2 V of the mixture (u-p), or 1/2 ((1 - n) rho_s |vs|^2 +
// n rho_f |vf|^2) V (u-p-U). The damping work of the step is that of the
// drag between the phases on a u-p-U brick, the displacement increments u(x)
// against the drag on the mean of the step's start velocities (at rest) and
// its end velocities, n^2 / k_i (vs_i - vf_i) / 2, over the volume:
// V n^2 / k_i (vs_i - vf_i) u_i / 2 at the centre (u linear); a u-p brick,
// whose flow dissipates through its stiffness, does not know it (NaN).
TYPED_TEST_P(UpBrickClass, EnergiesOfAStepMeetTheirClosedForms) {
    using namespace up_classes;
    using Brick = TypeParam;
    constexpr int NDF = Brick::NDF;
    constexpr bool upU = Brick::fluidDisplacements;
    const PorousMediumConstants c = soil();
    UpModel<Brick> model(parallelepiped, c);
    const double A[3][3] = {{2.0, 0.3, 0.2}, {0.1, 1.5, -0.3}, {0.2, 0.25, 1.2}};
    const double det = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                       A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                       A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    const double V = 8.0 * std::fabs(det);
    const double eps[3][3] = {{1e-4, 2e-5, 0.0}, {2e-5, -5e-5, 1e-5}, {0.0, 1e-5, 3e-5}};
    auto strained = [&](const Point& x) {
        Point u{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) u[i] += eps[i][j] * x[j];
        return u;
    };
    model.impose(strained, [](const Point&) { return 0.0; });
    const double vs[3] = {0.3, -0.2, 0.1}, vf[3] = {-0.1, 0.4, 0.25};
    for (int j = 0; j < model.nodes(); ++j) {
        Vector v(NDF);
        for (int k = 0; k < 3; ++k) {
            v(Brick::dof(0, BrickField::Displacement, k)) = vs[k];
            if constexpr (upU) v(Brick::dof(0, BrickField::FluidDisplacement, k)) = vf[k];
        }
        model.domain.getNode(101 + model.position[j])->setTrialVel(v);
    }
    // The damping matrix, as a transient run forms it before its steps.
    model.brick->getDamp();
    ASSERT_EQ(model.brick->update(), 0);
    ASSERT_EQ(model.brick->commitState(), 0);
    // Hooke's law of the material: lambda tr(eps) I + 2 mu eps.
    const double mu = kE / (2.0 * (1.0 + kNu)), lambda = kE * kNu / ((1.0 + kNu) * (1.0 - 2.0 * kNu));
    const double trace = eps[0][0] + eps[1][1] + eps[2][2];
    double strain = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) strain += 0.5 * ((i == j ? lambda * trace : 0.0) + 2.0 * mu * eps[i][j]) * eps[i][j];
    double s2 = 0.0, f2 = 0.0;
    for (int k = 0; k < 3; ++k) s2 += vs[k] * vs[k], f2 += vf[k] * vf[k];
    const double kinetic = upU ? 0.5 * ((1.0 - c.porosity) * c.rho_s * s2 + c.porosity * c.rho_f * f2)
                               : 0.5 * c.density() * s2;
    const std::vector<float> gp = model.brick->getEnergyDensityGPOutput();
    for (int g = 0; g < Brick::NGP; ++g) {
        EXPECT_NEAR(gp[12 * g + 1], kinetic, 1e-5 * kinetic) << g;
        EXPECT_NEAR(gp[12 * g + 3], strain, 1e-5 * strain) << g;
    }
    const std::vector<float>& element = model.brick->getEnergyElementOutput();
    EXPECT_NEAR(element[1], kinetic * V, 1e-5 * kinetic * V);
    EXPECT_NEAR(element[3], strain * V, 1e-5 * strain * V);
    if constexpr (upU) {
        const Point centre = strained(parallelepiped(0.0, 0.0, 0.0));
        double drag = 0.0;
        for (int i = 0; i < 3; ++i) drag += V * c.porosity * c.porosity / c.k[i] * 0.5 * (vs[i] - vf[i]) * centre[i];
        EXPECT_NEAR(element[8], drag, 1e-5 * std::fabs(drag));
        EXPECT_NEAR(element[9], drag, 1e-5 * std::fabs(drag));
    } else {
        EXPECT_TRUE(std::isnan(element[8]));
        EXPECT_TRUE(std::isnan(element[9]));
    }
}

// The model check on a brick that the statements refuse (programs make it):
// the brick mirrored through x = 0, its node order left-handed, has a
// negative det J at every Gauss point and reports each point in a line of
// its own, naming the element; the brick as given reports nothing. The check
// answers 0 either way.
TYPED_TEST_P(UpBrickClass, MeshCheckReportsEveryPointOfAMirroredBrick) {
    using namespace up_classes;
    using Brick = TypeParam;
    const Map mirrored = [](double r, double s, double t) -> Point {
        const Point x = distorted(r, s, t);
        return {-x[0], x[1], x[2]};
    };
    for (const auto& [map, lines] : {std::pair{Map(distorted), 0}, std::pair{mirrored, Brick::NGP}}) {
        UpModel<Brick> model(map);
        std::ostringstream check;
        EXPECT_EQ(model.brick->CheckMesh(check), 0);
        std::string expected;
        for (int g = 0; g < lines; ++g) expected += "ERROR!!! Element number (1): has negative Jacobian determinant!\n";
        EXPECT_EQ(check.str(), expected);
    }
}

// A material that refuses its strain increment at Gauss points 2 and 5 (the
// one point of the order-one rule): the eight-node u-p-U bricks report each
// refusing point and still hand every other point its increment; every
// other u-p and u-p-U brick reports the first refusing point with its place
// and stops there, the points after it not called and keeping the stress of
// the update before. Here a first update strains the unit cube by
// u_x = e x everywhere (sigma_xx = (lambda + 2 mu) e), the second by 3 e x.
TYPED_TEST_P(UpBrickClass, RefusingGaussPointStopsTheUpdateButOnTheEightNodeUpUBricks) {
    using namespace up_classes;
    using Brick = TypeParam;
    const bool goesOn = Brick::NEN == 8 && Brick::fluidDisplacements;
    RefusalLog log;
    RefusingAtPoints prototype(&log, -1, kE, kNu);
    Domain domain;
    std::array<int, Brick::NEN> tags{};
    for (int a = 0; a < Brick::NEN; ++a) {
        tags[a] = 101 + a;
        const auto& n = Brick::NodeSet::natural[a];
        const Point x = unitCube(n[0], n[1], n[2]);
        domain.addNode(new Node(tags[a], Brick::NDF, x[0], x[1], x[2]));
    }
    auto* brick = new Brick(1, tags, &prototype, soil());
    domain.addElement(brick);
    ASSERT_EQ(log.copies, Brick::NGP);
    const double e = 1e-4;
    const double lambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    auto strainAll = [&](double factor) {
        for (int a = 0; a < Brick::NEN; ++a) {
            Vector d(Brick::NDF);
            d(0) = factor * e * domain.getNode(101 + a)->getCrds()(0);
            domain.getNode(101 + a)->setTrialDisp(d);
        }
    };
    auto stressXX = [&](int g) {
        std::unique_ptr<Vector> stress(brick->getStress());
        return (*stress)(6 * g);
    };
    strainAll(1.0);
    ASSERT_EQ(brick->update(), 0);
    for (int g = 0; g < Brick::NGP; ++g) EXPECT_NEAR(stressXX(g), (lambda + 2 * mu) * e, 1e-6) << "point " << g;

    const std::vector<int> refusing = Brick::NGP == 1 ? std::vector<int>{0} : std::vector<int>{2, 5};
    log.refusing.insert(refusing.begin(), refusing.end());
    strainAll(3.0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(brick->update(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    const int first = refusing.front();
    std::string expected;
    for (int g : refusing) {
        if (!goesOn && g != first) break;
        std::ostringstream line;
        line << elementStatementType(Brick::ClassTraits::name) << " element 1: the update failed at Gauss Point # " << g
             << " located @ ( "
             << (1 + Brick::GaussPoints::coordinate(g, 0)) / 2 << "," << (1 + Brick::GaussPoints::coordinate(g, 1)) / 2
             << "," << (1 + Brick::GaussPoints::coordinate(g, 2)) / 2 << ")\n";
        expected += line.str();
    }
    EXPECT_EQ(err, expected);
    for (int g = 0; g < Brick::NGP; ++g) {
        const bool reached = goesOn || g <= first;
        EXPECT_EQ(log.calls[g], reached ? 2 : 1) << "point " << g;
        if (log.refusing.count(g) != 0) continue;
        EXPECT_NEAR(stressXX(g), (lambda + 2 * mu) * e * (reached ? 3.0 : 1.0), 1e-6) << "point " << g;
    }
}

REGISTER_TYPED_TEST_SUITE_P(UpBrickClass, PorePressureIntegralsMeetTheirClosedForms,
                            TangentIsTheDisplacementStiffnessBesideTheFluidBlocks,
                            ForceWithInertiaAddsMassTimesAccelerationAndDampingTimesVelocity, SelfWeightAndFacePressure,
                            ExposedFacesReportTheirGeometricShares, RestartRecordRebuildsTheElementInItsOwnClass,
                            RestartRecordReadWholeWritesTheSameBytesAndCutShortChangesNothing,
                            TwoBricksFormedInTurnGiveWhatEachGivesAlone, OutputsHaveTheSizesTheResultWriterReads,
                            EnergiesOfAStepMeetTheirClosedForms, MeshCheckReportsEveryPointOfAMirroredBrick,
                            RefusingGaussPointStopsTheUpdateButOnTheEightNodeUpUBricks);

#endif
