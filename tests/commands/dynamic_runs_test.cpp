// Transient and eigen runs on spring-mass chains against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>

#include "../domain/TestSpring.h"
#include "CommandFixture.h"
#include "commands/control.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "domain/Node.h"
#include "output/ResultOutput.h"

namespace {

// Node 1 fixed; nodes 2..n+1 along x, free in x only, each of mass m, joined
// by springs of stiffness k (massless).
class DynamicRuns : public CommandTest {
protected:
    void chain(int n, double k, double m) {
        add_node(1, 3, 0, 0, 0);
        add_support_to_all_dofs_of_node(1);
        for (int i = 2; i <= n + 1; ++i) {
            add_node(i, 3, i - 1.0, 0, 0);
            add_mass_to_node(i, m, m, m);
            add_support_to_node(i, 2);
            add_support_to_node(i, 3);
            theDomain.addElement(new TestSpring(i - 1, i - 1, i, k, 0.0));
        }
    }
};

} // namespace

TEST_F(DynamicRuns, UniformExcitationFromAFileGivesTheRelativeMotionOfTheOscillator)
{
    // A ground acceleration growing as c t from rest: u'' + w^2 u = -c t gives
    // u = -(c / w^2) (t - sin(w t) / w).
    const double k = 100.0, m = 1.0, c = 10.0, dt = 0.001;
    const int steps = 100;
    chain(1, k, m);
    {
        std::ofstream record("ground.txt");
        for (int i = 0; i <= 2 * steps; ++i)
            record << c * i * dt << "\n";
    }
    ASSERT_EQ(start_new_stage("shake"), 0);
    disable_output();
    ASSERT_EQ(add_time_history_of_ground_motion_for_uniform_excitation(1, dt, 1.0, 0.0, "ground.txt", 1), 0);
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-10, 10);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();
    define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
    int result = -1;
    const std::string out = quiet([&] { result = simulate_using_transient_multistep(dt, steps); });
    ASSERT_EQ(result, 0) << out;
    const double omega = std::sqrt(k / m), t = steps * dt;
    const double expected = -(c / (omega * omega)) * (t - std::sin(omega * t) / omega);
    EXPECT_NEAR(theDomain.getNode(2)->getDisp()(0), expected, 2e-6);
    EXPECT_NEAR(query_domain_current_time(), t, 1e-12);
    EXPECT_NE(out.find("Setting up the DirectIntegrationAnalysis"), std::string::npos);
}

TEST_F(DynamicRuns, TransientRunWithoutASolverIsRefusedWithItsAdvice)
{
    chain(1, 100.0, 1.0);
    start_new_stage("shake");
    define_algorithm_with_no_convergence_check_for_analysis();
    define_dynamic_solution_advancement_integrator_trbdf2();
    int result = 0;
    const std::string out = quiet([&] { result = simulate_using_transient_multistep(0.01, 10); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Fail!\n User Input ERROR!!: \n Sequential VESK Simulation: Please define sequential solver "
                       "like UMFPack or ProfileSPD.\nHint: this analysis needs a solver of its system of equations, "
                       "and this stage has none; define it with: define solver UMFPack; (or ProfileSPD)"),
              std::string::npos)
        << out;
    EXPECT_EQ(query_simulate_flag(), -1);
}

TEST_F(DynamicRuns, StartTimeMovesTheClockBeforeTheRun)
{
    chain(1, 100.0, 1.0);
    start_new_stage("later");
    disable_output();
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-10, 10);
    define_algorithm_newton_for_analysis();
    define_solver_profilespd_for_analysis();
    define_dynamic_solution_advancement_integrator_hilber_hughes_taylor(-0.1);
    int result = -1;
    quiet([&] { result = simulate_using_transient_multistep_with_start_time(10, 0.01, 2.0); });
    EXPECT_EQ(result, 0);
    EXPECT_NEAR(query_domain_current_time(), 2.1, 1e-12);
}

// A time step the integration cannot take is refused before anything runs,
// naming why: one whose square's inverse, which the integrators' factors
// hold, is beyond the largest double, and one too small to move the clock at
// the run's end; the smallest steps that can are taken.
TEST_F(DynamicRuns, TimeStepsTooSmallForTheIntegrationOrTheClockAreRefused)
{
    struct Case {
        double start, dt;
        const char* message;  // nullptr: the run goes
    } const cases[] = {
        {0.0, 1e-320,
         "Error: (simulate steps using transient algorithm) the time step is too small for the dynamic integrators, which "
         "divide by its square: 1/dt^2 = inf passes the largest number a double holds (1.8e308)"},
        {0.0, 1e-160, "1/dt^2 = inf"},
        {1e6, 1e-12,
         "Error: (simulate steps using transient algorithm) the time step is too small for the clock: at the run's end, "
         "t = 1e+06 s, a step of that size leaves the time as it is (time_step = 1e-12 s given); nothing is run."},
        {0.0, 1e-150, nullptr},
        {1e6, 1e-9, nullptr},
    };
    for (const Case& c : cases) {
        quiet([&] {
            wipe_model();
            chain(1, 100.0, 1.0);
            start_new_stage("tiny");
            disable_output();
            define_algorithm_with_no_convergence_check_for_analysis();
            define_solver_umfpack_for_analysis();
            define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
        });
        theDomain.setCurrentTime(c.start);
        theDomain.setCommittedTime(c.start);
        int result = 0;
        const std::string out = quiet([&] { result = simulate_using_transient_multistep(c.dt, 3); });
        if (c.message == nullptr) {
            EXPECT_EQ(result, 0) << c.dt << out;
            EXPECT_GT(query_domain_current_time(), c.start) << c.dt;
        } else {
            EXPECT_EQ(result, -1) << c.dt;
            EXPECT_NE(out.find(c.message), std::string::npos) << c.dt << out;
            EXPECT_EQ(query_domain_current_time(), c.start) << c.dt;
        }
    }
}

TEST_F(DynamicRuns, EigenRunWithDefaultPiecesFindsTheChainFrequencies)
{
    // Fixed-free chain of n equal masses: lambda_j = 4 k/m sin^2((2j-1) pi / (2(2n+1))).
    const int n = 4;
    const double k = 100.0, m = 2.0;
    chain(n, k, m);
    start_new_stage("modes");
    disable_output();
    int result = -1;
    const std::string out = quiet([&] { result = simulate_using_eigen_analysis(2); });
    ASSERT_EQ(result, 0) << out;
    const Vector& values = theResults.getEigenvalues();
    ASSERT_GE(values.size(), 2);
    for (int j = 1; j <= 2; ++j) {
        const double s = std::sin((2 * j - 1) * std::numbers::pi / (2.0 * (2 * n + 1)));
        EXPECT_NEAR(values(j - 1), 4.0 * k / m * s * s, 1e-8 * k / m) << j;
    }
}

// The pieces an eigen run supplies where the stage has none are its own: a
// later run of the stage without its pieces is refused at the piece it
// lacks, as it is alone (before, a transient run ran on the eigen run's
// linear algorithm, Newmark and ProfileSPD, and a static run found all but
// its integrator); a second eigen run supplies them again and finds the same
// modes; the pieces the script gives are the eigen run's and the later run's.
TEST_F(DynamicRuns, EigenRunDefaultsHoldForTheEigenRunAlone)
{
    const double k = 100.0, m = 2.0;
    const double lambda1 = 4.0 * k / m * std::pow(std::sin(std::numbers::pi / 10.0), 2);  // n = 2
    struct Case {
        const char* run;
        std::function<int()> simulate;
        const char* missing;  // the first check line that fails, alone and after the eigen run
    };
    const Case cases[] = {
        {"transient", [] { return simulate_using_transient_multistep(0.01, 2); }, "Checking analysis algorithm"},
        {"static", [] { return simulate_using_static_multistep(1); }, "Checking analysis algorithm"},
        {"variable step", [] { return simulate_using_transient_variable_multistep(0.01, 2, 0.001, 0.01, 3); },
         "the stage has no analysis algorithm"},
    };
    // The first check line of `out` that fails.
    auto firstFailure = [](const std::string& out) -> std::string {
        if (const std::size_t none = out.find("the stage has no"); none != std::string::npos)
            return out.substr(none, out.find(';', none) - none);
        const std::size_t fail = out.find("Fail!");
        const std::size_t line = fail == std::string::npos ? fail : out.rfind("Checking", fail);
        return line == std::string::npos ? std::string() : out.substr(line, out.find('.', line) - line);
    };
    int stage = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        for (bool afterEigen : {false, true}) {
            wipe_model();
            VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
            chain(2, k, m);
            ASSERT_EQ(quiet([&] { start_new_stage("s" + std::to_string(++stage)); }).find("rror"), std::string::npos);
            disable_output();
            add_load(1, 3, 5.0, 0.0, 0.0);
            if (afterEigen) {
                for (int run = 0; run < 2; ++run) {
                    int result = -1;
                    const std::string out = quiet([&] { result = simulate_using_eigen_analysis(1); });
                    ASSERT_EQ(result, 0) << out;
                    EXPECT_NEAR(theResults.getEigenvalues()(0), lambda1, 1e-8 * k / m) << run;
                }
                EXPECT_EQ(theAlgorithm, nullptr);
                EXPECT_EQ(theSOE, nullptr);
                EXPECT_EQ(theTransientIntegrator, nullptr);
                EXPECT_EQ(theConvergenceTest, nullptr);
                EXPECT_EQ(theTransientAnalysis, nullptr);
            }
            int result = 0;
            const std::string out = quiet([&] { result = c.simulate(); });
            EXPECT_EQ(result, -1) << afterEigen;
            EXPECT_EQ(firstFailure(out), c.missing) << afterEigen << "\n" << out;
        }
    }
    // Given by the script, the pieces serve the eigen run and stay for the next run.
    wipe_model();
    VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
    chain(2, k, m);
    quiet([] { start_new_stage("given"); });
    disable_output();
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-10, 10);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();
    define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
    EquiSolnAlgo* const algorithm = theAlgorithm;
    int results[2] = {-1, -1};
    quiet([&] {
        results[0] = simulate_using_eigen_analysis(1);
        results[1] = simulate_using_transient_multistep(0.01, 2);
    });
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(theAlgorithm, algorithm);
}

TEST_F(DynamicRuns, EigenRunNeedsAStageName)
{
    chain(2, 100.0, 1.0);
    int result = 0;
    const std::string out = quiet([&] { result = simulate_using_eigen_analysis(1); });
    EXPECT_NE(out.find("Error: (simulate using eigen algorithm) the modes are written to the result file of a "
                       "loading stage, and none has begun"),
              std::string::npos)
        << out;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(query_simulate_flag(), 0);
}

TEST_F(DynamicRuns, StaticEigenAndTransientRunsOfOneStageShareTheirPieces)
{
    chain(2, 100.0, 1.0);
    start_new_stage("all runs");
    disable_output();
    add_load(1, 3, 5.0, 0.0, 0.0);
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-10, 10);
    define_algorithm_newton_for_analysis();
    define_solver_profilespd_for_analysis();
    define_static_solution_advancement_integrator_load_control(1.0);
    define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
    int results[3] = {-1, -1, -1};
    quiet([&] { results[0] = simulate_using_static_multistep(1); });
    EXPECT_EQ(results[0], 0);
    // Both springs carry 5 N: node 3 moves 2 * 5 / 100 m.
    EXPECT_NEAR(theDomain.getNode(3)->getDisp()(0), 0.1, 1e-12);
    quiet([&] {
        results[1] = simulate_using_eigen_analysis(1);
        results[2] = simulate_using_transient_multistep(0.01, 2);
    });
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], 0);
    // The stage's pieces go once with the next stage, and again nothing with a wipe.
    EXPECT_EQ(start_new_stage("next"), 0);
    wipe_model();
    EXPECT_EQ(theTransientAnalysis, nullptr);
}

// A stiffness that is not positive definite has no vibration there: the
// chain of two unit masses on springs k1 = -50 (to the ground) and k2 = 100
// has K = [50, -100; -100, 100], whose eigenvalues (150 -+ sqrt(42500)) / 2
// are -28.08 and 178.08 1/s^2. The eigen run finds the first and refuses it,
// naming the mode and its eigenvalue, and writes no mode; with k1 = +50 it
// gives (250 - sqrt(42500)) / 2 = 21.92 1/s^2.
TEST_F(DynamicRuns, EigenRunRefusesANegativeEigenvalue)
{
    for (const double k1 : {-50.0, 50.0}) {
        quiet([&] {
            wipe_model();
            add_node(1, 3, 0, 0, 0);
            add_support_to_all_dofs_of_node(1);
            for (int i = 2; i <= 3; ++i) {
                add_node(i, 3, i - 1.0, 0, 0);
                add_mass_to_node(i, 1.0, 1.0, 1.0);
                add_support_to_node(i, 2);
                add_support_to_node(i, 3);
            }
            theDomain.addElement(new TestSpring(1, 1, 2, k1, 0.0));
            theDomain.addElement(new TestSpring(2, 2, 3, 100.0, 0.0));
            start_new_stage("modes");
            disable_output();
        });
        int result = 0;
        const std::string out = quiet([&] { result = simulate_using_eigen_analysis(1); });
        const double trace = k1 + 200.0, det = 100.0 * k1;
        const double lowest = (trace - std::sqrt(trace * trace - 4.0 * det)) / 2.0;
        if (k1 < 0.0) {
            EXPECT_LT(result, 0) << out;
            EXPECT_NE(out.find("mode 1 has the eigenvalue -28.07"), std::string::npos) << out;
            EXPECT_NE(out.find("below zero: the stiffness is not positive definite"), std::string::npos) << out;
            EXPECT_NE(out.find("no modes are written"), std::string::npos) << out;
        } else {
            ASSERT_EQ(result, 0) << out;
            ASSERT_GE(theResults.getEigenvalues().size(), 1);
            EXPECT_NEAR(theResults.getEigenvalues()(0), lowest, 1e-9 * 100.0) << out;
        }
    }
}
