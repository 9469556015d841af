// Hilber-Hughes-Taylor weights the loads as it weights the model's forces:
//   M a1 + (1 + alpha) (C v1 + R(u1)) - alpha (C v0 + R(u0))
//     = (1 + alpha) F(t1) - alpha F(t0),
// which makes it second order in time. The model: 1 kg on a 1000 N/m truss
// (undamped), alpha = -0.3, for 0.4 s from rest at dt = 2, 1 and 0.5 ms,
// under every kind of load that varies in time:
// - a node load 2 sin(6 pi t) N (a path_series of factors, and a
//   path_time_series of (time, value) pairs);
// - a uniform ground acceleration 2 sin(6 pi t) m/s^2, whose inertia load
//   -m a_g is the node's (node mass) or the element's (the truss's lumped
//   mass);
// - an imposed motion of the truss's other end, u_g = 2 sin(6 pi t) mm,
//   which loads the mass by k u_g: the elements see the driven DOF weighted
//   between the step's start and end as the free ones are;
// - a force held from t = 0 (2 N), for which nothing of the weighting shows.
// Each run is held to the exact solution of u'' + w^2 u = f(t) / m and to an
// own recursion of the textbook scheme (the load at t_{n+1+alpha}). The
// error against the exact solution falls as dt^2 (a quarter each halving);
// taking the load of the step's end alone, F(t1), left it falling as dt
// (1.2e-2, 6.4e-3, 3.2e-3 of the peak), and the ground motion and the
// imposed motion (the driven DOF at the step's end) the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double m = 1.0, k = 1000.0, alpha = -0.3, amplitude = 2.0, omega = 6.0 * pi, duration = 0.4;
// The records are sampled every 0.1 ms, a divisor of every step: the step's
// ends fall on samples.
constexpr double sampling = 1e-4;

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

enum class Kind { nodeFactors, nodeTimeValues, groundNodeMass, groundElementMass, imposedMotion, heldForce };

struct Case {
    const char* name;
    Kind kind;
};

// The force on the mass per unit mass, f(t) / m: the load, -a_g, or k u_g
// / m with u_g = amplitude / k sin(omega t).
double forcing(Kind kind, double t)
{
    switch (kind) {
    case Kind::heldForce:
        return amplitude / m;
    case Kind::groundNodeMass:
    case Kind::groundElementMass:
        return -amplitude * std::sin(omega * t);
    default:
        return amplitude * std::sin(omega * t) / m;
    }
}

// u(t) from rest: for a sine, f0 / (w^2 - W^2) (sin W t - (W / w) sin w t);
// for a held force, f0 / w^2 (1 - cos w t).
double exact(Kind kind, double t)
{
    const double w = std::sqrt(k / m);
    if (kind == Kind::heldForce)
        return amplitude / k * (1.0 - std::cos(w * t));
    const double f0 = kind == Kind::groundNodeMass || kind == Kind::groundElementMass ? -amplitude : amplitude / m;
    return f0 / (w * w - omega * omega) * (std::sin(omega * t) - omega / w * std::sin(w * t));
}

// The textbook scheme on u'' + w^2 u = f(t): beta = (1 - alpha)^2 / 4,
// gamma = 1/2 - alpha, a0 = f(0), and each step
//   a1 + (1 + alpha) w^2 u1 - alpha w^2 u0 = (1 + alpha) f(t1) - alpha f(t0).
// With `endLoad`, the load of the step's end f(t1) alone.
std::vector<double> recursion(Kind kind, double dt, int steps, bool endLoad = false)
{
    const double w2 = k / m, beta = (1 - alpha) * (1 - alpha) / 4, gamma = 0.5 - alpha;
    double u = 0.0, v = 0.0, a = forcing(kind, 0.0);
    std::vector<double> out{u};
    for (int n = 0; n < steps; ++n) {
        const double t0 = n * dt, t1 = (n + 1) * dt;
        const double f = endLoad ? forcing(kind, t1) : (1 + alpha) * forcing(kind, t1) - alpha * forcing(kind, t0);
        const double up = u + dt * v + dt * dt * (0.5 - beta) * a, vp = v + dt * (1 - gamma) * a;
        const double a1 = (f - (1 + alpha) * w2 * up + alpha * w2 * u) / (1 + (1 + alpha) * w2 * beta * dt * dt);
        u = up + beta * dt * dt * a1;
        v = vp + gamma * dt * a1;
        a = a1;
        out.push_back(u);
    }
    return out;
}

std::string script(Kind kind, double dt, int steps)
{
    const bool elementMass = kind == Kind::groundElementMass;
    std::string s =
        "model name \"hht\";\n"
        "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
        "add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
        "fix node No 1 dofs " + std::string(kind == Kind::imposedMotion ? "uy uz" : "ux uy uz") + ";\n"
        "fix node No 2 dofs uy uz;\n";
    // The truss lumps half of rho A L at each node: 1 kg with rho = 2.
    if (!elementMass)
        s += "add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;\n";
    s += "add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;\n"
         "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = " +
         std::string(elementMass ? "2" : "0") + "*kg/m^3;\n"
         "new loading stage \"s\";\n";
    switch (kind) {
    case Kind::nodeFactors:
    case Kind::heldForce:
        s += "add load No 1 to node No 2 type path_series Fx = 1*N time_step = " + number(sampling) +
             "*s series_file = \"f.txt\";\n";
        break;
    case Kind::nodeTimeValues:
        s += "add load No 1 to node No 2 type path_time_series Fx = 1*N series_file = \"f.txt\";\n";
        break;
    case Kind::imposedMotion:
        s += "add imposed motion No 1 to node No 1 dof ux time_step = " + number(sampling) +
             "*s displacement_scale_unit = 1*m displacement_file = \"u.txt\" velocity_scale_unit = 1*m/s "
             "velocity_file = \"v.txt\" acceleration_scale_unit = 1*m/s^2 acceleration_file = \"a.txt\";\n";
        break;
    default:
        s += "add uniform acceleration No 1 to all nodes dof ux time_step = " + number(sampling) +
             "*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = \"f.txt\";\n";
    }
    s += "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-12 maximum_iterations = 20;\n"
         "define algorithm Newton;\n"
         "define dynamic integrator Hilber_Hughes_Taylor with alpha = " + number(alpha) + ";\n"
         "define solver UMFPack;\n"
         "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = " + number(dt) +
         "*s;\nbye;\n";
    return s;
}

// The record, sampled past the run's end; derivative 1 and 2 of the
// imposed displacement give its velocity and acceleration.
std::string record(Kind kind, int derivative = 0)
{
    std::string text;
    const int samples = static_cast<int>(std::lround(1.25 * duration / sampling));
    for (int i = 0; i <= samples; ++i) {
        const double t = i * sampling;
        if (kind == Kind::imposedMotion) {
            const double u = amplitude / k;
            text += number(derivative == 0   ? u * std::sin(omega * t)
                           : derivative == 1 ? u * omega * std::cos(omega * t)
                                             : -u * omega * omega * std::sin(omega * t)) +
                    "\n";
            continue;
        }
        const double value = kind == Kind::heldForce                                          ? amplitude
                             : kind == Kind::groundNodeMass || kind == Kind::groundElementMass ? -forcing(kind, t)
                                                                                                : forcing(kind, t) * m;
        if (kind == Kind::nodeTimeValues)
            text += number(t) + " ";
        text += number(value) + "\n";
    }
    return text;
}

std::vector<InputFile> inputs(Kind kind)
{
    if (kind == Kind::imposedMotion)
        return {{"u.txt", record(kind, 0)}, {"v.txt", record(kind, 1)}, {"a.txt", record(kind, 2)}};
    return {{"f.txt", record(kind)}};
}

struct Measured {
    double againstExact = 0.0, againstScheme = 0.0, schemeAgainstExact = 0.0, endLoadAgainstScheme = 0.0;
};

Measured runCase(const Case& c, double dt)
{
    Measured out;
    const int steps = static_cast<int>(std::lround(duration / dt));
    const std::string name = std::string("hht_weighted_") + c.name + "_" + std::to_string(steps);
    const VeskRun run = runVesk(name, script(c.kind, dt, steps), inputs(c.kind));
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults results(run.resultFile("hht", "s"));
    EXPECT_TRUE(results.ok());
    if (!results.ok() || run.status != 0)
        return out;
    EXPECT_EQ(results.steps(), steps + 1);
    if (results.steps() != steps + 1)
        return out;
    const std::vector<double> scheme = recursion(c.kind, dt, steps);
    const std::vector<double> endLoad = recursion(c.kind, dt, steps, true);
    double peak = 0.0;
    for (int i = 0; i <= steps; ++i)
        peak = std::max(peak, std::fabs(exact(c.kind, i * dt)));
    for (int i = 0; i <= steps; ++i) {
        const double t = i * dt, u = results.displacement(2, 0, i), e = exact(c.kind, t);
        // (times are kept in single precision)
        EXPECT_NEAR(results.times()[static_cast<std::size_t>(i)], t, 1e-3 * dt);
        out.againstExact = std::max(out.againstExact, std::fabs(u - e) / peak);
        out.againstScheme = std::max(out.againstScheme, std::fabs(u - scheme[static_cast<std::size_t>(i)]) / peak);
        out.schemeAgainstExact = std::max(out.schemeAgainstExact, std::fabs(scheme[static_cast<std::size_t>(i)] - e) / peak);
        out.endLoadAgainstScheme =
            std::max(out.endLoadAgainstScheme,
                     std::fabs(endLoad[static_cast<std::size_t>(i)] - scheme[static_cast<std::size_t>(i)]) / peak);
    }
    return out;
}

class HHTWeightedLoad : public ::testing::TestWithParam<Case> {};

TEST_P(HHTWeightedLoad, FollowsTheTextbookSchemeAndConvergesAtSecondOrder)
{
    const Case c = GetParam();
    const double steps[] = {2e-3, 1e-3, 5e-4};
    std::vector<double> errors;
    for (double dt : steps) {
        const Measured r = runCase(c, dt);
        // The results file keeps single precision: 6e-8 of the peak at
        // most, with the step's iterations converged to 1e-12 N.
        EXPECT_LT(r.againstScheme, 1.5e-7) << c.name << " dt " << dt;
        if (c.kind != Kind::heldForce) {
            // The load of the step's end alone is far from the scheme: the
            // comparison above tells the two apart.
            EXPECT_GT(r.endLoadAgainstScheme, 1e-3) << c.name << " dt " << dt;
        } else {
            EXPECT_LT(r.endLoadAgainstScheme, 1e-12) << c.name << " dt " << dt;
        }
        EXPECT_NEAR(r.againstExact, r.schemeAgainstExact, 1.5e-7) << c.name << " dt " << dt;
        errors.push_back(r.againstExact);
    }
    ASSERT_EQ(errors.size(), 3u);
    // The textbook scheme's errors: 2.45e-3, 6.1e-4, 1.5e-4 of the peak
    // under the sines, 2.75e-3, 6.9e-4, 1.7e-4 under the held force.
    EXPECT_LT(errors[0], 3e-3) << c.name;
    for (int i = 0; i + 1 < 3; ++i) {
        const double ratio = errors[static_cast<std::size_t>(i)] / errors[static_cast<std::size_t>(i) + 1];
        EXPECT_GT(ratio, 3.6) << c.name << " halving " << i;
        EXPECT_LT(ratio, 4.4) << c.name << " halving " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, HHTWeightedLoad,
                         ::testing::Values(Case{"node_load_factors", Kind::nodeFactors},
                                           Case{"node_load_time_values", Kind::nodeTimeValues},
                                           Case{"ground_node_mass", Kind::groundNodeMass},
                                           Case{"ground_element_mass", Kind::groundElementMass},
                                           Case{"imposed_motion", Kind::imposedMotion},
                                           Case{"held_force", Kind::heldForce}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The newest file of the run's folder that ends with `suffix`.
std::filesystem::path fileEndingWith(const VeskRun& run, const std::string& suffix)
{
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(run.folder))
        if (entry.path().string().ends_with(suffix))
            found = entry.path();
    return found;
}

std::vector<double> displacements(const VeskRun& run, const std::string& stage)
{
    const StageResults r(run.resultFile("hht", stage));
    std::vector<double> u;
    if (!r.ok())
        return u;
    for (int i = 0; i < r.steps(); ++i)
        u.push_back(r.displacement(2, 0, i));
    return u;
}

}  // namespace

// Under the sine load, the run taken in two (two runs of one stage, and a
// run read back from the restart file the first saved, which adds the load
// again and goes on from the saved time) is the one run: the second run's
// first step weights the loads of its start and end as the one run's step
// there does, and starts from the accelerations the first ended with.
TEST(HHTWeightedLoadRuns, TheRunTakenInTwoOrThroughARestartFileIsTheOneRun)
{
    const double dt = 1e-3;
    const int steps = 200, half = 100;
    const std::string whole = script(Kind::nodeFactors, dt, steps);
    const std::vector<InputFile> files = {{"f.txt", record(Kind::nodeFactors)}};
    const std::string run100 = "simulate " + std::to_string(half) + " steps using transient algorithm time_step = " +
                               number(dt) + "*s;\n";
    const std::string once = "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = " +
                             number(dt) + "*s;\nbye;\n";
    const std::size_t cut = whole.find(once);
    ASSERT_NE(cut, std::string::npos);
    const std::string head = whole.substr(0, cut);

    const VeskRun one = runVesk("hht_weighted_one_run", whole, files);
    const VeskRun two = runVesk("hht_weighted_two_runs", head + run100 + run100 + "bye;\n", files);
    const VeskRun saving = runVesk("hht_weighted_saving", head + run100 + "save model;\nbye;\n", files);
    ASSERT_EQ(one.status, 0) << one.output;
    ASSERT_EQ(two.status, 0) << two.output;
    ASSERT_EQ(saving.status, 0) << saving.output;
    const std::filesystem::path saved = fileEndingWith(saving, "_RESTART.vesk");
    ASSERT_FALSE(saved.empty()) << saving.output;
    std::ifstream in(saved, std::ios::binary);
    std::vector<InputFile> restartFiles = files;
    restartFiles.emplace_back(saved.filename().string(),
                              std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    const VeskRun continued = runVesk(
        "hht_weighted_continued",
        "restart model using file \"" + saved.filename().string() + "\";\nnew loading stage \"s2\";\n"
        "add load No 2 to node No 2 type path_series Fx = 1*N time_step = " + number(sampling) +
            "*s series_file = \"f.txt\";\n"
            "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-12 maximum_iterations = 20;\n"
            "define algorithm Newton;\ndefine dynamic integrator Hilber_Hughes_Taylor with alpha = " + number(alpha) +
            ";\ndefine solver UMFPack;\nsimulate " + std::to_string(half) +
            " steps using transient algorithm time_step = " + number(dt) + "*s restart_time = " + number(half * dt) +
            "*s;\nbye;\n",
        restartFiles);
    ASSERT_EQ(continued.status, 0) << continued.output;

    const std::vector<double> straight = displacements(one, "s"), scheme = recursion(Kind::nodeFactors, dt, steps);
    ASSERT_EQ(straight.size(), std::size_t(steps + 1));
    double peak = 0.0;
    for (double u : scheme)
        peak = std::max(peak, std::fabs(u));
    for (int i = 0; i <= steps; ++i)
        EXPECT_NEAR(straight[std::size_t(i)], scheme[std::size_t(i)], 1.5e-7 * peak) << "the one run, step " << i;
    // Two runs of a stage write one stage's columns, the second run's start
    // again (its accelerations) among them.
    const std::vector<double> split = displacements(two, "s");
    ASSERT_GE(split.size(), std::size_t(steps + 1));
    const std::vector<double> tail(split.end() - (half + 1), split.end());
    const std::vector<double> after = displacements(continued, "s2");
    ASSERT_EQ(after.size(), std::size_t(half + 1)) << continued.output;
    for (int i = 0; i <= half; ++i) {
        EXPECT_NEAR(tail[std::size_t(i)], straight[std::size_t(half + i)], 1.5e-7 * peak) << "two runs, step " << half + i;
        EXPECT_NEAR(after[std::size_t(i)], straight[std::size_t(half + i)], 1.5e-7 * peak)
            << "read back, step " << half + i;
    }
}

// Under the ground acceleration and the imposed motion too, two runs of a
// stage are the one run: the driven DOF is committed at the step's end, not
// at the weighted state the elements saw within the step.
TEST(HHTWeightedLoadRuns, TwoRunsUnderAGroundOrAnImposedMotionAreTheOneRun)
{
    const double dt = 1e-3;
    const int steps = 200, half = 100;
    for (const Kind kind : {Kind::groundNodeMass, Kind::imposedMotion}) {
        const std::string whole = script(kind, dt, steps);
        const std::string once = "simulate " + std::to_string(steps) +
                                 " steps using transient algorithm time_step = " + number(dt) + "*s;\nbye;\n";
        const std::string run100 = "simulate " + std::to_string(half) +
                                   " steps using transient algorithm time_step = " + number(dt) + "*s;\n";
        const std::size_t cut = whole.find(once);
        ASSERT_NE(cut, std::string::npos);
        const VeskRun one = runVesk("hht_weighted_motion_one", whole, inputs(kind));
        const VeskRun two = runVesk("hht_weighted_motion_two", whole.substr(0, cut) + run100 + run100 + "bye;\n",
                                    inputs(kind));
        ASSERT_EQ(one.status, 0) << one.output;
        ASSERT_EQ(two.status, 0) << two.output;
        const std::vector<double> straight = displacements(one, "s"), split = displacements(two, "s");
        const std::vector<double> scheme = recursion(kind, dt, steps);
        ASSERT_EQ(straight.size(), std::size_t(steps + 1));
        ASSERT_GE(split.size(), std::size_t(steps + 1));
        double peak = 0.0;
        for (double u : scheme)
            peak = std::max(peak, std::fabs(u));
        const std::vector<double> tail(split.end() - (half + 1), split.end());
        for (int i = 0; i <= half; ++i) {
            EXPECT_NEAR(tail[std::size_t(i)], straight[std::size_t(half + i)], 1.5e-7 * peak)
                << int(kind) << ", two runs, step " << half + i;
            EXPECT_NEAR(tail[std::size_t(i)], scheme[std::size_t(half + i)], 1.5e-7 * peak)
                << int(kind) << ", against the scheme, step " << half + i;
        }
    }
}
