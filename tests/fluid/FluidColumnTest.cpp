/*
 * Solves a column of fluid bricks under its own weight and compares the pressure, the fourth
 * degree of freedom of each node, with rho (g + a)(H - z). The constructor of Column fills the
 * domain with nodes, bricks, the weight as load pattern 1 and, unless the base is fixed, the load
 * on the base face in pattern 2; run or runTransient then takes the steps. The tests read the
 * solved state from its domain. The last test points a load at a pattern without a ground motion
 * and expects the step to fail with its messages.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <cmath>
#include <string>

#include <unistd.h>

#include "ConsoleCapture.h"
#include "StaticRig.h"
#include "TransientRig.h"
#include "analysis/ConvergenceTests.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "domain/patterns/LinearSeries.h"
#include "fluid/EightNodeBrick_fluid_incompressible_up.h"
#include "fluid/FluidInterfaceLoads.h"

namespace {

using Brick = EightNodeBrick_fluid_incompressible_up;

constexpr int kBricks = 10;
constexpr double kW = 0.6, kD = 0.8, kH = 5.0, kG = 9.81;
constexpr double kRhoW = 1000.0, kRhoA = 1.2;

// Four tags per level from the base up: 1 to 4 at the base, 41 to 44 at the top.
int nodeTag(int level, int corner) { return 1 + 4 * level + corner; }

// How the base face is driven upward with acceleration a.
// (Imposed motions of the base nodes, read by the deforming-motion load or
// by the implicit interface load from the nodes' trial accelerations.)
enum class Base { Fixed, NodeMotions, MotionNumbers, Interface, InterfaceOnMovingBase };

// A column of fluid bricks of height kH over a kW x kD base, every
// displacement held, the pressure zero at the top, under its self weight,
// its base driven as the case says; one static step.
struct Column {
    // The weight grows with the pattern's time (a static step's load factor)
    // or, for transient runs, is there from the start.
    Column(double alpha, Base base, double a, bool constantWeight = false) {
        for (int k = 0; k <= kBricks; ++k)
            for (int c = 0; c < 4; ++c) {
                const auto& n = Hex8Shape::natural[c];
                domain.addNode(new Node(nodeTag(k, c), 4, n[0] > 0 ? kW : 0.0, n[1] > 0 ? kD : 0.0, kH * k / kBricks));
                // Holds x, y and z, except z at the base where an imposed motion takes over that
                // degree of freedom. With MotionNumbers and Interface the base stays held, and the
                // acceleration reaches the fluid only through the face load.
                for (int d = 0; d < 3; ++d)
                    if (!(k == 0 && d == 2 && (base == Base::NodeMotions || base == Base::InterfaceOnMovingBase)))
                        domain.addSP_Constraint(new SP_Constraint(0, nodeTag(k, c), d, 0.0, true));
                if (k == kBricks) domain.addSP_Constraint(new SP_Constraint(0, nodeTag(k, c), 3, 0.0, true));
            }
        auto* weight = new LoadPattern(1);
        // The linear series gives the full weight at time 1, where the static step ends. Three
        // transient steps of 0.01 would reach only 0.03 of it, so those runs need the constant
        // series.
        weight->setTimeSeries(constantWeight ? static_cast<TimeSeries*>(new ConstantSeries(1.0)) : new LinearSeries(1.0));
        domain.addLoadPattern(weight);
        Vector g(3);
        g(2) = -kG;
        for (int e = 1; e <= kBricks; ++e) {
            // The nodes of the upper face go first, so the base of the column is the second four
            // nodes of brick 1.
            domain.addElement(new Brick(e, nodeTag(e, 0), nodeTag(e, 1), nodeTag(e, 2), nodeTag(e, 3),
                                        nodeTag(e - 1, 0), nodeTag(e - 1, 1), nodeTag(e - 1, 2), nodeTag(e - 1, 3),
                                        kRhoW, kRhoA, alpha));
            ID element(1);
            element(0) = e;
            domain.addElementalLoad(new ElementSelfWeight(100 + e, element, g), 1);
        }
        ID bottom(1);
        bottom(0) = 1;
        auto faceLoadPattern = [&]() {
            auto* pattern = new LoadPattern(2);
            pattern->setTimeSeries(new LinearSeries(1.0));
            domain.addLoadPattern(pattern);
        };
        // A motion of constant acceleration a from pattern (and motion) number tag.
        auto motionPattern = [&](int tag) {
            // The series are displacement, velocity and acceleration. The first two stay zero, so
            // the motion carries a without shifting the base.
            auto* motion = new GroundMotion(new ConstantSeries(0.0), new ConstantSeries(0.0), new ConstantSeries(a));
            auto* pattern = new MultiSupportPattern(tag);
            pattern->addMotion(*motion, tag);
            return pattern;
        };
        switch (base) {
        case Base::Fixed: break;
        case Base::NodeMotions:
        case Base::InterfaceOnMovingBase:
            for (int c = 0; c < 4; ++c) {
                // Each base node gets a pattern of its own, 10 to 13, clear of the numbers 1 and
                // 2.
                const int tag = 10 + c;
                MultiSupportPattern* pattern = motionPattern(tag);
                auto* sp = new ImposedMotionSP(0, nodeTag(0, c), 2, *pattern->getMotion(tag), tag, false);
                pattern->addSP_Constraint(sp);
                domain.addLoadPattern(pattern);
                sp->addImposedMotionToNode(tag);
            }
            faceLoadPattern();
            // The order of the corners differs between the cases, tags 3 1 4 2 here and 1 2 3 4
            // for the interface load, while the tests expect the same pressure, so the result must
            // not depend on it.
            if (base == Base::NodeMotions)
                domain.addElementalLoad(new BrickSurfaceLoadFluidDeformingMotion(
                                            2, bottom, nodeTag(0, 2), nodeTag(0, 0), nodeTag(0, 3), nodeTag(0, 1)),
                                        2);
            else
                domain.addElementalLoad(new BrickSurfaceLoadImplicitSolidFluidInterface(
                                            2, bottom, nodeTag(0, 0), nodeTag(0, 1), nodeTag(0, 2), nodeTag(0, 3)),
                                        2);
            break;
        case Base::MotionNumbers:
            domain.addLoadPattern(motionPattern(20));
            faceLoadPattern();
            // Three motion numbers per corner, for x, y and z; only z names motion 20.
            domain.addElementalLoad(new BrickSurfaceLoadFluidDeformingMotion(2, bottom, nodeTag(0, 1), nodeTag(0, 2),
                                                                             nodeTag(0, 3), nodeTag(0, 0),
                                                                             {0, 0, 20, 0, 0, 20, 0, 0, 20, 0, 0, 20}),
                                    2);
            break;
        case Base::Interface: {
            Vector accel(4);
            // A static step has no time stepping to produce accelerations, so the value is put
            // into the base nodes directly. The vector has one entry for each of a node's four
            // degrees of freedom.
            accel(2) = a;
            for (int c = 0; c < 4; ++c) domain.getNode(nodeTag(0, c))->setTrialAccel(accel);
            faceLoadPattern();
            domain.addElementalLoad(new BrickSurfaceLoadImplicitSolidFluidInterface(
                                        2, bottom, nodeTag(0, 3), nodeTag(0, 2), nodeTag(0, 1), nodeTag(0, 0)),
                                    2);
            break;
        }
        }
    }

    // One load step of 1.0 takes the time from 0 to 1, where the linear series reach their full
    // value. Zero means success, a negative value a failed step.
    int run() {
        auto* test = new CTestNormUnbalance(1e-6, 10, 0);
        StaticRig rig(domain, new NewtonRaphson(*test), new LoadControl(1.0, 1, 1.0, 1.0), test, true);
        return rig.analysis.analyze(1);
    }

    // Newmark steps of dt (average acceleration).
    int runTransient(int steps, double dt) {
        auto* test = new CTestNormUnbalance(1e-6, 10, 0);
        TransientRig<> rig(domain, new NewtonRaphson(*test), new Newmark(0.5, 0.25), test, true);
        return rig.analysis.analyze(steps, dt);
    }

    Domain domain;
};

// alpha mixes the two densities linearly: 0.5 gives 500.6, and so 500.6 x 9.81 x 5 = 24554.43 at
// the base. At alpha 1 the base pressure is 49050 and the whole weight 49050 x 0.48 = 23544.
TEST(FluidColumn, HydrostaticPressureAndTheWeightOnTheSupports) {
    for (double alpha : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(alpha);
        const double rho = (1 - alpha) * kRhoA + alpha * kRhoW;
        Column column(alpha, Base::Fixed, 0.0);
        ConsoleCapture quiet;
        const int result = column.run();
        quiet.finish();
        ASSERT_EQ(result, 0) << quiet.err;
        // Reactions are not part of the solution and have to be computed before getReaction is
        // read.
        column.domain.calculateNodalReactions(0);
        quiet.finish();
        double vertical = 0.0;
        for (int k = 0; k <= kBricks; ++k)
            for (int c = 0; c < 4; ++c) {
                Node* node = column.domain.getNode(nodeTag(k, c));
                const double z = node->getCrds()(2);
                // The tolerance scales with the base pressure, because the expected value at the
                // top is zero and would leave no margin.
                EXPECT_NEAR(node->getDisp()(3), rho * kG * (kH - z), 1e-10 * rho * kG * kH) << k;
                // Each node is held in z, so the weight spreads over all 44 supports and only the
                // sum is compared.
                vertical += node->getReaction()(2);
            }
        EXPECT_NEAR(vertical, rho * kG * kW * kD * kH, 1e-10 * rho * kG * kW * kD * kH);
    }
}

// The density is 900.12 here, so each way of driving the base must give 900.12 x (9.81 + 3.7) x 5
// = 60803.106 at the bottom.
TEST(FluidColumn, BaseDrivenUpwardAddsItsAccelerationToGravity) {
    const double a = 3.7, alpha = 0.9, rho = (1 - alpha) * kRhoA + alpha * kRhoW;
    struct Case {
        const char* name;
        Base base;
    };
    for (const Case& c : {Case{"imposed motions of the base nodes", Base::NodeMotions},
                          Case{"given motion numbers", Base::MotionNumbers},
                          Case{"implicit interface", Base::Interface}}) {
        SCOPED_TRACE(c.name);
        Column column(alpha, c.base, a);
        ConsoleCapture quiet;
        const int result = column.run();
        quiet.finish();
        ASSERT_EQ(result, 0) << quiet.err;
        quiet.finish();
        for (int k = 0; k <= kBricks; ++k)
            for (int n = 0; n < 4; ++n) {
                Node* node = column.domain.getNode(nodeTag(k, n));
                const double z = node->getCrds()(2);
                EXPECT_NEAR(node->getDisp()(3), rho * (kG + a) * (kH - z), 1e-8 * rho * (kG + a) * kH) << k;
            }
    }
}

// Constant weight and constant acceleration have a constant answer, 1000 x 13.51 x 5 = 67550 at
// the base, so the state after the third step must still match the static formula.
TEST(FluidColumn, TransientStepsOfABaseMovingWithTheGroundKeepTheAcceleratedPressure) {
    const double a = 3.7, alpha = 1.0, rho = kRhoW;
    for (Base base : {Base::NodeMotions, Base::InterfaceOnMovingBase}) {
        SCOPED_TRACE(base == Base::NodeMotions ? "deforming motion" : "implicit interface");
        Column column(alpha, base, a, true);
        ConsoleCapture quiet;
        const int result = column.runTransient(3, 0.01);
        quiet.finish();
        ASSERT_EQ(result, 0) << quiet.err;
        for (int k = 0; k <= kBricks; ++k)
            for (int n = 0; n < 4; ++n) {
                Node* node = column.domain.getNode(nodeTag(k, n));
                const double z = node->getCrds()(2);
                EXPECT_NEAR(node->getDisp()(3), rho * (kG + a) * (kH - z), 1e-8 * rho * (kG + a) * kH) << k;
            }
    }
}

// Runs a test in an emptied folder of its own (a failed step writes the
// restart file of the last converged state into the working folder).
struct InScratchFolder {
    // The folder to return to is noted before the switch. The destructor goes back to it even when
    // a failed assertion leaves the test early.
    InScratchFolder() : back(std::filesystem::current_path()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("vesk_fluid_" + std::to_string(::getpid()) + "_" + std::string(info->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~InScratchFolder() {
        std::filesystem::current_path(back);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path back, dir;
};

TEST(FluidColumn, AMissingGroundMotionFailsTheStepWithItsMessage) {
    // Declared first and so destroyed last: the folder outlives the column and the capture.
    InScratchFolder scratch;
    Column column(1.0, Base::Fixed, 0.0);
    ID bottom(1);
    bottom(0) = 1;
    // A column with a fixed base adds no pattern 2, so the number is free for the load under test.
    auto* pattern = new LoadPattern(2);
    pattern->setTimeSeries(new LinearSeries(1.0));
    column.domain.addLoadPattern(pattern);
    // Pattern 1 (the self weight) has no ground motion.
    column.domain.addElementalLoad(new BrickSurfaceLoadFluidDeformingMotion(2, bottom, nodeTag(0, 0), nodeTag(0, 1),
                                                                            nodeTag(0, 2), nodeTag(0, 3),
                                                                            {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}),
                                   2);
    ConsoleCapture capture;
    const int result = column.run();
    capture.finish();
    EXPECT_LT(result, 0) << capture.err;
    // The first message is expected on standard output and the second on the error stream, so
    // moving either to the other stream breaks the test.
    EXPECT_NE(capture.out.find("theGroundMotion can not be found!"), std::string::npos);
    EXPECT_NE(capture.err.find("the step fails"), std::string::npos);
}

}  // namespace
