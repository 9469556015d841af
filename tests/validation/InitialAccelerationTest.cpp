// A transient stage starts from its equation of motion, M a0 = F(t0) - C v0 -
// R(u0), and not from a zero acceleration: checked on the oscillator of one
// mass (m = 1 kg on a truss of k = 4 pi^2 N/m: T = 1 s) against the scheme's
// own recursion started from that state, computed here from the scheme's
// equations (Newmark, Hilber-Hughes-Taylor): a push held by a static stage
// and released, a step force from t = 0, and a model at rest in balance,
// which stays at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SmallModels.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double k = 4 * pi * pi;  // N/m, with m = 1 kg

std::string oscillator(const std::string& stages)
{
    return std::string(small_models::oscillator) + "new loading stage \"pull\";\n" + stages + "bye;\n";
}

const char* const solve = R"(define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-9 maximum_iterations = 10;
define algorithm Newton;
define solver UMFPack;
)";

// One step of Hilber-Hughes-Taylor (alpha = 0: Newmark) on u'' + w^2 u =
// f / m, dt given: the equilibrium a1 + (1 + alpha) w^2 u1 - alpha w^2 u0 =
// f1 with Newmark's u1 = u0 + dt v0 + dt^2 ((1/2 - beta) a0 + beta a1),
// v1 = v0 + dt ((1 - gamma) a0 + gamma a1).
struct State {
    double u, v, a;
};
State step(const State& s, double f1, double dt, double gamma, double beta, double alpha)
{
    const double w2 = k;
    const double uPredicted = s.u + dt * s.v + dt * dt * (0.5 - beta) * s.a;
    const double a1 = (f1 - (1 + alpha) * w2 * uPredicted + alpha * w2 * s.u) / (1 + (1 + alpha) * w2 * beta * dt * dt);
    return {uPredicted + dt * dt * beta * a1, s.v + dt * ((1 - gamma) * s.a + gamma * a1), a1};
}

struct Scheme {
    const char* statement;
    double gamma, beta, alpha;
};
const Scheme schemes[] = {
    {"define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;", 0.5, 0.25, 0.0},
    {"define dynamic integrator Hilber_Hughes_Taylor with alpha = -0.1;", 0.6, 1.1 * 1.1 / 4, -0.1},
};

// The displacement of node 2 along x at every output step of a stage.
std::vector<double> sway(const VeskRun& run, const std::string& stage)
{
    StageResults results(run.resultFile("sdof", stage));
    std::vector<double> u;
    for (int i = 0; i < results.steps(); ++i)
        u.push_back(results.displacement(2, 0, i));
    return u;
}

TEST(InitialAcceleration, AReleasedPushVibratesFromItsEquationOfMotion)
{
    const double u0 = 0.01, dt = 0.05;
    const int steps = 240;
    for (const Scheme& scheme : schemes) {
        const std::string stages = std::string("add load No 1 to node No 2 type linear Fx = ") +
                                   std::to_string(k * u0) + "*N;\n" + solve +
                                   "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n"
                                   "new loading stage \"free\";\nremove load No 1;\n" +
                                   solve + scheme.statement + "\nsimulate " + std::to_string(steps) +
                                   " steps using transient algorithm time_step = 0.05*s;\n";
        const VeskRun run = runVesk("released_push", oscillator(stages));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<double> u = sway(run, "free");
        ASSERT_EQ(u.size(), steps + 1u);
        // Released from rest where the static stage left it: a0 = -k u / m.
        EXPECT_NEAR(u[0], u0, 1e-5 * u0);
        State s{u[0], 0.0, -k * u[0]};
        double worst = 0.0;
        for (int n = 1; n <= steps; ++n) {
            s = step(s, 0.0, dt, scheme.gamma, scheme.beta, scheme.alpha);
            worst = std::max(worst, std::fabs(u[n] - s.u));
        }
        // The file keeps single precision.
        EXPECT_LT(worst, 1e-6 * u0) << scheme.statement;
    }
}

TEST(InitialAcceleration, AStepForceFromTheStartPeaksAtTwiceTheStaticDisplacement)
{
    // F = 1 N from t = 0 (the record's first value is the start's), undamped,
    // at dt / T = 0.05 over 20 periods: the average-acceleration rule keeps
    // the amplitude F / k about the static displacement, so the peak is 2 F
    // / k to the sampling of the steps.
    const std::string stages = std::string("new loading stage \"step\";\n") +
                               "add load No 1 to node No 2 type path_series Fx = 1*N time_step = 0.05*s "
                               "series_file = \"ones.txt\";\n" +
                               solve + schemes[0].statement + "\nsimulate 400 steps using transient algorithm "
                                                              "time_step = 0.05*s;\n";
    std::string ones;
    for (int i = 0; i < 402; ++i)
        ones += "1\n";
    const VeskRun stepRun = runVesk("step_force", oscillator(stages), {{"ones.txt", ones}});
    ASSERT_EQ(stepRun.status, 0) << stepRun.output;
    const std::vector<double> u = sway(stepRun, "step");
    const double peak = *std::max_element(u.begin(), u.end());
    EXPECT_NEAR(peak * k / 2.0, 1.0, 1e-3);
    EXPECT_LT(peak * k / 2.0, 1.0 + 1e-6);
    StageResults results(stepRun.resultFile("sdof", "step"));
    const auto accelerations = results.file.floats("Model/Nodes/Generalized_Accelerations");
    const int row = results.file.ints("Model/Nodes/Index_to_Generalized_Displacements").at(2);
    const auto columns = results.file.shape("Model/Nodes/Generalized_Accelerations").at(1);
    EXPECT_NEAR(accelerations.at(static_cast<std::size_t>(row) * columns), 1.0, 1e-6) << "a0 = F / m";
}

TEST(InitialAcceleration, AModelAtRestInBalanceStaysAtRest)
{
    // Pulled to 1 cm by a load held into the transient stage: nothing changes
    // at its start, so nothing moves.
    for (const Scheme& scheme : schemes) {
        const std::string stages = std::string("add load No 1 to node No 2 type linear Fx = ") + std::to_string(k * 0.01) +
                                   "*N;\n" + solve +
                                   "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n"
                                   "new loading stage \"held\";\n" +
                                   solve + scheme.statement +
                                   "\nsimulate 20 steps using transient algorithm time_step = 0.05*s;\n";
        const VeskRun run = runVesk("at_rest", oscillator(stages));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<double> u = sway(run, "held");
        ASSERT_EQ(u.size(), 21u);
        for (const double value : u)
            EXPECT_NEAR(value, u[0], 1e-9) << scheme.statement;
    }
}

// DOFs without mass tied to DOFs with mass: a cantilever of one elastic beam
// (E I = 4e6 N m^2, L = 1 m, no mass of its own) with 100 kg at its tip and
// no rotational inertia, its tip turned by a moment M put on at once. The
// tip's rotation carries no inertia, so it follows the deflection at every
// instant: condensed out, the tip is an oscillator of k = 3 E I / L^3 driven
// by the force k w_s, w_s = M L^2 / (2 E I) the static deflection. The
// rotation turns to its balance under the moment at the start, so the tip
// starts at a0 = k w_s / m (15 m/s^2) and swings to 2 w_s within the
// sampling of the steps at dt = T / 20 (0.99984 found). The start on the
// massed DOFs alone gave a0 = 0 (the moment acts on no mass) and a first
// step half the true one, and a swing of 0.9937 of 2 w_s; the start through
// the first step's tangent fell (w dt)^2 / 4 = 2.5 % short of a0.
TEST(InitialAcceleration, AMomentOnRotationsWithoutInertiaStartsTheDeflectionAtOnce)
{
    const double EI = 200e9 * 2e-5, L = 1.0, mass = 100.0, M = 1e3;
    const double stiffness = 3 * EI / (L * L * L), ws = M * L * L / (2 * EI);
    const double T = 2 * pi * std::sqrt(mass / stiffness), dt = T / 20;
    const std::string script = std::string(small_models::massiveTipCantilever) + R"(new loading stage "turn";
add load No 1 to node No 2 type path_time_series My = -1000*N*m series_file = "ones.txt";
)" + std::string(solve) + "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n" +
                               "simulate 40 steps using transient algorithm time_step = " + std::to_string(dt) +
                               "*s;\nbye;\n";
    const VeskRun run = runVesk("moment_on_rotation", script, {{"ones.txt", "0 1\n1e9 1\n"}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("cantilever", "turn"));
    ASSERT_TRUE(r.ok()) << run.output;
    const double a0 = stiffness * ws / mass;
    EXPECT_NEAR(r.acceleration(2, 2, 0), a0, 1e-6 * a0);
    double peak = 0.0;
    for (int step = 0; step < r.steps(); ++step) peak = std::max(peak, r.displacement(2, 2, step));
    EXPECT_NEAR(peak, 2 * ws, 1e-3 * 2 * ws);
}

} // namespace
