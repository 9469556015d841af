// A stochastic transient run split in two goes on as the one run. The beam:
// a vertical stochastic shear beam of length L = 2 m and area A = 0.5 m^2,
// base fixed, tip held across y and z, mass density 1000 kg/m^3 (a tip mass
// rho A L / 3 of the consistent matrix), its modulus or Armstrong-Frederick
// Ha a Gaussian of mean 1 MPa and standard deviation 0.2 MPa expanded in
// one Hermite dimension, Cr = 100 (a saturation stress Ha / Cr of 10 kPa, a
// tip force of 5 kN), pushed along x by 4 kN from t = 0 on: the tip swings
// past the static point, turns back and ratchets. 300 steps of 2 ms in one
// run are the reference; the same 300 steps split at 0.3 s, with a second
// run in the same stage, in a new stage, or read back from the restart file
// of the first (restart_time = 0.3 s), must give the same history: the
// results are written in single precision (a relative 6e-8), the second
// run's start acceleration is solved again from the defect the first left
// (round-off of one solve; a defect below 1e-8 of the largest force is
// taken as none), so every PC term of the tip's displacement and
// acceleration is held to 1e-6 of its peak. The runs used to part by up to
// 8.9e-2 of the peak: each step balanced the loads with the sum of tangent
// times increment, the start of a run with the material's stress, and the
// two differ where the strain turns back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double A = 0.5, L = 2.0, rho = 1000.0, F = 4000.0, Ha = 1.0e6, Cr = 100.0;

struct Material {
    const char* name;
    int order;  // of the Hermite expansion: order + 1 PC terms
    const char* kind;
};

const Material elastic{"elastic", 1, "elastic"};
const Material armstrongFrederick{"armstrong_frederick", 1, "af"};
// Order 2: the squared norm of the third term is 2, not 1.
const Material armstrongFrederickOrder2{"armstrong_frederick_order_2", 2, "af"};

struct Damping {
    const char* name;
    const char* stiffness;  // the Rayleigh a1 share's stiffness, or none
};

const char* const ones = "0 1\n100 1\n";

// Pushed along x (y and z of the tip held), or along y with x free.
std::string beam(int order, const std::string& kind, const Damping& damping, double crMean = Cr, bool alongY = false) {
    const int P = order + 1;
    std::ostringstream s;
    s << "model name \"beam\";\n"
      << "add random variable No 1 with Gaussian distribution mean = 1 standard_deviation = 0.2;\n"
      << "Hermite polynomial chaos expansion to random variable No 1 with order " << order << ";\n"
      << "add random variable No 2 with Gaussian distribution mean = " << crMean << " standard_deviation = 1;\n"
      << "add random field No 1 with Hermite polynomial chaos dimension 1 order " << order << ";\n"
      << "add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);\n";
    if (kind == "elastic")
        s << "add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 "
             "elastic_modulus_scale_factor = 1*MPa;\n";
    else
        s << "add material No 1 type stochastic_uniaxial_Armstrong_Frederick constitutive triple product No 1 "
             "armstrong_frederick_ha = random variable No 1 armstrong_frederick_ha_scale_unit = 1*MPa "
             "armstrong_frederick_cr = random variable No 2 Polynomial_chaos_terms_ha = "
          << P << " polynomial_chaos_terms_cr = 1 polynomial_chaos_terms_incremental_strain = " << P << ";\n";
    s << "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = " << P << ";\n"
      << "add node No 2 at (0*m, 0*m, " << L << "*m) with 3 dofs polynomial_chaos_terms = " << P << ";\n"
      << "add element No 1 type stochastic_shear_beam with nodes (1, 2) use material No 1 triple product No 1 "
      << "cross_section = " << A << "*m^2 mass_density = " << rho << "*kg/m^3;\n"
      << "fix node No 1 dofs all;\n"
      << "fix node No 2 stochastic dofs " << (alongY ? "uz" : "uy uz") << ";\n";
    if (damping.stiffness != nullptr)
        s << "add damping No 1 type Rayleigh with a0 = 0/s a1 = 0.01*s stiffness_to_use = " << damping.stiffness
          << ";\nadd damping No 1 to element No 1;\n";
    s << "new loading stage \"s\";\n"
      << "add load No 1 to node No 2 type path_time_series " << (alongY ? "Fy" : "Fx")
      << " = 4*kN series_file = \"one.txt\";\n";
    return s.str();
}

const char* const pieces =
    "define solver UMFPack;\ndefine algorithm With_no_convergence_check;\n"
    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";

std::string steps(int n, double dt, const char* more = "") {
    std::ostringstream s;
    s << "simulate " << n << " steps using stochastic transient algorithm time_step = " << dt << "*s" << more << ";\n";
    return s.str();
}

// The tip's history along x (direction 0) or y (1), every PC term:
// [term][record].
struct Tip {
    std::vector<std::vector<double>> u, a;
};

Tip tip(const VeskRun& run, const std::string& stage, int P, int direction = 0) {
    Tip t;
    const StageResults r(run.resultFile("beam", stage));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return t;
    t.u.resize(P);
    t.a.resize(P);
    for (int k = 0; k < P; ++k)
        for (int s = 0; s < r.steps(); ++s) {
            t.u[k].push_back(r.displacement(2, direction * P + k, s));
            t.a[k].push_back(r.acceleration(2, direction * P + k, s));
        }
    return t;
}

double peakOf(const std::vector<std::vector<double>>& h) {
    double p = 0.0;
    for (const auto& term : h)
        for (double x : term) p = std::max(p, std::fabs(x));
    return p;
}

// Records first.. of `part` against the straight run's from `offset` on.
void expectSameHistory(const Tip& straight, const Tip& part, int offset, int P) {
    const double uPeak = peakOf(straight.u), aPeak = peakOf(straight.a);
    ASSERT_GT(uPeak, 0.01);
    for (int k = 0; k < P; ++k) {
        ASSERT_EQ(part.u.size(), static_cast<std::size_t>(P));
        ASSERT_EQ(straight.u[k].size(), part.u[k].size() + offset);
        for (std::size_t s = 0; s < part.u[k].size(); ++s) {
            EXPECT_NEAR(part.u[k][s], straight.u[k][offset + s], 1e-6 * uPeak) << "term " << k << " record " << s;
            EXPECT_NEAR(part.a[k][s], straight.a[k][offset + s], 1e-6 * aPeak) << "term " << k << " record " << s;
        }
    }
}

struct SplitCase {
    Material material;
    Damping damping;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.material.name << " " << c.damping.name; }

class StochasticRunSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(StochasticRunSplit, EachWayToGoOnIsTheOneRun) {
    const SplitCase& c = GetParam();
    const int P = c.material.order + 1;
    const std::string model = beam(c.material.order, c.material.kind, c.damping);
    const std::string name = std::string("split_") + c.material.name + "_" + c.damping.name;
    const double dt = 0.002;
    const std::vector<InputFile> files{{"one.txt", ones}};

    const VeskRun straight = runVesk(name + "_straight", model + pieces + steps(300, dt) + "bye;\n", files);
    ASSERT_EQ(straight.status, 0) << straight.output;
    const Tip one = tip(straight, "s", P);

    {
        SCOPED_TRACE("a second run in the same stage");
        const VeskRun run = runVesk(name + "_same_stage",
                                    model + pieces + steps(150, dt) + steps(150, dt) + "bye;\n", files);
        ASSERT_EQ(run.status, 0) << run.output;
        expectSameHistory(one, tip(run, "s", P), 0, P);
    }
    {
        SCOPED_TRACE("a second run in a new stage");
        const VeskRun run = runVesk(name + "_new_stage",
                                    model + pieces + steps(150, dt) + "new loading stage \"t\";\n" + pieces +
                                        steps(150, dt) + "bye;\n",
                                    files);
        ASSERT_EQ(run.status, 0) << run.output;
        expectSameHistory(one, tip(run, "t", P), 150, P);
    }
    {
        SCOPED_TRACE("a second run read back from the restart file");
        const VeskRun saving =
            runVesk(name + "_saving", model + pieces + steps(150, dt) + "save model;\nbye;\n", files);
        ASSERT_EQ(saving.status, 0) << saving.output;
        const std::string file = "beam_s_at_time_0.3second_RESTART.vesk";
        std::ifstream in(saving.folder / file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << saving.output;
        const VeskRun run = runVesk(name + "_read_back",
                                    "restart model using file \"" + file + "\";\nnew loading stage \"t\";\n" +
                                        pieces + steps(150, dt, " restart_time = 0.3*s") + "bye;\n",
                                    {{file, bytes}, {"one.txt", ones}});
        ASSERT_EQ(run.status, 0) << run.output;
        expectSameHistory(one, tip(run, "t", P), 150, P);
    }
}

const Damping undamped{"undamped", nullptr};
const Damping initial{"initial_stiffness", "Initial_Stiffness"};
const Damping current{"current_stiffness", "Current_Stiffness"};

INSTANTIATE_TEST_SUITE_P(MaterialsAndDamping, StochasticRunSplit,
                         testing::Values(SplitCase{elastic, undamped}, SplitCase{elastic, initial},
                                         SplitCase{elastic, current}, SplitCase{armstrongFrederick, undamped},
                                         SplitCase{armstrongFrederick, initial},
                                         SplitCase{armstrongFrederick, current},
                                         SplitCase{armstrongFrederickOrder2, undamped},
                                         SplitCase{armstrongFrederickOrder2, initial},
                                         SplitCase{armstrongFrederickOrder2, current}),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                             return std::string(info.param.material.name) + "_" + info.param.damping.name;
                         });

// With Cr = 0 the Armstrong-Frederick rule is dS = Ha de: the material is
// the elastic one of modulus Ha, and the beam must move as the elastic beam
// does in every PC term (both runs are linear: round-off and the single
// precision of the file, 1e-6 of the peak). At order 2 the third term's
// squared norm is 2: the stress force of a term is A S_k times it, the
// share of the stress the stiffness of the increments gives that term (the
// force used to leave the norm out, so the third term carried half).
TEST(StochasticRunSplitLaw, ArmstrongFrederickWithoutCrIsTheElasticBeam) {
    const int order = 2, P = order + 1;
    const std::vector<InputFile> files{{"one.txt", ones}};
    const std::string run = std::string(pieces) + steps(300, 0.002) + "bye;\n";
    const VeskRun af = runVesk("af_without_cr", beam(order, "af", undamped, 0.0) + run, files);
    const VeskRun el = runVesk("af_without_cr_elastic", beam(order, "elastic", undamped) + run, files);
    ASSERT_EQ(af.status, 0) << af.output;
    ASSERT_EQ(el.status, 0) << el.output;
    const Tip a = tip(af, "s", P), e = tip(el, "s", P);
    ASSERT_EQ(a.u.size(), static_cast<std::size_t>(P));
    ASSERT_EQ(e.u.size(), static_cast<std::size_t>(P));
    for (int k = 0; k < P; ++k) {
        double peak = 0.0;
        for (double x : e.u[k]) peak = std::max(peak, std::fabs(x));
        ASSERT_GT(peak, 1e-3) << "term " << k;
        ASSERT_EQ(a.u[k].size(), e.u[k].size());
        for (std::size_t s = 0; s < e.u[k].size(); ++s)
            EXPECT_NEAR(a.u[k][s], e.u[k][s], 1e-6 * peak) << "term " << k << " record " << s;
    }
}

// The mean-only beam (order 0: one PC term, Ha = 1 MPa, Cr = 100) is the
// oscillator m u'' + f(u) = F, m = rho A L / 3, f = -A S with the
// Armstrong-Frederick stress of the strain e = -u / L. Own recursion:
// Newmark's average acceleration rule solved to convergence at each step,
// the stress integrated exactly over the step's increment de (one sign
// along it): S1 = s Ha / Cr + (S0 - s Ha / Cr) exp(-Cr |de|), s = sign(de).
// The run solves each step once with the tangent of its start and carries
// what that leaves into the next step; its material integrates the rule
// exactly over the step's increment, as the recursion does: it lags the
// converged rule by a second-order term in dt, 2.1e-4 of the peak at 1 ms
// and 5.2e-5 at 0.5 ms (held below 5e-4, and the gap to fall to at most 0.35
// of itself with the step). A material stepping the rule with its factor at
// the step's start, S0 + (Ha - s Cr S0) de, lagged by a first-order term,
// 0.98 % at 1 ms. The runs used to stay 22 % off at every step size (the
// tip did not ratchet back once the strain turned). Pushed along y with x free, the beam is the same
// oscillator (the law is odd in the strain) and x stays at 0. A stress
// force across both directions would move x once each step's end is
// balanced with it (the run ends on shearing in both), and a step stiffness
// of the tangent a zero increment gives (that of a decreasing strain, the
// unloading one here) left it 13 % off at 1 ms.
struct Converged {
    std::vector<double> u;
    double peak = 0.0;
};

Converged convergedNewmark(double dt, int n) {
    const double m = rho * A * L / 3.0, gamma = 0.5, beta = 0.25;
    auto stress = [](double S0, double de, double& tangent) {
        if (de == 0.0) {
            tangent = Ha + Cr * S0;
            return S0;
        }
        const double s = de > 0.0 ? 1.0 : -1.0, saturated = s * Ha / Cr;
        const double S = saturated + (S0 - saturated) * std::exp(-Cr * std::fabs(de));
        tangent = Ha - s * Cr * S;
        return S;
    };
    double u = 0.0, v = 0.0, a = F / m, S = 0.0;
    Converged c;
    c.u.push_back(0.0);
    const double c3 = 1.0 / (beta * dt * dt);
    for (int step = 0; step < n; ++step) {
        double du = 0.0;
        for (int it = 0; it < 100; ++it) {
            double tangent = 0.0;
            const double S1 = stress(S, -du / L, tangent);
            const double a1 = c3 * (du - dt * v) - (1.0 / (2.0 * beta) - 1.0) * a;
            const double r = F - m * a1 + A * S1;
            const double d = r / (A / L * tangent + c3 * m);
            du += d;
            if (std::fabs(d) < 1e-15) break;
        }
        double tangent = 0.0;
        S = stress(S, -du / L, tangent);
        const double a1 = c3 * (du - dt * v) - (1.0 / (2.0 * beta) - 1.0) * a;
        v += dt * ((1.0 - gamma) * a + gamma * a1);
        u += du;
        a = a1;
        c.u.push_back(u);
        c.peak = std::max(c.peak, std::fabs(u));
    }
    return c;
}

double gapFromConverged(double dt, int n, bool alongY) {
    std::ostringstream name;
    name << "af_mean_only_" << n << (alongY ? "_y" : "_x");
    const VeskRun run = runVesk(name.str(), beam(0, "af", undamped, Cr, alongY) + pieces + steps(n, dt) + "bye;\n",
                                {{"one.txt", ones}});
    EXPECT_EQ(run.status, 0) << run.output;
    const Tip t = tip(run, "s", 1, alongY ? 1 : 0);
    if (alongY) {
        // The direction it does not shear in stays where it was.
        const Tip across = tip(run, "s", 1, 0);
        EXPECT_EQ(peakOf(across.u), 0.0);
    }
    const Converged own = convergedNewmark(dt, n);
    EXPECT_EQ(t.u.size(), 1u);
    if (t.u.size() != 1 || t.u[0].size() != own.u.size()) {
        ADD_FAILURE() << "records " << (t.u.empty() ? 0 : t.u[0].size()) << " for " << own.u.size();
        return 1.0;
    }
    double gap = 0.0;
    for (std::size_t s = 0; s < own.u.size(); ++s) gap = std::max(gap, std::fabs(t.u[0][s] - own.u[s]));
    return gap / own.peak;
}

TEST(StochasticRunSplitLaw, TheMeanOnlyBeamFollowsTheConvergedArmstrongFrederickOscillator) {
    for (bool alongY : {false, true}) {
        SCOPED_TRACE(alongY ? "pushed along y, x free" : "pushed along x");
        const double coarse = gapFromConverged(0.001, 600, alongY);
        const double fine = gapFromConverged(0.0005, 1200, alongY);
        EXPECT_LT(coarse, 5e-4);
        EXPECT_LT(fine, 0.35 * coarse);
    }
}

}  // namespace
