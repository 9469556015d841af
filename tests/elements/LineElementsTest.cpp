// The two-node line elements on their own nodes: what every one of them owes
// (no force from a rigid translation, symmetric matrices), the worked
// examples checked by hand, and the faults each element class guards.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "DampingQuotient.h"
#include "FormedInTurn.h"
#include "LineClasses.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/beams/AxialLink.h"
#include "elements/beams/ShearBeam.h"
#include "elements/beams/Truss.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/uniaxial/ElasticMaterial.h"

namespace {

// Two nodes (tags 1 and 2) and one element between them, in a domain of
// their own.
struct LineModel {
    Domain domain;
    TwoNodeElement* element = nullptr;

    LineModel(const double x1[3], const double x2[3], int dofs1, int dofs2) {
        domain.addNode(new Node(1, dofs1, x1[0], x1[1], x1[2]));
        domain.addNode(new Node(2, dofs2, x2[0], x2[1], x2[2]));
    }
    // Attaches and adds the element; the result of attachNodes.
    int add(TwoNodeElement* e) {
        element = e;
        const int result = e->attachNodes(&domain);
        if (result == 0) domain.addElement(e);
        return result;
    }
    Node& node(int tag) { return *domain.getNode(tag); }
    // Sets a node's trial displacement, velocity and acceleration (first entries).
    void state(int tag, const Vector& u, const Vector& v, const Vector& a) {
        const int n = node(tag).getNumberDOF();
        Vector U(n), V(n), A(n);
        for (int i = 0; i < u.size(); ++i) U(i) = u(i), V(i) = v(i), A(i) = a(i);
        node(tag).setTrialDisp(U);
        node(tag).setTrialVel(V);
        node(tag).setTrialAccel(A);
    }
};

ElasticMaterial steel(1, 2.0e11, 0.0);
ElasticIsotropic3DLT soil(2, 6.0e7, 0.25, 1800.0);

struct Kind {
    const char* name;
    double x2[3];
    std::function<TwoNodeElement*()> make;
};

// One element of each class on nodes (0, 0, 0) and x2 (a general direction
// for the links and the truss, straight up for the column).
const Kind kinds[] = {
    {"truss", {1.0, 2.0, -2.0},
     [] { return new Truss(1, 1, 2, steel, 0.01, 7850.0); }},
    {"dashpot", {1.0, 2.0, -2.0},
     [] {
         const double c[2] = {1.0e6, 3.0e4};
         return new Dashpot_KelvinVoigt(1, 1, 2, c);
     }},
    {"inerter", {1.0, 2.0, -2.0},
     [] {
         const double c[1] = {250.0};
         return new Inerter(1, 1, 2, c);
     }},
    {"shear column", {0.0, 0.0, 2.0},
     [] { return new ShearBeam(1, 1, 2, 1.5, &soil); }},
};

const double origin[3] = {0.0, 0.0, 0.0};

}  // namespace

TEST(LineElements, RigidTranslationGivesNoForceAndTheMatricesAreSymmetric) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        LineModel m(origin, kind.x2, 3, 3);
        ASSERT_EQ(m.add(kind.make()), 0);
        const Vector u = vec({0.3, -0.2, 0.7}), v = vec({1.0, 2.0, 3.0}), a = vec({-4.0, 5.0, 0.5});
        m.state(1, u, v, a);
        m.state(2, u, v, a);
        ASSERT_EQ(m.element->update(), 0);
        const Vector& P = m.element->getResistingForce();
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(P(i), 0.0, 1e-6) << i;
        // With inertia the translation's acceleration acts on the element's
        // own mass only: M a, and M has no entries for the links.
        const Vector withInertia = m.element->getResistingForceIncInertia();
        const Matrix M = m.element->getMass();
        for (int i = 0; i < 6; ++i) {
            double Ma = 0.0;
            for (int j = 0; j < 6; ++j) Ma += M(i, j) * a(j % 3);
            EXPECT_NEAR(withInertia(i), Ma, 1e-6 * (1.0 + std::fabs(Ma))) << i;
        }
        for (const Matrix* K : {&m.element->getTangentStiff(), &m.element->getMass(), &m.element->getDamp()}) {
            const Matrix copy = *K;
            double largest = 0.0;
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j) largest = std::max(largest, std::fabs(copy(i, j)));
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j) EXPECT_NEAR(copy(i, j), copy(j, i), 1e-12 * largest) << i << "," << j;
        }
        // The stiffness has the rigid translation in its null space.
        const Matrix K = m.element->getTangentStiff();
        for (int i = 0; i < 6; ++i) {
            double Ku = 0.0;
            for (int j = 0; j < 6; ++j) Ku += K(i, j) * u(j % 3);
            EXPECT_NEAR(Ku, 0.0, 1e-9 * std::fabs(K(0, 0)) + 1e-9) << i;
        }
    }
}

// Two elements of each line class, of other constants, lengths, directions
// and states, formed in turn with one work give what each gives alone, and
// their getters answer the same: neither finds the other's results in
// storage it answers in.
TEST(LineElements, TwoElementsOfAClassFormedInTurnGiveWhatEachGivesAlone) {
    for (const line_classes::LineCase& c : line_classes::kLines) {
        SCOPED_TRACE(c.name);
        line_classes::LineModel a(c, 0), b(c, 1);
        ASSERT_TRUE(a.added);
        ASSERT_TRUE(b.added);
        const double state[2][3][3] = {{{1e-3, -2e-3, 3e-3}, {0.1, 0.2, -0.3}, {1.0, -2.0, 0.5}},
                                       {{-4e-3, 1e-3, 2e-3}, {-0.2, 0.4, 0.1}, {0.3, 2.0, -1.5}}};
        line_classes::LineModel* models[2] = {&a, &b};
        for (int k = 0; k < 2; ++k) {
            Node& tip = *models[k]->domain.getNode(2);
            Vector u(tip.getNumberDOF()), v(tip.getNumberDOF()), acc(tip.getNumberDOF());
            for (int i = 0; i < 3; ++i) u(i) = state[k][0][i], v(i) = state[k][1][i], acc(i) = state[k][2][i];
            if (u.size() == 6) u(3) = 2e-3 * (1 - 2 * k), v(5) = 0.1, acc(4) = -0.5;
            tip.setTrialDisp(u);
            tip.setTrialVel(v);
            tip.setTrialAccel(acc);
            ASSERT_EQ(models[k]->element->update(), 0);
        }
        Element& ea = *a.element;
        Element& eb = *b.element;
        const formed_in_turn::Formed aloneA = formed_in_turn::formAlone(ea);
        const formed_in_turn::Formed aloneB = formed_in_turn::formAlone(eb);
        EXPECT_FALSE(aloneA.K == aloneB.K && aloneA.M == aloneB.M && aloneA.C == aloneB.C && aloneA.F == aloneB.F &&
                     aloneA.FI == aloneB.FI)
            << "the two elements must differ";
        ElementWork shared;
        const formed_in_turn::Formed a1 = formed_in_turn::form(ea, shared);
        const formed_in_turn::Formed b1 = formed_in_turn::form(eb, shared);
        const formed_in_turn::Formed a2 = formed_in_turn::form(ea, shared);
        formed_in_turn::expectSame(a1, aloneA, "first element, first turn");
        formed_in_turn::expectSame(b1, aloneB, "second element, after the first");
        formed_in_turn::expectSame(a2, aloneA, "first element, after the second");
        // The getters answer what the form operations give, each its own.
        for (auto [e, alone] : {std::pair{&eb, &aloneB}, std::pair{&ea, &aloneA}}) {
            const Matrix K = e->getTangentStiff(), M = e->getMass();
            const Vector F = e->getResistingForce();
            EXPECT_TRUE(K == alone->K && M == alone->M && F == alone->F) << "getters";
        }
    }
}

// The damping matrix of every line class is the derivative of its force
// with inertia in the velocities, with no damping factors (the links' own
// dashpot) and with Rayleigh factors on the initial or the current
// stiffness: a class that adds the factors' forces to its force adds their
// matrix to its damping, and the other way round.
TEST(LineElements, DampingIsTheDerivativeOfTheForceInTheVelocities) {
    const char* const rules[] = {nullptr, "Initial_Stiffness", "Current_Stiffness"};
    for (const line_classes::LineCase& c : line_classes::kLines) {
        for (const char* rule : rules) {
            SCOPED_TRACE(std::string(c.name) + ", " + (rule != nullptr ? rule : "no damping factors"));
            line_classes::LineModel m(c, 0);
            ASSERT_TRUE(m.added);
            Node& tip = *m.domain.getNode(2);
            const int n = tip.getNumberDOF();
            Vector u(n), v(n), acc(n);
            for (int i = 0; i < n; ++i) {
                u(i) = 1e-4 * std::sin(1.0 + i);
                v(i) = 0.2 * std::cos(2.0 * i);
                acc(i) = 1.5 * std::sin(0.5 + 3.0 * i);
            }
            tip.setTrialDisp(u);
            tip.setTrialVel(v);
            tip.setTrialAccel(acc);
            ASSERT_EQ(m.element->update(), 0);
            if (rule != nullptr) {
                ASSERT_EQ(m.element->setDampingFactors(0.7, 3e-3, 0.0, 0.0, rule, "Rayleigh"), 0);
            }
            damping_quotient::expectDampingIsTheVelocityDerivative(*m.element);
        }
    }
}

// The 3-4-5 bar with A = 2 on a material of tangent 100: L = 5, k = 40,
// cosines (0.6, 0.8, 0).
TEST(LineElements, TrussThreeFourFiveStiffness) {
    const double x2[3] = {3.0, 4.0, 0.0};
    ElasticMaterial material(1, 100.0, 0.0);
    for (int dofs : {3, 6}) {
        SCOPED_TRACE(dofs);
        LineModel m(origin, x2, dofs, dofs);
        ASSERT_EQ(m.add(new Truss(1, 1, 2, material, 2.0, 0.0)), 0);
        const Matrix& K = m.element->getTangentStiff();
        ASSERT_EQ(K.rowCount(), 2 * dofs);
        const int n = dofs;
        EXPECT_DOUBLE_EQ(K(0, 0), 14.4);
        EXPECT_DOUBLE_EQ(K(0, 1), 19.2);
        EXPECT_DOUBLE_EQ(K(0, n), -14.4);
        EXPECT_DOUBLE_EQ(K(1, n + 1), -25.6);
        for (int j = 0; j < 2 * dofs; ++j) EXPECT_EQ(K(2, j), 0.0);
        if (dofs == 6) {
            for (int j = 0; j < 12; ++j) EXPECT_EQ(K(3, j), 0.0);
        }
        EXPECT_EQ(m.element->getDofList()(0), dofs);
        EXPECT_EQ(m.element->getDofList()(1), dofs);
    }
}

// Along +X the axes are x = (0, -1, 0), y = (0, 0, -1), z = (1, 0, 0).
TEST(LineElements, DashpotAndInerterAlongX) {
    const double x2[3] = {1.0, 0.0, 0.0};
    const Vector zero = vec({0.0, 0.0, 0.0});
    {
        LineModel m(origin, x2, 3, 3);
        const double c[2] = {1000.0, 0.0};
        auto* dashpot = new Dashpot_KelvinVoigt(1, 1, 2, c);
        ASSERT_EQ(m.add(dashpot), 0);
        m.state(2, vec({0.01, 0.02, 0.03}), zero, zero);
        const Vector& P = dashpot->getResistingForce();
        const double expected[6] = {-10.0, 0.0, 0.0, 10.0, 0.0, 0.0};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(P(i), expected[i], 1e-12) << i;
        EXPECT_NEAR(dashpot->axialDeformation(), 0.01, 1e-15);
        EXPECT_NEAR(dashpot->axialForce(), 10.0, 1e-12);
        // A relative velocity adds c v along the axis only.
        const double withDashpot[2] = {1000.0, 50.0};
        LineModel m2(origin, x2, 3, 3);
        auto* viscous = new Dashpot_KelvinVoigt(1, 1, 2, withDashpot);
        ASSERT_EQ(m2.add(viscous), 0);
        m2.state(2, vec({0.01, 0.02, 0.03}), vec({0.2, 0.4, 0.0}), zero);
        const Vector& Q = viscous->getResistingForceIncInertia();
        EXPECT_NEAR(Q(3), 10.0 + 50.0 * 0.2, 1e-12);
        EXPECT_NEAR(Q(4), 0.0, 1e-12);
        EXPECT_NEAR(viscous->axialRate(), 0.2, 1e-15);
    }
    {
        LineModel m(origin, x2, 3, 3);
        const double b[1] = {2.0};
        auto* inerter = new Inerter(1, 1, 2, b);
        ASSERT_EQ(m.add(inerter), 0);
        m.state(2, vec({0.5, 0.1, 0.0}), zero, vec({1.0, 2.0, 3.0}));
        // Static: no force, whatever the displacements.
        const Vector& S = inerter->getResistingForce();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(S(i), 0.0);
        EXPECT_NEAR(inerter->axialDeformation(), 0.5, 1e-15);
        const Vector& P = inerter->getResistingForceIncInertia();
        const double expected[6] = {-2.0, -4.0, -6.0, 2.0, 4.0, 6.0};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(P(i), expected[i], 1e-12) << i;
        EXPECT_NEAR(inerter->axialRate(), 1.0, 1e-15);
        EXPECT_NEAR(inerter->axialForce(), 2.0, 1e-12);
        // Its mass carries b on the relative motion of the nodes, so that
        // M a is the force with inertia.
        const Matrix& M = inerter->getMass();
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                EXPECT_EQ(M(i, j), i % 3 != j % 3 ? 0.0 : (i / 3 == j / 3 ? 2.0 : -2.0)) << i << "," << j;
        // Five outputs, as the result file reads them.
        const std::vector<float>& out = inerter->getElementOutput();
        ASSERT_EQ(out.size(), 5u);
        EXPECT_FLOAT_EQ(out[0], 0.5f);
        EXPECT_FLOAT_EQ(out[1], 1.0f);
        EXPECT_FLOAT_EQ(out[2], 2.0f);
        EXPECT_EQ(out[3], 0.0f);
        EXPECT_EQ(out[4], 0.0f);
    }
}

// Trusses on three- and six-DOF nodes in one model each keep their own DOF
// list; a six-DOF first node needs a six-DOF second node.
TEST(LineElements, TrussesKeepTheirOwnDofLists) {
    Domain domain;
    domain.addNode(new Node(1, 3, 0.0, 0.0, 0.0));
    domain.addNode(new Node(2, 3, 1.0, 0.0, 0.0));
    domain.addNode(new Node(3, 6, 0.0, 1.0, 0.0));
    domain.addNode(new Node(4, 6, 1.0, 1.0, 0.0));
    ElasticMaterial material(1, 100.0, 0.0);
    auto* three = new Truss(1, 1, 2, material, 1.0, 0.0);
    auto* six = new Truss(2, 3, 4, material, 1.0, 0.0);
    auto* mixed = new Truss(3, 1, 4, material, 1.0, 0.0);  // three-DOF first node: its translations of node 4
    ASSERT_EQ(three->attachNodes(&domain), 0);
    ASSERT_EQ(six->attachNodes(&domain), 0);
    ASSERT_EQ(mixed->attachNodes(&domain), 0);
    ASSERT_TRUE(domain.addElement(three) && domain.addElement(six) && domain.addElement(mixed));
    EXPECT_EQ(three->getDofList()(0), 3);
    EXPECT_EQ(three->getDofList()(1), 3);
    EXPECT_EQ(six->getDofList()(0), 6);
    EXPECT_EQ(mixed->getDofList()(1), 3);
    EXPECT_EQ(three->getNumDOF(), 6);
    EXPECT_EQ(six->getNumDOF(), 12);

    Truss refused(4, 4, 1, material, 1.0, 0.0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(refused.attachNodes(&domain), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("node 4 has 6 DOFs but node 1 has 3"), std::string::npos);
}

// A truss whose nodes coincide stays, warned about, with zero matrices and
// forces; its material sees zero strain, not a division by zero.
TEST(LineElements, ZeroLengthTrussHandsItsMaterialZeroStrain) {
    LineModel m(origin, origin, 3, 3);
    ElasticMaterial material(1, 100.0, 0.0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(m.add(new Truss(7, 1, 2, material, 1.0, 100.0)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: (add element type truss) Element 7: its nodes 1 and 2 are at one place, so it has no axis and "
              "carries nothing: give its nodes apart, or tie them (add constraint equal_dof ...).\n");
    m.state(2, vec({1.0, 0.0, 0.0}), vec({1.0, 0.0, 0.0}), vec({0.0, 0.0, 0.0}));
    ASSERT_EQ(m.element->update(), 0);
    const std::vector<float>& out = m.element->getElementOutput();
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    for (const Vector* P : {&m.element->getResistingForce(), &m.element->getResistingForceIncInertia()})
        for (int i = 0; i < 6; ++i) EXPECT_EQ((*P)(i), 0.0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.element->getTangentStiff()(i, i), 0.0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.element->getMass()(i, i), 0.0);
}

// Truss mass: rho A L / 2 on every translation (7850, 0.01, 2: 78.5).
TEST(LineElements, TrussLumpedMass) {
    const double x2[3] = {0.0, 2.0, 0.0};
    LineModel m(origin, x2, 3, 3);
    ElasticMaterial material(1, 100.0, 0.0);
    ASSERT_EQ(m.add(new Truss(1, 1, 2, material, 0.01, 7850.0)), 0);
    const Matrix& M = m.element->getMass();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_NEAR(M(i, j), i == j ? 78.5 : 0.0, 1e-12);
}

// The shear column measures its strains over z2 - z1: with the first node
// above, a horizontal move of the top still gives the shear strain of the
// displacement field (d / (2 L)), and the stiffness is that of the column
// the other way up.
TEST(LineElements, ShearColumnStrainFollowsTheDisplacementFieldWhicheverNodeIsHigher) {
    const double top[3] = {0.0, 0.0, 2.0};
    const double d = 1e-3;
    for (bool firstAbove : {false, true}) {
        SCOPED_TRACE(firstAbove);
        LineModel m(firstAbove ? top : origin, firstAbove ? origin : top, 3, 3);
        auto* column = new ShearBeam(1, 1, 2, 1.5, &soil);
        ASSERT_EQ(m.add(column), 0);
        const int topNode = firstAbove ? 1 : 2;
        m.state(topNode, vec({d, 0.0, 2.0 * d}), vec({0.0, 0.0, 0.0}), vec({0.0, 0.0, 0.0}));
        ASSERT_EQ(column->update(), 0);
        const std::vector<float>& out = column->getGaussOutput();
        EXPECT_FLOAT_EQ(out[4], d / 4.0);  // strain xz = d / (2 L), L = 2
        EXPECT_FLOAT_EQ(out[2], d);        // strain zz = 2 d / L
        // The top is pulled towards +x by the column: force -G A (d / L) on it.
        const double G = 6.0e7 / 2.5;
        EXPECT_NEAR(column->getResistingForce()(3 * (topNode - 1)), G * 1.5 * d / 2.0, 1e-6);
        const Matrix& K = column->getTangentStiff();
        EXPECT_NEAR(K(0, 0), G * 1.5 / 2.0, 1e-6);
        EXPECT_NEAR(K(0, 3), -G * 1.5 / 2.0, 1e-6);
    }
}

// Self weight (0, 0, -g) on a column of mass m: each node receives m g / 2
// downwards, which the resisting force carries with the opposite sign.
TEST(LineElements, ShearColumnSelfWeightSplitsTheWeightBetweenItsNodes) {
    const double top[3] = {0.0, 0.0, 2.0};
    LineModel m(origin, top, 3, 3);
    auto* column = new ShearBeam(1, 1, 2, 1.5, &soil);
    ASSERT_EQ(m.add(column), 0);
    Vector F(6);
    column->formBodyForce(1.0, vec({0.0, 0.0, -9.81}), F);
    const double W = 1800.0 * 1.5 * 2.0 * 9.81;
    EXPECT_NEAR(F(2), -W / 2.0, 1e-9);
    EXPECT_NEAR(F(5), -W / 2.0, 1e-9);
    EXPECT_NEAR(F(0), 0.0, 1e-12);
}

// On six-DOF nodes the column takes the translations of the ground
// acceleration's image at each node, as it takes their displacements.
TEST(LineElements, ShearColumnOnSixDofNodesTakesAGroundAcceleration) {
    const double top[3] = {0.0, 0.0, 2.0};
    LineModel m(origin, top, 6, 6);
    auto* column = new ShearBeam(1, 1, 2, 1.5, &soil);
    ASSERT_EQ(m.add(column), 0);
    for (int tag : {1, 2}) {
        m.node(tag).setNumColR(1);
        m.node(tag).setR(0, 0, 1.0);
    }
    column->zeroLoad();
    EXPECT_EQ(column->addInertiaLoadToUnbalance(vec({2.0})), 0);
    // -M r a_g: the column's whole mass times 2 m/s^2 against x, half per node.
    const double mass = 1800.0 * 1.5 * 2.0;
    const Vector& P = column->getResistingForce();  // -Q with zero stress
    EXPECT_NEAR(P(0), mass, 1e-9 * mass);
    EXPECT_NEAR(P(3), mass, 1e-9 * mass);
    EXPECT_NEAR(P(1), 0.0, 1e-12);
}

// The energies of the line elements that give them from their state, against
// hand values: rows 1 and 3 the kinetic and strain energy, rows 0 and 2 their
// increments since the element's previous output, the densities over A L.
// A truss along x (L = 2 m, A = 0.01 m^2, E = 100 Pa, rho = 7850: 78.5 kg
// lumped on each node), its end moved 0.02 m along x at (0.3, 0.4, 0) m/s:
// strain 1/2 E e^2 A L = 1e-4 J, kinetic 1/2 78.5 0.25 = 9.8125 J.
TEST(LineElements, EnergiesOfTheStateAgainstHandValues) {
    const double x2[3] = {2.0, 0.0, 0.0};
    const Vector zero = vec({0.0, 0.0, 0.0});
    {
        LineModel m(origin, x2, 3, 3);
        ElasticMaterial material(1, 100.0, 0.0);
        ASSERT_EQ(m.add(new Truss(1, 1, 2, material, 0.01, 7850.0)), 0);
        m.state(2, vec({0.02, 0.0, 0.0}), vec({0.3, 0.4, 0.0}), zero);
        ASSERT_EQ(m.element->update(), 0);
        const std::vector<float> e = m.element->getEnergyElementOutput();
        ASSERT_EQ(e.size(), 12u);
        EXPECT_NEAR(e[1], 9.8125, 1e-6);
        EXPECT_NEAR(e[3], 1e-4, 1e-10);
        EXPECT_NEAR(e[0], 9.8125, 1e-6);
        EXPECT_NEAR(e[2], 1e-4, 1e-10);
        for (int k = 4; k < 12; ++k) EXPECT_EQ(e[k], 0.0f) << k;
        const std::vector<float> d = m.element->getEnergyDensityElementOutput();
        EXPECT_NEAR(d[1], 9.8125 / 0.02, 1e-4);
        EXPECT_NEAR(d[3], 1e-4 / 0.02, 1e-8);
        // Twice the stretch, at rest: the increments since the last output.
        m.state(2, vec({0.04, 0.0, 0.0}), zero, zero);
        ASSERT_EQ(m.element->update(), 0);
        const std::vector<float> again = m.element->getEnergyElementOutput();
        EXPECT_NEAR(again[3], 4e-4, 1e-10);
        EXPECT_NEAR(again[2], 3e-4, 1e-10);
        EXPECT_NEAR(again[1], 0.0, 1e-12);
        EXPECT_NEAR(again[0], -9.8125, 1e-6);
        // Back at the start (an elastic load case) the increments count from 0.
        m.element->revertToStart();
        m.state(2, vec({0.04, 0.0, 0.0}), zero, zero);
        ASSERT_EQ(m.element->update(), 0);
        EXPECT_NEAR(m.element->getEnergyElementOutput()[2], 4e-4, 1e-10);
    }
    {
        // A material that does not know what it stores: NaN, not 0.
        LineModel m(origin, x2, 3, 3);
        Steel01 material(1, 2.5e8, 2.0e11, 0.02, 0.0, 1.0, 0.0, 1.0);
        ASSERT_EQ(m.add(new Truss(1, 1, 2, material, 0.01, 0.0)), 0);
        m.state(2, vec({0.001, 0.0, 0.0}), zero, zero);
        ASSERT_EQ(m.element->update(), 0);
        EXPECT_TRUE(std::isnan(m.element->getEnergyElementOutput()[3]));
    }
    {
        // Kelvin_Voigt, k = 1000 N/m: 1/2 k d^2 of the axial 0.01 m, 0.05 J;
        // a link has no volume: no densities.
        LineModel m(origin, x2, 3, 3);
        const double c[2] = {1000.0, 50.0};
        ASSERT_EQ(m.add(new Dashpot_KelvinVoigt(1, 1, 2, c)), 0);
        m.state(2, vec({0.01, 0.02, 0.03}), vec({1.0, 1.0, 1.0}), zero);
        const std::vector<float> e = m.element->getEnergyElementOutput();
        EXPECT_NEAR(e[3], 0.05, 1e-9);
        EXPECT_EQ(e[1], 0.0f);
        for (float v : m.element->getEnergyDensityElementOutput()) EXPECT_EQ(v, 0.0f);
    }
    {
        // The inerter, b = 2 kg, at a relative velocity (1, 2, 3) m/s: its
        // flywheel holds 1/2 b |dv|^2 = 14 J; it stores no strain.
        LineModel m(origin, x2, 3, 3);
        const double b[1] = {2.0};
        ASSERT_EQ(m.add(new Inerter(1, 1, 2, b)), 0);
        m.state(2, vec({0.5, 0.1, 0.0}), vec({1.0, 2.0, 3.0}), zero);
        const std::vector<float> e = m.element->getEnergyElementOutput();
        EXPECT_NEAR(e[1], 14.0, 1e-9);
        EXPECT_EQ(e[3], 0.0f);
    }
    // Beams along x, L = 2 m, A = 0.01 m^2, E = 2e11 Pa, Iz = 8e-5 m^4, rho
    // = 7850: the free end moved 1e-4 m along x stores 1/2 (E A / L) d^2 =
    // 5 J, moved 1e-4 m along y without rotating 1/2 (12 E Iz / L^3) d^2 =
    // 0.12 J; moving at 0.3 m/s along x it carries 1/2 (rho A L / 2) 0.09
    // on the lumped mass, 1/2 (rho A L / 3) 0.09 on the consistent one.
    const double A = 0.01, E = 2e11, Iz = 8e-5, L = 2.0, rho = 7850.0;
    const double axial = 0.5 * E * A / L * 1e-8, bending = 0.5 * 12.0 * E * Iz / (L * L * L) * 1e-8;
    const struct {
        const char* name;
        std::function<TwoNodeElement*()> make;
        double kineticMass;
    } beams[] = {
        {"ElasticBeamLumpedMass",
         [&] {
             return new ElasticBeamLumpedMass(1, A, E, 8e10, 3e-5, 2e-5, Iz, 1, 2, rho, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
         },
         rho * A * L / 2.0},
        {"ElasticBeam_Corotational",
         [&] {
             return new ElasticBeam_Corotational(1, A, E, 8e10, 3e-5, 2e-5, Iz, 1, 2, rho, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                                                 0);
         },
         rho * A * L / 3.0},
    };
    for (const auto& beam : beams) {
        SCOPED_TRACE(beam.name);
        for (int along : {0, 1}) {
            LineModel m(origin, x2, 6, 6);
            ASSERT_EQ(m.add(beam.make()), 0);
            Vector u(6), v(6);
            u(along) = 1e-4;
            v(0) = along == 0 ? 0.3 : 0.0;
            m.state(2, u, v, Vector(6));
            ASSERT_EQ(m.element->update(), 0);
            const std::vector<float> e = m.element->getEnergyElementOutput();
            const double strain = along == 0 ? axial : bending;
            EXPECT_NEAR(e[3], strain, 1e-5 * strain) << "along " << along;
            EXPECT_NEAR(e[1], along == 0 ? 0.5 * beam.kineticMass * 0.09 : 0.0, 1e-5) << "along " << along;
            EXPECT_NEAR(m.element->getEnergyDensityElementOutput()[3], strain / (A * L), 1e-5 * strain / (A * L));
        }
    }
}
