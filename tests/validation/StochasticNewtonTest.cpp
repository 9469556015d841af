// The stochastic shear beam on the Armstrong-Frederick material under the
// plain runs, whose steps Newton's iterations solve: every step they accept
// is an equilibrium of the model. The beam: vertical, L = 2 m, A = 0.5 m^2,
// base fixed, tip held across the direction it is not pushed in; Ha a
// Gaussian of mean 1 MPa and standard deviation 0.1 MPa in one Hermite
// dimension, Cr = 100 (a saturation force A Ha / Cr of 5 kN on the mean),
// pushed by 4 kN.
//
// Own answers, derived by hand. At order 1 (terms 1 and xi, both of norm 1)
// the projected rule dS_o = sum E[Psi_o Psi_i Psi_j] (Ha_i - s Cr S_i) de_j
// splits into the modes S+- = S0 +- S1 of the strains e+- = e0 +- e1 with
// Ha+- = Ha0 +- Ha1 = 1.1 and 0.9 MPa, on the branch s of the mean
// increment; the mass (rho A L / 3 on each term) and the load (F on the
// mean, so F on each mode) split alike. So each mode is the one-term beam
// with its own Ha, the two tied only by the branch: the tip (strain e = -u /
// L) of a mode of modulus H under the load F, integrated exactly over an
// increment de from S0 (one sign along it), S = s H / Cr + (S0 - s H / Cr)
// exp(-Cr |de|), tangent dS/de = H - s Cr S.
// - Static, a monotonic push: A S = -F at u = -L ln(1 - Cr F / (A H)) / Cr
//   (3.2189e-2 m on the mean, the same in any number of steps).
// - Transient, the 4 kN step from t = 0 with the tip mass m = rho A L / 3:
//   Newmark's average acceleration rule with the law above, each step
//   solved by Newton's iterations to round-off (the branch from the mean
//   increment of the iterate).
// Results are written in single precision: every PC term is held to 1e-6 of
// its peak. The runs used to part from these by 51 % of the peak (order 0,
// transient, status 0) or stop as "Newton's iterations stalled" (the static
// push from step 2 on, the transient one under a tighter test): the
// material added each iteration's increment to the stress of the last one,
// its stress stepped by the factor of the increment's start, and the
// stiffness was not the derivative of the force.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double A = 0.5, L = 2.0, rho = 1000.0, F = 4000.0, Ha = 1.0e6, HaSd = 0.1e6, Cr = 100.0;

std::string beam(int order, double density, bool alongY) {
    const int P = order + 1;
    std::ostringstream s;
    s << "model name \"beam\";\n"
      << "add random variable No 1 with Gaussian distribution mean = 1 standard_deviation = 0.1;\n"
      << "Hermite polynomial chaos expansion to random variable No 1 with order " << order << ";\n"
      << "add random variable No 2 with Gaussian distribution mean = " << Cr << " standard_deviation = 1;\n"
      << "add random field No 1 with Hermite polynomial chaos dimension 1 order " << order << ";\n"
      << "add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);\n"
      << "add material No 1 type stochastic_uniaxial_Armstrong_Frederick constitutive triple product No 1 "
         "armstrong_frederick_ha = random variable No 1 armstrong_frederick_ha_scale_unit = 1*MPa "
         "armstrong_frederick_cr = random variable No 2 Polynomial_chaos_terms_ha = "
      << P << " polynomial_chaos_terms_cr = 1 polynomial_chaos_terms_incremental_strain = " << P << ";\n"
      << "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = " << P << ";\n"
      << "add node No 2 at (0*m, 0*m, " << L << "*m) with 3 dofs polynomial_chaos_terms = " << P << ";\n"
      << "add element No 1 type stochastic_shear_beam with nodes (1, 2) use material No 1 triple product No 1 "
      << "cross_section = " << A << "*m^2 mass_density = " << density << "*kg/m^3;\n"
      << "fix node No 1 dofs all;\n"
      << "fix node No 2 stochastic dofs " << (alongY ? "ux uz" : "uy uz") << ";\n";
    return s.str();
}

// The moduli of the modes: the mean alone at order 0, Ha +- its second
// coefficient at order 1.
std::vector<double> modes(int order) {
    if (order == 0) return {Ha};
    return {Ha + HaSd, Ha - HaSd};
}

// PC terms of the tip from the modes' displacements.
std::vector<double> terms(const std::vector<double>& mode) {
    if (mode.size() == 1) return mode;
    return {(mode[0] + mode[1]) / 2.0, (mode[0] - mode[1]) / 2.0};
}

std::vector<double> staticPush(int order) {
    std::vector<double> u;
    for (double H : modes(order)) u.push_back(-L * std::log(1.0 - Cr * F / (A * H)) / Cr);
    return terms(u);
}

// [record][term] of the tip under the step load, from rest.
std::vector<std::vector<double>> newmarkHistory(int order, double dt, int n) {
    const std::vector<double> H = modes(order);
    const std::size_t k = H.size();
    const double m = rho * A * L / 3.0, beta = 0.25, gamma = 0.5, c = 1.0 / (beta * dt * dt);
    std::vector<double> u(k, 0.0), v(k, 0.0), a(k, F / m), S(k, 0.0), du(k), S1(k), tangent(k);
    std::vector<std::vector<double>> history{terms(u)};
    auto stressOf = [&](const std::vector<double>& step) {
        double mean = 0.0;
        for (double x : step) mean += -x / L / static_cast<double>(k);
        const double s = mean > 0.0 ? 1.0 : -1.0;
        for (std::size_t i = 0; i < k; ++i) {
            const double de = -step[i] / L, saturated = s * H[i] / Cr;
            S1[i] = saturated + (S[i] - saturated) * std::exp(-s * Cr * de);
            tangent[i] = H[i] - s * Cr * S1[i];
        }
    };
    for (int step = 0; step < n; ++step) {
        std::fill(du.begin(), du.end(), 0.0);
        for (int it = 0; it < 100; ++it) {
            stressOf(du);
            double largest = 0.0;
            for (std::size_t i = 0; i < k; ++i) {
                const double a1 = c * (du[i] - dt * v[i]) - (1.0 / (2.0 * beta) - 1.0) * a[i];
                const double d = (F - m * a1 + A * S1[i]) / (A / L * tangent[i] + c * m);
                du[i] += d;
                largest = std::max(largest, std::fabs(d));
            }
            if (largest < 1e-16) break;
        }
        stressOf(du);
        for (std::size_t i = 0; i < k; ++i) {
            const double a1 = c * (du[i] - dt * v[i]) - (1.0 / (2.0 * beta) - 1.0) * a[i];
            v[i] += dt * ((1.0 - gamma) * a[i] + gamma * a1);
            a[i] = a1;
            u[i] += du[i];
            S[i] = S1[i];
        }
        history.push_back(terms(u));
    }
    return history;
}

struct RunKind {
    const char* name;
    bool transient;
    const char* test;  // the convergence test
    int steps;
};

struct Case {
    RunKind kind;
    int order;
    bool alongY;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.kind.name << " order " << c.order << (c.alongY ? " along y" : " along x");
}

class StochasticNewton : public testing::TestWithParam<Case> {};

TEST_P(StochasticNewton, EveryAcceptedStepIsTheRulesEquilibrium) {
    const Case& c = GetParam();
    const int P = c.order + 1;
    const double dt = 0.001;
    std::ostringstream s;
    s << beam(c.order, c.kind.transient ? rho : 0.0, c.alongY) << "new loading stage \"s\";\n";
    const char* force = c.alongY ? "Fy" : "Fx";
    if (c.kind.transient)
        s << "add load No 1 to node No 2 type path_time_series " << force << " = 4*kN series_file = \"one.txt\";\n";
    else
        s << "add load No 1 to node No 2 type linear " << force << " = 4*kN;\n";
    s << "define solver UMFPack;\ndefine convergence test " << c.kind.test
      << " maximum_iterations = 50 verbose_level = 0;\ndefine algorithm Newton;\n";
    if (c.kind.transient)
        s << "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\nsimulate " << c.kind.steps
          << " steps using transient algorithm time_step = " << dt << "*s;\n";
    else
        s << "define load factor increment " << 1.0 / c.kind.steps << ";\nsimulate " << c.kind.steps
          << " steps using static algorithm;\n";
    s << "bye;\n";
    std::ostringstream name;
    name << "newton_" << c.kind.name << "_" << c.order << (c.alongY ? "_y" : "_x");
    const VeskRun run = runVesk(name.str(), s.str(), {{"one.txt", "0 1\n100 1\n"}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("stalled"), std::string::npos) << run.output;
    const StageResults r(run.resultFile("beam", "s"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), c.kind.steps + 1);
    const int first = (c.alongY ? 1 : 0) * P;
    if (!c.kind.transient) {
        const std::vector<double> want = staticPush(c.order);
        for (int k = 0; k < P; ++k)
            EXPECT_NEAR(r.displacement(2, first + k, c.kind.steps), want[k], 1e-6 * want[0]) << "term " << k;
        return;
    }
    const std::vector<std::vector<double>> own = newmarkHistory(c.order, dt, c.kind.steps);
    for (int k = 0; k < P; ++k) {
        double peak = 0.0;
        for (const auto& record : own) peak = std::max(peak, std::fabs(record[k]));
        ASSERT_GT(peak, 1e-3) << "term " << k;
        for (int step = 0; step <= c.kind.steps; ++step)
            ASSERT_NEAR(r.displacement(2, first + k, step), own[step][k], 1e-6 * peak)
                << "term " << k << " record " << step;
    }
}

const RunKind transientIncrement{"transient_displacement_increment", true,
                                 "Norm_Displacement_Increment tolerance = 1e-8", 300};
const RunKind transientUnbalance{"transient_unbalance", true, "Norm_Unbalance tolerance = 1e-3", 300};
const RunKind staticOne{"static_1_step", false, "Norm_Displacement_Increment tolerance = 1e-10", 1};
const RunKind staticTen{"static_10_steps", false, "Norm_Displacement_Increment tolerance = 1e-10", 10};
const RunKind staticForty{"static_40_steps", false, "Norm_Unbalance tolerance = 1e-6", 40};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const RunKind& kind : {transientIncrement, transientUnbalance, staticOne, staticTen, staticForty})
        for (int order : {0, 1}) all.push_back({kind, order, false});
    // Pushed along y (x held): the same beam.
    all.push_back({transientIncrement, 1, true});
    all.push_back({staticTen, 1, true});
    return all;
}

INSTANTIATE_TEST_SUITE_P(RunKindsAndOrders, StochasticNewton, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.kind.name) + "_order_" +
                                    std::to_string(info.param.order) + (info.param.alongY ? "_along_y" : "");
                         });

// Pushed along x and y together (4 kN and -2.5 kN from t = 0, Newmark's
// average acceleration rule, the stochastic transient run): the elastic beam
// shears in both directions, each the linear beam of its own load (its force
// is K u across the axis), so each mode of each direction is the oscillator
// m u'' + A E+- / L u = F (E+- = 1.1 and 0.9 MPa, the moduli of the modes as
// above), stepped by an own linear Newmark recursion. The Armstrong-Frederick
// beam holds the stress of one direction: loaded along both at its tip, its
// run is refused as it is set up, in one line naming the beam and the two
// directions and what to change (it used to stop on a warning of the
// element's internals and a line that it "cannot hand its strain to its
// material", then at its first step, with the algorithm's failure after it
// and a restart file of time 0).
std::string bothWays(const char* material) {
    std::string s = beam(1, rho, false);
    s.replace(s.find("fix node No 2 stochastic dofs uy uz;"), 36, "fix node No 2 stochastic dofs uz;");
    if (std::string(material) == "elastic") {
        const std::size_t at = s.find("add material No 1");
        s.replace(at, s.find('\n', at) - at,
                  "add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 "
                  "elastic_modulus_scale_factor = 1*MPa;");
    }
    return s + "new loading stage \"s\";\n"
               "add load No 1 to node No 2 type path_time_series Fx = 4*kN series_file = \"one.txt\";\n"
               "add load No 2 to node No 2 type path_time_series Fy = -2.5*kN series_file = \"one.txt\";\n"
               "define solver UMFPack;\ndefine algorithm With_no_convergence_check;\n"
               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
               "simulate 200 steps using stochastic transient algorithm time_step = 0.001*s;\nbye;\n";
}

TEST(StochasticShearBothWays, TheElasticBeamIsTheSumOfItsTwoDirectionsAndTheArmstrongFrederickOneIsRefused) {
    const double dt = 0.001, m = rho * A * L / 3.0, beta = 0.25, gamma = 0.5;
    const int n = 200;
    const VeskRun el = runVesk("both_ways_elastic", bothWays("elastic"), {{"one.txt", "0 1\n100 1\n"}});
    ASSERT_EQ(el.status, 0) << el.output;
    EXPECT_EQ(el.output.find("both directions"), std::string::npos) << el.output;
    const StageResults r(el.resultFile("beam", "s"));
    ASSERT_TRUE(r.ok()) << el.output;
    ASSERT_EQ(r.steps(), n + 1);
    const double loads[2] = {4000.0, -2500.0};
    for (int direction = 0; direction < 2; ++direction) {
        std::vector<std::array<double, 2>> mode(n + 1);
        const std::vector<double> E = modes(1);
        for (int i = 0; i < 2; ++i) {
            const double k = A * E[i] / L, f = loads[direction];
            double u = 0.0, v = 0.0, a = f / m;
            mode[0][i] = 0.0;
            for (int step = 1; step <= n; ++step) {
                // Newmark's effective stiffness and load of the step.
                const double c = 1.0 / (beta * dt * dt);
                const double un = (f + m * (c * u + v / (beta * dt) + (0.5 / beta - 1.0) * a)) / (k + c * m);
                const double an = c * (un - u) - v / (beta * dt) - (0.5 / beta - 1.0) * a;
                v += dt * ((1.0 - gamma) * a + gamma * an);
                u = un;
                a = an;
                mode[step][i] = u;
            }
        }
        for (int term = 0; term < 2; ++term) {
            double peak = 0.0;
            for (const auto& x : mode) peak = std::max(peak, std::fabs(terms({x[0], x[1]})[term]));
            ASSERT_GT(peak, 1e-4);
            for (int step = 0; step <= n; ++step)
                ASSERT_NEAR(r.displacement(2, direction * 2 + term, step), terms({mode[step][0], mode[step][1]})[term],
                            1e-6 * peak)
                    << "direction " << direction << " term " << term << " record " << step;
        }
    }

    // Both loads act on the tip, free along both: the run is refused as it
    // is set up, in one line, with no failure block after it, no restart
    // file and no result file. Pushed along x in one static stage, then
    // along y in the next, the second stage is refused the same way: the
    // load held from the first acts along x (the stress the material holds
    // is that of x; it used to be taken on as the stress along y). The first
    // stage runs.
    const std::string refusal =
        "Error: stochastic shear beam No 1 (nodes 1 and 2) would be sheared by the loads on its free nodes across "
        "its axis along y and along x together, and its Armstrong-Frederick material holds the stress of one "
        "direction: hold the relative motion of its nodes along one of them (for example fix node No 2 stochastic "
        "dofs uy;) or load it along one only, or give it a stochastic_uniaxial_elastic material, whose beam shears "
        "in both. Nothing is run.";
    auto refusedAlone = [&](const VeskRun& run, const char* stage) {
        EXPECT_NE(run.status, 0);
        const std::size_t at = run.output.find(refusal);
        EXPECT_NE(at, std::string::npos) << run.output;
        if (at != std::string::npos) { EXPECT_EQ(run.output.find(refusal, at + 1), std::string::npos) << run.output; }
        for (const char* notThere : {"Algorithm failed", "Reverting to last commit", "RESTART", "shearing behavior",
                                     "cannot hand its strain", "is sheared across"})
            EXPECT_EQ(run.output.find(notThere), std::string::npos) << notThere << "\n" << run.output;
        for (const auto& file : std::filesystem::directory_iterator(run.folder)) {
            const std::string name = file.path().filename().string();
            EXPECT_EQ(name.find("RESTART"), std::string::npos) << name;
            EXPECT_EQ(name.find(std::string("_") + stage + ".h5"), std::string::npos) << name;
        }
    };
    refusedAlone(runVesk("both_ways_armstrong_frederick", bothWays("af"), {{"one.txt", "0 1\n100 1\n"}}), "s");

    std::string staged = beam(1, 0.0, false);
    staged.replace(staged.find("fix node No 2 stochastic dofs uy uz;"), 36, "fix node No 2 stochastic dofs uz;");
    const char* const push = "define solver UMFPack;\ndefine convergence test Norm_Unbalance tolerance = 1e-6 "
                             "maximum_iterations = 50 verbose_level = 0;\ndefine algorithm Newton;\n"
                             "define load factor increment 0.5;\nsimulate 2 steps using static algorithm;\n";
    const VeskRun stages = runVesk("both_ways_in_stages",
                                   staged + "new loading stage \"x\";\nadd load No 1 to node No 2 type linear Fx = 4*kN;\n" +
                                       push + "new loading stage \"y\";\nadd load No 2 to node No 2 type linear Fy = 1*kN;\n" +
                                       push + "bye;\n");
    refusedAlone(stages, "y");
    // Shaken along x, then along y at the first stage's end time with the x
    // load given again (it goes on from its held copy): refused as the run
    // is set up as well, not at its first step (the load given again was
    // not judged before the run chose how it grows).
    std::string timed = beam(1, rho, false);
    timed.replace(timed.find("fix node No 2 stochastic dofs uy uz;"), 36, "fix node No 2 stochastic dofs uz;");
    const char* const shake = "define solver UMFPack;\ndefine algorithm With_no_convergence_check;\n"
                              "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    refusedAlone(runVesk("both_ways_at_restart_time",
                         timed + "new loading stage \"x\";\nadd load No 1 to node No 2 type linear Fx = 4*kN;\n" + shake +
                             "simulate 10 steps using stochastic transient algorithm time_step = 0.001*s;\n"
                             "new loading stage \"y\";\nadd load No 3 to node No 2 type linear Fx = 4*kN;\n"
                             "add load No 2 to node No 2 type linear Fy = 1*kN;\n" +
                             shake +
                             "simulate 10 steps using stochastic transient algorithm time_step = 0.001*s "
                             "restart_time = 0.01*s;\nbye;\n"),
                 "y");
    const StageResults x(stages.resultFile("beam", "x"));
    ASSERT_TRUE(x.ok()) << stages.output;
    const std::vector<double> want = staticPush(1);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(x.displacement(2, k, 2), want[k], 1e-6 * want[0]) << "term " << k;
}

// The tip pushed statically along x by 4 kN in two steps (uy held): the
// material's numbers of terms set against the beam's. A material that takes
// another number of strain terms than the nodes carry is refused as the
// beam is added, naming both counts and the one to give: with fewer, its
// stress left out the strain's other terms while the beam's stiffness took
// them (an answer 18 % off at status 0 under the stochastic transient run,
// no convergence under Newton's). Cr is taken as the mean of its variable:
// a material asked for more terms of Cr, or whose Cr variable is expanded,
// says so once, and the answer is that of Cr at its mean. With the counts
// equal and one term of Cr the run is quiet.
std::string staticPushScript(int strainTerms, int crTerms, bool crExpanded) {
    std::string s = beam(1, 0.0, false);
    auto set = [&](const std::string& from, const std::string& to) { s.replace(s.find(from), from.size(), to); };
    set("polynomial_chaos_terms_incremental_strain = 2", "polynomial_chaos_terms_incremental_strain = " +
                                                             std::to_string(strainTerms));
    set("polynomial_chaos_terms_cr = 1", "polynomial_chaos_terms_cr = " + std::to_string(crTerms));
    if (crExpanded)
        set("add random field No 1", "Hermite polynomial chaos expansion to random variable No 2 with order 1;\n"
                                     "add random field No 1");
    return s + "new loading stage \"x\";\nadd load No 1 to node No 2 type linear Fx = 4*kN;\n"
               "define solver UMFPack;\ndefine convergence test Norm_Unbalance tolerance = 1e-6 "
               "maximum_iterations = 50 verbose_level = 0;\ndefine algorithm Newton;\n"
               "define load factor increment 0.5;\nsimulate 2 steps using static algorithm;\nbye;\n";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(StochasticShearBeamTerms, StrainTermsOtherThanTheNodesAreRefusedAndCrIsSaidToBeItsMean) {
    for (int strainTerms : {1, 3}) {
        const VeskRun run = runVesk("strain_terms_" + std::to_string(strainTerms), staticPushScript(strainTerms, 1, false));
        EXPECT_NE(run.status, 0) << run.output;
        const std::string said =
            "Error: (add element type stochastic_shear_beam) Element 1: its material No 1 "
            "(stochastic_uniaxial_Armstrong_Frederick) takes " +
            std::to_string(strainTerms) +
            " polynomial-chaos terms of the strain increment (polynomial_chaos_terms_incremental_strain = " +
            std::to_string(strainTerms) + ") where the beam's nodes 1 and 2 carry 2 (polynomial_chaos_terms = 2)";
        EXPECT_EQ(occurrences(run.output, said), 1u) << run.output;
        EXPECT_EQ(occurrences(run.output, "give the material polynomial_chaos_terms_incremental_strain = 2; the "
                                          "element is not made."),
                  1u)
            << run.output;
    }
    const std::vector<double> want = staticPush(1);
    const struct {
        int crTerms;
        bool expanded;
        const char* said;  // null: the run is quiet
    } cases[] = {
        {1, false, nullptr},
        {2, false, "nor the polynomial_chaos_terms_cr = 2 asked for, so the response carries no uncertainty of Cr. "
                   "To say Cr is deterministic, give polynomial_chaos_terms_cr = 1."},
        {1, true, "its spread is not used, so the response carries no uncertainty of Cr. To say Cr is "
                  "deterministic, give no polynomial chaos expansion to random variable No 2."},
        {2, true, "nor the polynomial_chaos_terms_cr = 2 asked for, so the response carries no uncertainty of Cr. "
                  "To say Cr is deterministic, give polynomial_chaos_terms_cr = 1 and no polynomial chaos expansion "
                  "to random variable No 2."},
    };
    for (const auto& c : cases) {
        const VeskRun run = runVesk("cr_terms_" + std::to_string(c.crTerms) + (c.expanded ? "_expanded" : ""),
                                    staticPushScript(2, c.crTerms, c.expanded));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string warning = "WARNING: stochastic_uniaxial_Armstrong_Frederick material No 1: Cr is "
                                    "deterministic in this material, taken as the mean of random variable No 2 (100)";
        if (c.said == nullptr) {
            EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(occurrences(run.output, warning), 1u) << run.output;
            EXPECT_EQ(occurrences(run.output, c.said), 1u) << run.output;
        }
        const StageResults x(run.resultFile("beam", "x"));
        ASSERT_TRUE(x.ok()) << run.output;
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(x.displacement(2, k, 2), want[k], 1e-6 * want[0]) << "term " << k;
    }
}

// A column: the Armstrong-Frederick beam 1 (nodes 1 and 2) under an elastic
// beam 2 (nodes 2 and 3), the loads on node 3 along x and y, both free at
// every node: that beam 1 shears along both shows only at a step. The step
// is refused in its one line: no failure block of the algorithm after it.
// Refused at the run's first step, the run wrote no restart file (the model
// is as it was before the run); refused after steps (the load along y
// starting at 5 ms), the restart file of the last converged step is
// written, as for any failed run. The variable-step run does the same: the
// refused step is not tried again at half its size (it used to be halved
// down to minimum_time_step, then said to fail at the smallest time step,
// with a restart file of time 0 where no step was taken).
TEST(StochasticShearBothWays, RefusedAtAStepInOneLineAndARestartFileOnlyWhereStepsWereTaken) {
    std::string s = beam(1, rho, false);
    s.replace(s.find("fix node No 2 stochastic dofs uy uz;"), 36,
              "fix node No 2 stochastic dofs uz;\n"
              "add material No 2 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 "
              "elastic_modulus_scale_factor = 1*MPa;\n"
              "add node No 3 at (0*m, 0*m, 4*m) with 3 dofs polynomial_chaos_terms = 2;\n"
              "add element No 2 type stochastic_shear_beam with nodes (2, 3) use material No 2 triple product No 1 "
              "cross_section = 0.5*m^2 mass_density = 1000*kg/m^3;\n"
              "fix node No 3 stochastic dofs uz;");
    const std::string refusal =
        "Error: stochastic shear beam No 1 (nodes 1 and 2) is sheared across its axis along y and along x together, "
        "and its Armstrong-Frederick material holds the stress of one direction: hold the relative motion of its "
        "nodes along one of them (for example fix node No 2 stochastic dofs uy;) or load it along one only, or give "
        "it a stochastic_uniaxial_elastic material, whose beam shears in both. The step is not taken.";
    const char* const variableSteps = "variable transient algorithm time_step = 0.001*s minimum_time_step = "
                                      "0.0001*s maximum_time_step = 0.001*s number_of_iterations = 10";
    const struct {
        const char* name;
        const char* algorithm;
        const char* run;
        const char* series;  // of the load along y
        const char* restart;  // the restart file's time, null: none
        int tried;            // the steps tried: those taken and the refused one
    } cases[] = {
        {"first_step_stochastic", "With_no_convergence_check", "stochastic transient algorithm time_step = 0.001*s",
         "0 1\n1 1\n", nullptr, 1},
        {"first_step_newton", "Newton", "transient algorithm time_step = 0.001*s", "0 1\n1 1\n", nullptr, 1},
        {"later_step_stochastic", "With_no_convergence_check", "stochastic transient algorithm time_step = 0.001*s",
         "0 0\n0.0045 0\n0.0055 1\n1 1\n", "_at_time_0.004second_RESTART", 5},
        {"first_step_variable", "Newton", variableSteps, "0 1\n1 1\n", nullptr, 1},
        {"later_step_variable", "Newton", variableSteps, "0 0\n0.0045 0\n0.0055 1\n1 1\n",
         "_at_time_0.004second_RESTART", 5},
    };
    for (const auto& c : cases) {
        const std::string script =
            s + "new loading stage \"s\";\n"
                "add load No 1 to node No 3 type path_time_series Fx = 1*kN series_file = \"one.txt\";\n"
                "add load No 2 to node No 3 type path_time_series Fy = 1*kN series_file = \"y.txt\";\n"
                "define solver UMFPack;\n"
                "define convergence test Norm_Displacement_Increment tolerance = 1e-12 maximum_iterations = 50 "
                "verbose_level = 0;\n"
                "define algorithm " + c.algorithm + ";\ndefine dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                "simulate 20 steps using " + c.run + ";\nbye;\n";
        const VeskRun run = runVesk(std::string("at_a_step_") + c.name, script,
                                    {{"one.txt", "0 1\n1 1\n"}, {"y.txt", c.series}});
        EXPECT_NE(run.status, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(occurrences(run.output, refusal), 1u) << c.name << "\n" << run.output;
        for (const char* notThere : {"Algorithm failed", "could not be updated", "Reverting to last commit",
                                     "failed at the smallest time step"})
            EXPECT_EQ(run.output.find(notThere), std::string::npos) << c.name << ": " << notThere << "\n" << run.output;
        EXPECT_EQ(occurrences(run.output, "Transient Analysis: ["), static_cast<std::size_t>(c.tried))
            << c.name << "\n" << run.output;
        int restartFiles = 0;
        for (const auto& file : std::filesystem::directory_iterator(run.folder)) {
            const std::string name = file.path().filename().string();
            if (name.find("RESTART") == std::string::npos) continue;
            ++restartFiles;
            EXPECT_TRUE(c.restart != nullptr && name.find(c.restart) != std::string::npos) << c.name << ": " << name;
        }
        EXPECT_EQ(restartFiles, c.restart != nullptr ? 1 : 0) << c.name << "\n" << run.output;
    }
}

}  // namespace

namespace {

// The tip free along x and y (order 1), pushed along x by 4 kN in static
// steps, with loads along y at the tip whose net force there is 0 at every
// step: one of size 0, two that cancel, one added after a stage's last run
// (the next stage holds it at the factor 0 it reached: stage "s" pushes
// 2 kN, stage "t" 2 kN more), a record that a linear load cancels (which
// only the steps show). Each run goes (they used to be refused before the
// run as sheared both ways, the load statements counted), the tip's x
// terms are the closed form of the 4 kN push (the modes' u = -L ln(1 - Cr
// F / (A H)) / Cr) and it does not move along y. Loads along y whose net
// force is not 0 are refused: before the run where it is known (a linear
// load less than cancelled), at the first step where a record meets a
// linear load (its one line, then no restart file: no step was taken).
const char* const pushStatically = "define solver UMFPack;\ndefine convergence test Norm_Displacement_Increment "
                                   "tolerance = 1e-12 maximum_iterations = 50 verbose_level = 0;\ndefine algorithm "
                                   "Newton;\ndefine load factor increment 0.5;\nsimulate 2 steps using static "
                                   "algorithm;\n";

std::string tipFreeAcross() {
    std::string s = beam(1, 0.0, false);
    s.replace(s.find("fix node No 2 stochastic dofs uy uz;"), 36, "fix node No 2 stochastic dofs uz;");
    return s;
}

std::string linearLoad(int number, const char* force, const char* value) {
    return "add load No " + std::to_string(number) + " to node No 2 type linear " + force + " = " + value + ";\n";
}

// The tip's x terms are the 4 kN push and its y terms 0, at the last step
// of the stage.
void pushedAlongXOnly(const VeskRun& run, const char* stage, const std::string& name) {
    const StageResults r(run.resultFile("beam", stage));
    ASSERT_TRUE(r.ok()) << name << "\n" << run.output;
    const int last = r.steps() - 1;
    const std::vector<double> want = staticPush(1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(r.displacement(2, k, last), want[k], 1e-6 * want[0]) << name << ": x term " << k;
        EXPECT_EQ(r.displacement(2, 2 + k, last), 0.0) << name << ": y term " << k;
    }
}

}  // namespace

TEST(StochasticShearBothWays, LoadsOfNoNetForceAcrossDoNotCountAndTheOthersAreRefused) {
    const std::string stageS = "new loading stage \"s\";\n";
    const char* const byNow = "Nothing is run.";
    const char* const atTheStep = "is sheared across its axis along y and along x together";
    const struct {
        const char* name;
        std::string loads;     // after the beam, the runs included
        const char* stage;     // the last stage, whose last step is the 4 kN push
        const char* refusal;   // null: it runs
    } cases[] = {
        {"size_0", stageS + linearLoad(1, "Fx", "4*kN") + linearLoad(2, "Fy", "0*N") + pushStatically, "s", nullptr},
        {"size_0_record",
         stageS + linearLoad(1, "Fx", "4*kN") +
             "add load No 2 to node No 2 type path_time_series Fy = 0*N series_file = \"ramp.txt\";\n" +
             pushStatically,
         "s", nullptr},
        {"cancelled", stageS + linearLoad(1, "Fx", "4*kN") + linearLoad(2, "Fy", "1*kN") + linearLoad(3, "Fy", "-1*kN") +
                          pushStatically,
         "s", nullptr},
        {"held_at_0", stageS + linearLoad(1, "Fx", "2*kN") + pushStatically + linearLoad(2, "Fy", "1*kN") +
                          "new loading stage \"t\";\n" + linearLoad(3, "Fx", "2*kN") + pushStatically,
         "t", nullptr},
        {"record_cancelled",
         stageS + linearLoad(1, "Fx", "4*kN") + linearLoad(2, "Fy", "1*kN") +
             "add load No 3 to node No 2 type path_time_series Fy = -1*kN series_file = \"ramp.txt\";\n" +
             pushStatically,
         "s", nullptr},
        {"less_than_cancelled",
         stageS + linearLoad(1, "Fx", "4*kN") + linearLoad(2, "Fy", "1*kN") + linearLoad(3, "Fy", "-0.5*kN") +
             pushStatically,
         "s", byNow},
        {"record_less_than_cancelled",
         stageS + linearLoad(1, "Fx", "4*kN") + linearLoad(2, "Fy", "1*kN") +
             "add load No 3 to node No 2 type path_time_series Fy = -1*kN series_file = \"half.txt\";\n" +
             pushStatically,
         "s", atTheStep},
    };
    for (const auto& c : cases) {
        const VeskRun run = runVesk(std::string("no_net_force_") + c.name, tipFreeAcross() + c.loads + "bye;\n",
                                    {{"ramp.txt", "0 0\n1 1\n"}, {"half.txt", "0 0\n1 0.5\n"}});
        if (c.refusal == nullptr) {
            EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
            if (run.status != 0) continue;
            EXPECT_EQ(run.output.find("sheared"), std::string::npos) << c.name << "\n" << run.output;
            pushedAlongXOnly(run, c.stage, c.name);
            continue;
        }
        EXPECT_NE(run.status, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(occurrences(run.output, "Error: stochastic shear beam No 1 (nodes 1 and 2)"), 1u)
            << c.name << "\n" << run.output;
        EXPECT_EQ(occurrences(run.output, c.refusal), 1u) << c.name << "\n" << run.output;
        for (const auto& file : std::filesystem::directory_iterator(run.folder))
            EXPECT_EQ(file.path().filename().string().find("RESTART"), std::string::npos)
                << c.name << ": " << file.path().filename();
    }
}

// The load along y added after the stage's last run, the model saved then
// and read back: the file holds the load at the factor 0 it reached, and
// the next stage, pushing along x by 2 kN more, runs to the closed form of
// the 4 kN push (it used to be refused as sheared both ways).
TEST(StochasticShearBothWays, ALoadHeldAtFactor0ThroughARestartFileDoesNotCount) {
    const VeskRun saved = runVesk("held_at_0_saved", tipFreeAcross() + "new loading stage \"s\";\n" +
                                                         linearLoad(1, "Fx", "2*kN") + pushStatically +
                                                         linearLoad(2, "Fy", "1*kN") + "save model;\nbye;\n");
    ASSERT_EQ(saved.status, 0) << saved.output;
    std::string file;
    for (const auto& entry : std::filesystem::directory_iterator(saved.folder))
        if (entry.path().string().ends_with("_RESTART.vesk")) file = entry.path().string();
    ASSERT_FALSE(file.empty()) << saved.output;
    const VeskRun read = runVesk("held_at_0_read_back", "restart model using file \"" + file +
                                                            "\";\nnew loading stage \"t\";\n" +
                                                            linearLoad(3, "Fx", "2*kN") + pushStatically + "bye;\n");
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output.find("sheared"), std::string::npos) << read.output;
    pushedAlongXOnly(read, "t", "read back");
}
