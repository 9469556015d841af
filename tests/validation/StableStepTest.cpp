// A transient stage whose Newmark rule is stable only below a time step
// (beta below gamma / 2) estimates the model's highest natural frequency
// w_max when it starts and warns when its step passes 1 / (w_max sqrt(gamma
// / 2 - beta)): checked against closed forms, the oscillator of one mass (w
// = 2 pi: the linear-acceleration rule's limit sqrt(12) / (2 pi) = 0.5513 s,
// Fox-Goodwin's sqrt(6) / (2 pi) = 0.3898 s), and a chain of four masses
// whose highest frequency is sqrt(2 (k / m) (1 - cos(7 pi / 9))).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "SmallModels.h"
#include "VeskRun.h"

namespace {

const char* const newmark = "define dynamic integrator Newmark with gamma = 0.5 beta = ";

// The oscillator (m = 1 kg, k = 4 pi^2 N/m), released from 1 cm and run
// under the integrator statement given.
std::string releasedOscillator(const std::string& integrator, const std::string& run)
{
    return std::string(small_models::oscillator) + R"(new loading stage "pull";
add load No 1 to node No 2 type linear Fx = 0.3947841760435743*N;
define algorithm Linear_Elastic;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;
new loading stage "free";
remove load No 1;
define algorithm With_no_convergence_check;
define solver UMFPack;
)" + integrator + run + "bye;\n";
}

// Under Newmark's rule of gamma 0.5 and the given beta.
std::string oscillator(const std::string& beta, const std::string& run)
{
    return releasedOscillator(newmark + beta + ";\n", run);
}

// The value printed after `label` in the output, or NaN.
double valueAfter(const std::string& output, const std::string& label)
{
    const auto at = output.find(label);
    return at == std::string::npos ? std::nan("") : std::stod(output.substr(at + label.size()));
}

const std::string beyond = "is beyond the stable step of Newmark's rule";

TEST(StableStep, TheOscillatorIsWarnedPastItsSchemesLimitOnly)
{
    const double pi = std::acos(-1.0);
    const struct {
        const char* name;
        const char* beta;
        double step;
        double limit;  // w dt = 1 / sqrt(1/4 - beta), w = 2 pi
        bool warned;
    } cases[] = {
        {"linear_past", "0.16666666666666666", 2.0, std::sqrt(12.0) / (2 * pi), true},
        {"linear_within", "0.16666666666666666", 0.5, std::sqrt(12.0) / (2 * pi), false},
        {"fox_goodwin_past", "0.08333333333333333", 0.5, std::sqrt(6.0) / (2 * pi), true},
        {"average_acceleration", "0.25", 2.0, 0.0, false},
    };
    for (const auto& c : cases) {
        const std::string run =
            "simulate 20 steps using transient algorithm time_step = " + std::to_string(c.step) + "*s;\n";
        const VeskRun result = runVesk(std::string("stable_step_") + c.name, oscillator(c.beta, run));
        EXPECT_EQ(result.output.find(beyond) != std::string::npos, c.warned) << c.name << "\n" << result.output;
        if (!c.warned)
            continue;
        EXPECT_NEAR(valueAfter(result.output, "sqrt(gamma / 2 - beta)) = "), c.limit, 1e-5 * c.limit) << c.name;
        EXPECT_NEAR(valueAfter(result.output, "w_max = "), 2 * pi, 1e-5) << c.name;
    }
}

TEST(StableStep, TheChainsHighestFrequencyIsItsClosedForm)
{
    // Four masses of 1000 kg in a row on trusses of k = 1e6 N/m, the first
    // held at its far end; every DOF across the chain fixed.
    std::string script = std::string(small_models::massChain) + R"(new loading stage "shake";
add load No 1 to node No 5 type path_series Fx = 1*N time_step = 1*s series_file = "ones.txt";
define algorithm With_no_convergence_check;
define solver UMFPack;
)";
    script += std::string(newmark) + "0.16666666666666666;\n"
              "simulate 5 steps using transient algorithm time_step = 0.1*s;\nbye;\n";
    const VeskRun run = runVesk("stable_step_chain", script, {{"ones.txt", "1\n1\n"}});
    ASSERT_NE(run.output.find(beyond), std::string::npos) << run.output;
    const double w = std::sqrt(2.0 * 1000.0 * (1.0 - std::cos(7.0 * std::acos(-1.0) / 9.0)));
    EXPECT_NEAR(valueAfter(run.output, "w_max = "), w, 1e-4 * w);
    EXPECT_NEAR(valueAfter(run.output, "sqrt(gamma / 2 - beta)) = "), std::sqrt(12.0) / w, 1e-4 * std::sqrt(12.0) / w);
}

// The spectral radius of Newmark's rule over one step of the undamped
// oscillator u'' + w^2 u = 0 at W = w dt: the state (u, dt v) goes to A (u,
// dt v), where u1 (1 + beta W^2) = (1 - (1/2 - beta) W^2) u0 + dt v0 and dt v1
// = dt v0 - W^2 ((1 - gamma) u0 + gamma u1); the radius is the larger modulus
// of the roots of l^2 - tr(A) l + det(A).
double newmarkRadius(double gamma, double beta, double W)
{
    const double W2 = W * W, D = 1.0 + beta * W2;
    const double a11 = (1.0 - (0.5 - beta) * W2) / D, a12 = 1.0 / D;
    const double a21 = -W2 * ((1.0 - gamma) + gamma * a11), a22 = 1.0 - W2 * gamma * a12;
    const std::complex<double> half(0.5 * (a11 + a22)), det(a11 * a22 - a12 * a21);
    const std::complex<double> root = std::sqrt(half * half - det);
    return std::max(std::abs(half + root), std::abs(half - root));
}

// The largest radius over w dt from 1e-3 to 1e6 (60 points a decade).
double largestRadius(double gamma, double beta)
{
    double largest = 0.0;
    for (int i = 0; i <= 540; ++i) largest = std::max(largest, newmarkRadius(gamma, beta, std::pow(10.0, -3.0 + i / 60.0)));
    return largest;
}

// The statement warns of a stable step exactly where the rule's own
// amplification grows some mode (a radius above 1), and names the w dt where
// the growth starts.
TEST(StableStep, TheStatementWarnsWhereTheAmplificationGrowsAModeOnly)
{
    const char* const pairs[][2] = {{"0.5", "0.25"}, {"0.6", "0.3"},  {"0.7", "0.35"}, {"0.6", "0.301"},
                                    {"0.6", "0.3025"}, {"0.9", "0.5"}, {"0.6", "0.2"}, {"0.5", "0.16666666666666666"},
                                    {"0.5", "0.08333333333333333"}, {"0.7", "0.3"}, {"0.6", "0.2999"}};
    for (const auto& pair : pairs) {
        const double gamma = std::stod(pair[0]), beta = std::stod(pair[1]);
        const std::string name = std::string("newmark_") + pair[0] + "_" + pair[1];
        SCOPED_TRACE(name);
        const VeskRun run = runVesk(name, std::string("define dynamic integrator Newmark with gamma = ") + pair[0] +
                                              " beta = " + pair[1] + ";\nbye;\n");
        const bool grows = largestRadius(gamma, beta) > 1.0 + 1e-9;
        const bool warned = run.output.find("WARNING: (define dynamic integrator Newmark)") != std::string::npos;
        EXPECT_EQ(warned, grows) << run.output;
        if (!grows || !warned) continue;
        // The limit it names: the radius is 1 just below it and above 1 just
        // beyond it.
        const double limit = valueAfter(run.output, "w_max dt = 1 / sqrt(gamma / 2 - beta) = ");
        EXPECT_LE(newmarkRadius(gamma, beta, limit * (1.0 - 1e-4)), 1.0 + 1e-12);
        EXPECT_GT(newmarkRadius(gamma, beta, limit * (1.0 + 1e-4)), 1.0 + 1e-7);
    }
}

// The oscillator of one mass (w = 2 pi) under Newmark's rule of the given
// gamma and beta, released from 1 cm and run at a time step of 2 s (w dt =
// 12.6, past every conditionally stable pair below).
std::string oscillatorUnder(const std::string& gamma, const std::string& beta)
{
    return releasedOscillator("define dynamic integrator Newmark with gamma = " + gamma + " beta = " + beta + ";\n",
                              "simulate 5 steps using transient algorithm time_step = 2*s;\n");
}

// The time-step warning's remedies, other than a shorter step, are stable at
// every step by the amplification matrix's own radius, and none is the beta
// given: a beta of gamma / 2 or more for a gamma above 0.5 (0.25 given with
// 0.6 is not the average acceleration there), gamma 0.5 with beta 0.25.
TEST(StableStep, TheRemediesBesideAShorterStepAreStableAndNotTheValuesGiven)
{
    const char* const pairs[][2] = {{"0.6", "0.25"}, {"0.6", "0.2"}, {"0.5", "0.16666666666666666"},
                                    {"0.7", "0.3"}, {"0.55", "0.25"}};
    const std::string atEveryStep = "gamma = 0.5 and beta = 0.25 (the average acceleration, stable at every step";
    for (const auto& pair : pairs) {
        const double gamma = std::stod(pair[0]), beta = std::stod(pair[1]);
        const std::string name = std::string("stable_step_remedy_") + pair[0] + "_" + pair[1];
        SCOPED_TRACE(name);
        ASSERT_GT(largestRadius(gamma, beta), 1.0 + 1e-9);  // the pair given grows a mode
        const VeskRun run = runVesk(name, oscillatorUnder(pair[0], pair[1]));
        const auto at = run.output.find(beyond);
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::string remedies = run.output.substr(run.output.find("Take a time step below", at));
        const std::string line = remedies.substr(0, remedies.find('\n'));
        // No remedy is the pair given: no beta named for the gamma given is
        // the beta given (the pair 0.5, 0.25 is another gamma's).
        std::string ownGamma = line;
        if (const auto pairAt = ownGamma.find(atEveryStep); pairAt != std::string::npos)
            ownGamma.erase(pairAt, atEveryStep.size());
        EXPECT_EQ(ownGamma.find(std::string("beta = ") + pair[1]), std::string::npos) << line;
        if (gamma == 0.5) {
            EXPECT_NE(line.find("or beta = 0.25 (the average acceleration, stable at every step)"), std::string::npos)
                << line;
            EXPECT_LE(largestRadius(0.5, 0.25), 1.0 + 1e-12);
            continue;
        }
        const double advised = valueAfter(line, "or beta >= gamma / 2 = ");
        ASSERT_FALSE(std::isnan(advised)) << line;
        EXPECT_NEAR(advised, gamma / 2.0, 1e-12);
        EXPECT_GT(advised, beta);
        EXPECT_LE(largestRadius(gamma, advised), 1.0 + 1e-12) << "the beta advised for this gamma grows a mode";
        EXPECT_NE(line.find(atEveryStep), std::string::npos) << line;
        EXPECT_LE(largestRadius(0.5, 0.25), 1.0 + 1e-12);
    }
}

} // namespace
