// A vertical stochastic shear beam of length L and area A, base fixed, tip
// held across y and z and pushed along x by F: its modulus is E0 X with X
// lognormal of mean 1 and standard deviation 0.3, so the tip moves
// u = u0 / X, u0 = F L / (E0 A). 1/X is lognormal too: E[1/X] = 1 + 0.3^2 =
// 1.09 and sd[1/X] = 0.3 * 1.09 = 0.327. The Galerkin coefficients c_k of the
// tip (PC terms of one Hermite dimension) give the mean c_0 and the standard
// deviation sqrt(sum k! c_k^2); both are checked against these closed forms
// and against a Monte Carlo of 10^5 samples of u0 / X. The same beam loaded
// through a stochastic force history and run with the stochastic transient
// analysis gives the same coefficients, and an imposed random motion on the
// tip reproduces its imposed coefficient paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double F = 1.0e4, L = 2.0, A = 0.5, E0 = 1.0e6;
constexpr double u0 = F * L / (E0 * A);

// The model up to its loads: P = order + 1 terms of one dimension.
std::string beamModel(int order, double length, double area, const char* modulusScale) {
    std::ostringstream s;
    s << "model name \"bar\";\n"
      << "add random variable No 1 with Lognormal distribution mean = 1 standard_deviation = 0.3;\n"
      << "Hermite polynomial chaos expansion to random variable No 1 with order " << order << ";\n"
      << "add random field No 1 with Hermite polynomial chaos dimension 1 order " << order << ";\n"
      << "add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);\n"
      << "add double product No 1 with Hermite polynomial chaos from random field (1, 1);\n"
      << "add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 "
      << "elastic_modulus_scale_factor = " << modulusScale << ";\n"
      << "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = " << order + 1 << ";\n"
      << "add node No 2 at (0*m, 0*m, " << length << "*m) with 3 dofs polynomial_chaos_terms = " << order + 1
      << ";\n"
      << "add element No 1 type stochastic_shear_beam with nodes (1, 2) use material No 1 triple product No 1 "
      << "cross_section = " << area << "*m^2 mass_density = 0*kg/m^3;\n"
      << "fix node No 1 dofs all;\n"
      << "fix node No 2 stochastic dofs uy uz;\n"
      << "new loading stage \"push\";\n";
    return s.str();
}

const char* const transientRun =
    "define algorithm With_no_convergence_check;\n"
    "define solver UMFPack;\n"
    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
    "simulate 3 steps using stochastic transient algorithm time_step = 0.1*s;\n"
    "bye;\n";

std::vector<double> tipCoefficients(const VeskRun& run, int terms, int step = -1) {
    const StageResults r(run.resultFile("bar", "push"));
    EXPECT_TRUE(r.ok()) << run.output;
    std::vector<double> c;
    if (!r.ok()) return c;
    for (int k = 0; k < terms; ++k) c.push_back(r.displacement(2, k, step));
    return c;
}

struct OrderCase {
    int order;
    double meanTolerance, deviationTolerance;  // relative
};

class StochasticShearBeam : public testing::TestWithParam<OrderCase> {};

TEST_P(StochasticShearBeam, TipCoefficientsMatchClosedFormAndMonteCarlo) {
    const OrderCase& c = GetParam();
    const int P = c.order + 1;
    const std::string model = beamModel(c.order, L, A, "1*MPa");
    const VeskRun run = runVesk("stochastic_beam_static_" + std::to_string(c.order),
                                model + "add load No 1 to node No 2 type linear Fx = 10*kN;\n"
                                        "define algorithm With_no_convergence_check;\n"
                                        "define solver UMFPack;\n"
                                        "define load factor increment 1;\n"
                                        "simulate 1 steps using static algorithm;\nbye;\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<double> coefficients = tipCoefficients(run, P);
    ASSERT_EQ(static_cast<int>(coefficients.size()), P);
    double variance = 0.0, factorial = 1.0;
    for (int k = 1; k < P; ++k) {
        factorial *= k;
        variance += factorial * coefficients[k] * coefficients[k];
    }
    const double mean = coefficients[0], deviation = std::sqrt(variance);
    EXPECT_NEAR(mean, 1.09 * u0, c.meanTolerance * 1.09 * u0);
    EXPECT_NEAR(deviation, 0.327 * u0, c.deviationTolerance * 0.327 * u0);

    // Monte Carlo of u0 / X with X = exp(mu + sigma xi).
    const double sigma = std::sqrt(std::log(1.09)), mu = -0.5 * sigma * sigma;
    std::mt19937_64 generator(20261217);
    std::normal_distribution<double> xi(0.0, 1.0);
    const int N = 100000;
    double s1 = 0.0, s2 = 0.0;
    std::vector<double> samples(N);
    for (double& u : samples) {
        u = u0 / std::exp(mu + sigma * xi(generator));
        s1 += u;
    }
    const double mcMean = s1 / N;
    double m4 = 0.0;
    for (double u : samples) {
        const double d = (u - mcMean) * (u - mcMean);
        s2 += d;
        m4 += d * d;
    }
    const double mcVariance = s2 / (N - 1), mcDeviation = std::sqrt(mcVariance);
    m4 /= N;
    const double meanError = mcDeviation / std::sqrt(double(N));
    const double deviationError = std::sqrt((m4 - mcVariance * mcVariance) / N) / (2.0 * mcDeviation);
    EXPECT_NEAR(mean, mcMean, 3.0 * meanError);
    EXPECT_NEAR(deviation, mcDeviation, 3.0 * deviationError);

    // The same load as a stochastic force history (the mean path steps to 1
    // at the first step), run incrementally.
    std::string paths = "// the force's mean path, then its zero higher terms\n0 1 1 1\n";
    for (int k = 1; k < P; ++k) paths += "0 0 0 0\n";
    const VeskRun transient =
        runVesk("stochastic_beam_transient_" + std::to_string(c.order),
                model + "add load No 1 to node No 2 type stochastic path_series Fx = 10*kN time_step = 0.1*s "
                        "series_file = \"force.txt\" using DOUBLE product No 1;\n" + transientRun,
                {{"force.txt", paths}});
    ASSERT_EQ(transient.status, 0) << transient.output;
    const std::vector<double> incremental = tipCoefficients(transient, P);
    ASSERT_EQ(incremental.size(), coefficients.size());
    for (int k = 0; k < P; ++k) EXPECT_NEAR(incremental[k], coefficients[k], 1e-8 * std::fabs(mean)) << "term " << k;
}

INSTANTIATE_TEST_SUITE_P(Orders, StochasticShearBeam,
                         testing::Values(OrderCase{4, 1e-4, 5e-4}, OrderCase{3, 1e-4, 2e-3}),
                         [](const testing::TestParamInfo<OrderCase>& info) {
                             return "order" + std::to_string(info.param.order);
                         });

// The default penalty of 1e12 N/m, and a user's penalty of 5e12 N/m, which
// must scale both the penalty spring and the forces that pull it.
class StochasticShearBeamImposedMotion : public testing::TestWithParam<const char*> {};

TEST_P(StochasticShearBeamImposedMotion, TipFollowsImposedCoefficientPaths) {
    // A beam of mean stiffness 1e5 N/m (1 m, 1 m^2, 100 kPa) against the
    // penalty: the tip takes the imposed coefficients (paths in mm) to about
    // 1e-7 of their size.
    const double paths[5][4] = {
        {0, 1, 2, 3}, {0, -0.5, -1, -1.5}, {0, 0.25, 0.5, 0.75}, {0, 0.1, 0.2, 0.3}, {0, -0.05, -0.1, -0.15}};
    std::ostringstream file;
    for (const auto& path : paths) file << path[0] << " " << path[1] << " " << path[2] << " " << path[3] << "\n";
    const VeskRun run = runVesk(
        std::string("stochastic_beam_imposed") + (*GetParam() != '\0' ? "_user" : ""),
        beamModel(4, 1.0, 1.0, "100*kPa") +
            "add load No 1 type imposed random motion to node No 2 dof ux time_step = 0.1*s "
            "displacement_scale_unit = 1*mm displacement_file = \"u.txt\" velocity_scale_unit = 1*m/s "
            "velocity_file = \"v.txt\" acceleration_scale_unit = 1*m/s^2 acceleration_file = \"a.txt\" " +
            GetParam() + "using DOUBLE product No 1;\n" + transientRun,
        {{"u.txt", file.str()}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("bar", "push"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_GE(r.steps(), 3);
    for (int step = 0; step < r.steps(); ++step) {
        const int k = static_cast<int>(std::lround(r.times()[step] / 0.1));
        ASSERT_TRUE(k >= 0 && k <= 3) << r.times()[step];
        for (int term = 0; term < 5; ++term)
            EXPECT_NEAR(r.displacement(2, term, step), paths[term][k] * 1e-3, 1e-6 * 3e-3)
                << "term " << term << " at time " << r.times()[step];
    }
}

INSTANTIATE_TEST_SUITE_P(Penalties, StochasticShearBeamImposedMotion,
                         testing::Values("", "penalty_stiffness = 5e12*N/m "),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param != '\0' ? "user" : "default");
                         });

// The beam's tip driven by an imposed random motion of the displacement
// process of field 2, expanded by `expansion` (the statements after the
// field's), after one step.
VeskRun processRun(const char* name, const std::string& expansion) {
    return runVesk(
        name,
        beamModel(1, 1.0, 1.0, "100*kPa") +
            "add random field No 2 with Gaussian distribution marginal_mean_file = \"means.txt\" "
            "marginal_standard_deviation_file = \"sd.txt\" correlation_file = \"correlation.txt\";\n" +
            expansion +
            "add double product No 2 with Hermite polynomial chaos from random field (1, 2);\n"
            "add load No 1 type imposed random motion to node No 2 dof ux time_step = 0.1*s "
            "displacement_scale_unit = 1*mm uncertain_displacement = random field No 2 penalty_stiffness = 1e12*N/m "
            "using DOUBLE product No 2;\n"
            "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
            "simulate 1 steps using stochastic transient algorithm time_step = 0.1*s;\nbye;\n",
        {{"means.txt", "0 2\n"}, {"sd.txt", "0.5 0.5\n"}, {"correlation.txt", "1 1\n1 1\n"}});
}

TEST(StochasticShearBeamProcess, TipFollowsTheFieldsCoefficientPaths) {
    // A displacement process of two fully correlated Gaussian variables, one
    // per time step (means 0 and 2, sd 0.5 each, in mm): its expansion in one
    // dimension is X_r = m_r + 0.5 xi (the sign of xi aside), so the path of
    // term 0 is (0, 2) and that of term 1 (0.5, 0.5). At the first step the
    // tip takes the imposed coefficients, 2 mm in term 0 and 0.5 mm in term
    // 1 (the spread the motion has from t = 0 on, which the run dropped when
    // it took the paths' increments alone).
    // The same process expanded to order 2 (terms 1, xi, xi^2 - 1; a Gaussian
    // variable's coefficients are m_r, 0.5 and 0), its terms truncated to the
    // first two: each variable keeps its block of three coefficients, and
    // the motion takes the first two of each block, the paths (0, 2) and
    // (0.5, 0.5) of the order-1 expansion. Read as blocks of two, the paths
    // were (0, 0) and (0.5, 2): the tip took 0 and 2 mm.
    const struct {
        const char* name;
        const char* expansion;
    } cases[] = {
        {"stochastic_beam_process",
         "Hermite polynomial chaos karhunen Loeve expansion to random field No 2 with Hermite polynomial chaos "
         "dimension 1 order 1;\n"},
        {"stochastic_beam_process_truncated",
         "Hermite polynomial chaos karhunen Loeve expansion to random field No 2 with Hermite polynomial chaos "
         "dimension 1 order 2;\nset random field No 2 polynomial_chaos_terms = 2;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = processRun(c.name, c.expansion);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<double> terms = tipCoefficients(run, 2);
        ASSERT_EQ(terms.size(), 2u);
        EXPECT_NEAR(terms[0], 2e-3, 1e-6 * 2e-3);
        EXPECT_NEAR(terms[1], 0.5e-3, 1e-6 * 2e-3);
    }
}

TEST(StochasticShearBeamRestart, SavedModelTakesTheSameNextStep) {
    // Half the force, saved; the other half taken once straight on and once by
    // the model read back (the script's random variable, field and products
    // stay with the model in use), under a new stage's second load.
    const std::string model = beamModel(2, L, A, "1*MPa");
    const std::string step =
        "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
        "define load factor increment 0.5;\nsimulate 1 steps using static algorithm;\n";
    const VeskRun run = runVesk(
        "stochastic_beam_restart",
        model + "add load No 1 to node No 2 type linear Fx = 10*kN;\n" + step + "save model;\n" + step +
            "restart model using file \"bar_push_at_load_factor_0.5_RESTART.vesk\";\n"
            "new loading stage \"again\";\nadd load No 2 to node No 2 type linear Fx = 10*kN;\n" + step +
            "bye;\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults straight(run.resultFile("bar", "push"));
    const StageResults restarted(run.resultFile("bar", "again"));
    ASSERT_TRUE(straight.ok() && restarted.ok()) << run.output;
    EXPECT_NEAR(straight.displacement(2, 0), 1.09 * u0, 2e-3 * u0);  // order 2 is close already
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(restarted.displacement(2, k), straight.displacement(2, k)) << "DOF " << k;
}

// A node's load, support and held value act along their own direction on a
// node of polynomial-chaos terms (its DOFs are ux's P terms, then uy's, then
// uz's): the beam is the same across x and y, so 10 kN along y with ux held
// moves the tip's uy as 10 kN along x moves ux (mean 1.09 u0, spread
// 0.327 u0), and along a held uy it moves nothing and is warned of. A force
// along y loaded ux's terms (a mean ux of -12.8 mm from Fy), `fix node ...
// dofs uz` held ux's second and third terms, and a displacement control of
// uy drove ux's second term (refused as held).
struct DirectionCase {
    const char* name;
    std::string tip;    // the tip's supports and held values
    std::string load;   // "" none
    int moves;          // the direction whose terms follow the closed form, -1 none
    double heldMean;    // the mean of uy where a value holds it
    bool warned;        // of a load along a held DOF
    std::vector<InputFile> files;
    std::string integrator = "define load factor increment 1;\n";
};

void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class StochasticShearBeamDirections : public testing::TestWithParam<DirectionCase> {};

TEST_P(StochasticShearBeamDirections, EachActsAlongItsOwnDirection) {
    const DirectionCase& c = GetParam();
    constexpr int P = 5;
    std::string model = beamModel(P - 1, L, A, "1*MPa");
    const std::string tipFix = "fix node No 2 stochastic dofs uy uz;\n";
    model.replace(model.find(tipFix), tipFix.size(), c.tip);
    const VeskRun run = runVesk(std::string("stochastic_beam_direction_") + c.name,
                                model + c.load +
                                    "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n" +
                                    c.integrator + "simulate 1 steps using static algorithm;\nbye;\n",
                                c.files);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("load acts along a DOF that a support or an imposed motion holds") != std::string::npos,
              c.warned)
        << run.output;
    if (c.warned) { EXPECT_NE(run.output.find("at node 2 along uy"), std::string::npos) << run.output; }
    const StageResults r(run.resultFile("bar", "push"));
    ASSERT_TRUE(r.ok()) << run.output;
    for (int direction = 0; direction < 3; ++direction) {
        SCOPED_TRACE(std::string("direction ") + "xyz"[direction]);
        std::vector<double> terms;
        for (int k = 0; k < P; ++k) terms.push_back(r.displacement(2, direction * P + k));
        if (direction == c.moves) {
            double variance = 0.0, factorial = 1.0;
            for (int k = 1; k < P; ++k) {
                factorial *= k;
                variance += factorial * terms[k] * terms[k];
            }
            EXPECT_NEAR(terms[0], 1.09 * u0, 1e-4 * 1.09 * u0);
            EXPECT_NEAR(std::sqrt(variance), 0.327 * u0, 5e-4 * 0.327 * u0);
        } else {
            EXPECT_NEAR(terms[0], direction == 1 ? c.heldMean : 0.0, 1e-9) << "mean";
            for (int k = 1; k < P; ++k) EXPECT_NEAR(terms[k], 0.0, 1e-9) << "term " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, StochasticShearBeamDirections,
    testing::Values(
        DirectionCase{"fx", "fix node No 2 stochastic dofs uy uz;\n",
                      "add load No 1 to node No 2 type linear Fx = 10*kN;\n", 0, 0.0, false, {}},
        DirectionCase{"fy_along_held_uy", "fix node No 2 stochastic dofs uy uz;\n",
                      "add load No 1 to node No 2 type linear Fy = 10*kN;\n", -1, 0.0, true, {}},
        DirectionCase{"fy_ux_held", "fix node No 2 stochastic dofs ux uz;\n",
                      "add load No 1 to node No 2 type linear Fy = 10*kN;\n", 1, 0.0, false, {}},
        DirectionCase{"fy_ux_held_by_fix", "fix node No 2 dofs ux uz;\n",
                      "add load No 1 to node No 2 type linear Fy = 10*kN;\n", 1, 0.0, false, {}},
        DirectionCase{"fy_path_time_series", "fix node No 2 stochastic dofs ux uz;\n",
                      "add load No 1 to node No 2 type path_time_series Fy = 10*kN series_file = \"pairs.txt\";\n",
                      1, 0.0, false, {{"pairs.txt", "0 0\n1 1\n2 1\n"}}},
        DirectionCase{"fy_path_series", "fix node No 2 stochastic dofs ux uz;\n",
                      "add load No 1 to node No 2 type path_series Fy = 10*kN time_step = 1*s series_file = "
                      "\"path.txt\";\n",
                      1, 0.0, false, {{"path.txt", "0\n1\n1\n"}}},
        // The tip's uy driven to the mean 1.09 u0 = 43.6 mm under Fy.
        DirectionCase{"uy_by_displacement_control", "fix node No 2 stochastic dofs ux uz;\n",
                      "add load No 1 to node No 2 type linear Fy = 10*kN;\n", 1, 0.0, false, {},
                      "define static integrator displacement_control using node No 2 dof uy increment 43.6*mm;\n"},
        DirectionCase{"uy_held_at_a_value", "fix node No 2 stochastic dofs ux uz;\n"
                      "add single point constraint to node No 2 dof to constrain uy constraint value of 0.01*m;\n",
                      "", -1, 0.01, false, {}}),
    [](const testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

}  // namespace

// A stochastic run starts from its equation of motion too. The beam given a
// mass (1000 kg/m^3: a tip mass m = rho A L / 3 of the consistent matrix, k =
// E0 A / L, T = 2 pi sqrt(m / k) = 0.229 s) and a modulus of all but no
// spread (a standard deviation of 1e-6: the mean term is the deterministic
// oscillator) is pushed by a force whose mean path is 1 from t = 0 on: it
// starts at a0 = F / m and swings up to twice the static displacement, as
// Newmark's average acceleration rule gives it at dt = T / 20 (1.99968,
// held within 1e-3 of 2). The run used to take the path's increments from
// the first step on and lose its value at t = 0: the tip stayed at 0.
TEST(StochasticShearBeamStart, ASuddenForceSwingsTheTipToTwiceItsStaticDisplacement) {
    const double rho = 1000.0, m = rho * A * L / 3, k = E0 * A / L, T = 2 * M_PI * std::sqrt(m / k), dt = T / 20;
    std::string model = beamModel(1, L, A, "1*MPa");
    auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = model.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        model.replace(at, from.size(), to);
    };
    replace("standard_deviation = 0.3", "standard_deviation = 0.000001");
    replace("mass_density = 0*kg/m^3", "mass_density = 1000*kg/m^3");
    const int steps = 40;
    std::string mean, higher;
    for (int i = 0; i <= steps + 1; ++i) {
        mean += "1 ";
        higher += "0 ";
    }
    std::ostringstream run;
    run << "add load No 1 to node No 2 type stochastic path_series Fx = 10*kN time_step = " << dt
        << "*s series_file = \"force.txt\" using DOUBLE product No 1;\n"
           "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
           "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
           "simulate "
        << steps << " steps using stochastic transient algorithm time_step = " << dt << "*s;\nbye;\n";
    const VeskRun result =
        runVesk("stochastic_beam_sudden", model + run.str(), {{"force.txt", mean + "\n" + higher + "\n"}});
    ASSERT_EQ(result.status, 0) << result.output;
    const StageResults r(result.resultFile("bar", "push"));
    ASSERT_TRUE(r.ok()) << result.output;
    EXPECT_NEAR(r.acceleration(2, 0, 0), F / m, 1e-6 * F / m);
    double peak = 0.0;
    for (int step = 0; step < r.steps(); ++step) peak = std::max(peak, r.displacement(2, 0, step));
    EXPECT_NEAR(peak, 2 * F / k, 1e-3 * 2 * F / k);
}

// A stochastic run read back from a restart file goes on at the saved time
// with its own statement, given restart_time. The massed beam of all but no
// spread (the mean term is the oscillator of m = rho A L / 3 and k = E0 A /
// L) under a ramp of 10 kN a second, saved after 20 steps of 0.01 s, is
// read back and the ramp added again: started at 0.2 s it goes on as
// Newmark's rule over the 0.4 s. A run of the restored model before a stage
// and one that starts at 0 are told the statement to write, the stochastic
// one (before, they were told the plain transient statement, which runs
// another analysis; the stochastic statement took no restart_time).
TEST(StochasticShearBeamRestart, AStochasticRunReadBackGoesOnAtTheSavedTime) {
    const double rho = 1000.0, m = rho * A * L / 3, k = E0 * A / L, dt = 0.01;
    std::string model = beamModel(1, L, A, "1*MPa");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"standard_deviation = 0.3", "standard_deviation = 0.000001"},
                                   {"mass_density = 0*kg/m^3", "mass_density = 1000*kg/m^3"}}) {
        const auto at = model.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        model.replace(at, from.size(), to);
    }
    const std::string pieces = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    const std::string run = "simulate 20 steps using stochastic transient algorithm time_step = 0.01*s";
    const VeskRun saving = runVesk("stochastic_beam_saving", model + "add load No 1 to node No 2 type linear Fx = 10*kN;\n" +
                                                                 pieces + run + ";\nsave model;\nbye;\n");
    ASSERT_EQ(saving.status, 0) << saving.output;
    const std::string file = "bar_push_at_time_0.2second_RESTART.vesk";
    std::ifstream in(saving.folder / file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << saving.output;
    const std::string restart = "restart model using file \"" + file + "\";\n";
    const std::string stage = "new loading stage \"more\";\nadd load No 2 to node No 2 type linear Fx = 10*kN;\n";
    const std::string advice = "simulate 20 steps using stochastic transient algorithm time_step = 0.01*s "
                               "restart_time = 0.2*s;";

    const VeskRun early = runVesk("stochastic_beam_before_stage", restart + pieces + run + ";\nbye;\n", {{file, bytes}});
    EXPECT_NE(early.output.find("simulate N steps using stochastic transient algorithm time_step = ... restart_time = "
                                "0.2*s;"),
              std::string::npos)
        << early.output;
    const VeskRun atZero = runVesk("stochastic_beam_at_zero", restart + stage + pieces + run + ";\nbye;\n", {{file, bytes}});
    ASSERT_EQ(atZero.status, 0) << atZero.output;
    EXPECT_NE(atZero.output.find("start the run at the saved time: " + advice), std::string::npos) << atZero.output;
    for (const VeskRun* told : {&early, &atZero})
        EXPECT_EQ(told->output.find("using transient algorithm"), std::string::npos) << told->output;

    const VeskRun goesOn = runVesk("stochastic_beam_goes_on", restart + stage + pieces + advice + "\nbye;\n", {{file, bytes}});
    ASSERT_EQ(goesOn.status, 0) << goesOn.output;
    EXPECT_EQ(goesOn.output.find("WARNING"), std::string::npos) << goesOn.output;
    const StageResults r(goesOn.resultFile("bar", "more"));
    ASSERT_TRUE(r.ok()) << goesOn.output;
    ASSERT_EQ(r.steps(), 21);
    // Newmark's average acceleration rule on m u'' + k u = 1e4 t from rest.
    double u = 0.0, v = 0.0, a = 0.0;
    std::vector<double> own{0.0};
    for (int s = 1; s <= 40; ++s) {
        const double c1 = 4.0 / (dt * dt);
        const double next = (1e4 * s * dt + m * (c1 * u + 4.0 / dt * v + a)) / (k + m * c1);
        const double an = c1 * (next - u) - 4.0 / dt * v - a;
        v += dt / 2.0 * (a + an);
        u = next;
        a = an;
        own.push_back(u);
    }
    double peak = 0.0;
    for (double x : own) peak = std::max(peak, std::fabs(x));
    for (int s = 0; s <= 20; ++s) {
        EXPECT_NEAR(r.times()[s], 0.2 + s * dt, 1e-6);
        EXPECT_NEAR(r.displacement(2, 0, s), own[20 + s], 1e-6 * peak) << "column " << s;
    }
}

// An imposed random motion of the massed beam's tip (three PC terms, the
// paths sin(2 pi t / 0.15), 0.1 sin(2 pi t / 0.1) and 0.02 t / 0.5 mm at
// steps of 1 ms, penalty 1e12 N/m: forces of up to 1e9 N), saved at 0.15 s,
// read back and added again with the same files under a new number: it goes
// on from the held one, as the straight run does, and nothing is warned
// (the forces at 0.15 s, 1e9 N times a sine at a whole period, are
// round-off: -2.4e-7 N beside 4.5e-6 N held, which used to be warned of per
// term, naming term 1 of ux "a force along uy"). The tip follows the paths
// to the penalty's share, the inertia's stiffness rho A L / 3 / (dt^2 / 4)
// over the penalty (1.3e-3). Added again with term 1's path raised by 0.5
// mm, that term is told of, once, by its direction and term.
TEST(StochasticShearBeamRestart, AnImposedRandomMotionAddedAgainGoesOnFromTheHeldOne) {
    std::string model = beamModel(2, L, A, "1*MPa");
    const std::string from = "mass_density = 0*kg/m^3", to = "mass_density = 1000*kg/m^3";
    model.replace(model.find(from), from.size(), to);
    const double dt = 0.001;
    const int n = 150;
    auto paths = [&](double raise) {
        std::ostringstream s;
        s.precision(12);
        for (int term = 0; term < 3; ++term) {
            for (int i = 0; i <= 500; ++i) {
                const double t = i * dt;
                const double v = term == 0   ? std::sin(2.0 * M_PI * t / 0.15)
                                 : term == 1 ? 0.1 * std::sin(2.0 * M_PI * t / 0.1) + raise
                                             : 0.02 * t / 0.5;
                s << (i == 0 ? "" : " ") << v;
            }
            s << "\n";
        }
        return s.str();
    };
    std::string zeros;
    for (int term = 0; term < 3; ++term) {
        for (int i = 0; i <= 500; ++i) zeros += i == 0 ? "0" : " 0";
        zeros += "\n";
    }
    auto motion = [](int number, const char* file) {
        return "add load No " + std::to_string(number) +
               " type imposed random motion to node No 2 dof ux time_step = 0.001*s displacement_scale_unit = 1*mm "
               "displacement_file = \"" +
               file +
               "\" velocity_scale_unit = 1*m/s velocity_file = \"z.txt\" acceleration_scale_unit = 1*m/s^2 "
               "acceleration_file = \"z.txt\" using DOUBLE product No 1;\n";
    };
    const std::string pieces = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    auto steps = [](int count, const char* more) {
        return "simulate " + std::to_string(count) + " steps using stochastic transient algorithm time_step = 0.001*s" +
               more + ";\n";
    };
    const std::vector<InputFile> files{{"u.txt", paths(0.0)}, {"raised.txt", paths(0.5)}, {"z.txt", zeros}};
    const VeskRun straight = runVesk("imposed_random_straight", model + motion(1, "u.txt") + pieces + steps(2 * n, "") + "bye;\n", files);
    ASSERT_EQ(straight.status, 0) << straight.output;
    const VeskRun saving = runVesk("imposed_random_saving",
                                   model + motion(1, "u.txt") + pieces + steps(n, "") + "save model;\nbye;\n", files);
    ASSERT_EQ(saving.status, 0) << saving.output;
    const std::string file = "bar_push_at_time_0.15second_RESTART.vesk";
    std::ifstream in(saving.folder / file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << saving.output;
    std::vector<InputFile> withFile = files;
    withFile.push_back({file, bytes});
    auto readBack = [&](const char* name, const char* displacements) {
        return runVesk(name,
                       "restart model using file \"" + file +
                           "\";\n"
                           // The file holds the triple product the beam uses, not the double product.
                           "add random field No 1 with Hermite polynomial chaos dimension 1 order 2;\n"
                           "add double product No 1 with Hermite polynomial chaos from random field (1, 1);\n"
                           "new loading stage \"more\";\n" +
                           motion(10, displacements) + pieces + steps(n, " restart_time = 0.15*s") + "bye;\n",
                       withFile);
    };
    const VeskRun again = readBack("imposed_random_again", "u.txt");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("WARNING"), std::string::npos) << again.output;
    const StageResults one(straight.resultFile("bar", "push"));
    const StageResults two(again.resultFile("bar", "more"));
    ASSERT_TRUE(one.ok()) << straight.output;
    ASSERT_TRUE(two.ok()) << again.output;
    ASSERT_EQ(one.steps(), 2 * n + 1);
    ASSERT_EQ(two.steps(), n + 1);
    for (int term = 0; term < 3; ++term)
        for (int s = 0; s <= n; ++s) {
            const double t = (n + s) * dt;
            const double path = term == 0   ? std::sin(2.0 * M_PI * t / 0.15)
                                : term == 1 ? 0.1 * std::sin(2.0 * M_PI * t / 0.1)
                                            : 0.02 * t / 0.5;
            EXPECT_NEAR(two.displacement(2, term, s), one.displacement(2, term, n + s), 1e-6 * 1e-3)
                << "term " << term << " record " << s;
            EXPECT_NEAR(two.displacement(2, term, s), path * 1e-3, 2e-3 * 1e-3) << "term " << term << " record " << s;
        }

    const VeskRun raised = readBack("imposed_random_raised", "raised.txt");
    ASSERT_EQ(raised.status, 0) << raised.output;
    const std::string told = "WARNING: load No 11 (a force on node 2 along ux, on its polynomial-chaos term 1 of 0..2, "
                             "0 the mean) loads what the held load No 2 loads";
    const std::size_t at = raised.output.find(told);
    EXPECT_NE(at, std::string::npos) << raised.output;
    EXPECT_EQ(raised.output.find("WARNING"), at) << raised.output;
    if (at != std::string::npos) { EXPECT_EQ(raised.output.find("WARNING", at + 1), std::string::npos) << raised.output; }
}
