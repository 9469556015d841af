

// The Lagrange, penalty and transformation constraint handlers against
// closed forms: a bar with a support and a tie, a chain with an imposed
// displacement, a tie of one DOF to two, an oscillator held through a tie
// (static, transient and eigen runs), the penalty error against the penalty,
// the Lagrange multipliers against the reactions, restart, and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ConsoleCapture.h"
#include "SpringModel.h"
#include "StaticRig.h"
#include "TransientRig.h"
#include "analysis/ConstraintElementHandlers.h"
#include "analysis/ConstraintElements.h"
#include "analysis/TransformationConstraintHandler.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "numerics/BandArpackSOE.h"
#include "numerics/BandArpackSolver.h"

namespace {

using MakeHandler = std::function<ConstraintHandler*()>;

struct HandlerCase {
    const char* name;
    MakeHandler make;
    double tolerance;  // on displacements of order 1
};

// The handlers that enforce constraints exactly, and the penalty handler
// with a penalty large enough for the tolerance given.
std::vector<HandlerCase> everyHandler() {
    return {
        {"plain", [] { return new PlainHandler(); }, 1e-12},
        {"Lagrange", [] { return new LagrangeConstraintHandler(2.0, 3.0); }, 1e-12},
        {"transformation", [] { return new TransformationConstraintHandler(); }, 1e-12},
        {"penalty", [] { return new PenaltyConstraintHandler(1e10, 1e10); }, 1e-7},
    };
}

ID ids(std::vector<int> v) { return ID(v.data(), static_cast<int>(v.size())); }

Vector oneValue(double v) {
    Vector x(1);
    x(0) = v;
    return x;
}

// Nodes 1 - 2 = 3 - 4 on x, one DOF each: a spring k1 from 1 to 2, a spring
// k2 from 3 to 4, node 1 supported, node 3 tied to node 2, and P at node 4
// growing with the load factor. At load factor L: u2 = u3 = L P / k1,
// u4 = u2 + L P / k2; the support carries -L P, the tie L P.
struct TiedBar {
    static constexpr double k1 = 100.0, k2 = 50.0, P = 10.0;

    TiedBar() {
        const double x[4] = {0.0, 1.0, 1.0, 2.0};
        for (int i = 1; i <= 4; ++i) domain.addNode(new Node(i, 1, x[i - 1], 0.0, 0.0));
        domain.addElement(new TestSpring(1, 1, 2, k1));
        domain.addElement(new TestSpring(2, 3, 4, k2));
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        domain.addMP_Constraint(new MP_Constraint(1, 2, 3, Matrix(1, "identity"), ids({0}), ids({0})));
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new LinearSeries(1.0));
        domain.addLoadPattern(pattern);
        domain.addNodalLoad(new NodalLoad(1, 4, oneValue(P), false), 1);
    }
    double u(int node) { return domain.getNode(node)->getTrialDisp()(0); }
    void expectClosedForm(double L, double tol) {
        EXPECT_NEAR(u(1), 0.0, tol);
        EXPECT_NEAR(u(2), L * P / k1, tol);
        EXPECT_NEAR(u(3), L * P / k1, tol);
        EXPECT_NEAR(u(4), L * P / k1 + L * P / k2, tol);
    }

    Domain domain;
};

StaticRig* staticRig(Domain& domain, ConstraintHandler* handler, bool sparse = true) {
    return new StaticRig(domain, new Linear(), new LoadControl(1.0, 1, 1.0, 1.0), nullptr, sparse, handler);
}

// The solution at the last equation of the first FE element of class FE:
// the (last) multiplier of a Lagrange constraint element.
template <class FE>
double lastMultiplier(StaticRig& rig, double* factor = nullptr) {
    FE_EleIter& fes = rig.model->getFEs();
    while (FE_Element* fe = fes())
        if (auto* c = dynamic_cast<FE*>(fe)) {
            if (factor != nullptr) *factor = c->getFactor();
            const ID& id = c->getID();
            return rig.soe->getX()(id(id.size() - 1));
        }
    ADD_FAILURE() << "no such constraint element";
    return 0.0;
}

TEST(ConstraintHandlers, ABarWithASupportAndATieHasItsClosedFormDisplacements) {
    for (const HandlerCase& c : everyHandler()) {
        SCOPED_TRACE(c.name);
        TiedBar bar;
        std::unique_ptr<StaticRig> rig(staticRig(bar.domain, c.make()));
        ASSERT_EQ(quietly([&] { return rig->analysis.analyze(2); }), 0);
        bar.expectClosedForm(2.0, c.tolerance);
    }
}

// The forces the constraints exert on their DOFs are -C^T a lambda: C = 1
// for a support, C = [-1, 1] (constrained, retained) for the tie, a the
// handler's factor.
TEST(LagrangeHandler, MultipliersAreTheConstraintForces) {
    TiedBar bar;
    std::unique_ptr<StaticRig> rig(staticRig(bar.domain, new LagrangeConstraintHandler(2.0, 3.0)));
    ASSERT_EQ(quietly([&] { return rig->analysis.analyze(2); }), 0);
    const double L = 2.0;
    double a = 0.0;
    const double support = -lastMultiplier<LagrangeSP_FE>(*rig, &a) * a;
    EXPECT_DOUBLE_EQ(a, 2.0);
    EXPECT_NEAR(support, -L * TiedBar::P, 1e-10);
    bar.domain.calculateNodalReactions(0);
    EXPECT_NEAR(support, bar.domain.getNode(1)->getReaction()(0), 1e-10);
    // The tie pulls its constrained node 3 back and its retained node 2 on.
    const double onConstrained = lastMultiplier<LagrangeMP_FE>(*rig, &a) * a;
    EXPECT_DOUBLE_EQ(a, 3.0);
    EXPECT_NEAR(onConstrained, -L * TiedBar::P, 1e-10);
}

TEST(PenaltyHandler, TheErrorFallsAsOneOverThePenalty) {
    // Each penalty is a spring alpha in series with the bar: the support and
    // the tie each add L P / alpha to u4.
    const double L = 1.0;
    double lastError = 0.0;
    for (double alpha : {1e3, 1e5, 1e7}) {
        SCOPED_TRACE(alpha);
        TiedBar bar;
        std::unique_ptr<StaticRig> rig(staticRig(bar.domain, new PenaltyConstraintHandler(alpha, alpha)));
        ASSERT_EQ(quietly([&] { return rig->analysis.analyze(1); }), 0);
        const double error = bar.u(4) - (L * TiedBar::P / TiedBar::k1 + L * TiedBar::P / TiedBar::k2);
        EXPECT_NEAR(error * alpha / (2.0 * L * TiedBar::P), 1.0, 1e-4);
        EXPECT_NEAR(bar.u(3) - bar.u(2), L * TiedBar::P / alpha, 1e-4 * L * TiedBar::P / alpha);
        if (lastError != 0.0) {
            EXPECT_NEAR(lastError / error, 100.0, 0.01);
        }
        lastError = error;
    }
}

// Nodes 1 to 4 on x joined by springs k (of a constant tangent), node 1
// supported, node 4 moved by d per load factor: at load factor L the nodes
// are at L d (i - 1) / 3 and the support carries -k L d / 3. A linear
// algorithm keeps its tangent from step to step; the moved node must still
// be where its constraint says at every step.
TEST(ConstraintHandlers, AnImposedDisplacementIsFollowedStepByStep) {
    const double k = 30.0, d = 0.03;
    for (const HandlerCase& c : everyHandler()) {
        SCOPED_TRACE(c.name);
        Domain domain;
        for (int i = 1; i <= 4; ++i) domain.addNode(new Node(i, 1, i - 1.0, 0.0, 0.0));
        for (int i = 1; i <= 3; ++i) {
            auto* spring = new TestSpring(i, i, i + 1, k);
            spring->setElasticMaterialStatus(0);
            domain.addElement(spring);
        }
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new LinearSeries(1.0));
        domain.addLoadPattern(pattern);
        domain.addSP_Constraint(new SP_Constraint(0, 4, 0, d, false), 1);
        std::unique_ptr<StaticRig> rig(staticRig(domain, c.make()));
        ASSERT_EQ(quietly([&] { return rig->analysis.analyze(3); }), 0);
        for (int i = 1; i <= 4; ++i)
            EXPECT_NEAR(domain.getNode(i)->getDisp()(0), 3.0 * d * (i - 1) / 3.0, c.tolerance) << "node " << i;
        domain.calculateNodalReactions(0);
        EXPECT_NEAR(domain.getNode(1)->getReaction()(0), -k * 3.0 * d / 3.0, 1e3 * c.tolerance);
    }
}

// The same chain with node 5 tied to the moved node 4 and a spring k from
// node 5 to a supported node 6: node 5 moves with node 4, and node 6 holds
// the spring's force -k u4.
TEST(ConstraintHandlers, ANodeTiedToAMovedNodeFollowsIt) {
    const double k = 30.0, d = 0.03;
    std::vector<HandlerCase> cases = everyHandler();
    cases.erase(cases.begin());  // the handlers that enforce a tie to a supported DOF
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Domain domain;
        for (int i = 1; i <= 6; ++i) domain.addNode(new Node(i, 1, i < 5 ? i - 1.0 : 3.0, 0.0, 0.0));
        for (int i = 1; i <= 3; ++i) domain.addElement(new TestSpring(i, i, i + 1, k));
        domain.addElement(new TestSpring(4, 5, 6, k));
        for (int node : {1, 6}) domain.addSP_Constraint(new SP_Constraint(0, node, 0, 0.0, true));
        domain.addMP_Constraint(new MP_Constraint(1, 4, 5, Matrix(1, "identity"), ids({0}), ids({0})));
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new LinearSeries(1.0));
        domain.addLoadPattern(pattern);
        domain.addSP_Constraint(new SP_Constraint(0, 4, 0, d, false), 1);
        std::unique_ptr<StaticRig> rig(staticRig(domain, c.make()));
        ASSERT_EQ(quietly([&] { return rig->analysis.analyze(2); }), 0);
        EXPECT_NEAR(domain.getNode(5)->getDisp()(0), 2.0 * d, c.tolerance);
        EXPECT_NEAR(domain.getNode(3)->getDisp()(0), 2.0 * d * 2.0 / 3.0, c.tolerance);
        domain.calculateNodalReactions(0);
        EXPECT_NEAR(domain.getNode(6)->getReaction()(0), -k * 2.0 * d, 1e3 * c.tolerance);
    }
}

// Node C (2 DOFs) has its DOF 1 tied to a R_x + b R_y of node R (2 DOFs),
// which springs kx, ky hold to a supported node; C's DOF 2 sits on a spring
// kc to another supported node. Loads P and Q on C. Virtual work gives
// R_x = a P / kx, R_y = b P / ky, C_1 = a R_x + b R_y, C_2 = Q / kc.
TEST(ConstraintHandlers, ATieOfOneDOFToTwoFollowsVirtualWork) {
    const double kx = 40.0, ky = 25.0, kc = 80.0, a = 0.6, b = -1.5, P = 3.0, Q = 2.0;
    std::vector<HandlerCase> cases = everyHandler();
    cases.erase(cases.begin());  // the plain handler ties one to one only
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Domain domain;
        enum { G = 1, R = 2, C = 3, H = 4 };
        for (int tag : {G, R, C, H}) domain.addNode(new Node(tag, 2, 0.0, 0.0, 0.0));
        domain.addElement(new TestSpring(1, G, R, kx, 0.0, 2, 0));
        domain.addElement(new TestSpring(2, G, R, ky, 0.0, 2, 1));
        domain.addElement(new TestSpring(3, H, C, kc, 0.0, 2, 1));
        for (int node : {G, H})
            for (int dof : {0, 1}) domain.addSP_Constraint(new SP_Constraint(0, node, dof, 0.0, true));
        Matrix tie(1, 2);
        tie(0, 0) = a;
        tie(0, 1) = b;
        domain.addMP_Constraint(new MP_Constraint(1, R, C, tie, ids({0}), ids({0, 1})));
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new LinearSeries(1.0));
        domain.addLoadPattern(pattern);
        Vector load(2);
        load(0) = P;
        load(1) = Q;
        domain.addNodalLoad(new NodalLoad(1, C, load, false), 1);

        std::unique_ptr<StaticRig> rig(staticRig(domain, c.make()));
        ASSERT_EQ(quietly([&] { return rig->analysis.analyze(1); }), 0);
        const Vector& r = domain.getNode(R)->getDisp();
        const Vector& u = domain.getNode(C)->getDisp();
        EXPECT_NEAR(r(0), a * P / kx, c.tolerance);
        EXPECT_NEAR(r(1), b * P / ky, c.tolerance);
        EXPECT_NEAR(u(0), a * a * P / kx + b * b * P / ky, c.tolerance);
        EXPECT_NEAR(u(1), Q / kc, c.tolerance);
    }
}

// A second constraint on the tie's constrained DOF of the bar (node 3): a
// support, a value, a second tie to node 5 (on a spring k5 to a supported
// node 6), the tie again or the other way round. Each is applied with the
// tie, as one constraint: the answer is that of the bar with nodes 2 and 3
// (and 5) merged. The transformation handler takes one tie per node and no
// supported constrained DOF: it refuses those, naming the node; the Lagrange
// multipliers of a tie given twice are one constraint twice, a singular
// system, which fails the step.
TEST(ConstraintHandlers, ASecondConstraintOnATiedDOFIsAppliedWithTheTie) {
    constexpr double k5 = 300.0, d = 0.02;
    const double P = TiedBar::P, k1 = TiedBar::k1, k2 = TiedBar::k2;
    enum class Outcome { applied, refused, failed };
    struct Case {
        const char* name;
        std::function<void(Domain&)> add;
        double u3;  // of nodes 2, 3 and (tied) 5
        bool tiesNode5;
        Outcome transformation, lagrange;
        const char* refusal;
    };
    auto tie = [](int retained, int constrained) {
        return [=](Domain& dm) {
            dm.addMP_Constraint(new MP_Constraint(retained * 10 + constrained, retained, constrained,
                                                  Matrix(1, "identity"), ids({0}), ids({0})));
        };
    };
    const std::vector<Case> cases = {
        {"a support", [](Domain& dm) { dm.addSP_Constraint(new SP_Constraint(0, 3, 0, 0.0, true)); }, 0.0, false,
         Outcome::refused, Outcome::applied, "DOF 1 of node 3 is both supported and tied"},
        {"a value", [=](Domain& dm) { dm.addSP_Constraint(new SP_Constraint(0, 3, 0, d, true)); }, d, false,
         Outcome::refused, Outcome::applied, "DOF 1 of node 3 is both supported and tied"},
        {"a second tie", tie(5, 3), P / (k1 + k5), true, Outcome::refused, Outcome::applied,
         "node 3 is the constrained node of two ties"},
        {"the tie the other way", tie(3, 2), P / k1, false, Outcome::refused, Outcome::failed,
         "is tied itself; the transformation does not follow chains of ties"},
        {"the tie again", tie(2, 3), P / k1, false, Outcome::refused, Outcome::failed,
         "node 3 is the constrained node of two ties"},
    };
    for (const HandlerCase& h : everyHandler()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(h.name) + ": " + c.name);
            TiedBar bar;
            bar.domain.addNode(new Node(5, 1, 1.0, 0.0, 0.0));
            bar.domain.addNode(new Node(6, 1, 2.0, 0.0, 0.0));
            bar.domain.addElement(new TestSpring(3, 5, 6, k5));
            bar.domain.addSP_Constraint(new SP_Constraint(0, 6, 0, 0.0, true));
            c.add(bar.domain);
            const Outcome outcome = std::string(h.name) == "transformation" ? c.transformation
                                    : std::string(h.name) == "Lagrange"     ? c.lagrange
                                                                            : Outcome::applied;
            std::unique_ptr<StaticRig> rig(staticRig(bar.domain, h.make()));
            ConsoleCapture console;
            const int result = rig->analysis.analyze(1);
            console.finish();
            if (outcome != Outcome::applied) {
                EXPECT_NE(result, 0);
                if (outcome == Outcome::refused) {
                    EXPECT_NE(console.err.find(c.refusal), std::string::npos) << console.err;
                }
                continue;
            }
            ASSERT_EQ(result, 0) << console.err;
            // The penalty springs take P / alpha at each constraint.
            const double tol = h.tolerance * 1e2;
            EXPECT_NEAR(bar.u(2), c.u3, tol);
            EXPECT_NEAR(bar.u(3), c.u3, tol);
            EXPECT_NEAR(bar.domain.getNode(5)->getTrialDisp()(0), c.tiesNode5 ? c.u3 : 0.0, tol);
            EXPECT_NEAR(bar.u(4), c.u3 + P / k2, tol);
        }
    }
}

// A mass m on a spring k, held through a tie: node 1 supported, the spring
// from 1 to 2, node 3 tied to node 2 and carrying the mass and a constant
// force P, from rest. Newmark's average acceleration steps of this single
// DOF are written out below as the independent answer. With a second mass,
// another spring k joins node 3 to a node 4 of mass m.
struct TiedOscillator {
    static constexpr double m = 2.0, k = 40.0, P = 1.0;

    explicit TiedOscillator(bool secondMass = false) {
        for (int i = 1; i <= 3; ++i) domain.addNode(new Node(i, 1, i == 1 ? 0.0 : 1.0, 0.0, 0.0));
        domain.addElement(new TestSpring(1, 1, 2, k));
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        domain.addMP_Constraint(new MP_Constraint(1, 2, 3, Matrix(1, "identity"), ids({0}), ids({0})));
        Matrix mass(1, 1);
        mass(0, 0) = m;
        domain.getNode(3)->setMass(mass);
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new ConstantSeries(1.0));
        domain.addLoadPattern(pattern);
        domain.addNodalLoad(new NodalLoad(1, 3, oneValue(P), false), 1);
        if (secondMass) {
            domain.addNode(new Node(4, 1, 2.0, 0.0, 0.0));
            domain.addElement(new TestSpring(2, 3, 4, k));
            domain.getNode(4)->setMass(mass);
        }
        // At rest, with the acceleration of the force alone (tied nodes
        // alike).
        for (int node : {2, 3}) {
            domain.getNode(node)->setTrialAccel(oneValue(P / m));
            domain.getNode(node)->commitState();
        }
    }

    // u after each of n steps of dt.
    static std::vector<double> newmark(int n, double dt) {
        std::vector<double> u;
        double un = 0.0, vn = 0.0, an = P / m;
        const double kEff = k + 4.0 * m / (dt * dt);
        for (int i = 0; i < n; ++i) {
            const double u1 = (P + m * (4.0 * un / (dt * dt) + 4.0 * vn / dt + an)) / kEff;
            const double a1 = 4.0 * (u1 - un) / (dt * dt) - 4.0 * vn / dt - an;
            vn += dt / 2.0 * (an + a1);
            un = u1;
            an = a1;
            u.push_back(un);
        }
        return u;
    }

    Domain domain;
};

TEST(ConstraintHandlers, ATransientRunTakesNewmarksStepsOfTheTiedOscillator) {
    const int n = 12;
    const double dt = 0.05;
    const std::vector<double> expected = TiedOscillator::newmark(n, dt);
    for (const HandlerCase& c : everyHandler()) {
        SCOPED_TRACE(c.name);
        TiedOscillator osc;
        TransientRig<> rig(osc.domain, new Linear(), new Newmark(0.5, 0.25), nullptr, true, c.make());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(quietly([&] { return rig.analysis.analyze(1, dt); }), 0);
            EXPECT_NEAR(osc.domain.getNode(3)->getDisp()(0), expected[i], 10 * c.tolerance) << "step " << i + 1;
            EXPECT_NEAR(osc.domain.getNode(2)->getDisp()(0), expected[i], 10 * c.tolerance) << "step " << i + 1;
        }
    }
}

// Two masses m on two springs k in a row, the first mass shared by the two
// tied nodes: the lowest eigenvalue of K = k [[2, -1], [-1, 1]], M = m I is
// (3 - sqrt 5) k / 2m. The supported node has a mass too, so that the
// penalty method's mass matrix has no zero row (the eigen solver needs
// as many DOFs with mass as it keeps Lanczos vectors). The Lagrange
// multipliers have no mass: that system has no such modes to compare.
// A mass m on a spring k whose other end is moved by d(t) = c t: Newmark's
// average acceleration steps of m u'' + k (u - d) = 0 from rest, written
// out as the independent answer.
TEST(ConstraintHandlers, ATransientRunFollowsAnImposedDisplacement) {
    const double m = 2.0, k = 40.0, c = 0.1, dt = 0.05;
    const int n = 12;
    std::vector<double> expected;
    {
        double u = 0.0, v = 0.0, a = 0.0;
        for (int i = 1; i <= n; ++i) {
            const double u1 = (k * c * i * dt + m * (4.0 * u / (dt * dt) + 4.0 * v / dt + a)) / (k + 4.0 * m / (dt * dt));
            const double a1 = 4.0 * (u1 - u) / (dt * dt) - 4.0 * v / dt - a;
            v += dt / 2.0 * (a + a1);
            u = u1;
            a = a1;
            expected.push_back(u);
        }
    }
    for (const HandlerCase& hc : everyHandler()) {
        SCOPED_TRACE(hc.name);
        Domain domain;
        domain.addNode(new Node(1, 1, 0.0, 0.0, 0.0));
        domain.addNode(new Node(2, 1, 1.0, 0.0, 0.0));
        domain.addElement(new TestSpring(1, 1, 2, k));
        Matrix mass(1, 1);
        mass(0, 0) = m;
        domain.getNode(2)->setMass(mass);
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new LinearSeries(c));
        domain.addLoadPattern(pattern);
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 1.0, false), 1);
        TransientRig<> rig(domain, new Linear(), new Newmark(0.5, 0.25), nullptr, true, hc.make());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(quietly([&] { return rig.analysis.analyze(1, dt); }), 0);
            EXPECT_NEAR(domain.getNode(1)->getDisp()(0), c * (i + 1) * dt, 10 * hc.tolerance) << "step " << i + 1;
            EXPECT_NEAR(domain.getNode(2)->getDisp()(0), expected[i], 10 * hc.tolerance) << "step " << i + 1;
        }
    }
}

TEST(ConstraintHandlers, AnEigenAnalysisFindsTheLowestModeThroughATie) {
    const double m = TiedOscillator::m;
    // The penalty springs lower the eigenvalue by about 48 / alpha of it.
    const std::vector<HandlerCase> cases = {
        {"plain", [] { return new PlainHandler(); }, 1e-9},
        {"transformation", [] { return new TransformationConstraintHandler(); }, 1e-9},
        {"penalty", [] { return new PenaltyConstraintHandler(1e8, 1e8); }, 1e-6},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        TiedOscillator osc(true);
        for (int node : {1, 2, 3}) {
            Matrix mass(1, 1);
            mass(0, 0) = node == 1 ? m : m / 2.0;
            osc.domain.getNode(node)->setMass(mass);
        }
        TransientRig<> rig(osc.domain, new Linear(), new Newmark(0.5, 0.25), nullptr, true, c.make());
        RigResults results(osc.domain);
        results.attach(rig);
        rig.analysis.setEigenSOE(*new BandArpackSOE(*new BandArpackSolver(1), *rig.model));
        ASSERT_EQ(quietly([&] { return rig.analysis.eigen(1); }), 0);
        const double expected = (3.0 - std::sqrt(5.0)) * TiedOscillator::k / (2.0 * TiedOscillator::m);
        EXPECT_NEAR(results.getEigenvalues()(0), expected, c.tolerance * expected);
        // The mode shape: the tied nodes move together, node 4 by (1 + sqrt 5) / 2 of them.
        const double u2 = osc.domain.getNode(2)->getEigenvectors()(0, 0);
        EXPECT_NEAR(osc.domain.getNode(3)->getEigenvectors()(0, 0), u2, 10 * c.tolerance * std::abs(u2));
        EXPECT_NEAR(osc.domain.getNode(4)->getEigenvectors()(0, 0) / u2, (1.0 + std::sqrt(5.0)) / 2.0,
                    10 * c.tolerance);
    }
}

// ---- restart -----------------------------------------------------------------

class HandlerRestart : public testing::Test {
protected:
    void SetUp() override {
        BrokerEntries<Element>::add(TestSpring::classTag, []() -> Element* { return new TestSpring(); });
        file = testing::TempDir() + "handler_restart_" + std::to_string(::getpid()) + ".bin";
    }
    void TearDown() override {
        BrokerEntries<Element>::remove(TestSpring::classTag);
        std::filesystem::remove(file);
    }
    std::string file;
};

TEST_F(HandlerRestart, ASavedModelComesBackWithItsHandlerAndTakesTheSameNextStep) {
    const std::vector<MakeHandler> makers = {
        [] { return new PlainHandler(); },
        [] { return new LagrangeConstraintHandler(2.0, 3.0); },
        [] { return new PenaltyConstraintHandler(1e6, 1e5); },
        [] { return new TransformationConstraintHandler(); },
    };
    for (const MakeHandler& make : makers) {
        TiedBar saved;
        ConstraintHandler* handler = make();
        SCOPED_TRACE(handler->getClassTag());
        std::unique_ptr<StaticRig> first(staticRig(saved.domain, handler));
        ASSERT_EQ(quietly([&] { return first->analysis.analyze(1); }), 0);
        {
            Serialization_output_Channel out(file);
            ASSERT_GE(saved.domain.sendSelf(0, out), 0);
            ID tags(1);
            tags(0) = handler->getClassTag();
            ASSERT_GE(out.sendID(0, 0, tags), 0);
            ASSERT_GE(handler->sendSelf(0, out), 0);
        }

        Domain restarted;
        ConstraintHandler* back = nullptr;
        {
            Serialization_input_Channel in(file);
            ASSERT_EQ(quietly([&] { return restarted.receiveSelf(0, in, the_serialize_broker); }), 0);
            ID tags(1);
            ASSERT_GE(in.receiveID(0, 0, tags), 0);
            back = the_serialize_broker.getNewConstraintHandler(tags(0));
            ASSERT_NE(back, nullptr);
            ASSERT_EQ(back->getClassTag(), handler->getClassTag());
            ASSERT_GE(back->receiveSelf(0, in, the_serialize_broker), 0);
        }
        if (auto* factors = dynamic_cast<ConstraintElementHandler*>(back)) {
            auto& original = dynamic_cast<ConstraintElementHandler&>(*handler);
            EXPECT_EQ(factors->getSPFactor(), original.getSPFactor());
            EXPECT_EQ(factors->getMPFactor(), original.getMPFactor());
        }
        std::unique_ptr<StaticRig> second(staticRig(restarted, back));
        ASSERT_EQ(quietly([&] { return first->analysis.analyze(1); }), 0);
        ASSERT_EQ(quietly([&] { return second->analysis.analyze(1); }), 0);
        for (int node = 1; node <= 4; ++node)
            EXPECT_DOUBLE_EQ(restarted.getNode(node)->getDisp()(0), saved.domain.getNode(node)->getDisp()(0))
                << "node " << node;
    }
}

TEST(HandlerRecords, ABrokerHandlerKeepsItsFactorsUntilARecordSetsThem) {
    FEM_ObjectBroker broker;
    for (int tag = 1; tag <= 4; ++tag) {
        std::unique_ptr<ConstraintHandler> h(broker.getNewConstraintHandler(tag));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->getClassTag(), tag);
    }
    std::unique_ptr<ConstraintHandler> penalty(broker.getNewConstraintHandler(3));
    EXPECT_EQ(dynamic_cast<PenaltyConstraintHandler&>(*penalty).getSPFactor(), 1.0e12);
    std::unique_ptr<ConstraintHandler> lagrange(broker.getNewConstraintHandler(2));
    EXPECT_EQ(dynamic_cast<LagrangeConstraintHandler&>(*lagrange).getMPFactor(), 1.0);
    EXPECT_NE(dynamic_cast<TransformationConstraintHandler*>(
                  std::unique_ptr<ConstraintHandler>(broker.getNewConstraintHandler(4)).get()),
              nullptr);
}

TEST(HandlerRecords, ARecordWithAFactorTheMethodCannotUseIsRefused) {
    const std::string file = testing::TempDir() + "handler_factors_" + std::to_string(::getpid()) + ".bin";
    struct Case {
        double sp, mp;
        int classTag;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{0.0, 1e6, 3}, Case{1e6, -1.0, 3}, Case{nan, 1e6, 3}, Case{1.0, 0.0, 2}}) {
        SCOPED_TRACE(c.classTag);
        {
            Serialization_output_Channel out(file);
            Vector data(2);
            data(0) = c.sp;
            data(1) = c.mp;
            ASSERT_GE(out.sendVector(0, 0, data), 0);
        }
        std::unique_ptr<ConstraintHandler> h(the_serialize_broker.getNewConstraintHandler(c.classTag));
        auto& factors = dynamic_cast<ConstraintElementHandler&>(*h);
        const double before = factors.getSPFactor();
        ConsoleCapture console;
        Serialization_input_Channel in(file);
        EXPECT_EQ(h->receiveSelf(0, in, the_serialize_broker), -1);
        console.finish();
        EXPECT_NE(console.err.find("must each be a finite number"), std::string::npos) << console.err;
        EXPECT_EQ(factors.getSPFactor(), before);
    }
    std::filesystem::remove(file);
}

// ---- refusals ----------------------------------------------------------------

TEST(ConstraintHandlers, RefuseWhatTheyCannotApplyWithAMessage) {
    struct Case {
        const char* name;
        MakeHandler make;
        std::function<void(Domain&)> change;
        int result;
        const char* message;
    };
    auto lagrange = [] { return new LagrangeConstraintHandler(1.0, 1.0); };
    auto penalty = [] { return new PenaltyConstraintHandler(1e8, 1e8); };
    auto transformation = [] { return new TransformationConstraintHandler(); };
    auto nothing = [](Domain&) {};
    auto tie = [](int retained, int constrained) {
        return [=](Domain& d) {
            d.addMP_Constraint(new MP_Constraint(retained * 10 + constrained, retained, constrained,
                                                 Matrix(1, "identity"), ids({0}), ids({0})));
        };
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"a penalty of zero", [] { return new PenaltyConstraintHandler(0.0, 1e8); }, nothing, -1,
         "must each be a finite number above zero"},
        {"a negative penalty", [] { return new PenaltyConstraintHandler(1e8, -1e8); }, nothing, -1,
         "must each be a finite number above zero"},
        {"a penalty that is not a number", [=] { return new PenaltyConstraintHandler(nan, 1e8); }, nothing, -1,
         "must each be a finite number above zero"},
        {"a Lagrange factor of zero", [] { return new LagrangeConstraintHandler(1.0, 0.0); }, nothing, -1,
         "must each be a finite number other than zero"},
        {"Lagrange: a support of a node that is gone", lagrange,
         [](Domain& d) { d.addSP_Constraint(new SP_Constraint(0, 99, 0, 0.0, true)); }, -1,
         "is on a node that is not in the model"},
        {"penalty: a support of a node that is gone", penalty,
         [](Domain& d) { d.addSP_Constraint(new SP_Constraint(0, 99, 0, 0.0, true)); }, -1,
         "is on a node that is not in the model"},
        {"transformation: a support of a node that is gone", transformation,
         [](Domain& d) { d.addSP_Constraint(new SP_Constraint(0, 99, 0, 0.0, true)); }, -1,
         "is on a node that is not in the model"},
        {"penalty: a tie to a node that is gone", penalty, tie(98, 4), -1, "names a node that is not in the model"},
        {"Lagrange: a tie of a node that is gone", lagrange, tie(4, 97), -1,
         "names a node that is not in the model"},
        {"penalty: a support of a DOF the node lacks", penalty,
         [](Domain& d) { d.addSP_Constraint(new SP_Constraint(0, 4, 1, 0.0, true)); }, -1,
         "has 1 DOFs: it cannot be supported at its DOF 2"},
        {"transformation: a node tied twice", transformation, tie(4, 3), -1, "is the constrained node of two ties"},
        {"transformation: a chain of ties", transformation, tie(3, 4), -1, "does not follow chains of ties"},
        {"transformation: a DOF supported and tied", transformation,
         [](Domain& d) { d.addSP_Constraint(new SP_Constraint(0, 3, 0, 0.0, true)); }, -1,
         "is both supported and tied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiedBar bar;
        c.change(bar.domain);
        std::unique_ptr<StaticRig> rig(staticRig(bar.domain, c.make()));
        ConsoleCapture console;
        const int handled = rig->handler->handle(nullptr);
        const int run = rig->analysis.analyze(1);
        console.finish();
        EXPECT_EQ(handled, c.result);
        EXPECT_EQ(run, -1);
        EXPECT_NE(console.err.find(c.message), std::string::npos) << console.err;
        EXPECT_EQ(rig->model->getNumDOF_Groups(), 0);
    }
}

TEST(ConstraintHandlers, AModelWithNeitherElementsNorConstraintsIsRefused) {
    for (const MakeHandler& make : std::vector<MakeHandler>{[] { return new PenaltyConstraintHandler(1e8, 1e8); },
                                                             [] { return new LagrangeConstraintHandler(1.0, 1.0); }}) {
        Domain domain;
        domain.addNode(new Node(1, 2, 0.0, 0.0, 0.0));
        std::unique_ptr<StaticRig> rig(staticRig(domain, make()));
        ConsoleCapture console;
        EXPECT_EQ(rig->handler->handle(nullptr), -2);
        console.finish();
        EXPECT_NE(console.err.find("(if size == 0 YOU HAVE NO ELEMENTS)"), std::string::npos);
    }
}

TEST(LagrangeHandler, IsRefusedTheProfileSolverWithAMessage) {
    TiedBar bar;
    std::unique_ptr<StaticRig> rig(staticRig(bar.domain, new LagrangeConstraintHandler(1.0, 1.0), false));
    ConsoleCapture console;
    EXPECT_EQ(rig->analysis.analyze(1), -1);
    console.finish();
    EXPECT_NE(console.err.find("Lagrange multipliers"), std::string::npos) << console.err;
    EXPECT_NE(console.err.find("use the sparse solver (UMFPack)"), std::string::npos);
    EXPECT_EQ(console.err.find("pivot"), std::string::npos);
    // Nothing of the model was touched.
    EXPECT_EQ(bar.u(4), 0.0);
}

// ---- pieces --------------------------------------------------------------------

// The multiplier groups and constraint elements a Lagrange handler makes,
// in the order the numberer sees them.
TEST(LagrangeHandler, MakesAMultiplierGroupAndAnElementPerConstraint) {
    TiedBar bar;
    AnalysisModel model;
    LoadControl integrator(1.0, 1, 1.0, 1.0);
    LagrangeConstraintHandler handler(1.0, 1.0);
    model.setLinks(bar.domain);
    handler.setLinks(bar.domain, model, integrator);
    ASSERT_EQ(handler.handle(nullptr), 0);
    // Four nodes, then one multiplier for the support and one for the tie.
    EXPECT_EQ(model.getNumDOF_Groups(), 6);
    EXPECT_EQ(model.getNumEqn(), 6);
    EXPECT_EQ(handler.getNumHandledFEs(), 4);
    DOF_Group* supportMultiplier = model.getDOF_GroupPtr(4);
    ASSERT_NE(supportMultiplier, nullptr);
    EXPECT_EQ(supportMultiplier->getNode(), nullptr);
    EXPECT_EQ(supportMultiplier->getNumDOF(), 1);
    // The equal-DOF tie with factor 1: -1 couples the constrained DOF and
    // +1 the retained DOF with the multiplier.
    FE_EleIter& fes = model.getFEs();
    while (FE_Element* fe = fes())
        if (auto* tieFE = dynamic_cast<LagrangeMP_FE*>(fe)) {
            const Matrix& K = tieFE->getTangent(&integrator, model.getAssemblyWork());
            ASSERT_EQ(K.rowCount(), 3);
            const double expected[3][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 1, 0}};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_EQ(K(i, j), expected[i][j]) << i << "," << j;
        }
    model.clearAll();
    handler.clearAll();
    for (int node = 1; node <= 4; ++node) EXPECT_EQ(bar.domain.getNode(node)->getDOF_GroupPtr(), nullptr);
    EXPECT_EQ(handler.getNumHandledGroups(), 0);
}

}  // namespace
