// Shells form into storage the caller owns: two shells of one class with
// different geometry and state, formed in turn with one work, each give what
// they give formed alone; their masses are each one's own (rho t A in every
// translation), a linear shell's force is its own tangent times its own
// displacements, and forming again allocates nothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#define VESK_COUNTING_NEW_COUNTERS_ONLY
#include "../domain/CountingNew.h"
#include "DampingQuotient.h"
#include "FormedInTurn.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/FourNodeQuad.h"
#include "elements/shells/NewShellMITC4.h"
#include "elements/shells/ShellMITC4.h"
#include "elements/shells/ShellNLDKGQ.h"
#include "elements/shells/ThreeNodeAndesShell.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/sections/ElasticMembranePlateSection.h"

namespace {

using Point = std::array<double, 3>;

enum class Kind { andes3, andes4, quad, mitc4, newMitc4, nldkgq };

struct Case {
    Kind kind;
    const char* name;
    bool linear;  // force = tangent x displacements
};

const Case cases[] = {
    {Kind::andes3, "ThreeNodeAndesShell", true}, {Kind::andes4, "FourNodeAndesShell", true},
    {Kind::quad, "FourNodeQuad", true},          {Kind::mitc4, "ShellMITC4", true},
    {Kind::newMitc4, "NewShellMITC4", true},     {Kind::nldkgq, "ShellNLDKGQ", false},
};

// Materials: steel-like constants, a thickness of 0.2 (ANDES, quad) or 0.01
// (section shells); strengths of the plane material far beyond any stress.
constexpr double E = 2.0e11, nu = 0.25, rho = 7850.0;
constexpr double andesThickness = 0.2, quadThickness = 0.05, sectionThickness = 0.01;

double thicknessOf(Kind k) {
    return k == Kind::andes3 || k == Kind::andes4 ? andesThickness
           : k == Kind::quad                      ? quadThickness
                                                  : sectionThickness;
}

// One shell of the kind on the given corners (3 or 4), in a domain of its
// own, with trial displacements, velocities and accelerations of the nodes
// that scale with `amount`, and Rayleigh damping.
struct OneShell {
    Domain domain;
    ElasticIsotropic3DLT solid{1, E, nu, rho};
    PlasticDamageConcretePlaneStress plane{2, E, nu, 1e30, 1e30, 0.4, 0.5, 2.0, 0.75};
    ElasticMembranePlateSection section{3, E, nu, sectionThickness, rho};
    Element* element = nullptr;
    int dofs;

    OneShell(Kind kind, const std::vector<Point>& corners, double amount) : dofs(kind == Kind::quad ? 3 : 6) {
        for (size_t i = 0; i < corners.size(); ++i)
            domain.addNode(new Node(static_cast<int>(i + 1), dofs, corners[i][0], corners[i][1], corners[i][2]));
        int attached = -1;
        switch (kind) {
            case Kind::andes3: {
                auto* e = new ThreeNodeAndesShell(1, 1, 2, 3, andesThickness, &solid);
                attached = e->attachNodes(&domain);
                element = e;
                break;
            }
            case Kind::andes4: {
                auto* e = new FourNodeAndesShell(1, 1, 2, 3, 4, andesThickness, &solid);
                attached = e->attachNodes(&domain);
                element = e;
                break;
            }
            case Kind::quad: {
                auto* e = new FourNodeQuad(1, 1, 2, 3, 4, plane, "PlaneStress2D", quadThickness, 0.0, rho, 0.0, 0.0);
                attached = e->attachNodes(&domain);
                element = e;
                break;
            }
            case Kind::mitc4:
            case Kind::newMitc4:
            case Kind::nldkgq: {
                FourNodeShellFrame* e = nullptr;
                if (kind == Kind::mitc4) e = new ShellMITC4(1, 1, 2, 3, 4, section);
                if (kind == Kind::newMitc4) e = new NewShellMITC4(1, 1, 2, 3, 4, section);
                if (kind == Kind::nldkgq) e = new ShellNLDKGQ(1, 1, 2, 3, 4, section);
                attached = e->attachNodes(&domain);
                element = e;
                break;
            }
        }
        EXPECT_EQ(attached, 0);
        domain.addElement(element);
        EXPECT_EQ(element->setDampingFactors(0.3, 2e-4, 0.0, 0.0, "Initial_Stiffness", "Rayleigh"), 0);
        // Small displacements, so that the nonlinear shell stays near its
        // linear behaviour; rotations where the nodes have them.
        for (size_t i = 0; i < corners.size(); ++i) {
            Vector u(dofs), v(dofs), a(dofs);
            for (int d = 0; d < dofs; ++d) {
                const double wave = std::sin(1.0 + 0.7 * static_cast<double>(i) + 1.3 * d);
                u(d) = amount * 1e-5 * wave;
                v(d) = amount * 1e-2 * std::cos(0.4 * static_cast<double>(i) + d);
                a(d) = amount * 0.5 * wave * wave;
            }
            Node& n = *domain.getNode(static_cast<int>(i + 1));
            n.setTrialDisp(u);
            n.setTrialVel(v);
            n.setTrialAccel(a);
        }
        // The quadrilateral's materials take their strains in update.
        EXPECT_EQ(element->update(), 0);
    }
};

double area(const std::vector<Point>& p) {
    // Half the norm of the cross product of the diagonals (a triangle: of two sides).
    const Point d1 = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const Point d2 = p.size() == 3 ? Point{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]}
                                   : Point{p[3][0] - p[1][0], p[3][1] - p[1][1], p[3][2] - p[1][2]};
    const Point c = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
    return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

// Geometry of the two shells of a test: a flat one and a larger inclined one
// (the quadrilateral stays in a plane of constant z, as it must).
std::vector<Point> first(Kind k) {
    if (k == Kind::andes3) return {{0, 0, 0}, {2, 0, 0}, {0.3, 1.5, 0}};
    return {{0, 0, 0}, {2.0, 0.2, 0}, {2.3, 1.7, 0}, {-0.1, 1.5, 0}};
}
std::vector<Point> second(Kind k) {
    if (k == Kind::andes3) return {{0, 0, 0}, {3, 0, 1}, {0.5, 2.5, 0.4}};
    if (k == Kind::quad) return {{1, 1, 2}, {4, 1, 2}, {4, 3.5, 2}, {1, 3, 2}};
    return {{0, 0, 0}, {3.0, 0.0, 1.5}, {3.0, 2.5, 2.0}, {0.0, 2.5, 0.5}};
}

// The translational mass the matrix M gives a unit rigid translation along
// d: the sum of its entries on the DOFs of that translation.
double massAlong(const Matrix& M, int dofs, int d) {
    double sum = 0.0;
    for (int i = d; i < M.rowCount(); i += dofs)
        for (int j = d; j < M.columnCount(); j += dofs) sum += M(i, j);
    return sum;
}

double largest(const Matrix& m) {
    double x = 0.0;
    for (int i = 0; i < m.rowCount(); ++i)
        for (int j = 0; j < m.columnCount(); ++j) x = std::max(x, std::fabs(m(i, j)));
    return x;
}

TEST(ShellForming, TwoShellsOfAClassFormedInTurnGiveWhatEachGivesAlone) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Point> pa = first(c.kind), pb = second(c.kind);
        OneShell a(c.kind, pa, 1.0), b(c.kind, pb, -2.0);
        const auto [fa, fb] = formed_in_turn::expectFormedInTurnAsAlone(*a.element, *b.element);
        // The Gauss-point coordinates each answers stay its own while the
        // other answers (the quadrilateral's are in its plane, the others'
        // the zeros of their classes).
        const Matrix& xa = a.element->getGaussCoordinates();
        const Matrix alone = xa;
        const Matrix& xb = b.element->getGaussCoordinates();
        EXPECT_TRUE(xa == alone) << "Gauss coordinates";
        if (c.kind == Kind::quad) {
            EXPECT_FALSE(xa == xb) << "the two quadrilaterals must differ";
        }

        // Each one's own mass: rho t A on every translation (the quadrilateral
        // on its two in-plane axes only).
        const double t = thicknessOf(c.kind);
        const int translations = c.kind == Kind::quad ? 2 : 3;
        for (const auto& [formed, points, dofs] :
             {std::tuple{&fa, &pa, a.dofs}, std::tuple{&fb, &pb, b.dofs}}) {
            const double total = rho * t * area(*points);
            for (int d = 0; d < translations; ++d)
                EXPECT_NEAR(massAlong(formed->M, dofs, d), total, 1e-10 * total) << "direction " << d;
        }

        // A linear shell: the force is the tangent times its own
        // displacements (no loads on it).
        if (!c.linear) continue;
        for (const auto& [formed, shell] : {std::pair{&fa, &a}, std::pair{&fb, &b}}) {
            const int n = shell->element->getNumDOF();
            Vector u(n);
            Node** nodes = shell->element->getNodePtrs();
            for (int i = 0; i < shell->element->getNumExternalNodes(); ++i)
                for (int d = 0; d < shell->dofs; ++d) u(shell->dofs * i + d) = nodes[i]->getTrialDisp()(d);
            Vector Ku(n);
            Ku.addMatrixVector(0.0, formed->K, u, 1.0);
            double scale = 0.0;
            for (int i = 0; i < n; ++i) scale = std::max(scale, std::fabs(Ku(i)));
            ASSERT_GT(scale, 0.0);
            for (int i = 0; i < n; ++i) EXPECT_NEAR(formed->F(i), Ku(i), 1e-9 * scale) << "row " << i;
        }
        EXPECT_GT(largest(fa.C), 0.0);
    }
}

// The damping matrix of every shell class, under Rayleigh factors on its
// initial stiffness, is the derivative of its force with inertia in the
// velocities, flat and inclined.
TEST(ShellForming, DampingIsTheDerivativeOfTheForceInTheVelocities) {
    for (const Case& c : cases) {
        for (bool inclined : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inclined ? ", inclined" : ", flat"));
            OneShell shell(c.kind, inclined ? second(c.kind) : first(c.kind), 1.0);
            damping_quotient::expectDampingIsTheVelocityDerivative(*shell.element);
        }
    }
}

TEST(ShellForming, FormingAgainAllocatesNothing) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneShell a(c.kind, first(c.kind), 1.0), b(c.kind, second(c.kind), -2.0);
        ElementWork work;
        const int n = a.element->getNumDOF();
        Matrix K(n, n), K0(n, n), M(n, n), C(n, n);
        Vector F(n), FI(n);
        auto formBoth = [&] {
            for (Element* e : {a.element, b.element}) {
                EXPECT_EQ(e->formTangent(K, work), 0);
                EXPECT_EQ(e->formInitialTangent(K0, work), 0);
                EXPECT_EQ(e->formMass(M, work), 0);
                EXPECT_EQ(e->formDamping(C, work), 0);
                EXPECT_EQ(e->formResistingForce(F, work), 0);
                EXPECT_EQ(e->formResistingForceIncInertia(FI, work), 0);
            }
        };
        formBoth();
        EXPECT_EQ(counting_new::allocationsOf(formBoth), 0);
    }
}

}  // namespace
