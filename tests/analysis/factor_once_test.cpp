// How often a run factorises its system: once for a linear run, whatever the
// algorithm, and again whenever the tangent really changes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SpringModel.h"
#include "StaticRig.h"
#include "TransientRig.h"
#include "analysis/BFGS.h"
#include "analysis/FE_Element.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/NewtonLineSearch.h"
#include "numerics/LinearSOE.h"
#include "numerics/LinearSOESolver.h"
#include "numerics/Parallel.h"
#include "numerics/UmfpackGenLinSOE.h"

namespace {

long factorisations(LinearSOE& soe) { return soe.getSolver()->getNumFactorisations(); }

// Springs that say their tangent never changes, as elements of a linear
// elastic material do.
void markElastic(std::vector<TestSpring*>& springs) {
    for (TestSpring* s : springs) s->setElasticMaterialStatus(0);
}

struct AlgorithmMaker {
    const char* name;
    std::function<EquiSolnAlgo*(ConvergenceTest&)> make;
};

const std::vector<AlgorithmMaker>& algorithms() {
    static const std::vector<AlgorithmMaker> all = {
        {"linear", [](ConvergenceTest&) -> EquiSolnAlgo* { return new Linear(); }},
        {"Newton", [](ConvergenceTest& t) -> EquiSolnAlgo* { return new NewtonRaphson(t); }},
        {"Newton on the initial tangent", [](ConvergenceTest& t) -> EquiSolnAlgo* { return new NewtonRaphson(t, 1); }},
        {"modified Newton", [](ConvergenceTest& t) -> EquiSolnAlgo* { return new ModifiedNewton(t); }},
        {"Newton with line search",
         [](ConvergenceTest& t) -> EquiSolnAlgo* {
             return new NewtonLineSearch(t, new BisectionLineSearch(0.8, 10, 0.1, 10.0, 0));
         }},
        {"BFGS", [](ConvergenceTest& t) -> EquiSolnAlgo* { return new BFGS(t, 0); }},
    };
    return all;
}

}  // namespace

TEST(FactorOnce, LinearStaticRunFactorisesOnceWhateverTheAlgorithm) {
    for (bool sparse : {false, true})
        for (const AlgorithmMaker& a : algorithms()) {
            SCOPED_TRACE(std::string(a.name) + (sparse ? ", sparse" : ", profile"));
            SpringChain chain(4);
            markElastic(chain.springs);
            auto* test = new CTestNormDispIncr(1e-12, 30, 0);
            StaticRig rig(chain.domain, a.make(*test), new LoadControl(0.25, 1, 0.25, 0.25), test, sparse);
            ConsoleCapture q;
            const int result = rig.analysis.analyze(4);
            q.finish();
            ASSERT_EQ(result, 0) << q.err;
            EXPECT_EQ(factorisations(*rig.soe), 1);
            // Four springs of 100 in series pulled by 10.
            for (int i = 1; i <= 5; ++i) EXPECT_NEAR(chain.committedDisp(i), 0.1 * (i - 1), 1e-12);
        }
}

TEST(FactorOnce, ANonlinearRunFactorisesWhenItsTangentChanges) {
    // A hardening chain: Newton forms a new tangent, and so a new
    // factorisation, in every iteration; modified Newton once per step and
    // Newton on the initial stiffness once for the whole run. Where a run's
    // last step formed no tangent past its start (both of those), the run
    // forms the tangent of the state it reached once more, after the step,
    // to hold its definiteness to the run's first: one factorisation more a
    // run.
    struct Case {
        const char* name;
        int tangentFlag;
        bool modified;
    };
    for (const Case& c : {Case{"Newton", 0, false}, Case{"modified Newton", 0, true},
                          Case{"Newton on the initial tangent", 1, false}}) {
        SCOPED_TRACE(c.name);
        SpringChain chain(2, 100.0, 20.0, 500.0);
        auto* test = new CTestNormUnbalance(1e-10, 200, 0);
        EquiSolnAlgo* algo = c.modified ? static_cast<EquiSolnAlgo*>(new ModifiedNewton(*test, c.tangentFlag))
                                        : static_cast<EquiSolnAlgo*>(new NewtonRaphson(*test, c.tangentFlag));
        StaticRig rig(chain.domain, algo, new LoadControl(0.5, 1, 0.5, 0.5), test, true);
        ConsoleCapture q;
        int iterations = 0;
        int result = 0;
        for (int step = 0; step < 2 && result == 0; ++step) {
            result = rig.analysis.analyze(1);
            iterations += test->getNumTests();
        }
        q.finish();
        ASSERT_EQ(result, 0) << q.err;
        if (c.tangentFlag == 1)
            EXPECT_EQ(factorisations(*rig.soe), 2 + 2);  // one per run: each run starts afresh
        else if (c.modified)
            EXPECT_EQ(factorisations(*rig.soe), 2 + 2);
        else
            EXPECT_EQ(factorisations(*rig.soe), iterations);
    }
}

// A chain whose tangent keeps its values, though its springs do not say so
// (a material in its elastic range): every tangent the runs form (each
// step's, each iteration's under Newton, and the one formed after a run's
// last step to hold its definiteness to the run's first) is the one
// factorised first, whose factors serve it, on the sparse system; also
// across runs, each of which numbers the model again as the first did.
// Each formed tangent still counts as a matrix factorised. The profile
// system, which factorises in place, factorises each but the second run's
// first, which the first run's end factorised and kept for it.
TEST(FactorOnce, TangentsFormedAgainWithTheirValuesAreFactorisedOnce) {
    for (bool sparse : {false, true})
        for (const AlgorithmMaker& a : algorithms()) {
            if (std::string(a.name) == "linear") continue;
            SCOPED_TRACE(std::string(a.name) + (sparse ? ", sparse" : ", profile"));
            SpringChain chain(3);
            auto* test = new CTestNormUnbalance(1e-10, 30, 0);
            StaticRig rig(chain.domain, a.make(*test), new LoadControl(0.25, 1, 0.25, 0.25), test, sparse);
            ConsoleCapture q;
            int result = 0;
            for (int run = 0; run < 2 && result == 0; ++run) {
                if (run > 0) result = rig.analysis.domainChanged();
                if (result == 0) result = rig.analysis.analyze(2);
            }
            q.finish();
            ASSERT_EQ(result, 0) << q.err;
            // Three springs of 100 in series pulled by 10.
            for (int i = 1; i <= 4; ++i) EXPECT_NEAR(chain.committedDisp(i), 0.1 * (i - 1), 1e-12);
            const long numerical = rig.soe->getSolver()->getNumNumericalFactorisations();
            if (sparse)
                EXPECT_EQ(numerical, 1);
            else
                EXPECT_EQ(numerical, factorisations(*rig.soe) - 1);
            EXPECT_GE(factorisations(*rig.soe), 4);
        }
}

// No element keeps the positions of its entries in the sparse matrix between
// assemblies, whether the run assembles once (linear) or at every iteration
// (Newton), on one thread or more, and the element loops hold no copies
// once a run ends. Every case gives the answers of the profile system.
TEST(FactorOnce, AssemblyKeepsNothingBetweenAssemblies) {
    struct Case {
        const char* name;
        bool newton;
        int threads;
    };
    const int before = parallel::threads();
    for (const Case& c : {Case{"linear", false, 2}, Case{"Newton", true, 2}, Case{"Newton on one thread", true, 1}}) {
        SCOPED_TRACE(c.name);
        parallel::setThreads(c.threads);
        double disp[2][3];
        for (bool sparse : {false, true}) {
            SpringChain chain(2, 100.0, 20.0, 500.0);
            if (!c.newton) markElastic(chain.springs);
            auto* test = new CTestNormUnbalance(1e-10, 200, 0);
            EquiSolnAlgo* algo = c.newton ? static_cast<EquiSolnAlgo*>(new NewtonRaphson(*test))
                                          : static_cast<EquiSolnAlgo*>(new Linear());
            StaticRig rig(chain.domain, algo, new LoadControl(0.5, 1, 0.5, 0.5), test, sparse);
            ConsoleCapture q;
            const int result = rig.analysis.analyze(2);
            q.finish();
            ASSERT_EQ(result, 0) << q.err;
            if (sparse) {
                EXPECT_EQ(rig.model->formedCopiesHeld(), 0u);
                EXPECT_EQ(rig.model->getNumFE_Elements(), 2);
            }
            for (int i = 1; i <= 3; ++i) disp[sparse][i - 1] = chain.committedDisp(i);
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(disp[1][i], disp[0][i], 1e-12 * (1.0 + std::fabs(disp[0][i])));
        parallel::setThreads(before);
    }
}

TEST(FactorOnce, LinearTransientRunFactorisesOnceAndKeepsTheResultsOfRefactorisingEveryStep) {
    // A mass on a spring with a nodal spring and mass-proportional damping,
    // started from a displacement; 40 steps of the average-acceleration rule.
    OscillatorSpec spec;
    spec.k = 4.0;
    spec.nodalK = 1.0;
    spec.damping = 0.1;
    spec.u0 = 1.0;
    for (bool sparse : {false, true})
        for (bool newton : {false, true}) {
            SCOPED_TRACE(std::string(newton ? "Newton" : "linear") + (sparse ? ", sparse" : ", profile"));
            double end[2][3];
            long counts[2] = {0, 0};
            for (int elastic = 0; elastic < 2; ++elastic) {
                Oscillator o(spec);
                if (elastic) o.spring->setElasticMaterialStatus(0);
                auto* test = new CTestNormDispIncr(1e-12, 10, 0);
                EquiSolnAlgo* algo = newton ? static_cast<EquiSolnAlgo*>(new NewtonRaphson(*test))
                                            : static_cast<EquiSolnAlgo*>(new Linear());
                TransientRig<> rig(o.domain, algo, new Newmark(0.5, 0.25), test, sparse);
                ConsoleCapture q;
                ASSERT_EQ(rig.analysis.analyze(40, 0.05), 0) << q.err;
                q.finish();
                counts[elastic] = factorisations(*rig.soe);
                end[elastic][0] = o.u();
                end[elastic][1] = o.v();
                end[elastic][2] = o.a();
            }
            // A model that does not say its tangent is constant has it formed
            // and factorised in every step (every iteration for Newton).
            EXPECT_GE(counts[0], newton ? 80 : 40);
            EXPECT_EQ(counts[1], 1);
            // The same factors give the same bits.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(end[0][i], end[1][i]) << i;
        }
}

TEST(FactorOnce, OneTransientRunOfManyStepsFactorisesOnce) {
    OscillatorSpec spec;
    spec.u0 = 1.0;
    for (bool sparse : {false, true}) {
        SCOPED_TRACE(sparse ? "sparse" : "profile");
        Oscillator o(spec);
        o.spring->setElasticMaterialStatus(0);
        TransientRig<> rig(o.domain, new Linear(), new Newmark(0.5, 0.25), nullptr, sparse);
        ConsoleCapture q;
        ASSERT_EQ(rig.analysis.analyze(50, 0.1), 0) << q.err;
        q.finish();
        EXPECT_EQ(factorisations(*rig.soe), 1);
        EXPECT_EQ(o.spring->tangentCalls, 1);
        // A changed step size is a new tangent.
        ConsoleCapture q2;
        ASSERT_EQ(rig.analysis.analyze(5, 0.05), 0) << q2.err;
        q2.finish();
        EXPECT_EQ(factorisations(*rig.soe), 2);
    }
}

// A run started from its equation of motion factorises the start's matrix
// (the mass, or the first step's tangent where a DOF has no mass) once and
// the run's tangent once; a linear run then only substitutes, so the sparse
// system gives the tangent's values back as it does for a run without that
// start, and reading them warns.
TEST(FactorOnce, TheStartsMatrixLeavesTheRunsTangentTheFirstFactorisation) {
    for (double mass : {1.0, 0.0}) {
        SCOPED_TRACE(mass > 0.0 ? "every DOF with mass" : "a DOF without mass");
        OscillatorSpec spec;
        spec.u0 = 1.0;
        Oscillator o(spec);
        o.spring->setElasticMaterialStatus(0);
        // A second node without mass, tied to the first by a spring.
        o.domain.addNode(new Node(3, 1, 2.0, 0.0, 0.0));
        auto* tie = new TestSpring(2, 2, 3, 2.0);
        tie->setElasticMaterialStatus(0);
        o.domain.addElement(tie);
        if (mass > 0.0) {
            Matrix m(1, 1);
            m(0, 0) = mass;
            o.domain.getNode(3)->setMass(m);
        }
        TransientRig<> rig(o.domain, new Linear(), new Newmark(0.5, 0.25), nullptr, true);
        ConsoleCapture q;
        ASSERT_EQ(rig.analysis.startFromEquilibrium(0.1), 0) << q.err;
        ASSERT_EQ(rig.analysis.analyze(10, 0.1), 0) << q.err;
        q.finish();
        EXPECT_EQ(factorisations(*rig.soe), 2);
        auto* sparse = dynamic_cast<UmfpackGenLinSOE*>(rig.soe);
        ASSERT_NE(sparse, nullptr);
        testing::internal::CaptureStderr();
        const double* values = sparse->getValues();
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find("given back after its factorisation"), std::string::npos) << warning;
        EXPECT_EQ(values[0], 0.0);
    }
}
