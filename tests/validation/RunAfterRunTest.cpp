// What one run leaves for the next: every kind of run, in a stage after a
// stage of every other kind in the same script, gives what it gives alone,
// for a load that acts from its stage's start. Each kind works on a part of
// the model of its own (the first stage's part stays in the model, moving
// or not, beside the second's), and each is held to a closed form as well:
// - static: a spring k pulled by F, u = F / k;
// - transient under Newmark's rule, Hilber-Hughes-Taylor (alpha = -0.3)
//   and TR-BDF2: a mass on a spring under a step force from t = 0, against
//   the scheme's own recursion from a0 = F / m;
// - variable-step (Newmark): the same, against Newmark's recursion over the
//   step sizes the run took (its time column);
// - eigen: a chain of three masses, the lowest eigenvalue 2 (k / m) (1 -
//   cos(pi / 7)), the lowest of the whole model;
// - stochastic transient: the stochastic shear beam with a spread of 1e-6,
//   a stochastic force whose mean path is 1 from t = 0: its mean term
//   against Newmark's recursion of the mean oscillator;
// - material point: an elastic point strained along x by equal steps,
//   sigma_xx = (lambda + 2 mu) eps.
// A transient stage after a transient run used to keep the accelerations
// that run ended with, so that a force acting from its start was taken as
// a ramp over its first step (u(dt) half the right one, 7.8 % of the peak
// off over 2 s).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "SmallModels.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The oscillator of the transient kinds: T = 0.8 s, run at dt = T / 20.
constexpr double kOsc = 123.37005501361698, mOsc = 2.0, fOsc = 30.0, dtOsc = 0.04;
constexpr int stepsOsc = 50;

std::string tag(int base, int offset) { return std::to_string(base + offset); }

// A number as the script takes it, to the last digit.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

const char* const solve = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-9 "
                          "maximum_iterations = 10;\ndefine algorithm Newton;\ndefine solver UMFPack;\n";

// A spring of k along x from a held node to a free one of mass m (nodes
// base + 1 and base + 2, element and material base + 1).
std::string spring(int base, double k, double m)
{
    const std::string a = tag(base, 1), b = tag(base, 2);
    return "add material No " + a + " type uniaxial_elastic elastic_modulus = " + number(k) +
           "*Pa viscoelastic_modulus = 0*Pa*s;\n"
           "add node No " + a + " at (" + std::to_string(base) + "*m, 0*m, 0*m) with 3 dofs;\n"
           "add node No " + b + " at (" + std::to_string(base + 1) + "*m, 0*m, 0*m) with 3 dofs;\n"
           "add mass to node No " + b + " mx = " + number(m) + "*kg my = " + number(m) +
           "*kg mz = " + number(m) + "*kg;\n"
           "add element No " + a + " type truss with nodes (" + a + ", " + b + ") use material No " + a +
           " cross_section = 1*m^2 mass_density = 0*kg/m^3;\n"
           "fix node No " + a + " dofs ux uy uz;\nfix node No " + b + " dofs uy uz;\n";
}

std::string oscillatorUnderStep(int base)
{
    return spring(base, kOsc, mOsc) + "add load No " + tag(base, 1) + " to node No " + tag(base, 2) +
           " type path_series Fx = " + number(fOsc) + "*N time_step = 0.04*s series_file = \"one.txt\";\n" +
           solve;
}

std::string transientRun(const char* integrator)
{
    return std::string("define dynamic integrator ") + integrator + ";\nsimulate " + std::to_string(stepsOsc) +
           " steps using transient algorithm time_step = 0.04*s;\n";
}

// The state of the single-DOF schemes: u'' + w^2 u = f / m.
struct State {
    double u, v, a;
};

// One step of Hilber-Hughes-Taylor (alpha = 0: Newmark): a1 + (1 + alpha)
// w^2 u1 - alpha w^2 u0 = f1 / m with Newmark's update.
State newmarkStep(const State& s, double w2, double f1, double dt, double gamma, double beta, double alpha)
{
    const double predicted = s.u + dt * s.v + dt * dt * (0.5 - beta) * s.a;
    const double a1 = (f1 - (1 + alpha) * w2 * predicted + alpha * w2 * s.u) / (1 + (1 + alpha) * w2 * beta * dt * dt);
    return {predicted + dt * dt * beta * a1, s.v + dt * ((1 - gamma) * s.a + gamma * a1), a1};
}

// Displacements at the ends of steps of the given sizes from rest under a
// force held from t = 0 (a0 = f / m).
std::vector<double> newmarkRecursion(const std::vector<double>& steps, double w2, double f, double gamma,
                                     double beta, double alpha)
{
    State s{0.0, 0.0, f};
    std::vector<double> u{0.0};
    for (double dt : steps) {
        s = newmarkStep(s, w2, f, dt, gamma, beta, alpha);
        u.push_back(s.u);
    }
    return u;
}

std::vector<double> equalSteps(int n, double dt) { return std::vector<double>(n, dt); }

// TR-BDF2 as the scheme takes equal steps: a trapezoidal step (Newmark's
// average acceleration), then a second-order backward difference over the
// last two step ends, v1 = (3 u1 - 4 u0 + u_-1) / (2 dt) and a1 = (3 v1 - 4
// v0 + v_-1) / (2 dt), alternating.
std::vector<double> trbdf2Recursion(int n, double dt, double w2, double f)
{
    State s{0.0, 0.0, f}, before = s;
    std::vector<double> u{0.0};
    for (int i = 1; i <= n; ++i) {
        const State start = s;
        if (i % 2 == 1) {
            s = newmarkStep(s, w2, f, dt, 0.5, 0.25, 0.0);
        } else {
            const double cv = (-4 * s.u + before.u) / (2 * dt), ca = (-4 * s.v + before.v) / (2 * dt);
            // a1 = 2.25 / dt^2 u1 + 1.5 / dt cv + ca and a1 + w2 u1 = f.
            const double u1 = (f - 1.5 / dt * cv - ca) / (2.25 / (dt * dt) + w2);
            const double v1 = 1.5 / dt * u1 + cv;
            s = {u1, v1, 1.5 / dt * v1 + ca};
        }
        before = start;
        u.push_back(s.u);
    }
    return u;
}

// The displacement history along x of node `node` in a stage's file.
std::vector<double> history(const VeskRun& run, const std::string& stage, int node)
{
    const StageResults r(run.resultFile("runs", stage));
    std::vector<double> u;
    if (!r.ok())
        return u;
    for (int i = 0; i < r.steps(); ++i)
        u.push_back(r.displacement(node, 0, i));
    return u;
}

// The eigen kind's chain: three masses of 1 kg tied by springs of 1 N/m,
// the first held at its far end.
std::string chain(int base)
{
    std::string s = "add material No " + tag(base, 1) +
                    " type uniaxial_elastic elastic_modulus = 1*Pa viscoelastic_modulus = 0*Pa*s;\n";
    for (int i = 1; i <= 4; ++i)
        s += "add node No " + tag(base, i) + " at (" + std::to_string(base + i) + "*m, 0*m, 0*m) with 3 dofs;\n" +
             (i == 1 ? "fix node No " + tag(base, i) + " dofs ux uy uz;\n"
                     : "fix node No " + tag(base, i) + " dofs uy uz;\nadd mass to node No " + tag(base, i) +
                           " mx = 1*kg my = 1*kg mz = 1*kg;\nadd element No " + tag(base, i) +
                           " type truss with nodes (" + tag(base, i - 1) + ", " + tag(base, i) +
                           ") use material No " + tag(base, 1) + " cross_section = 1*m^2 mass_density = 0*kg/m^3;\n");
    return s;
}

// The stochastic kind's beam: one Hermite dimension of order 1 (2 terms), a
// modulus of 1 MPa with a spread of 1e-6, 1000 kg/m^3: the mean term is the
// oscillator of k = E A / L = 2.5e5 N/m and the tip mass m = rho A L / 3
// of the consistent matrix.
constexpr double kBeam = 1e6 * 0.5 / 2.0, mBeam = 1000.0 * 0.5 * 2.0 / 3.0, fBeam = 1e4;
constexpr double dtBeam = 0.0115;  // T / 20, T = 2 pi sqrt(m / k) = 0.2294 s
constexpr int stepsBeam = 40;

// The beam and its stochastic force, without a run.
std::string stochasticBeamModel(int base)
{
    const std::string t = tag(base, 1), a = tag(base, 1), b = tag(base, 2);
    return "add random variable No " + t + " with Lognormal distribution mean = 1 standard_deviation = 0.000001;\n"
           "Hermite polynomial chaos expansion to random variable No " + t + " with order 1;\n"
           "add random field No " + t + " with Hermite polynomial chaos dimension 1 order 1;\n"
           "add triple product No " + t + " with Hermite polynomial chaos from random field (" + t + ", " + t + ", " +
           t + ");\n"
           "add double product No " + t + " with Hermite polynomial chaos from random field (" + t + ", " + t + ");\n"
           "add material No " + t + " type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No " +
           t + " elastic_modulus_scale_factor = 1*MPa;\n"
           "add node No " + a + " at (" + std::to_string(base) + "*m, 5*m, 0*m) with 3 dofs polynomial_chaos_terms = 2;\n"
           "add node No " + b + " at (" + std::to_string(base) + "*m, 5*m, 2*m) with 3 dofs polynomial_chaos_terms = 2;\n"
           "add element No " + t + " type stochastic_shear_beam with nodes (" + a + ", " + b + ") use material No " +
           t + " triple product No " + t + " cross_section = 0.5*m^2 mass_density = 1000*kg/m^3;\n"
           "fix node No " + a + " dofs all;\nfix node No " + b + " stochastic dofs uy uz;\n"
           "add load No " + t + " to node No " + b + " type stochastic path_series Fx = 10*kN time_step = " +
           number(dtBeam) + "*s series_file = \"force.txt\" using DOUBLE product No " + t + ";\n";
}

std::string stochasticBeam(int base)
{
    return stochasticBeamModel(base) +
           "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
           "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
           "simulate " + std::to_string(stepsBeam) + " steps using stochastic transient algorithm time_step = " +
           number(dtBeam) + "*s;\n";
}

// The material point: E = 100 MPa, nu = 0.25 (lambda + 2 mu = 120 MPa),
// ten steps of 1e-5 along x.
constexpr double pModulus = 120e6, strainStep = 1e-5;

// One kind of run: its stage's statements (its part of the model numbered
// from `base`), what it is measured by, and that measure's closed form.
struct Kind {
    const char* name;
    std::function<std::string(int base)> stage;
    std::function<std::vector<double>(const VeskRun&, const std::string& stage, int base)> measure;
    std::function<std::vector<double>(const VeskRun&, const std::string& stage, int base)> exact;
};

std::vector<double> osc(const VeskRun& run, const std::string& stage, int base)
{
    return history(run, stage, base + 2);
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all = {
        {"static",
         [](int base) {
             return spring(base, kOsc, mOsc) + "add load No " + tag(base, 1) + " to node No " + tag(base, 2) +
                    " type linear Fx = " + number(fOsc) + "*N;\n" + solve +
                    "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
         },
         [](const VeskRun& run, const std::string& stage, int base) {
             const std::vector<double> u = history(run, stage, base + 2);
             return u.empty() ? u : std::vector<double>{u.back()};
         },
         [](const VeskRun&, const std::string&, int) { return std::vector<double>{fOsc / kOsc}; }},
        {"Newmark", [](int base) { return oscillatorUnderStep(base) + transientRun("Newmark with gamma = 0.5 beta = 0.25"); },
         osc,
         [](const VeskRun&, const std::string&, int) {
             return newmarkRecursion(equalSteps(stepsOsc, dtOsc), kOsc / mOsc, fOsc / mOsc, 0.5, 0.25, 0.0);
         }},
        {"HHT",
         [](int base) { return oscillatorUnderStep(base) + transientRun("Hilber_Hughes_Taylor with alpha = -0.3"); },
         osc,
         [](const VeskRun&, const std::string&, int) {
             return newmarkRecursion(equalSteps(stepsOsc, dtOsc), kOsc / mOsc, fOsc / mOsc, 0.8, 1.3 * 1.3 / 4, -0.3);
         }},
        {"TRBDF2", [](int base) { return oscillatorUnderStep(base) + transientRun("TRBDF2"); }, osc,
         [](const VeskRun&, const std::string&, int) {
             return trbdf2Recursion(stepsOsc, dtOsc, kOsc / mOsc, fOsc / mOsc);
         }},
        {"variable-step",
         [](int base) {
             return oscillatorUnderStep(base) +
                    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                    "simulate 25 steps using variable transient algorithm time_step = 0.02*s minimum_time_step = "
                    "0.005*s maximum_time_step = 0.04*s number_of_iterations = 3;\n";
         },
         osc,
         [](const VeskRun& run, const std::string& stage, int) {
             // The steps the run took, from its time column.
             const StageResults r(run.resultFile("runs", stage));
             std::vector<double> steps;
             for (int i = 1; i < r.steps(); ++i)
                 steps.push_back(double(r.times()[i]) - double(r.times()[i - 1]));
             return newmarkRecursion(steps, kOsc / mOsc, fOsc / mOsc, 0.5, 0.25, 0.0);
         }},
        {"eigen", [](int base) { return chain(base) + "simulate using eigen algorithm number_of_modes = 1;\n"; },
         [](const VeskRun& run, const std::string& stage, int) {
             const StageResults r(run.resultFile("runs", stage));
             if (!r.ok() || !r.file.exists("Eigen_Mode_Analysis/Eigen_Values"))
                 return std::vector<double>{};
             // The lowest (the modes count from 1).
             return std::vector<double>{r.file.floats("Eigen_Mode_Analysis/Eigen_Values").at(1)};
         },
         [](const VeskRun&, const std::string&, int) { return std::vector<double>{2 * (1 - std::cos(pi / 7))}; }},
        {"stochastic", stochasticBeam, [](const VeskRun& run, const std::string& stage, int base) {
             return history(run, stage, base + 2);
         },
         [](const VeskRun&, const std::string&, int) {
             return newmarkRecursion(equalSteps(stepsBeam, dtBeam), kBeam / mBeam, fBeam / mBeam, 0.5, 0.25, 0.0);
         }},
        {"material point",
         [](int base) {
             return "add material No " + tag(base, 1) +
                    " type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 100*MPa "
                    "poisson_ratio = 0.25;\n"
                    "simulate constitutive testing DIRECT_STRAIN use material No " + tag(base, 1) +
                    " scale_factor = 1e-5 series_file = \"strain.txt\" sigma0 = (0*Pa, 0*Pa, 0*Pa, 0*Pa, 0*Pa, "
                    "0*Pa) verbose_output = 0;\n";
         },
         [](const VeskRun& run, const std::string&, int) {
             std::vector<double> sxx;
             for (const auto& row : numberRows(run, "Stress.zuvoutput"))
                 if (!row.empty())
                     sxx.push_back(row[0]);
             return sxx;
         },
         [](const VeskRun&, const std::string&, int) {
             std::vector<double> sxx;
             for (int i = 0; i <= 10; ++i)
                 sxx.push_back(pModulus * strainStep * i);
             return sxx;
         }},
    };
    return all;
}

std::vector<InputFile> inputs()
{
    std::string ones, force, strain;
    for (int i = 0; i < 200; ++i)
        ones += "1\n";
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i <= stepsBeam + 1; ++i)
            force += r == 0 ? "1 " : "0 ";
        force += "\n";
    }
    for (int i = 0; i < 10; ++i)
        strain += "1 0 0 0 0 0\n";
    return {{"one.txt", ones}, {"force.txt", force}, {"strain.txt", strain}};
}

// The script of a run of `second` (stage "s2", its part numbered from 200),
// after one of `first` (stage "s1", numbered from 100) when given.
std::string script(const Kind* first, const Kind& second)
{
    std::string s = "model name \"runs\";\n";
    if (first != nullptr)
        s += "new loading stage \"s1\";\n" + first->stage(100);
    return s + "new loading stage \"s2\";\n" + second.stage(200) + "bye;\n";
}

double largest(const std::vector<double>& v)
{
    double top = 0.0;
    for (double x : v)
        top = std::max(top, std::fabs(x));
    return top;
}

// Within 2e-6 of the largest value (the result files keep single precision).
void expectClose(const std::vector<double>& got, const std::vector<double>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    const double tolerance = 2e-6 * largest(want);
    double worst = 0.0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i] - want[i]) > worst) {
            worst = std::fabs(got[i] - want[i]);
            at = i;
        }
    EXPECT_LE(worst, tolerance) << what << ": off by " << worst << " at " << at << " (" << got[at] << " for "
                                << want[at] << ")";
}

// Every kind after every kind of `firsts`, against the same run alone and
// its closed form; the runs in folders named from `name`.
void checkEveryPair(const std::string& name, const std::vector<const Kind*>& firsts)
{
    for (const Kind& second : kinds()) {
        const VeskRun alone = runVesk(name + "_alone", script(nullptr, second), inputs());
        ASSERT_EQ(alone.status, 0) << second.name << "\n" << alone.output;
        const std::vector<double> byItself = second.measure(alone, "s2", 200);
        ASSERT_FALSE(byItself.empty()) << second.name << "\n" << alone.output;
        expectClose(byItself, second.exact(alone, "s2", 200), std::string(second.name) + " alone, against the closed form");
        for (const Kind* first : firsts) {
            const std::string pair = std::string(second.name) + " after " + first->name;
            const VeskRun run = runVesk(name, script(first, second), inputs());
            EXPECT_EQ(run.status, 0) << pair << "\n" << run.output;
            const std::vector<double> got = second.measure(run, "s2", 200);
            expectClose(got, byItself, pair + ", against the same run alone");
            expectClose(got, second.exact(run, "s2", 200), pair + ", against the closed form");
        }
    }
}

// The stochastic kinds, or every other.
std::vector<const Kind*> kindsThatAre(bool stochastic)
{
    std::vector<const Kind*> chosen;
    for (const Kind& kind : kinds())
        if ((std::string(kind.name) == "stochastic") == stochastic)
            chosen.push_back(&kind);
    return chosen;
}

TEST(RunAfterRun, EveryKindAfterEveryOtherEqualsTheSameRunAloneAndItsClosedForm)
{
    checkEveryPair("run_after_run", kindsThatAre(false));
}

TEST(RunAfterRun, EveryKindAfterAStochasticRunEqualsTheSameRunAloneAndItsClosedForm)
{
    checkEveryPair("run_after_stochastic", kindsThatAre(true));
}

// ---- a transient stage that goes on from the one before it ----

// The steps of one run of a scheme.
struct Segment {
    std::string scheme;  // "Newmark", "HHT" (alpha = -0.3) or "TRBDF2"
    std::vector<double> steps;
};

// Newmark's rule, Hilber-Hughes-Taylor and TR-BDF2 on the oscillator, run
// after run, each going on from the state the one before ended with (TR-BDF2
// starts with a trapezoidal step), with the force f(i) at the end of step i
// (counted from 1 over all runs) and, before step `jumpAt` + 1, the
// acceleration raised by `jump` (a force added there).
std::vector<double> recursion(const std::vector<Segment>& runs, double w2, const std::function<double(int)>& f,
                              int jumpAt, double jump)
{
    State s{0.0, 0.0, f(0)}, before = s;
    std::vector<double> u{0.0};
    int i = 0;
    for (const Segment& run : runs)
        for (std::size_t j = 0; j < run.steps.size(); ++j) {
            ++i;
            const double dt = run.steps[j];
            if (i == jumpAt + 1)
                s.a += jump;
            const State start = s;
            if (run.scheme == "HHT") {
                s = newmarkStep(s, w2, f(i), dt, 0.8, 1.3 * 1.3 / 4, -0.3);
            } else if (run.scheme != "TRBDF2" || j % 2 == 0) {
                s = newmarkStep(s, w2, f(i), dt, 0.5, 0.25, 0.0);
            } else {
                const double cv = (-4 * s.u + before.u) / (2 * dt), ca = (-4 * s.v + before.v) / (2 * dt);
                const double u1 = (f(i) - 1.5 / dt * cv - ca) / (2.25 / (dt * dt) + w2);
                const double v1 = 1.5 / dt * u1 + cv;
                s = {u1, v1, 1.5 / dt * v1 + ca};
            }
            before = start;
            u.push_back(s.u);
        }
    return u;
}

// A transient scheme of the tables: its name (the recursion's), its
// integrator and its run.
struct Scheme {
    std::string name, statement, run;
};

// Newmark's rule, Hilber-Hughes-Taylor and TR-BDF2 for `steps` steps of dt,
// and the variable-step driver (Newmark) for `variableSteps` steps of dt /
// 2 (from dt / 8 to dt, aiming at 3 iterations a step).
std::vector<Scheme> transientSchemes(int steps, double dt, int variableSteps)
{
    const std::string newmark = "Newmark with gamma = 0.5 beta = 0.25";
    const std::string fixed = "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = " +
                              number(dt) + "*s;\n";
    return {{"Newmark", newmark, fixed},
            {"HHT", "Hilber_Hughes_Taylor with alpha = -0.3", fixed},
            {"TRBDF2", "TRBDF2", fixed},
            {"variable-step", newmark,
             "simulate " + std::to_string(variableSteps) + " steps using variable transient algorithm time_step = " +
                 number(dt / 2) + "*s minimum_time_step = " + number(dt / 8) + "*s maximum_time_step = " +
                 number(dt) + "*s number_of_iterations = 3;\n"}};
}

// A step force F from t = 0 in a first transient stage of 25 steps, then a
// second stage that goes on for 25 more, with nothing new, with a second
// force 2 F from its start, or with a ground acceleration of 1 m/s^2 from
// its start: the two stages give the one run of the scheme (TR-BDF2 goes on
// with its backward-difference step, and Hilber-Hughes-Taylor with the
// accelerations it ended with, though they do not satisfy the plain
// equation of motion), the added force raising the acceleration by 2 F / m
// at the second stage's start and the ground acceleration lowering the
// relative one by 1 m/s^2. The variable-step driver, which starts again at
// its first step size, against Newmark's recursion over the steps it took.
TEST(RunAfterRun, ATransientStageGoesOnFromTheTransientRunBeforeIt)
{
    const std::vector<Scheme> schemes = transientSchemes(25, 0.04, 13);
    struct Added {
        const char* name;
        std::string statement;
        double change;  // of the acceleration (relative to the ground) from the stage's start
    } const additions[] = {
        {"nothing new", "", 0.0},
        {"a force added",
         "add load No 202 to node No 202 type path_series Fx = " + number(2 * fOsc) +
             "*N time_step = 0.04*s series_file = \"one.txt\";\n",
         2 * fOsc / mOsc},
        {"a ground acceleration added",
         "add uniform acceleration No 203 to all nodes dof ux time_step = 0.04*s scale_factor = 1*m/s^2 "
         "initial_velocity = 0*m/s acceleration_file = \"one.txt\";\n",
         -1.0},
    };
    for (const Scheme& scheme : schemes)
        for (const Added& added : additions) {
            const std::string what = scheme.name + ", " + added.name;
            const std::string integrator = std::string("define dynamic integrator ") + scheme.statement + ";\n";
            const std::string script = "model name \"runs\";\nnew loading stage \"s1\";\n" + oscillatorUnderStep(200) +
                                       integrator + scheme.run + "new loading stage \"s2\";\n" +
                                       added.statement + solve + integrator + scheme.run + "bye;\n";
            const VeskRun run = runVesk("stage_goes_on_from_run", script, inputs());
            ASSERT_EQ(run.status, 0) << what << "\n" << run.output;
            const StageResults first(run.resultFile("runs", "s1")), second(run.resultFile("runs", "s2"));
            ASSERT_TRUE(first.ok() && second.ok()) << what << "\n" << run.output;
            // The second stage starts where the first ended.
            const double aEnd = first.acceleration(202, 0, -1), aStart = second.acceleration(202, 0, 0);
            EXPECT_NEAR(aStart, aEnd + added.change, 1e-5 * fOsc / mOsc) << what;
            EXPECT_NEAR(second.displacement(202, 0, 0), first.displacement(202, 0, -1), 1e-7) << what;
            std::vector<double> u = history(run, "s1", 202);
            const std::vector<double> more = history(run, "s2", 202);
            const int split = int(u.size()) - 1;
            u.insert(u.end(), more.begin() + 1, more.end());
            // The steps each stage took, on the stage's own clock.
            std::vector<double> steps;
            for (const StageResults* r : {&first, &second})
                for (int i = 1; i < r->steps(); ++i)
                    steps.push_back(double(r->times()[i]) - double(r->times()[i - 1]));
            const auto force = [&](int i) { return fOsc / mOsc + (i > split ? added.change : 0.0); };
            expectClose(u, recursion({{scheme.name, steps}}, kOsc / mOsc, force, split, added.change),
                        what + ", against the one run of the scheme");
        }
}

// The stochastic shear beam under the ordinary transient runs: its mean term
// against the scheme's recursion of the mean oscillator (k = E A / L, the
// tip mass of the consistent matrix, the spread of 1e-6 too small to show),
// under its force of 10 kN from t = 0, alone and after a Newmark run of the
// beam at half the step. The element keeps its tangent between iterations
// (its matrices never change); one kept with another step kind's factors
// (TR-BDF2's trapezoidal step for its backward-difference one) or another
// step size's made Newton's iterations converge at a third a pass, so that
// TR-BDF2's run failed, and took the variable-step driver (which aims at 3
// iterations a step) to 30 steps of every size where the linear beam,
// converging in one iteration a step, takes its largest step after the
// first.
TEST(RunAfterRun, TheStochasticShearBeamFollowsEachSchemesRecursionAloneAndAfterAnotherRun)
{
    const std::vector<Scheme> schemes = transientSchemes(30, dtBeam, 30);
    const std::string newmarkFirst = std::string(solve) +
                                     "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                                     "simulate 10 steps using transient algorithm time_step = 0.00575*s;\n";
    for (const Scheme& scheme : schemes)
        for (const bool after : {false, true}) {
            const std::string what = scheme.name + (after ? " after a Newmark run" : " alone");
            std::string script = "model name \"runs\";\nnew loading stage \"s1\";\n" + stochasticBeamModel(200);
            if (after)
                script += newmarkFirst + "new loading stage \"s2\";\n";
            script += solve + ("define dynamic integrator " + scheme.statement + ";\n") + scheme.run +
                      "bye;\n";
            const VeskRun run = runVesk("beam_under_each_scheme", script, inputs());
            ASSERT_EQ(run.status, 0) << what << "\n" << run.output;
            // The stages' histories as one, and the steps each took.
            std::vector<double> u;
            std::vector<Segment> runs;
            for (const char* stage : after ? std::vector<const char*>{"s1", "s2"} : std::vector<const char*>{"s1"}) {
                const StageResults r(run.resultFile("runs", stage));
                ASSERT_TRUE(r.ok()) << what << "\n" << run.output;
                const std::vector<double> more = history(run, stage, 202);
                u.insert(u.end(), more.begin() + (u.empty() ? 0 : 1), more.end());
                Segment segment{runs.empty() && after ? "Newmark" : scheme.name, {}};
                for (int i = 1; i < r.steps(); ++i)
                    segment.steps.push_back(double(r.times()[i]) - double(r.times()[i - 1]));
                // Its first step of dt / 2, then the largest, dt, and a last
                // one of dt / 2 that lands on the run's length of 30 x dt / 2.
                if (segment.scheme == "variable-step") {
                    for (std::size_t i = 1; i + 1 < segment.steps.size(); ++i)
                        EXPECT_NEAR(segment.steps[i], dtBeam, 1e-6) << what << ", step " << i + 1;
                    EXPECT_NEAR(segment.steps.back(), dtBeam / 2, 1e-6) << what << ", the last step";
                    EXPECT_NEAR(r.times().back() - r.times().front(), 15 * dtBeam, 1e-5) << what;
                }
                runs.push_back(segment);
            }
            ASSERT_GT(u.size(), 15u) << what;
            expectClose(u, recursion(runs, kBeam / mBeam, [](int) { return fBeam / mBeam; }, -1, 0.0),
                        what + ", against the scheme's recursion of the mean oscillator");
        }
}

// DOFs without mass go on as well: a cantilever of one massless beam with
// 100 kg at its tip and no rotational inertia, turned by a moment put on at
// once, in two transient stages of 20 steps against one of 40. The tip's
// rotation, tied to its deflection, starts the second stage at the
// acceleration it ended the first with, not at the one the start's tangent
// form would give it from the deflection's (the stage's start solves what
// changed, here nothing).
TEST(RunAfterRun, DOFsWithoutMassGoOnFromTheTransientRunBeforeIt)
{
    const double EI = 200e9 * 2e-5, mass = 100.0, stiffness = 3 * EI;
    const double dt = 2 * pi * std::sqrt(mass / stiffness) / 20;
    const std::string model = std::string(small_models::massiveTipCantilever) + R"(new loading stage "s1";
add load No 1 to node No 2 type path_time_series My = -1000*N*m series_file = "ones.txt";
)";
    const auto run = [&](int steps) {
        return std::string(solve) + "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\nsimulate " +
               std::to_string(steps) + " steps using transient algorithm time_step = " + number(dt) + "*s;\n";
    };
    const std::vector<InputFile> files = {{"ones.txt", "0 1\n1e9 1\n"}};
    const VeskRun one = runVesk("massless_goes_on_one", model + run(40) + "bye;\n", files);
    const VeskRun two = runVesk("massless_goes_on_two", model + run(20) + "new loading stage \"s2\";\n" + run(20) + "bye;\n", files);
    ASSERT_EQ(one.status, 0) << one.output;
    ASSERT_EQ(two.status, 0) << two.output;
    const StageResults whole(one.resultFile("cantilever", "s1")), first(two.resultFile("cantilever", "s1")),
        second(two.resultFile("cantilever", "s2"));
    ASSERT_TRUE(whole.ok() && first.ok() && second.ok()) << two.output;
    ASSERT_EQ(whole.steps(), 41);
    ASSERT_EQ(first.steps() + second.steps(), 42);
    // uz (2) and ry (4) of the tip.
    for (const int dof : {2, 4}) {
        double peak = 0.0, peakAccel = 0.0;
        for (int i = 0; i < whole.steps(); ++i) {
            peak = std::max(peak, std::fabs(whole.displacement(2, dof, i)));
            peakAccel = std::max(peakAccel, std::fabs(whole.acceleration(2, dof, i)));
        }
        ASSERT_GT(peak, 0.0);
        EXPECT_NEAR(second.acceleration(2, dof, 0), first.acceleration(2, dof, -1), 1e-5 * peakAccel) << dof;
        for (int i = 0; i < second.steps(); ++i)
            EXPECT_NEAR(second.displacement(2, dof, i), whole.displacement(2, dof, 20 + i), 2e-6 * peak)
                << "DOF " << dof << ", step " << 20 + i;
    }
}

// A transient run saved at its end (save model) and read back by another
// run goes on as the one run: the file keeps what the run left of its
// equation of motion, so that Hilber-Hughes-Taylor goes on at the
// accelerations it ended with too (solved from the plain equation of motion
// they are 0.28 % of the peak off by the end), and the history of its
// scheme, so that TR-BDF2, saved after 25 steps (on a trapezoidal step),
// goes on with the backward-difference step the one run takes (started
// again with a trapezoidal step, it was 2.45e-3 of the peak off).
TEST(RunAfterRun, ATransientRunReadBackFromItsRestartFileGoesOnAsOneRun)
{
    for (const char* integrator :
         {"Newmark with gamma = 0.5 beta = 0.25", "Hilber_Hughes_Taylor with alpha = -0.3", "TRBDF2"}) {
        const std::string statement = std::string("define dynamic integrator ") + integrator + ";\n";
        const std::string first = "model name \"runs\";\nnew loading stage \"s1\";\n" + oscillatorUnderStep(200) +
                                  statement;
        const VeskRun through = runVesk("restart_goes_on_through", first + "simulate 50 steps using transient "
                                                                           "algorithm time_step = 0.04*s;\nbye;\n",
                                        inputs());
        const VeskRun saving = runVesk("restart_goes_on_saving", first + "simulate 25 steps using transient algorithm "
                                                                         "time_step = 0.04*s;\nsave model;\nbye;\n",
                                       inputs());
        ASSERT_EQ(through.status, 0) << through.output;
        ASSERT_EQ(saving.status, 0) << saving.output;
        std::filesystem::path saved;
        for (const auto& entry : std::filesystem::directory_iterator(saving.folder))
            if (entry.path().string().ends_with("_RESTART.vesk"))
                saved = entry.path();
        ASSERT_FALSE(saved.empty()) << saving.output;
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<InputFile> files = inputs();
        files.emplace_back(saved.filename().string(), bytes);
        const VeskRun continued =
            runVesk("restart_goes_on_continued",
                    "restart model using file \"" + saved.filename().string() + "\";\nnew loading stage \"s2\";\n" +
                        solve + statement +
                        "simulate 25 steps using transient algorithm time_step = 0.04*s restart_time = 1*s;\nbye;\n",
                    files);
        ASSERT_EQ(continued.status, 0) << continued.output;
        const std::vector<double> whole = history(through, "s1", 202), more = history(continued, "s2", 202);
        ASSERT_EQ(more.size(), 26u) << continued.output;
        const std::vector<double> tail(whole.begin() + 25, whole.end());
        expectClose(more, tail, std::string(integrator) + ", read back against the one run");
    }
}

// ---- what one run leaves for the next, whatever comes between ----

// One run of the oscillator's table: the scheme, its step sizes, the mass
// and the force (relative to the ground) it runs under, and whether it goes
// on with the scheme's own history (TR-BDF2's alternation of steps) from the
// run before it.
struct Piece {
    std::string scheme;
    std::vector<double> steps;
    double m, f;
    bool history = true;
};

// Displacements of u'' m + k u = f run after run. The first run starts from
// rest at a0 = f / m; each later one from its equation of motion with what
// the run before left of it: m' a0 = m a_end + (f' - f) (for Newmark's rule
// and TR-BDF2 m a_end = f - k u_end, for Hilber-Hughes-Taylor the weighted
// forces leave more). A mass that grows joins the motion at rest, keeping
// the momentum: m' v0 = m v_end.
std::vector<double> runAfterRun(const std::vector<Piece>& runs, double k)
{
    State s{0.0, 0.0, runs.front().f / runs.front().m}, before = s;
    std::vector<double> u{0.0};
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Piece& run = runs[r];
        if (r > 0) {
            s.a = (runs[r - 1].m * s.a + run.f - runs[r - 1].f) / run.m;
            if (run.m > runs[r - 1].m)
                s.v *= runs[r - 1].m / run.m;
        }
        const double w2 = k / run.m, f = run.f / run.m;
        int parity = 0;
        if (run.history)
            for (std::size_t q = 0; q < r; ++q)
                parity += static_cast<int>(runs[q].steps.size());
        for (std::size_t j = 0; j < run.steps.size(); ++j) {
            const double dt = run.steps[j];
            const State start = s;
            if (run.scheme == "HHT") {
                s = newmarkStep(s, w2, f, dt, 0.8, 1.3 * 1.3 / 4, -0.3);
            } else if (run.scheme != "TRBDF2" || (parity + j) % 2 == 0) {
                s = newmarkStep(s, w2, f, dt, 0.5, 0.25, 0.0);
            } else {
                const double cv = (-4 * s.u + before.u) / (2 * dt), ca = (-4 * s.v + before.v) / (2 * dt);
                const double u1 = (f - 1.5 / dt * cv - ca) / (2.25 / (dt * dt) + w2);
                const double v1 = 1.5 / dt * u1 + cv;
                s = {u1, v1, 1.5 / dt * v1 + ca};
            }
            before = start;
            u.push_back(s.u);
        }
    }
    return u;
}

// The steps between the columns first .. last of a stage's file.
std::vector<double> stepsBetween(const StageResults& r, int first, int last)
{
    std::vector<double> steps;
    for (int i = first + 1; i <= last; ++i)
        steps.push_back(double(r.times()[i]) - double(r.times()[i - 1]));
    return steps;
}


// Every change between two transient runs x every way from the one run to
// the next that keeps the model's state (the same stage, a new stage, a
// restart file read by another run) x every transient scheme: the second run
// starts from its equation of motion where anything changed and goes on
// exactly where nothing did, against the scheme's own recursion of the two
// runs. The oscillator runs 7 steps (TR-BDF2 ends on its trapezoidal step,
// mid-swing) under 30 N, then 20 more after: nothing new, a second force of
// 30 N, its force removed, a ground acceleration of 1 m/s^2, its mass
// raised from 2 to 4 kg (the 2 kg it gains join at rest: half its velocity,
// its momentum kept), or a second oscillator added (from rest, under its
// own 30 N, as if it had been in its place at rest through the first run;
// in a run of the same stage its rows are in the stage's file, without
// values before it was there), or its acceleration output switched off (a
// switch that changes the datasets of the stage's file made it start the
// file afresh, dropping the columns before it). A restart file keeps the
// TR-BDF2 history: the run read back from one goes on with it. Before, a
// second run of the same stage kept the accelerations the first ended with
// (5.3 % of the peak off for a force added, 8.8 % for a load removed) and
// left the part added out of the stage's file.
TEST(RunAfterRun, EveryChangeBetweenTwoRunsGivesTheSchemesRecursion)
{
    constexpr int first = 7, second = 20;
    const std::vector<Scheme> firsts = transientSchemes(first, dtOsc, first),
                              seconds = transientSchemes(second, dtOsc, second);
    const std::string secondPart = spring(300, kOsc, mOsc) + "add load No 302 to node No 302 type path_series Fx = " +
                                   number(fOsc) + "*N time_step = 0.04*s series_file = \"one.txt\";\n";
    struct Change {
        const char* name;
        std::string statement;
        double m, f;      // of the oscillator in the second run
        bool part = false;  // the second oscillator is measured, from rest
    } const changes[] = {
        {"nothing new", "", mOsc, fOsc},
        {"a force added",
         "add load No 202 to node No 202 type path_series Fx = " + number(fOsc) +
             "*N time_step = 0.04*s series_file = \"one.txt\";\n",
         mOsc, 2 * fOsc},
        {"its load removed", "remove load No 201;\n", mOsc, 0.0},
        {"a ground acceleration added",
         "add uniform acceleration No 203 to all nodes dof ux time_step = 0.04*s scale_factor = 1*m/s^2 "
         "initial_velocity = 0*m/s acceleration_file = \"one.txt\";\n",
         mOsc, fOsc - mOsc * 1.0},
        {"its mass raised", "add mass to node No 202 mx = 4*kg my = 4*kg mz = 4*kg;\n", 4.0, fOsc},
        {"a part added", secondPart, mOsc, fOsc, true},
        // The file is written anew without the accelerations, keeping the
        // displacements of the steps before the switch.
        {"its acceleration output switched off", "disable acceleration output;\n", mOsc, fOsc},
    };
    enum class Way { sameStage, newStage, restartFile };
    const std::pair<Way, const char*> ways[] = {
        {Way::sameStage, "in the same stage"}, {Way::newStage, "in a new stage"}, {Way::restartFile, "read back from a restart file"}};
    for (std::size_t s = 0; s < firsts.size(); ++s)
        for (const Change& change : changes)
            for (const auto& [way, wayName] : ways) {
                const std::string what = firsts[s].name + ", " + change.name + ", " + wayName;
                const std::string integrator = "define dynamic integrator " + firsts[s].statement + ";\n";
                const std::string start = "model name \"runs\";\nnew loading stage \"s1\";\n" +
                                          oscillatorUnderStep(200) + integrator + firsts[s].run;
                const std::string then = change.statement + solve + integrator + seconds[s].run + "bye;\n";
                // The first run alone, saved: its columns, and the file the
                // restart way reads.
                const VeskRun saved = runVesk("change_between_runs_saved", start + "save model;\nbye;\n", inputs());
                ASSERT_EQ(saved.status, 0) << what << "\n" << saved.output;
                VeskRun run;
                if (way == Way::restartFile) {
                    std::vector<InputFile> files = inputs();
                    const InputFile file = restartFileOf(saved);
                    ASSERT_FALSE(file.first.empty()) << what << "\n" << saved.output;
                    files.push_back(file);
                    run = runVesk("change_between_runs",
                                  "restart model using file \"" + file.first + "\";\nnew loading stage \"s2\";\n" + then,
                                  files);
                } else {
                    run = runVesk("change_between_runs",
                                  start + (way == Way::newStage ? "new loading stage \"s2\";\n" : "") + then, inputs());
                }
                ASSERT_EQ(run.status, 0) << what << "\n" << run.output;
                // The first run's columns and steps (the variable-step run
                // takes as many as its sizes need), then the second's.
                const StageResults one(saved.resultFile("runs", "s1"));
                const StageResults two(run.resultFile("runs", way == Way::sameStage ? "s1" : "s2"));
                ASSERT_TRUE(one.ok() && two.ok()) << what << "\n" << run.output;
                const int ran = one.steps() - 1;
                ASSERT_GE(ran, 3) << what;
                const int split = way == Way::sameStage ? ran : 0;
                const int more = two.steps() - 1 - split;
                ASSERT_GE(more, second / 2) << what << "\n" << run.output;
                const std::vector<double> steps1 = stepsBetween(one, 0, ran), steps2 = stepsBetween(two, split, split + more);
                std::vector<double> got, want;
                if (change.part) {
                    // From rest when it is added, with no values before.
                    for (int i = 0; i < split; ++i)
                        EXPECT_TRUE(std::isnan(two.displacement(302, 0, i))) << what << ", column " << i;
                    for (int i = split; i <= split + more; ++i)
                        got.push_back(two.displacement(302, 0, i));
                    // In its place at rest through the first run: a scheme with a
                    // history of its own (TR-BDF2) goes on with it there.
                    want = runAfterRun({{firsts[s].name, steps1, mOsc, 0.0},
                                        {seconds[s].name, steps2, mOsc, fOsc}},
                                       kOsc);
                    want.erase(want.begin(), want.begin() + ran);
                } else {
                    for (int i = 0; i <= ran; ++i)
                        got.push_back(one.displacement(202, 0, i));
                    for (int i = split + 1; i <= split + more; ++i)
                        got.push_back(two.displacement(202, 0, i));
                    want = runAfterRun({{firsts[s].name, steps1, mOsc, fOsc},
                                        {seconds[s].name, steps2, change.m, change.f}},
                                       kOsc);
                    EXPECT_NEAR(two.displacement(202, 0, split), one.displacement(202, 0, ran), 1e-7) << what;
                }
                expectClose(got, want, what + ", against the scheme's recursion");
            }
}

// A truss of k = E A / L = 2e7 N/m to a mass of 1e4 kg under a linear load
// of 1 kN, whose factor is the time: Newmark's recursion of u'' + w^2 u =
// 0.1 t from rest, at the ends of `n` steps of dt.
constexpr const char* truss = R"(add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-4*m^2 mass_density = 0*kg/m^3;
add mass to node No 2 mx = 10000*kg my = 10000*kg mz = 10000*kg;
fix node No 1 dofs all;
fix node No 2 dofs uy uz;
add load No 1 to node No 2 type linear Fx = 1*kN;
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
)";

std::vector<double> trussUnderRamp(int n, double dt)
{
    const double w2 = 2e7 / 1e4;
    State s{0.0, 0.0, 0.0};
    std::vector<double> u{0.0};
    for (int i = 1; i <= n; ++i) {
        s = newmarkStep(s, w2, 1e3 * i * dt / 1e4, dt, 0.5, 0.25, 0.0);
        u.push_back(s.u);
    }
    return u;
}

// A run refused before its first step changes nothing of what the next run
// starts from: its clock above all. A transient run given restart_time = 5 s
// and refused (for a negative step, for no steps) set the stage's current,
// committed and start times first, so that the next run wrote times 5.0 to
// 5.5 and read its linear load from a factor of 5 on (u 25 times too
// large); now it writes 0 to 0.5 and the recursion from rest.
TEST(RunAfterRun, ARefusedRunLeavesTheClockAsItWas)
{
    const std::string refusals[] = {
        "simulate 5 steps using transient algorithm time_step = -0.1*s restart_time = 5*s;\n",
        "simulate 0 steps using transient algorithm time_step = 0.1*s restart_time = 5*s;\n",
        "simulate 5 steps using transient algorithm time_step = 1e-320*s restart_time = 5*s;\n",
    };
    const std::vector<double> want = trussUnderRamp(5, 0.1);
    for (const std::string& refused : refusals) {
        const VeskRun run = runVesk("refused_run_clock", std::string("model name \"T\";\nnew loading stage \"s1\";\n") +
                                                             truss + refused +
                                                             "simulate 5 steps using transient algorithm time_step = "
                                                             "0.1*s;\nbye;\n");
        // The refused statement makes the script fail; the run after it is whole.
        EXPECT_EQ(run.status, 1) << refused << run.output;
        const StageResults r(run.resultFile("T", "s1"));
        ASSERT_TRUE(r.ok()) << refused << run.output;
        ASSERT_EQ(r.steps(), 6) << refused;
        std::vector<double> got;
        for (int i = 0; i < r.steps(); ++i) {
            EXPECT_NEAR(r.times()[i], 0.1 * i, 1e-6) << refused << ", column " << i;
            got.push_back(r.displacement(2, 0, i));
        }
        expectClose(got, want, refused + "against Newmark's recursion from rest at t = 0");
    }
}

// An eigen analysis before the first transient run of a stage writes the
// stage's first column (the state its modes belong to); the transient run
// then counts its output steps from that column and writes no second one at
// time 0: with output every 2 of 6 steps of 0.01 s the times are 0, 0.02,
// 0.04, 0.06 (before: 0, 0, 0.02, 0.04, 0.06, so that column k was no longer
// output step k) and the values those of the run alone. An eigen analysis
// after the run adds no column, and both write their modes.
TEST(RunAfterRun, AnEigenRunBeforeATransientRunAddsNoColumn)
{
    const std::string loaded = "add load No 1 to node No 4 type linear Fx = 1*kN;\n"
                                          "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                                          "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                                          "output every 2 steps;\nsimulate 6 steps using transient algorithm "
                                          "time_step = 0.01*s;\n";
    const std::string begin = "model name \"E\";\nnew loading stage \"s1\";\n";
    const VeskRun alone = runVesk("eigen_column_alone", begin + chain(0) + loaded + "bye;\n");
    ASSERT_EQ(alone.status, 0) << alone.output;
    for (const bool after : {false, true}) {
        const VeskRun both =
            runVesk("eigen_column_both", begin + chain(0) + "simulate using eigen algorithm number_of_modes = 1;\n" + loaded +
                                             (after ? "simulate using eigen algorithm number_of_modes = 2;\n" : "") +
                                             "bye;\n");
        ASSERT_EQ(both.status, 0) << both.output;
        const StageResults a(alone.resultFile("E", "s1")), b(both.resultFile("E", "s1"));
        ASSERT_TRUE(a.ok() && b.ok()) << both.output;
        ASSERT_EQ(b.steps(), 4) << both.output;
        ASSERT_EQ(a.steps(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(b.times()[i], 0.02 * i, 1e-7) << i;
            for (int node = 2; node <= 4; ++node)
                EXPECT_NEAR(b.displacement(node, 0, i), a.displacement(node, 0, i), 1e-6 * std::fabs(a.displacement(4, 0, 3)))
                    << "node " << node << ", column " << i;
        }
        EXPECT_GT(std::fabs(a.displacement(4, 0, 3)), 0.0);
        EXPECT_EQ(b.file.ints("Eigen_Mode_Analysis/Number_of_Eigen_Modes").at(0), after ? 2 : 1);
    }
}

// The ways from one run to the next that start the model afresh: a new
// elastic load case (the same model set back to its start) and the wipe
// (`restart`, the model built again). Whatever the run before left (a
// transient case of 10 N that ended mid-swing after 7 steps, TR-BDF2 on its
// trapezoidal step; a static run refused for want of its algorithm, which
// fails the model's stage), the next case or model under 30 N from rest
// gives the scheme's recursion from rest. Before, a load case kept the
// record of the case before it (TR-BDF2 began with a backward-difference
// step over its end: u(dt) = -0.0281 m for +0.011711 m; after HHT 3e-4 to
// 9e-4 of the peak off), and the refused run's result flag blocked the
// stage and the run of the model built after the wipe.
TEST(RunAfterRun, ALoadCaseOrAWipeStartsTheNextRunFromRest)
{
    const std::vector<Scheme> firsts = transientSchemes(7, dtOsc, 7), seconds = transientSchemes(20, dtOsc, 20);
    const std::string weak = spring(200, kOsc, mOsc) + "add load No 201 to node No 202 type path_series Fx = 10*N "
                                                      "time_step = 0.04*s series_file = \"one.txt\";\n" + solve;
    const std::string refused = spring(200, kOsc, mOsc) + "add load No 201 to node No 202 type linear Fx = 10*N;\n"
                                                         "define solver UMFPack;\ndefine load factor increment 1;\n"
                                                         "simulate 1 steps using static algorithm;\n";
    for (std::size_t s = 0; s < firsts.size(); ++s) {
        const std::string integrator = "define dynamic integrator " + firsts[s].statement + ";\n";
        const std::string transient = weak + integrator + firsts[s].run;
        struct Way {
            const char* name;
            std::string before, between, model;
            int status;
        } const ways[] = {
            {"a new elastic load case after a transient case", transient, "new elastic loading case \"s2\";\n", "", 0},
            {"the wipe after a transient run", transient, "restart\ncleared = 1;\nmodel name \"runs\";\nnew loading stage \"s2\";\n",
             spring(200, kOsc, mOsc), 0},
            {"the wipe after a run refused for its algorithm", refused,
             "restart\ncleared = 1;\nmodel name \"runs\";\nnew loading stage \"s2\";\n", spring(200, kOsc, mOsc), 1},
        };
        for (const Way& way : ways) {
            const std::string what = seconds[s].name + ", " + way.name;
            const std::string script = "model name \"runs\";\nnew loading stage \"s1\";\n" + way.before + way.between +
                                       way.model + "add load No 202 to node No 202 type path_series Fx = " +
                                       number(fOsc) + "*N time_step = 0.04*s series_file = \"one.txt\";\n" + solve +
                                       integrator + seconds[s].run + "bye;\n";
            const VeskRun run = runVesk("fresh_start_after_run", script, inputs());
            EXPECT_EQ(run.status, way.status) << what << "\n" << run.output;
            const StageResults r(run.resultFile("runs", "s2"));
            ASSERT_TRUE(r.ok()) << what << "\n" << run.output;
            ASSERT_GE(r.steps(), 11) << what;
            std::vector<double> u;
            for (int i = 0; i < r.steps(); ++i)
                u.push_back(r.displacement(202, 0, i));
            expectClose(u, runAfterRun({{seconds[s].name, stepsBetween(r, 0, r.steps() - 1), mOsc, fOsc}}, kOsc),
                        what + ", against the scheme's recursion from rest");
        }
    }
}

// A model read back from a restart file that a transient run saved mid-swing
// (7 steps under 10 N), then given a new elastic load case: the case starts
// as a fresh model at rest at t = 0, so its 30 N from rest give the scheme's
// recursion from rest, and its run is not told to start at the saved time
// (the case continues no saved run). Before, every such run was warned "this
// run starts at t = 0 s, and the model ... was saved at t = 0.28 s: ...
// start the run at the saved time", advice that would have read the case's
// records from 0.28 s on.
TEST(RunAfterRun, ALoadCaseOfAModelReadBackStartsFromRestWithoutContinuing)
{
    const std::vector<Scheme> firsts = transientSchemes(7, dtOsc, 7), seconds = transientSchemes(20, dtOsc, 20);
    for (std::size_t s = 0; s < firsts.size(); ++s) {
        const std::string integrator = "define dynamic integrator " + firsts[s].statement + ";\n";
        const VeskRun saved = runVesk(
            "case_after_restart_saved",
            "model name \"runs\";\nnew loading stage \"s1\";\n" + spring(200, kOsc, mOsc) +
                "add load No 201 to node No 202 type path_series Fx = 10*N time_step = 0.04*s series_file = "
                "\"one.txt\";\n" + solve + integrator + firsts[s].run + "save model;\nbye;\n",
            inputs());
        ASSERT_EQ(saved.status, 0) << firsts[s].name << "\n" << saved.output;
        std::vector<InputFile> files = inputs();
        const InputFile file = restartFileOf(saved);
        ASSERT_FALSE(file.first.empty()) << saved.output;
        files.push_back(file);
        for (const char* between : {"", "new loading stage \"s2\";\n"}) {
            const std::string what = seconds[s].name + (*between ? ", after a stage" : "");
            const VeskRun run = runVesk(
                "case_after_restart", "restart model using file \"" + file.first + "\";\n" + between +
                                          "new elastic loading case \"c\";\nadd load No 202 to node No 202 type "
                                          "path_series Fx = " + number(fOsc) +
                                          "*N time_step = 0.04*s series_file = \"one.txt\";\n" + solve + integrator +
                                          seconds[s].run + "bye;\n",
                files);
            ASSERT_EQ(run.status, 0) << what << "\n" << run.output;
            EXPECT_EQ(run.output.find("was saved at"), std::string::npos) << what << "\n" << run.output;
            EXPECT_EQ(run.output.find("restart_time"), std::string::npos) << what << "\n" << run.output;
            const StageResults r(run.resultFile("runs", "c"));
            ASSERT_TRUE(r.ok()) << what << "\n" << run.output;
            ASSERT_GE(r.steps(), 11) << what;
            EXPECT_NEAR(r.times()[0], 0.0, 1e-12) << what;
            std::vector<double> u;
            for (int i = 0; i < r.steps(); ++i)
                u.push_back(r.displacement(202, 0, i));
            expectClose(u, runAfterRun({{seconds[s].name, stepsBetween(r, 0, r.steps() - 1), mOsc, fOsc}}, kOsc),
                        what + ", against the scheme's recursion from rest");
        }
    }
}

// A static run finds states at rest: after a transient run that ended
// mid-swing (7 steps under 30 N from rest), a static step, in a new stage or
// in the same one, brings the oscillator to u = F / k with no velocity and
// no acceleration, and a transient run after it (a stage later, or in the
// same stage) stays there, for every scheme. Before, the static run left
// the nodes the transient run's last velocities and accelerations (its
// column wrote a = -8.6 m/s^2 at rest), and the transient run after it swung
// from 0.044 to 0.442 m about 0.243 m.
TEST(RunAfterRun, AStaticRunBringsTheModelToRestForTheRunAfterIt)
{
    const std::vector<Scheme> firsts = transientSchemes(7, dtOsc, 7), seconds = transientSchemes(20, dtOsc, 20);
    const double rest = fOsc / kOsc;
    const std::string statics = std::string(solve) + "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
    for (std::size_t s = 0; s < firsts.size(); ++s)
        for (const bool stages : {true, false}) {
            const std::string what = firsts[s].name + (stages ? ", stage after stage" : ", in one stage");
            const std::string integrator = "define dynamic integrator " + firsts[s].statement + ";\n";
            const VeskRun run = runVesk(
                "static_brings_to_rest",
                "model name \"runs\";\nnew loading stage \"s1\";\n" + oscillatorUnderStep(200) + integrator +
                    firsts[s].run + (stages ? "new loading stage \"s2\";\n" : "") + statics +
                    (stages ? "new loading stage \"s3\";\n" : "") + solve + integrator + seconds[s].run + "bye;\n",
                inputs());
            ASSERT_EQ(run.status, 0) << what << "\n" << run.output;
            const StageResults last(run.resultFile("runs", stages ? "s3" : "s1"));
            ASSERT_TRUE(last.ok()) << what << "\n" << run.output;
            // The static step's column (in one stage, the one its load
            // factor increment of 1 takes past t = 1), then the transient
            // run's: every one at rest where the static step left the
            // oscillator.
            const StageResults statics_(run.resultFile("runs", stages ? "s2" : "s1"));
            ASSERT_TRUE(statics_.ok()) << what;
            int at = statics_.steps() - 1;
            if (!stages)
                for (at = 0; at < statics_.steps() && statics_.times()[at] < 0.9; ++at) {
                }
            ASSERT_LT(at, statics_.steps()) << what;
            EXPECT_NEAR(statics_.displacement(202, 0, at), rest, 1e-6 * rest) << what;
            EXPECT_NEAR(statics_.acceleration(202, 0, at), 0.0, 1e-6 * fOsc / mOsc) << what;
            ASSERT_GE(last.steps() - (stages ? 0 : at), 11) << what;
            for (int i = stages ? 0 : at; i < last.steps(); ++i)
                EXPECT_NEAR(last.displacement(202, 0, i), rest, 1e-6 * rest) << what << ", column " << i;
        }
}

// A run refused between two transient runs changes nothing of what the
// second starts from, in the same stage and at a new stage's start: a
// variable-step run whose minimum step is above its step, a static run of
// 0 steps, an eigen run asking more modes than the model has, a transient
// and a stochastic run of a negative step. The refused statement fails the
// script (status 1); the second run goes on as the one run of 27 steps,
// against the scheme's recursion. Before, the refused eigen run set the
// result flag of a failed run: the second run and the new stage were refused
// ("the last loading stage failed", naming the run) and their steps
// were lost.
TEST(RunAfterRun, ARunRefusedBetweenTwoRunsChangesNothingOfTheSecond)
{
    const std::vector<Scheme> firsts = transientSchemes(7, dtOsc, 7), seconds = transientSchemes(20, dtOsc, 20);
    const std::pair<const char*, std::string> refusals[] = {
        {"a variable-step run of a minimum step above its step",
         "simulate 5 steps using variable transient algorithm time_step = 0.04*s minimum_time_step = 0.08*s "
         "maximum_time_step = 0.08*s number_of_iterations = 3;\n"},
        {"a static run of 0 steps", "define load factor increment 1;\nsimulate 0 steps using static algorithm;\n"},
        {"an eigen run of more modes than the model has", "simulate using eigen algorithm number_of_modes = 5;\n"},
        {"a transient run of a negative step", "simulate 5 steps using transient algorithm time_step = -0.04*s;\n"},
        {"a stochastic run of a negative step",
         "simulate 5 steps using stochastic transient algorithm time_step = -0.04*s;\n"},
    };
    // The fixed-step schemes (the variable-step run's sizes differ run by run).
    for (std::size_t s = 0; s + 1 < firsts.size(); ++s)
        for (const auto& [name, refused] : refusals)
            for (const bool stage : {false, true}) {
                const std::string what = firsts[s].name + ", " + name + (stage ? ", then a new stage" : "");
                const std::string integrator = "define dynamic integrator " + firsts[s].statement + ";\n";
                const VeskRun run = runVesk("refused_between_runs",
                                            "model name \"runs\";\nnew loading stage \"s1\";\n" +
                                                oscillatorUnderStep(200) + integrator + firsts[s].run + refused +
                                                (stage ? "new loading stage \"s2\";\n" : "") + solve + integrator +
                                                seconds[s].run + "bye;\n",
                                            inputs());
                EXPECT_EQ(run.status, 1) << what << "\n" << run.output;
                EXPECT_EQ(run.output.find("the last loading stage failed"), std::string::npos) << what << "\n" << run.output;
                const StageResults one(run.resultFile("runs", "s1"));
                ASSERT_TRUE(one.ok()) << what << "\n" << run.output;
                std::vector<double> u;
                for (int i = 0; i < one.steps(); ++i)
                    u.push_back(one.displacement(202, 0, i));
                if (stage) {
                    const StageResults two(run.resultFile("runs", "s2"));
                    ASSERT_TRUE(two.ok()) << what << "\n" << run.output;
                    for (int i = 1; i < two.steps(); ++i)
                        u.push_back(two.displacement(202, 0, i));
                }
                ASSERT_EQ(u.size(), 28u) << what << "\n" << run.output;
                expectClose(u, runAfterRun({{firsts[s].name, equalSteps(7, dtOsc), mOsc, fOsc},
                                            {seconds[s].name, equalSteps(20, dtOsc), mOsc, fOsc}},
                                           kOsc),
                            what + ", against the scheme's recursion of one run");
            }
}

// The modes of an eigen run are kept when a part added after it (node 5, a
// truss from node 4 to it, held) makes a static run of the same stage
// write the stage's file with the new mesh: the three-mass chain's first
// two modes along x at nodes 2, 3 and 4 are sin((2 j - 1) i pi / 7), i = 1,
// 2, 3, up to sign and scale, their eigenvalues 2 (1 - cos((2 j - 1) pi /
// 7)), and the rows of node 5, not there when they were found, are NaN.
TEST(RunAfterRun, EigenModesAreKeptWhenTheStagesFileTakesANewMesh)
{
    const std::string script = "model name \"E\";\nnew loading stage \"modes\";\n" + chain(0) +
                               "simulate using eigen algorithm number_of_modes = 2;\n"
                               "add node No 5 at (5*m, 0*m, 0*m) with 3 dofs;\nfix node No 5 dofs all;\n"
                               "add element No 5 type truss with nodes (4, 5) use material No 1 cross_section = "
                               "1*m^2 mass_density = 0*kg/m^3;\n"
                               "define load factor increment 1;\ndefine algorithm With_no_convergence_check;\n"
                               "define solver UMFPack;\nsimulate 1 steps using static algorithm;\nbye;\n";
    const VeskRun run = runVesk("eigen_modes_kept", script);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("takes the mesh of the model as it is now (node 5 added"), std::string::npos)
        << run.output;
    const StageResults r(run.resultFile("E", "modes"));
    ASSERT_TRUE(r.ok()) << run.output;
    const std::vector<int> index = r.file.ints("Model/Nodes/Index_to_Generalized_Displacements");
    const std::vector<float> values = r.file.floats("Eigen_Mode_Analysis/Eigen_Values");
    const std::string modes = "Eigen_Mode_Analysis/Eigen_Modes";
    ASSERT_EQ(r.file.shape(modes), (std::vector<hsize_t>{15, 3}));
    ASSERT_EQ(values.size(), 3u);
    for (int j = 1; j <= 2; ++j) {
        const double angle = (2 * j - 1) * pi / 7.0;
        EXPECT_NEAR(values[j], 2.0 * (1.0 - std::cos(angle)), 1e-6) << "mode " << j;
        double dot = 0.0, got = 0.0, want = 0.0;
        for (int i = 1; i <= 3; ++i) {
            const double phi = r.file.at(modes, static_cast<hsize_t>(index.at(i + 1)), static_cast<hsize_t>(j));
            const double exact = std::sin(i * angle);
            dot += phi * exact;
            got += phi * phi;
            want += exact * exact;
        }
        ASSERT_GT(got, 0.0) << "mode " << j << " is empty";
        EXPECT_NEAR(std::fabs(dot) / std::sqrt(got * want), 1.0, 1e-6) << "mode " << j;
        EXPECT_TRUE(std::isnan(r.file.at(modes, static_cast<hsize_t>(index.at(5)), static_cast<hsize_t>(j))))
            << "mode " << j;
    }
}

// Every kind of refused or failed run x every way from it to the next run.
// A truss of E A / L = 2e7 N/m, saved at rest after a first stage; a stage
// then fails: a static or a transient run refused for a missing piece (its
// algorithm, its integrator), or one whose system is singular (node 2 let
// go along y, where nothing holds it). A new elastic load case, the wipe
// (the model built again) and a restart file read back (the one saved
// before the failure) start afresh: the next run under 1 kN stretches the
// truss by 5e-5 m. The same stage and a new stage go on from the failed
// run, and are refused as the failed stage's, saying so. Before, the load
// case kept the failed run's result, so that a complete case after a
// refused one was refused too (as after a failed stage) and wrote no file.
TEST(RunAfterRun, ALoadCaseAWipeOrARestartFileRunsAfterEveryKindOfFailedRun)
{
    const std::string model = "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
                              "add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
                              "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa "
                              "viscoelastic_modulus = 0*Pa*s;\n"
                              "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = "
                              "1e-4*m^2 mass_density = 0*kg/m^3;\n"
                              "fix node No 1 dofs all;\nfix node No 2 dofs uy uz;\n";
    const std::string pieces = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n";
    const std::string staticRun = "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
    const std::string transientRun = "simulate 1 steps using transient algorithm time_step = 0.01*s;\n";
    const std::string newmark = "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    const std::string pull = "add load No 2 to node No 2 type linear Fx = 1*kN;\n";
    struct Failure {
        const char* name;
        std::string stage;  // after new loading stage "bad"
        std::string mend;   // what gives the model back its support, when the stage took it
    } const failures[] = {
        {"a static run refused for its algorithm", pull + "define solver UMFPack;\n" + staticRun, ""},
        {"a transient run refused for its integrator", pull + pieces + transientRun, ""},
        {"a static run of a singular system",
         "free node No 2 dofs uy;\nadd load No 1 to node No 2 type linear Fy = 1*kN;\n" + pieces + staticRun,
         "fix node No 2 dofs uy;\n"},
        {"a transient run of a singular system",
         "free node No 2 dofs uy;\nadd load No 1 to node No 2 type linear Fy = 1*kN;\n" + pieces + newmark +
             transientRun,
         "fix node No 2 dofs uy;\n"},
    };
    const std::string next = pull + pieces + staticRun;
    struct Way {
        const char* name;
        std::string between;  // (the failure's mend follows where it has one)
        bool fresh;           // the next run goes; else it is refused
        const char* refusal;
    } const ways[] = {
        {"a new elastic load case", "new elastic loading case \"c2\";\n", true, ""},
        {"the wipe", "restart\ncleared = 1;\nmodel name \"f\";\n" + model + "new loading stage \"c2\";\n", true, ""},
        {"a restart file read back",
         "restart model using file \"f_s1_at_load_factor_1._RESTART.vesk\";\nnew loading stage \"c2\";\n", true, ""},
        {"the same stage", "", false, "Error: (simulate steps using static algorithm) the last loading stage failed"},
        {"a new stage", "new loading stage \"c2\";\n", false, "Error: (new loading stage) the last loading stage failed"},
    };
    for (const Failure& failure : failures)
        for (const Way& way : ways) {
            const std::string what = std::string(failure.name) + ", then " + way.name;
            const bool rebuilt = std::string(way.name) != "a new elastic load case";
            const std::string script = "model name \"f\";\n" + model + "new loading stage \"s1\";\n" + pieces +
                                       staticRun + "save model;\nnew loading stage \"bad\";\n" + failure.stage +
                                       way.between + (rebuilt ? "" : failure.mend) + next + "bye;\n";
            const VeskRun run = runVesk("fresh_after_failed_run", script);
            EXPECT_NE(run.status, -1) << what << "\n" << run.output;
            const std::size_t failed = run.output.find("Starting new stage: bad");
            ASSERT_NE(failed, std::string::npos) << what << "\n" << run.output;
            const std::string after = run.output.substr(failed);
            if (!way.fresh) {
                EXPECT_NE(after.find(way.refusal), std::string::npos) << what << "\n" << after;
                continue;
            }
            EXPECT_EQ(after.find("the last loading stage failed"), std::string::npos) << what << "\n" << after;
            const StageResults r(run.resultFile("f", "c2"));
            ASSERT_TRUE(r.ok()) << what << "\n" << after;
            EXPECT_NEAR(r.displacement(2, 0), 5e-5, 1e-6 * 5e-5) << what;
        }
}

} // namespace

// ---- a run that ends off the plain equation of motion ----

// A steel bar of a rounded yield curve (k = E A / L = 2e7 N/m, yielding at
// 25 kN, hardening 2 %) to 1000 kg, under a step force of 35 kN from t = 0
// that yields it in its first swing: while it yields, its steps end off the
// plain equation of motion where damping takes the stiffness of the step
// before (Last_Committed_Stiffness: the tangent falls from step to step) or
// where no convergence check ends a step after one solve. A run of 7 steps
// (the bar yielding) and one of 23 give the one run of 30, whichever way the second
// goes on (the same stage, a new stage, a restart file read by another
// run), under every fixed-step scheme. Before, the second run of Newmark's
// rule and TR-BDF2 solved its start accelerations from the plain equation
// of motion, dropping what the first run's steps had left of it: 1 - 2 %
// of the peak off with the damping, the whole response with no check.
TEST(RunAfterRun, ARunThatEndsOffItsEquationOfMotionGoesOnAsOneRun)
{
    const std::string bar = "add material No 1 type uniaxial_steel02 yield_strength = 250*MPa elastic_modulus = "
                            "200*GPa strain_hardening_ratio = 0.02 R0 = 18 cR1 = 0.925 cR2 = 0.15 a1 = 0 a2 = 1 "
                            "a3 = 0 a4 = 1;\n"
                            "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
                            "add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
                            "add mass to node No 2 mx = 1000*kg my = 1000*kg mz = 1000*kg;\n"
                            "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = "
                            "1e-4*m^2 mass_density = 0*kg/m^3;\n"
                            "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\n"
                            "add load No 1 to node No 2 type path_series Fx = 35*kN time_step = 0.002*s "
                            "series_file = \"one.txt\";\n";
    struct Case {
        const char* name;
        std::string model, solving;
    } const cases[] = {
        {"damping on the last committed stiffness",
         bar + "add damping No 1 type Rayleigh with a0 = 0/s a1 = 0.002*s stiffness_to_use = "
               "Last_Committed_Stiffness;\nadd damping No 1 to element No 1;\n",
         solve},
        {"no convergence check", bar, "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"},
    };
    constexpr int first = 7, second = 23;
    const std::vector<Scheme> firsts = transientSchemes(first, 0.002, first),
                              seconds = transientSchemes(second, 0.002, second),
                              whole = transientSchemes(first + second, 0.002, first + second);
    enum class Way { sameStage, newStage, restartFile };
    const std::pair<Way, const char*> ways[] = {{Way::sameStage, "in the same stage"},
                                                {Way::newStage, "in a new stage"},
                                                {Way::restartFile, "read back from a restart file"}};
    for (const Case& c : cases)
        for (std::size_t s = 0; s < 3; ++s) {
            const std::string integrator = "define dynamic integrator " + firsts[s].statement + ";\n";
            const std::string start =
                "model name \"runs\";\nnew loading stage \"s1\";\n" + c.model + c.solving + integrator;
            const VeskRun one = runVesk("off_balance_whole", start + whole[s].run + "bye;\n", inputs());
            ASSERT_EQ(one.status, 0) << c.name << ", " << firsts[s].name << "\n" << one.output;
            const std::vector<double> want = history(one, "s1", 2);
            ASSERT_EQ(want.size(), std::size_t(first + second + 1)) << one.output;
            // The bar yields in the first run.
            EXPECT_GT(largest(std::vector<double>(want.begin(), want.begin() + first + 1)), 25e3 / 2e7 * 1.2);
            const VeskRun saved = runVesk("off_balance_saved", start + firsts[s].run + "save model;\nbye;\n", inputs());
            ASSERT_EQ(saved.status, 0) << saved.output;
            for (const auto& [way, wayName] : ways) {
                const std::string what = std::string(c.name) + ", " + firsts[s].name + ", " + wayName;
                std::string then = c.solving + integrator + seconds[s].run + "bye;\n";
                VeskRun run;
                if (way == Way::restartFile) {
                    // The run read back goes on at the saved time.
                    then.replace(then.find("*s;\n", then.find("simulate")), 4, "*s restart_time = 0.014*s;\n");
                    std::vector<InputFile> files = inputs();
                    const InputFile file = restartFileOf(saved);
                    ASSERT_FALSE(file.first.empty()) << what << "\n" << saved.output;
                    files.push_back(file);
                    run = runVesk("off_balance_continued",
                                  "restart model using file \"" + file.first + "\";\nnew loading stage \"s2\";\n" + then,
                                  files);
                } else {
                    run = runVesk("off_balance_continued",
                                  start + firsts[s].run + (way == Way::newStage ? "new loading stage \"s2\";\n" : "") +
                                      then,
                                  inputs());
                }
                ASSERT_EQ(run.status, 0) << what << "\n" << run.output;
                std::vector<double> got = history(saved, "s1", 2);
                const std::vector<double> more = history(run, way == Way::sameStage ? "s1" : "s2", 2);
                ASSERT_EQ(more.size(), std::size_t(way == Way::sameStage ? first + second + 1 : second + 1))
                    << what << "\n" << run.output;
                got.insert(got.end(), more.end() - second, more.end());
                expectClose(got, want, what + ", against the one run");
            }
        }
}
