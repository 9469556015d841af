// Loads in the stochastic transient run. A stochastic shear beam whose
// modulus has a spread of 1e-6 is the deterministic beam in its mean term:
// its tip (k = E0 A / L = 250 kN/m, the tip mass m = rho A L / 3 of the
// consistent matrix, none for a massless beam) is checked step by step
// against Newmark's average acceleration rule written out here for
// m u'' + k u = F(t), started from the equation of motion (u = F / k at every
// step without mass). Each load acts by its value at each time, as in every
// other run: a load held from a static stage, a type linear, path_time_series
// and path_series load (one read at twice the run's step, which the run used
// to take its record's own increments of), a force put on at once at t = 0
// (plain, and a stochastic force history), after a static stage and over two
// stochastic stages, and a force drifting by round-off. The run took every
// load but the stochastic force histories at its full value again at every
// step (a type linear load gave 0.0436 m times the sum of its factors so
// far), and dropped a force's value at t = 0 where there is no mass (the tip
// stayed at 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double F = 1.0e4, L = 2.0, A = 0.5, E0 = 1.0e6, k = E0 * A / L;

// The beam (one element, base fixed, tip held across y and z): modulus
// lognormal of mean 1 and the given spread, P = order + 1 terms.
std::string beam(double spread, int order, double rho, const char* baseHeld = "dofs all", const char* model = "bar")
{
    std::ostringstream s;
    s << "model name \"" << model << "\";\n"
      << "add random variable No 1 with Lognormal distribution mean = 1 standard_deviation = " << spread << ";\n"
      << "Hermite polynomial chaos expansion to random variable No 1 with order " << order << ";\n"
      << "add random field No 1 with Hermite polynomial chaos dimension 1 order " << order << ";\n"
      << "add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);\n"
      << "add double product No 1 with Hermite polynomial chaos from random field (1, 1);\n"
      << "add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 "
         "elastic_modulus_scale_factor = 1*MPa;\n"
      << "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = " << order + 1 << ";\n"
      << "add node No 2 at (0*m, 0*m, 2*m) with 3 dofs polynomial_chaos_terms = " << order + 1 << ";\n"
      << "add element No 1 type stochastic_shear_beam with nodes (1, 2) use material No 1 triple product No 1 "
         "cross_section = 0.5*m^2 mass_density = "
      << rho << "*kg/m^3;\n"
      << "fix node No 1 " << baseHeld << ";\n"
      << "fix node No 2 stochastic dofs uy uz;\n";
    return s.str();
}

const std::string staticRun = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                              "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";

std::string stochasticRun(int steps, double dt)
{
    std::ostringstream s;
    s << "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate "
      << steps << " steps using stochastic transient algorithm time_step = " << dt << "*s;\n";
    return s.str();
}

// The tip of the deterministic beam under Newmark's average acceleration rule.
struct Tip {
    double m;
    double k = ::k;
    double u = 0.0, v = 0.0, a = 0.0;

    // A start from the equation of motion at t0 (without mass the tip
    // takes the force from the first step on).
    void start(double t0, const std::function<double(double)>& force)
    {
        if (m > 0.0) a = (force(t0) - k * u) / m;
    }
    // The displacement at t0 and after each of n steps of dt.
    std::vector<double> run(double t0, double dt, int n, const std::function<double(double)>& force)
    {
        std::vector<double> out{u};
        for (int i = 1; i <= n; ++i) {
            const double t = t0 + i * dt;
            if (m > 0.0) {
                const double c3 = 4.0 / (dt * dt);
                const double un = (force(t) + m * (c3 * u + 4.0 / dt * v + a)) / (k + c3 * m);
                const double an = c3 * (un - u) - 4.0 / dt * v - a;
                v += 0.5 * dt * (a + an);
                u = un;
                a = an;
            } else {
                u = force(t) / k;
            }
            out.push_back(u);
        }
        return out;
    }
};

// Linear interpolation of (time, value) pairs, 0 outside them.
double between(const std::vector<std::pair<double, double>>& pairs, double t)
{
    for (std::size_t i = 1; i < pairs.size(); ++i)
        if (t <= pairs[i].first + 1e-12) {
            const auto [t0, f0] = pairs[i - 1];
            const auto [t1, f1] = pairs[i];
            if (t < t0 - 1e-12) return 0.0;
            return f0 + (f1 - f0) * (t - t0) / (t1 - t0);
        }
    return 0.0;
}

// One stochastic stage of a case: its loads and the force on the tip at
// time t (every load acting then, held ones included).
struct Stage {
    std::string loads;
    int steps;
    std::function<double(double)> force;
};

struct LoadCase {
    const char* name;
    std::string before;  // a static stage before the stochastic ones ("" none)
    double held;         // the force that stage leaves on the tip
    std::vector<Stage> stages;
    std::vector<InputFile> files;
};

constexpr double dt = 0.01;  // T = 2 pi sqrt(m / k) = 0.229 s with rho = 1000 kg/m^3

const std::vector<std::pair<double, double>> pairsPath{{0.0, 0.0}, {0.1, 1.0}, {0.2, -0.5}, {1.0, -0.5}};
// A path_series at steps of 0.02 s, read at the run's steps of 0.01 s.
const std::vector<double> stepPath{0.0, 0.5, 1.0, 1.0, 0.2, -0.4, -0.4, 0.3, 0.8, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};

double stepPathAt(double t)
{
    std::vector<std::pair<double, double>> pairs;
    for (std::size_t i = 0; i < stepPath.size(); ++i) pairs.emplace_back(0.02 * i, stepPath[i]);
    return between(pairs, t);
}

std::string values(const std::vector<double>& v)
{
    std::ostringstream s;
    for (double x : v) s << x << "\n";
    return s.str();
}

// n copies of a value, one a line.
std::string ones(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "1\n";
    return s;
}

// A stochastic force's coefficient paths: the mean path 1 from t = 0 on and
// its higher term 0, n values each.
std::string meanPathOfOne(int n)
{
    std::string mean, higher;
    for (int i = 0; i < n; ++i) {
        mean += "1 ";
        higher += "0 ";
    }
    return mean + "\n" + higher + "\n";
}

const std::vector<LoadCase>& loadCases()
{
    static const std::vector<LoadCase> all = {
        {"held_from_static_stage", "add load No 1 to node No 2 type linear Fx = 10*kN;\n", F,
         {{"", 30, [](double) { return F; }}}, {}},
        {"linear", "", 0.0,
         {{"add load No 1 to node No 2 type linear Fx = 10*kN;\n", 30, [](double t) { return F * t; }}}, {}},
        {"path_time_series", "", 0.0,
         {{"add load No 1 to node No 2 type path_time_series Fx = 10*kN series_file = \"pairs.txt\";\n", 30,
           [](double t) { return F * between(pairsPath, t); }}},
         {{"pairs.txt", "0 0\n0.1 1\n0.2 -0.5\n1 -0.5\n"}}},
        {"path_series_at_twice_the_step", "", 0.0,
         {{"add load No 1 to node No 2 type path_series Fx = 10*kN time_step = 0.02*s series_file = \"path.txt\";\n",
           30, [](double t) { return F * stepPathAt(t); }}},
         {{"path.txt", values(stepPath)}}},
        {"path_series_put_on_at_once", "", 0.0,
         {{"add load No 1 to node No 2 type path_series Fx = 10*kN time_step = 0.01*s series_file = \"ones.txt\";\n",
           30, [](double) { return F; }}},
         {{"ones.txt", ones(50)}}},
        {"stochastic_force_put_on_at_once", "", 0.0,
         {{"add load No 1 to node No 2 type stochastic path_series Fx = 10*kN time_step = 0.01*s series_file = "
           "\"force.txt\" using DOUBLE product No 1;\n",
           30, [](double) { return F; }}},
         {{"force.txt", meanPathOfOne(50)}}},
        // A force that drifts by 1e-12 of itself a second: without mass the
        // tip moves 4e-16 m a step after the first, a shear in one direction
        // (the beam is held across y), which stopped the run as "shearing
        // behavior in both directions".
        {"path_time_series_drifting_by_round_off", "", 0.0,
         {{"add load No 1 to node No 2 type path_time_series Fx = 10*kN series_file = \"drift.txt\";\n", 30,
           [](double t) { return F * (1.0 + 1e-12 * t); }}},
         {{"drift.txt", "0 1\n1 1.000000000001\n100 1.000000000001\n"}}},
        // The static stage ends at t = 1 s: the linear load of the next
        // stage counts its time from there.
        {"linear_after_static_stage", "add load No 1 to node No 2 type linear Fx = 5*kN;\n", 0.5 * F,
         {{"add load No 2 to node No 2 type linear Fx = 10*kN;\n", 30,
           [](double t) { return 0.5 * F + F * (t - 1.0); }}},
         {}},
        // The path of the first stage is held at 1 in the second, where a
        // linear load counts its time from the stage's start (0.15 s).
        {"two_stochastic_stages", "", 0.0,
         {{"add load No 1 to node No 2 type path_series Fx = 10*kN time_step = 0.01*s series_file = \"ones.txt\";\n",
           15, [](double) { return F; }},
          {"add load No 2 to node No 2 type linear Fx = -20*kN;\n", 15,
           [](double t) { return F - 2.0 * F * (t - 0.15); }}},
         {{"ones.txt", ones(50)}}},
    };
    return all;
}

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class StochasticRunLoads : public testing::TestWithParam<std::tuple<LoadCase, double>> {};

TEST_P(StochasticRunLoads, MeanTermFollowsTheDeterministicBeam)
{
    const auto& [c, rho] = GetParam();
    std::string script = beam(1e-6, 1, rho);
    if (!c.before.empty()) script += "new loading stage \"static\";\n" + c.before + staticRun;
    for (std::size_t s = 0; s < c.stages.size(); ++s)
        script += "new loading stage \"s" + std::to_string(s + 1) + "\";\n" + c.stages[s].loads +
                  stochasticRun(c.stages[s].steps, dt);
    script += "bye;\n";
    const VeskRun run = runVesk(std::string("stochastic_loads_") + c.name + (rho > 0.0 ? "_massed" : "_massless"),
                                script, c.files);
    ASSERT_EQ(run.status, 0) << run.output;

    Tip tip{rho * A * L / 3.0};
    tip.u = c.held / k;
    double t0 = c.before.empty() ? 0.0 : 1.0;
    for (std::size_t s = 0; s < c.stages.size(); ++s) {
        const Stage& stage = c.stages[s];
        SCOPED_TRACE("stage s" + std::to_string(s + 1));
        if (s == 0) tip.start(t0, stage.force);
        const std::vector<double> truth = tip.run(t0, dt, stage.steps, stage.force);
        const StageResults r(run.resultFile("bar", "s" + std::to_string(s + 1)));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), stage.steps + 1);
        double largest = 0.0;
        for (double u : truth) largest = std::max(largest, std::fabs(u));
        for (int i = 0; i <= stage.steps; ++i)
            EXPECT_NEAR(r.displacement(2, 0, i), truth[i], 1e-6 * largest) << "step " << i;
        t0 += stage.steps * dt;
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, StochasticRunLoads,
                         testing::Combine(testing::ValuesIn(loadCases()), testing::Values(0.0, 1000.0)),
                         [](const testing::TestParamInfo<std::tuple<LoadCase, double>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) > 0.0 ? "_massed" : "_massless");
                         });

// The example beam (spread 0.3, order 4) pushed by 10 kN in a static stage
// and run on with no new load: at rest in balance, it stays there, its tip's
// mean 1.09 F L / (E0 A) and standard deviation 0.327 F L / (E0 A) (the
// lognormal's E[1/X] and sd[1/X]) at every step. The run added the held
// load again at every step: 0.9156 m after 20 steps for 0.0436 m.
class StochasticRunAtRest : public testing::TestWithParam<double> {};

TEST_P(StochasticRunAtRest, ExampleBeamKeepsItsMeanAndSpread)
{
    const double rho = GetParam(), u0 = F / k;
    const VeskRun run = runVesk(std::string("stochastic_beam_at_rest_") + (rho > 0.0 ? "massed" : "massless"),
                                beam(0.3, 4, rho) + "new loading stage \"push\";\n"
                                                    "add load No 1 to node No 2 type linear Fx = 10*kN;\n" +
                                    staticRun + "new loading stage \"rest\";\n" + stochasticRun(20, dt) + "bye;\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("bar", "rest"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), 21);
    for (int i = 0; i < r.steps(); ++i) {
        double variance = 0.0, factorial = 1.0;
        for (int term = 1; term < 5; ++term) {
            factorial *= term;
            variance += factorial * std::pow(r.displacement(2, term, i), 2);
        }
        EXPECT_NEAR(r.displacement(2, 0, i), 1.09 * u0, 1e-4 * 1.09 * u0) << "step " << i;
        EXPECT_NEAR(std::sqrt(variance), 0.327 * u0, 5e-4 * 0.327 * u0) << "step " << i;
        for (int term = 0; term < 5; ++term)
            EXPECT_NEAR(r.displacement(2, term, i), r.displacement(2, term, 0), 1e-9 * u0)
                << "term " << term << " at step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Masses, StochasticRunAtRest, testing::Values(0.0, 1000.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return std::string(info.param > 0.0 ? "massed" : "massless");
                         });

// Two beams in series, the lower with mass (node 2: m = rho A L / 3), the
// upper without, a stochastic force of 10 kN put on the massless tip at
// t = 0: the tip is tied to node 2 by the massless element at every instant,
// u3 = u2 + F / k from the first step on, and node 2 swings as m u2'' + k u2 =
// F does (peak about 2 F / k). The force's value at t = 0 was dropped: the
// tip moved with node 2, 35 % short.
TEST(StochasticRunStart, MasslessTipTiedToMassedNeighbourCarriesTheForceFromTheFirstStep)
{
    const double m = 1000.0 * A * L / 3.0, T = 2.0 * M_PI * std::sqrt(m / k), step = T / 20.0;
    std::ostringstream s;
    s << "model name \"bar\";\n"
         "add random variable No 1 with Lognormal distribution mean = 1 standard_deviation = 0.000001;\n"
         "Hermite polynomial chaos expansion to random variable No 1 with order 1;\n"
         "add random field No 1 with Hermite polynomial chaos dimension 1 order 1;\n"
         "add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);\n"
         "add double product No 1 with Hermite polynomial chaos from random field (1, 1);\n"
         "add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 "
         "elastic_modulus_scale_factor = 1*MPa;\n"
         "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = 2;\n"
         "add node No 2 at (0*m, 0*m, 2*m) with 3 dofs polynomial_chaos_terms = 2;\n"
         "add node No 3 at (0*m, 0*m, 4*m) with 3 dofs polynomial_chaos_terms = 2;\n"
         "add element No 1 type stochastic_shear_beam with nodes (1, 2) use material No 1 triple product No 1 "
         "cross_section = 0.5*m^2 mass_density = 1000*kg/m^3;\n"
         "add element No 2 type stochastic_shear_beam with nodes (2, 3) use material No 1 triple product No 1 "
         "cross_section = 0.5*m^2 mass_density = 0*kg/m^3;\n"
         "fix node No 1 dofs all;\nfix node No 2 stochastic dofs uy uz;\nfix node No 3 stochastic dofs uy uz;\n"
         "new loading stage \"push\";\n"
         "add load No 1 to node No 3 type stochastic path_series Fx = 10*kN time_step = "
      << step << "*s series_file = \"force.txt\" using DOUBLE product No 1;\n"
      << stochasticRun(40, step) << "bye;\n";
    const VeskRun run = runVesk("stochastic_massless_tip", s.str(), {{"force.txt", meanPathOfOne(46)}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("bar", "push"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), 41);
    // The condensed model, started from a0 = F / m; the run's start solves
    // its first step's tangent for a0, within (w dt)^2 / 4 of it.
    Tip node2{m};
    node2.start(0.0, [](double) { return F; });
    const std::vector<double> truth = node2.run(0.0, step, 40, [](double) { return F; });
    for (int i = 1; i <= 40; ++i) {
        EXPECT_NEAR(r.displacement(3, 0, i) - r.displacement(2, 0, i), F / k, 1e-6 * F / k) << "step " << i;
        EXPECT_NEAR(r.displacement(2, 0, i), truth[i], 5e-3 * 2.0 * F / k) << "step " << i;
    }
}

// The stochastic run's mode lives and ends with its run: a stochastic stage,
// then a deterministic oscillator (2 kg on a spring of 123.37 N/m, T = 0.8 s)
// under a step force of 30 N in a transient stage of its own swings up to
// about twice F / k (Newmark's rule at dt = T / 20). The mode stayed set for
// the rest of the process, and the oscillator stayed at 0.
TEST(StochasticRunMode, LaterDeterministicRunTakesItsOrdinaryForm)
{
    const double kOsc = 123.37005501361698, force = 30.0;
    const VeskRun run = runVesk(
        "stochastic_then_deterministic",
        beam(0.3, 4, 1000.0) + "new loading stage \"push\";\n" + stochasticRun(2, 0.01) +
            "new loading stage \"osc\";\n"
            "add material No 7 type uniaxial_elastic elastic_modulus = 123.37005501361698*Pa viscoelastic_modulus = "
            "0*Pa*s;\n"
            "add node No 11 at (10*m, 0*m, 0*m) with 3 dofs;\nadd node No 12 at (11*m, 0*m, 0*m) with 3 dofs;\n"
            "add mass to node No 12 mx = 2.0*kg my = 2.0*kg mz = 2.0*kg;\n"
            "add element No 11 type truss with nodes (11, 12) use material No 7 cross_section = 1*m^2 mass_density "
            "= 0*kg/m^3;\n"
            "fix node No 11 dofs ux uy uz;\nfix node No 12 dofs uy uz;\n"
            "add load No 5 to node No 12 type path_series Fx = 30.0*N time_step = 0.04*s series_file = "
            "\"ones.txt\";\n"
            "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-9 maximum_iterations = 10;\n"
            "define algorithm Newton;\ndefine solver UMFPack;\n"
            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
            "simulate 50 steps using transient algorithm time_step = 0.04*s;\nbye;\n",
        {{"ones.txt", ones(60)}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("bar", "osc"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), 51);
    double peak = 0.0;
    for (int i = 0; i < r.steps(); ++i) peak = std::max(peak, r.displacement(12, 0, i));
    EXPECT_NEAR(peak, 2.0 * force / kOsc, 0.02 * 2.0 * force / kOsc);
}

// A deterministic oscillator (2 kg at a node on a truss of 123.37 N/m) in a
// stochastic run steps as in a transient one: under 30 N put on at once it
// swings by Newmark's rule, and held from a static stage it stays. Its truss
// added its stiffness forces with the sign of a load and the node its inertia
// against that of the stochastic elements: the swing grew without bound.
class StochasticRunOfDeterministicModel : public testing::TestWithParam<bool> {};

TEST_P(StochasticRunOfDeterministicModel, StepsAsATransientRun)
{
    const bool afterStatic = GetParam();
    const double kOsc = 123.37005501361698, force = 30.0, step = 0.04;
    std::string script =
        "model name \"osc\";\n"
        "add material No 7 type uniaxial_elastic elastic_modulus = 123.37005501361698*Pa viscoelastic_modulus = "
        "0*Pa*s;\n"
        "add node No 11 at (10*m, 0*m, 0*m) with 3 dofs;\nadd node No 12 at (11*m, 0*m, 0*m) with 3 dofs;\n"
        "add mass to node No 12 mx = 2.0*kg my = 2.0*kg mz = 2.0*kg;\n"
        "add element No 11 type truss with nodes (11, 12) use material No 7 cross_section = 1*m^2 mass_density = "
        "0*kg/m^3;\n"
        "fix node No 11 dofs ux uy uz;\nfix node No 12 dofs uy uz;\n";
    if (afterStatic)
        script += "new loading stage \"static\";\nadd load No 5 to node No 12 type linear Fx = 30*N;\n" + staticRun +
                  "new loading stage \"s1\";\n";
    else
        script += "new loading stage \"s1\";\nadd load No 5 to node No 12 type path_series Fx = 30*N time_step = "
                  "0.04*s series_file = \"ones.txt\";\n";
    script += stochasticRun(30, step) + "bye;\n";
    const VeskRun run = runVesk(std::string("stochastic_run_oscillator") + (afterStatic ? "_held" : "_step"), script,
                                {{"ones.txt", ones(40)}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("osc", "s1"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), 31);
    Tip tip{2.0, kOsc};
    tip.u = afterStatic ? force / kOsc : 0.0;
    const double t0 = afterStatic ? 1.0 : 0.0;
    tip.start(t0, [&](double) { return force; });
    const std::vector<double> truth = tip.run(t0, step, 30, [&](double) { return force; });
    for (int i = 0; i <= 30; ++i)
        EXPECT_NEAR(r.displacement(12, 0, i), truth[i], 1e-6 * 2.0 * force / kOsc) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(Loads, StochasticRunOfDeterministicModel, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "held_from_static_stage" : "put_on_at_once");
                         });

// A moving ground, and loads on elements, in a stochastic run, on
// deterministic models and on the stochastic beam (spread 1e-6, its mean term
// the deterministic beam): the stochastic and the transient run of each
// against Newmark's rule written out here, or, on a cantilever of beam_elastic
// (whose consistent mass has rotary inertia), the stochastic run against the
// transient one. A base ramp d(t) = 0.005 (1 - cos(pi t / 0.1)) m to 0.1 s,
// then 0.01 m, is imposed on the held base; a uniform acceleration
// a_g(t) = sin(4 pi t) m/s^2 shakes the model; the cantilever's self weight
// along x grows with the time. The oscillator (2 kg on k = 123.37 N/m)
// follows m u'' + k u = k d; the beam's tip, of consistent mass
// rho A L [1/3, 1/6], m22 u'' + k u = k d - m21 d'' and, shaken,
// m22 u'' + k u = -(m21 + m22) a_g (relative to the base); a truss of mass
// density 4 kg/m^3 lumps 2 kg at its free node, m u'' + k u = -m a_g. The run
// moved the oscillator's base alone (the mass stayed at 0 m), let the beam
// drift to 0.242 m for 0.0152 m, refused the uniform acceleration on the
// stochastic beam, took nothing of it through the truss's element mass, was
// 64 % off on the elastic beam's consistent mass and held the self weight at
// its value at the run's start.
constexpr double groundStep = 0.01, rampRate = M_PI / 0.1;

double ramp(double t) { return t < 0.1 ? 0.005 * (1.0 - std::cos(rampRate * t)) : 0.01; }
double rampVelocity(double t) { return t < 0.1 ? 0.005 * rampRate * std::sin(rampRate * t) : 0.0; }
double rampAcceleration(double t) { return t < 0.1 ? 0.005 * rampRate * rampRate * std::cos(rampRate * t) : 0.0; }
double shaking(double t) { return std::sin(4.0 * M_PI * t); }

std::string sampled(double (*f)(double), int n)
{
    std::ostringstream s;
    s.precision(17);
    for (int i = 0; i < n; ++i) s << f(i * groundStep) << "\n";
    return s.str();
}

std::vector<InputFile> groundFiles()
{
    return {{"d.txt", sampled(ramp, 300)},
            {"v.txt", sampled(rampVelocity, 300)},
            {"a.txt", sampled(rampAcceleration, 300)},
            {"ag.txt", sampled(shaking, 300)}};
}

std::string imposedRamp(int node)
{
    return "add imposed motion No 3 to node No " + std::to_string(node) +
           " dof ux time_step = 0.01*s displacement_scale_unit = 1*m displacement_file = \"d.txt\" "
           "velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" acceleration_scale_unit = 1*m/s^2 "
           "acceleration_file = \"a.txt\";\n";
}

const std::string uniformShaking =
    "add uniform acceleration No 2 to all nodes dof ux time_step = 0.01*s scale_factor = 1*m/s^2 "
    "initial_velocity = 0*m/s acceleration_file = \"ag.txt\";\n";

// The oscillator's spring from node 11 (held along y and z, along x as the
// base says) to node 12, with a node mass or the truss's own.
std::string oscillator(const char* baseHeld, double nodeMass, double density)
{
    std::ostringstream s;
    s << "model name \"g\";\n"
         "add material No 7 type uniaxial_elastic elastic_modulus = 123.37005501361698*Pa viscoelastic_modulus = "
         "0*Pa*s;\n"
         "add node No 11 at (10*m, 0*m, 0*m) with 3 dofs;\nadd node No 12 at (11*m, 0*m, 0*m) with 3 dofs;\n";
    if (nodeMass > 0.0) s << "add mass to node No 12 mx = " << nodeMass << "*kg my = 0*kg mz = 0*kg;\n";
    s << "add element No 11 type truss with nodes (11, 12) use material No 7 cross_section = 1*m^2 mass_density = "
      << density << "*kg/m^3;\n"
      << "fix node No 11 dofs " << baseHeld << ";\nfix node No 12 dofs uy uz;\n";
    return s.str();
}

// A cantilever of beam_elastic along z (consistent mass with rotary inertia)
// swaying along x.
std::string elasticBeam(const char* baseHeld, double tipMass)
{
    std::ostringstream s;
    s << "model name \"g\";\n"
         "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (0*m, 0*m, 1*m) with 6 dofs;\n";
    if (tipMass > 0.0)
        s << "add mass to node No 2 mx = " << tipMass << "*kg my = " << tipMass << "*kg mz = " << tipMass
          << "*kg Imx = 0*kg*m^2 Imy = 0*kg*m^2 Imz = 0*kg*m^2;\n";
    s << "add element No 1 type beam_elastic with nodes (1, 2) cross_section = 1*m^2 elastic_modulus = 100*Pa "
         "shear_modulus = 100*Pa torsion_Jx = 1*m^4 bending_Iy = 1*m^4 bending_Iz = 1*m^4 mass_density = 10*kg/m^3 "
         "xz_plane_vector = (1, 0, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n"
      << "fix node No 1 dofs " << baseHeld << ";\nfix node No 2 dofs uy uz rx rz;\n";
    return s.str();
}

struct GroundCase {
    const char* name;
    std::string model;   // up to the stage
    std::string ground;  // the stage's motion
    int node;            // the node followed along x (its mean term)
    // m u'' + k u = force(t) of the followed node, or m = 0 for the
    // transient run of the same script as the reference.
    double m, k;
    std::function<double(double)> force;
};

void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.name; }

const std::vector<GroundCase>& groundCases()
{
    const double kOsc = 123.37005501361698, beamMass = 1000.0 * A * L;
    static const std::vector<GroundCase> all = {
        {"imposed_base_of_oscillator", oscillator("uy uz", 2.0, 0.0), imposedRamp(11), 12, 2.0, kOsc,
         [=](double t) { return kOsc * ramp(t); }},
        {"imposed_base_of_stochastic_beam", beam(1e-6, 1, 1000.0, "stochastic dofs uy uz", "g"), imposedRamp(1), 2, beamMass / 3.0, k,
         [=](double t) { return k * ramp(t) - beamMass / 6.0 * rampAcceleration(t); }},
        {"imposed_base_of_elastic_beam", elasticBeam("uy uz rx ry rz", 0.0), imposedRamp(1), 2, 0.0, 0.0, nullptr},
        {"shaken_oscillator", oscillator("ux uy uz", 2.0, 0.0), uniformShaking, 12, 2.0, kOsc,
         [=](double t) { return -2.0 * shaking(t); }},
        {"shaken_truss_of_lumped_mass", oscillator("ux uy uz", 0.0, 4.0), uniformShaking, 12, 2.0, kOsc,
         [=](double t) { return -2.0 * shaking(t); }},
        {"shaken_stochastic_beam", beam(1e-6, 1, 1000.0, "dofs all", "g"), uniformShaking, 2, beamMass / 3.0, k, [=](double t) { return -beamMass / 2.0 * shaking(t); }},
        {"shaken_elastic_beam_with_tip_mass", elasticBeam("all", 2.0), uniformShaking, 2, 0.0, 0.0, nullptr},
        // A load on an element that grows in the run: the beam's self weight
        // along x, whose factor is the time.
        {"growing_self_weight_of_elastic_beam",
         elasticBeam("all", 0.0) + "add acceleration field No 1 ax = 1*g ay = 0*g az = 0*g;\n",
         "add load No 5 to element No 1 type self_weight use acceleration field No 1;\n", 2, 0.0, 0.0, nullptr},
    };
    return all;
}

class StochasticRunGround : public testing::TestWithParam<GroundCase> {};

TEST_P(StochasticRunGround, FollowsNewmarkAsTheTransientRunDoes)
{
    const GroundCase& c = GetParam();
    constexpr int steps = 60;
    const std::string stage = c.model + "new loading stage \"s\";\n" + c.ground;
    const std::string transientRun =
        "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-9 maximum_iterations = 10;\n"
        "define algorithm Newton;\ndefine solver UMFPack;\n"
        "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
        "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = 0.01*s;\n";
    std::vector<std::vector<double>> runs;
    for (const bool stochastic : {true, false}) {
        const VeskRun run =
            runVesk(std::string("stochastic_ground_") + c.name + (stochastic ? "" : "_transient"),
                    stage + (stochastic ? stochasticRun(steps, groundStep) : transientRun) + "bye;\n", groundFiles());
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("g", "s"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), steps + 1);
        runs.emplace_back();
        for (int i = 0; i <= steps; ++i) runs.back().push_back(r.displacement(c.node, 0, i));
    }
    std::vector<double> truth = runs[1];
    if (c.m > 0.0) {
        Tip tip{c.m, c.k};
        tip.start(0.0, c.force);
        truth = tip.run(0.0, groundStep, steps, c.force);
    }
    double largest = 0.0;
    for (double u : truth) largest = std::max(largest, std::fabs(u));
    ASSERT_GT(largest, 1e-3);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "stochastic transient run" : "transient run");
        for (int i = 0; i <= steps; ++i) EXPECT_NEAR(runs[kind][i], truth[i], 1e-5 * largest) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, StochasticRunGround, testing::ValuesIn(groundCases()),
                         [](const testing::TestParamInfo<GroundCase>& info) { return std::string(info.param.name); });

// A motion imposed in one stage is held by the next where it left its DOF,
// which stands still there: the stochastic beam's base ramped for 0.07 s
// (to d = 0.00794 m, its acceleration -2.90 m/s^2 then) and held from then
// on, in the stochastic and in the transient run, against Newmark's rule for
// m22 u'' + k u = k d - m21 d'' to 0.07 s and m22 u'' + k u = k d(0.07) after,
// the second stage started from its equation of motion. The held base kept
// the motion's last velocity and acceleration in the node, whose inertia
// force -m21 d''(0.07) went on pushing the tip: 23 % of its peak off.
class StochasticRunHeldMotion : public testing::TestWithParam<bool> {};

TEST_P(StochasticRunHeldMotion, HeldBaseStandsStill)
{
    const bool stochastic = GetParam();
    constexpr int first = 7, second = 53;
    const double beamMass = 1000.0 * A * L, held = ramp(first * groundStep);
    const std::string pieces =
        stochastic ? "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                     "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                   : "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-9 maximum_iterations = "
                     "10;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                     "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    auto simulate = [&](int steps) {
        return pieces + "simulate " + std::to_string(steps) + " steps using " +
               (stochastic ? "stochastic transient" : "transient") + " algorithm time_step = 0.01*s;\n";
    };
    const VeskRun run = runVesk(std::string("stochastic_held_motion") + (stochastic ? "" : "_transient"),
                                beam(1e-6, 1, 1000.0, "stochastic dofs uy uz", "g") + "new loading stage \"s\";\n" +
                                    imposedRamp(1) + simulate(first) + "new loading stage \"t\";\n" +
                                    simulate(second) + "bye;\n",
                                groundFiles());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults s(run.resultFile("g", "s")), t(run.resultFile("g", "t"));
    ASSERT_TRUE(s.ok() && t.ok()) << run.output;
    ASSERT_EQ(s.steps(), first + 1);
    ASSERT_EQ(t.steps(), second + 1);

    Tip tip{beamMass / 3.0};
    const auto moving = [&](double time) { return k * ramp(time) - beamMass / 6.0 * rampAcceleration(time); };
    const auto standing = [&](double) { return k * held; };
    tip.start(0.0, moving);
    std::vector<double> truth = tip.run(0.0, groundStep, first, moving);
    tip.start(first * groundStep, standing);
    const std::vector<double> after = tip.run(first * groundStep, groundStep, second, standing);
    truth.insert(truth.end(), after.begin() + 1, after.end());
    std::vector<double> tipU, baseU;
    for (int i = 0; i <= first; ++i) tipU.push_back(s.displacement(2, 0, i));
    for (int i = 1; i <= second; ++i) {
        tipU.push_back(t.displacement(2, 0, i));
        EXPECT_NEAR(t.displacement(1, 0, i), held, 1e-6 * held) << "base at step " << i;
    }
    double largest = 0.0;
    for (double u : truth) largest = std::max(largest, std::fabs(u));
    for (std::size_t i = 0; i < truth.size(); ++i) EXPECT_NEAR(tipU[i], truth[i], 1e-5 * largest) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(Runs, StochasticRunHeldMotion, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "stochastic_transient" : "transient");
                         });

// One stochastic run after another, the beam (spread 1e-6, rho = 1000 kg/m^3)
// pushed by 10 kN put on at once in the first: in the same stage, in a new
// stage, and in a new stage after the model is saved and read back from its
// restart file, with nothing changed between, a force of 5 kN put on at
// once, the 10 kN removed, or a uniform acceleration a_g = sin(4 pi t) m/s^2 added (the tip's
// inertia load -(m21 + m22) a_g). Against Newmark's rule written out here, each
// run started from its equation of motion; a new stage counts its time from 0.
// An elastic load case, and the model built anew after the wipe, start from
// rest under 5 kN of their own. Within one stage the second run's start was
// not solved again: a force added left the tip 2.75 % of its peak off, the
// force removed 6.8 %, a ground added 0.2 %.
enum class Between { sameStage, newStage, restartFile, elasticLoadCase, wipe };

struct BetweenCase {
    const char* name;
    Between way;
    std::string change;                    // the statements between the runs
    std::function<double(double)> second;  // the tip's force in the second run
};

void PrintTo(const BetweenCase& c, std::ostream* os) { *os << c.name; }

const std::string pushedAtOnce = "add load No 1 to node No 2 type path_series Fx = 10*kN time_step = 0.01*s "
                                 "series_file = \"ones.txt\";\n";
const std::string halfAtOnce = "add load No 2 to node No 2 type path_series Fx = 5*kN time_step = 0.01*s "
                               "series_file = \"ones.txt\";\n";

const std::vector<BetweenCase>& betweenCases()
{
    const double shaken = 1000.0 * A * L / 2.0;
    static const std::vector<BetweenCase> all = {
        {"same_stage_nothing_changed", Between::sameStage, "", [](double) { return F; }},
        {"same_stage_force_added", Between::sameStage, halfAtOnce, [](double) { return 1.5 * F; }},
        {"same_stage_force_removed", Between::sameStage, "remove load No 1;\n", [](double) { return 0.0; }},
        {"same_stage_ground_added", Between::sameStage, uniformShaking,
         [=](double t) { return F - shaken * shaking(t); }},
        {"new_stage_nothing_changed", Between::newStage, "", [](double) { return F; }},
        {"new_stage_force_added", Between::newStage, halfAtOnce, [](double) { return 1.5 * F; }},
        {"new_stage_force_removed", Between::newStage, "remove load No 1;\n", [](double) { return 0.0; }},
        {"new_stage_ground_added", Between::newStage, uniformShaking,
         [=](double t) { return F - shaken * shaking(t); }},
        {"restart_file_nothing_changed", Between::restartFile, "", [](double) { return F; }},
        {"restart_file_force_added", Between::restartFile, halfAtOnce, [](double) { return 1.5 * F; }},
        {"restart_file_ground_added", Between::restartFile, uniformShaking,
         [=](double t) { return F - shaken * shaking(t); }},
        // An elastic load case starts from rest with loads of its own, as
        // does the model built anew after the wipe.
        {"elastic_load_case", Between::elasticLoadCase, halfAtOnce, [](double) { return 0.5 * F; }},
        {"wipe", Between::wipe, halfAtOnce, [](double) { return 0.5 * F; }},
    };
    return all;
}

class StochasticRunAfterRun : public testing::TestWithParam<BetweenCase> {};

TEST_P(StochasticRunAfterRun, GoesOnByNewmarkFromItsEquationOfMotion)
{
    const BetweenCase& c = GetParam();
    constexpr int steps = 30;
    std::vector<InputFile> files = groundFiles();
    files.emplace_back("ones.txt", ones(200));
    const std::string first = beam(1e-6, 1, 1000.0) + "new loading stage \"s1\";\n" + pushedAtOnce +
                              stochasticRun(steps, groundStep);
    const std::string second = c.change + stochasticRun(steps, groundStep) + "bye;\n";
    std::vector<double> tipU;
    const auto read = [&](const VeskRun& run, const char* stage, bool withStart) {
        const StageResults r(run.resultFile("bar", stage));
        ASSERT_TRUE(r.ok()) << run.output;
        for (int i = withStart ? 0 : 1; i < r.steps(); ++i) tipU.push_back(r.displacement(2, 0, i));
    };
    const std::string name = std::string("stochastic_run_after_run_") + c.name;
    // The restart file is read back by the same script after the save, in
    // a new stage, as a new process would read it.
    const char* const restart = "save model;\nrestart model using file \"bar_s1_at_time_0.3second_RESTART.vesk\";\n";
    const bool same = c.way == Between::sameStage;
    std::string between;
    const char* next = "s2";
    switch (c.way) {
    case Between::sameStage: next = "s1"; break;
    case Between::newStage: between = "new loading stage \"s2\";\n"; break;
    case Between::restartFile: between = std::string(restart) + "new loading stage \"s2\";\n"; break;
    case Between::elasticLoadCase: between = "new elastic loading case \"c\";\n"; next = "c"; break;
    case Between::wipe: between = "restart;\n" + beam(1e-6, 1, 1000.0) + "new loading stage \"s2\";\n"; break;
    }
    const VeskRun run = runVesk(name, first + between + second, files);
    ASSERT_EQ(run.status, 0) << run.output;
    if (c.way == Between::restartFile) {
        EXPECT_NE(run.output.find("bar_s1_at_time_0.3second_RESTART.vesk"), std::string::npos) << run.output;
    }
    read(run, "s1", true);
    if (!same) read(run, next, false);
    ASSERT_EQ(tipU.size(), 2u * steps + 1);

    Tip tip{1000.0 * A * L / 3.0};
    const auto pushed = [](double) { return F; };
    tip.start(0.0, pushed);
    std::vector<double> truth = tip.run(0.0, groundStep, steps, pushed);
    if (c.way == Between::elasticLoadCase || c.way == Between::wipe) tip = Tip{1000.0 * A * L / 3.0};
    const double t0 = c.way == Between::sameStage ? steps * groundStep : 0.0;
    tip.start(t0, c.second);
    const std::vector<double> after = tip.run(t0, groundStep, steps, c.second);
    truth.insert(truth.end(), after.begin() + 1, after.end());
    double largest = 0.0;
    for (double u : truth) largest = std::max(largest, std::fabs(u));
    for (std::size_t i = 0; i < truth.size(); ++i) EXPECT_NEAR(tipU[i], truth[i], 1e-6 * largest) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(Ways, StochasticRunAfterRun, testing::ValuesIn(betweenCases()),
                         [](const testing::TestParamInfo<BetweenCase>& info) { return std::string(info.param.name); });

}  // namespace
