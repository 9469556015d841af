#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TransientRig.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "numerics/BandArpackSOE.h"
#include "numerics/BandArpackSolver.h"

// A node with a spring of its own (a penalty stiffness) keeps its nodal
// tangent between steps. These runs change what that tangent is made of
// (the step size, or an eigen analysis that assembles the mass through the
// same groups) and check the result of the one-solve Linear algorithm, which
// is exact only when the tangent is right, against the closed form of the
// average-acceleration rule: on an undamped oscillator released from u0 at
// rest, each step of size dT turns (omega u, v) by the angle
// phi = 2 atan(omega dT / 2), so u = u0 cos(theta) and v = -omega u0
// sin(theta) with theta the sum of the angles of the steps taken.

namespace {

double stepAngle(double omega, double dT) { return 2.0 * std::atan(omega * dT / 2.0); }

TEST(NodalTangent, FollowsAStepSizeChangedBetweenRuns) {
    OscillatorSpec spec;
    spec.mass = 2.0;
    spec.k = 6.0;
    spec.nodalK = 2.0;
    spec.u0 = 0.01;
    const double omega = std::sqrt((spec.k + spec.nodalK) / spec.mass);
    Oscillator osc(spec);
    TransientRig<> rig(osc.domain, new Linear(), new Newmark(0.5, 0.25), nullptr);

    double theta = 0.0;
    for (double dT : {0.1, 0.25, 0.04}) {
        SCOPED_TRACE("dT " + std::to_string(dT));
        for (int n = 1; n <= 4; ++n) {
            ASSERT_EQ(quietly([&] { return rig.analysis.analyze(1, dT); }), 0);
            theta += stepAngle(omega, dT);
            EXPECT_NEAR(osc.u(), spec.u0 * std::cos(theta), 1e-12) << "step " << n;
            EXPECT_NEAR(osc.v(), -omega * spec.u0 * std::sin(theta), 1e-11) << "step " << n;
        }
    }
}

// Node 1 fixed; nodes 2 to 4 each hang on their own spring from it, so the
// three DOFs move independently. Node 2 also has a spring of its own.
struct ThreeOscillators {
    static constexpr double masses[3] = {2.0, 1.0, 3.0};
    static constexpr double springs[3] = {6.0, 9.0, 12.0};
    static constexpr double nodalK = 2.0;
    static constexpr double u0 = 0.01;

    ThreeOscillators() {
        domain.addNode(new Node(1, 1, 0.0, 0.0, 0.0));
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        for (int i = 0; i < 3; ++i) {
            auto* node = new Node(i + 2, 1, i + 1.0, 0.0, 0.0);
            domain.addNode(node);
            Matrix m(1, 1);
            m(0, 0) = masses[i];
            node->setMass(m);
            const double k = springs[i] + (i == 0 ? nodalK : 0.0);
            if (i == 0) node->addNodalPenaltyStiffness(nodalK, 0);
            auto* spring = new TestSpring(i + 1, 1, i + 2, springs[i]);
            domain.addElement(spring);
            Vector x(1);
            x(0) = u0;
            node->setTrialDisp(x);
            x(0) = -k * u0 / masses[i];
            node->setTrialAccel(x);
            node->commitState();
            spring->commitState();
        }
    }
    double omega(int i) const { return std::sqrt((springs[i] + (i == 0 ? nodalK : 0.0)) / masses[i]); }
    double u(int i) { return domain.getNode(i + 2)->getDisp()(0); }

    Domain domain;
};

TEST(NodalTangent, AnEigenAnalysisBetweenStepsLeavesTheStepsRight) {
    ThreeOscillators model;
    TransientRig<> rig(model.domain, new Linear(), new Newmark(0.5, 0.25), nullptr);
    rig.analysis.setEigenSOE(*new BandArpackSOE(*new BandArpackSolver(1), *rig.model));
    const double dT = 0.1;
    int steps = 0;
    auto check = [&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(model.u(i), model.u0 * std::cos(steps * stepAngle(model.omega(i), dT)), 1e-12)
                << "node " << i + 2 << " after step " << steps;
        }
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "before the eigen analysis" : "after the eigen analysis");
        for (int n = 0; n < 3; ++n) {
            ASSERT_EQ(quietly([&] { return rig.analysis.analyze(1, dT); }), 0);
            ++steps;
            check();
        }
        if (run == 0) {
            ASSERT_EQ(quietly([&] { return rig.analysis.eigen(1); }), 0);
        }
    }
}

}  // namespace
