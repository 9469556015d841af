// The integrators on time steps long against a first-order (massless)
// response, as consolidation takes them, held to an independent
// computation of Newmark's step and to what docs/guide.md ("Long steps of
// consolidation") says of them.
//
// A massless spring and dashpot (c du/dt + k u = F) under Newmark: with
// a = d2u/dt2 and v = du/dt, the state (u, v, a) of one step gives the next by
//   u' = u + dt v + dt^2 ((1/2 - beta) a + beta a'),
//   v' = v + dt ((1 - gamma) a + gamma a'),   c v' + k u' = F,
// linear in the state: its departure from u = F / k goes on through the
// amplification matrix A(k dt / c), whose eigenvalues, worked out here, are
// 0 and a pair (a double root -(3/2 - gamma) / (gamma + 1/2) = -0.818 as
// k dt / c grows without bound, for beta = (gamma + 1/2)^2 / 4): the
// departures e_n after the first step obey e_{n+2} = tr e_{n+1} - det e_n
// of that pair, and alternate in sign. TRBDF2, whose step tends to 0 at
// large dt, takes them to nothing within a few steps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

using State = std::array<double, 3>;  // u, v, a

// One Newmark step of c v + k u = F (c = dt = 1, k = lambda) from a state
// of departure (F = 0).
State newmarkStep(const State& x, double lambda, double gamma, double beta) {
    const auto [u, v, a] = x;
    const double next = -(v + (1 - gamma) * a + lambda * (u + v + (0.5 - beta) * a)) / (gamma + lambda * beta);
    return {u + v + (0.5 - beta) * a + beta * next, v + (1 - gamma) * a + gamma * next, next};
}

// The trace and the determinant of the 3 x 3 amplification matrix (its
// eigenvalues are 0 and the pair these two give).
void traceAndDeterminant(double lambda, double gamma, double beta, double& trace, double& second) {
    double A[3][3];
    for (int j = 0; j < 3; ++j) {
        State e{};
        e[j] = 1.0;
        const State c = newmarkStep(e, lambda, gamma, beta);
        for (int i = 0; i < 3; ++i) A[i][j] = c[i];
    }
    trace = A[0][0] + A[1][1] + A[2][2];
    // The sum of the principal 2 x 2 minors: the product of the pair, the
    // third eigenvalue being 0.
    second = A[0][0] * A[1][1] - A[0][1] * A[1][0] + A[0][0] * A[2][2] - A[0][2] * A[2][0] + A[1][1] * A[2][2] -
             A[1][2] * A[2][1];
}

std::string creep(const char* model, const char* integrator) {
    std::ostringstream s;
    s << "model name \"" << model << "\";\n"
      << "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
         "add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
         "fix node No 1 dofs all;\nfix node No 2 dofs uy uz;\n"
         "add element No 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1000*N/m axial_viscous_damping "
         "= 1000*N*s/m;\n"
         "new loading stage \"creep\";\n"
         "add load No 1 to node No 2 type path_time_series Fx = 1*kN series_file = \"one.txt\";\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-9 maximum_iterations = 10;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\n"
      << "define dynamic integrator " << integrator << ";\n"
      << "simulate 10 steps using transient algorithm time_step = 1000*s;\nbye;\n";
    return s.str();
}

}  // namespace

// The amplification at large steps: its pair tends to the double root
// -(3/2 - gamma) / (gamma + 1/2) = -0.8182 for gamma = 0.6, beta = 0.3025.
TEST(LongStepIntegrators, NewmarksStepOnAFirstOrderResponseTendsToMinusZeroPointEightTwo) {
    const double gamma = 0.6, beta = 0.3025, root = -(1.5 - gamma) / (gamma + 0.5);
    double trace = 0.0, det = 0.0;
    traceAndDeterminant(1e9, gamma, beta, trace, det);
    EXPECT_NEAR(trace, 2 * root, 1e-6);
    EXPECT_NEAR(det, root * root, 1e-6);
    EXPECT_NEAR(root, -0.8182, 1e-4);
    // A step long against the response (k dt / c = 1000) is near it.
    traceAndDeterminant(1e3, gamma, beta, trace, det);
    const std::complex<double> disc = std::sqrt(std::complex<double>(trace * trace - 4 * det));
    EXPECT_NEAR(std::abs((trace + disc) / 2.0), 0.8166, 1e-3);
}

// The program's Newmark on a massless spring and dashpot (k dt / c = 1000,
// a force of 1 kN on 1000 N/m from t = 0): its departures from the drained
// u = 1 m alternate in sign and obey the recurrence of the amplification
// worked out above; TRBDF2's fall to nothing within four steps.
TEST(LongStepIntegrators, NewmarkAlternatesAboutTheSettledStateWhereTRBDF2SettlesOnLongSteps) {
    const std::vector<InputFile> one = {{"one.txt", "0 1\n1e9 1\n"}};
    const VeskRun newmark = runVesk("long_steps_newmark", creep("nm", "Newmark with gamma = 0.6 beta = 0.3025"), one);
    ASSERT_EQ(newmark.status, 0) << newmark.output;
    const VeskRun trbdf2 = runVesk("long_steps_trbdf2", creep("tr", "TRBDF2"), one);
    ASSERT_EQ(trbdf2.status, 0) << trbdf2.output;
    const StageResults nm(newmark.resultFile("nm", "creep")), tr(trbdf2.resultFile("tr", "creep"));
    ASSERT_TRUE(nm.ok() && tr.ok());
    ASSERT_EQ(nm.steps(), 11);
    ASSERT_EQ(tr.steps(), 11);
    std::vector<double> e, f;
    for (int n = 1; n <= 10; ++n) {
        e.push_back(nm.displacement(2, 0, n) - 1.0);
        f.push_back(tr.displacement(2, 0, n) - 1.0);
    }
    double trace = 0.0, det = 0.0;
    traceAndDeterminant(1000.0, 0.6, 0.3025, trace, det);
    for (std::size_t n = 0; n + 2 < e.size(); ++n) {
        EXPECT_LT(e[n] * e[n + 1], 0.0) << "step " << n + 1;
        // The result file holds single-precision values.
        EXPECT_NEAR(e[n + 2], trace * e[n + 1] - det * e[n], 1e-4 * std::fabs(e[n])) << "step " << n + 3;
    }
    EXPECT_GT(std::fabs(e[9]), 0.3 * std::fabs(e[0]));  // still there after ten steps
    EXPECT_LT(std::fabs(f[3]), 1e-3 * std::fabs(f[0]));
    for (std::size_t n = 3; n < f.size(); ++n) EXPECT_LT(std::fabs(f[n]), 1e-5) << "step " << n + 1;
}

// docs/guide.md's column: examples/consolidation.zuv with steps of 20000 s
// (c_v dt / H^2 = 27, where Terzaghi's layer has drained within the first
// step, to q H / E_oed = 74.3 mm): Newmark's settlement alternates about the
// drained one from step to step, each departure between 0.7 and 1 times the
// one before (its step at large dt, 0.82, on a double root, which shrinks
// slower at first); TRBDF2's falls below 2 % of its first within four
// steps.
TEST(LongStepIntegrators, TheGuidesConsolidationColumnOnLongSteps) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/examples/consolidation.zuv");
    std::stringstream text;
    text << in.rdbuf();
    const std::string example = text.str();
    auto replaced = [](std::string s, const std::string& from, const std::string& to) {
        const auto at = s.find(from);
        return at == std::string::npos ? std::string() : s.replace(at, from.size(), to);
    };
    std::string longSteps = replaced(replaced(example, "examples/sudden_load.txt", "load.txt"),
                                     "simulate 200 steps using transient algorithm time_step = 2*s;",
                                     "simulate 5 steps using transient algorithm time_step = 20000*s;");
    ASSERT_FALSE(longSteps.empty()) << "the example's load file or its run is not as the guide reads it";
    const std::string trbdf2 = replaced(longSteps, "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3026;",
                                        "define dynamic integrator TRBDF2;");
    ASSERT_FALSE(trbdf2.empty());
    const std::vector<InputFile> load = {{"load.txt", "0 1\n1000000 1\n"}};
    const double E = 10e6, nu = 0.3, Eoed = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu));
    const double drained = -100e3 * 10.0 / Eoed;  // Terzaghi's after c_v t / H^2 = 27
    for (bool tr : {false, true}) {
        SCOPED_TRACE(tr ? "TRBDF2" : "Newmark");
        const VeskRun run = runVesk(tr ? "long_consolidation_trbdf2" : "long_consolidation_newmark", tr ? trbdf2 : longSteps, load);
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("clay", "consolidation"));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.steps(), 6);
        std::vector<double> off;
        for (int n = 1; n <= 5; ++n) off.push_back(r.displacement(81, 2, n) - drained);
        ASSERT_GT(std::fabs(off[0]), 1e-3 * std::fabs(drained));  // the sudden load's first step
        for (std::size_t n = 0; n + 1 < off.size(); ++n) {
            const double ratio = off[n + 1] / off[n];
            if (!tr) {
                EXPECT_LT(ratio, -0.7) << "step " << n + 2;
                EXPECT_GT(ratio, -1.0) << "step " << n + 2;
            }
        }
        if (tr) EXPECT_LT(std::fabs(off[3]), 0.02 * std::fabs(off[0]));
    }
}
