#ifndef VESK_TESTS_ELEMENTS_POROUSBRICKMODEL_H
#define VESK_TESTS_ELEMENTS_POROUSBRICKMODEL_H

// What the tests of the saturated-soil bricks share (the u-p-U tests use it): three
// geometries of an eight-node brick, a soil's nine constants, one brick in a
// domain of its own on nodes of its DOF count, and the one-dimensional
// integrals of the unit cube.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace porous_brick {

using Point = std::array<double, 3>;
using Map = Point (*)(double r, double s, double t);

inline Point naturalCube(double r, double s, double t) { return {r, s, t}; }
inline Point unitCube(double r, double s, double t) { return {(1 + r) / 2, (1 + s) / 2, (1 + t) / 2}; }
// A sheared square frustum: det J varies over the brick.
inline Point frustum(double r, double s, double t) {
    const double half = 1.5 - 0.5 * t;
    return {r * half + 0.3 * t + 5.0, s * half - 0.2 * t - 1.0, t + 2.0};
}
inline Point zeroField(const Point&) { return {0, 0, 0}; }

inline constexpr double kE = 2.0e7, kNu = 0.25, kRho = 1800.0;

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

// One brick of class Brick on nodes of its DOF count (tags 101 up) in a
// domain of its own, on the elastic material or the skeleton given.
template <class Brick>
struct PorousModel {
    explicit PorousModel(Map map, const PorousMediumConstants& c = soil(), NDMaterialLT* skeleton = nullptr)
        : material(1, kE, kNu, kRho), constants(c) {
        std::array<int, 8> tags{};
        for (int a = 0; a < 8; ++a) {
            tags[a] = 101 + a;
            const auto& n = Hex8Shape::natural[a];
            x[a] = map(n[0], n[1], n[2]);
            domain.addNode(new Node(tags[a], Brick::NDF, x[a][0], x[a][1], x[a][2]));
        }
        brick = new Brick(1, tags, skeleton ? skeleton : &material, c);
        domain.addElement(brick);
    }

    // The nodes' trial values of one kind (displacements, velocities or
    // accelerations) from fields of their positions: solid u(x), pressure
    // p(x) and, where the nodes carry it, fluid U(x).
    template <class Solid, class Pressure, class Fluid>
    void impose(int (Node::*set)(const Vector&), Solid solid, Pressure pressure, Fluid fluid) {
        constexpr int p = Brick::dof(0, BrickField::PorePressure, 0);
        for (int a = 0; a < 8; ++a) {
            Vector d(Brick::NDF);
            const Point us = solid(x[a]);
            for (int k = 0; k < 3; ++k) d(k) = us[k];
            d(p) = pressure(x[a]);
            if constexpr (Brick::fluidDisplacements) {
                const Point uf = fluid(x[a]);
                for (int k = 0; k < 3; ++k) d(Brick::dof(0, BrickField::FluidDisplacement, k)) = uf[k];
            }
            (domain.getNode(101 + a)->*set)(d);
        }
    }
    // Trial displacements u(x) and pressures p(x), the fluid at rest.
    template <class Solid, class Pressure>
    void impose(Solid solid, Pressure pressure) {
        impose(&Node::setTrialDisp, solid, pressure, zeroField);
    }

    Domain domain;
    ElasticIsotropic3DLT material;
    PorousMediumConstants constants;
    std::array<Point, 8> x{};
    Brick* brick = nullptr;
};

// The sign of local node a's natural coordinate i.
inline int sigma(int a, int i) { return static_cast<int>(Hex8Shape::natural[a][i]); }

// The one-dimensional integrals over [0, 1] of the unit cube.
inline double m1(int a, int b, int i) { return sigma(a, i) == sigma(b, i) ? 1.0 / 3.0 : 1.0 / 6.0; }
inline double s1(int a, int b, int i) { return sigma(a, i) == sigma(b, i) ? 1.0 : -1.0; }
// int N_a N_b dV and int dN_a/dx_i N_b dV over the unit cube.
inline double cubeMs(int a, int b) { return m1(a, b, 0) * m1(a, b, 1) * m1(a, b, 2); }
inline double cubeQ(int a, int i, int b) { return sigma(a, i) / 2.0 * m1(a, b, (i + 1) % 3) * m1(a, b, (i + 2) % 3); }

// The displacement brick of the same Gauss rule.
template <class Brick>
using DisplacementTwin =
    std::tuple_element_t<Brick::GaussPoints::order - 1,
                         std::tuple<EightNodeBrickOrderOne, EightNodeBrickOrderTwo, EightNodeBrickOrderThree,
                                    EightNodeBrickOrderFour, EightNodeBrickOrderFive, EightNodeBrickOrderSix>>;

inline double maxAbs(const Matrix& A) {
    double m = 0.0;
    for (int i = 0; i < A.rowCount(); ++i)
        for (int j = 0; j < A.columnCount(); ++j) m = std::max(m, std::fabs(A(i, j)));
    return m;
}

}  // namespace porous_brick

#endif
