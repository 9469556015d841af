// A transient run of a model whose DOFs without mass carry no damping
// (rotations without rotational inertia, a node between two springs) starts
// with those DOFs in balance under the loads of its start and the massed
// DOFs at the acceleration of their equation of motion with them condensed
// out. Checked against each scheme's own recursion of the whole model (M
// singular), computed here from the scheme's equations, every output step
// from the start's column on:
// - a cantilever of one beam_elastic_lumped_mass (3 m, E I = 1.6e7 N m^2,
//   tip mass rho A L / 2 = 117.75 kg, no rotational inertia) under a tip
//   force put on at once: a0 = F / m, the tip's rotation turning with the
//   deflection, 3 / (2 L) of it;
// - a chain held --2k-- node 12 (no mass) --k-- node 13 (2 kg): a force on
//   the mass (a0 = F / m), and one put on the massless node at once, which
//   moves that node to its balance at the start (F / 3k) and starts the
//   mass at k u12 / m.
// Every scheme (Newmark's rule, Hilber-Hughes-Taylor, TR-BDF2), the
// variable-step and the stochastic run, at dt = T / 10, and every way a run
// starts: the first run, a stage after a static stage, an elastic load case,
// a second run of the stage with a force added on the massless node, a run
// read back from a restart file, which goes on as the one run, and one with
// that force added after the file is read. The start
// through the first step's tangent gave a0 = 7.73 for 8.49 m/s^2 on the
// beam (1.35 % of the peak off) and 13.6 for 15 m/s^2 on the chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double pi = 3.14159265358979323846;

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// ---- own recursions of an undamped linear model of two DOFs ----

using Vec = std::vector<double>;
struct Mat2 {
    double a[2][2];
    Vec times(const Vec& x) const { return {a[0][0] * x[0] + a[0][1] * x[1], a[1][0] * x[0] + a[1][1] * x[1]}; }
};
Mat2 combine(const Mat2& A, double p, const Mat2& B, double q)
{
    Mat2 c{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) c.a[i][j] = p * A.a[i][j] + q * B.a[i][j];
    return c;
}
Vec solve(const Mat2& S, const Vec& b)
{
    const double det = S.a[0][0] * S.a[1][1] - S.a[0][1] * S.a[1][0];
    return {(S.a[1][1] * b[0] - S.a[0][1] * b[1]) / det, (S.a[0][0] * b[1] - S.a[1][0] * b[0]) / det};
}
Vec plus(const Vec& x, double p, const Vec& y) { return {x[0] + p * y[0], x[1] + p * y[1]}; }

struct State {
    Vec u, v, a;
};

enum class Scheme { newmark, hht, trbdf2 };
constexpr double alpha = -0.2;  // of the Hilber-Hughes-Taylor runs

// M a + K u = F under a constant F, `steps` steps of dt from s; with the
// state at the start of the step before s (TR-BDF2's backward-difference
// step reads it) and the kind of the first step (0 trapezoidal). The states
// at the start and after every step.
std::vector<State> recursion(Scheme scheme, const Mat2& M, const Mat2& K, const Vec& F, State s, int steps, double dt,
                             int kind = 0, State before = {})
{
    std::vector<State> out{s};
    for (int n = 0; n < steps; ++n) {
        State next;
        if (scheme == Scheme::newmark) {
            const double b = 0.25, g = 0.5;
            const Vec r = plus(F, 1.0, M.times(plus(plus(plus(Vec{0, 0}, 1 / (b * dt * dt), s.u), 1 / (b * dt), s.v),
                                                    0.5 / b - 1, s.a)));
            next.u = solve(combine(K, 1.0, M, 1 / (b * dt * dt)), r);
            next.a = plus(plus(plus(Vec{0, 0}, 1 / (b * dt * dt), plus(next.u, -1.0, s.u)), -1 / (b * dt), s.v),
                          -(0.5 / b - 1), s.a);
            next.v = plus(plus(s.v, dt * (1 - g), s.a), dt * g, next.a);
        } else if (scheme == Scheme::hht) {
            // M a1 + (1 + alpha) K u1 - alpha K u0 = F(t1), Newmark's updates.
            const double g = 0.5 - alpha, b = (1 - alpha) * (1 - alpha) / 4;
            const Vec up = plus(plus(s.u, dt, s.v), dt * dt * (0.5 - b), s.a), vp = plus(s.v, dt * (1 - g), s.a);
            const Vec r = plus(plus(F, -(1 + alpha), K.times(up)), alpha, K.times(s.u));
            next.a = solve(combine(M, 1.0, K, (1 + alpha) * b * dt * dt), r);
            next.u = plus(up, b * dt * dt, next.a);
            next.v = plus(vp, g * dt, next.a);
        } else if (kind == 0) {
            const Vec r = plus(F, 1.0, M.times(plus(plus(plus(Vec{0, 0}, 4 / (dt * dt), s.u), 4 / dt, s.v), 1.0, s.a)));
            next.u = solve(combine(K, 1.0, M, 4 / (dt * dt)), r);
            const Vec du = plus(next.u, -1.0, s.u);
            next.v = plus(plus(Vec{0, 0}, 2 / dt, du), -1.0, s.v);
            next.a = plus(plus(plus(Vec{0, 0}, 4 / (dt * dt), du), -4 / dt, s.v), -1.0, s.a);
        } else {
            const Vec cv = plus(plus(Vec{0, 0}, -4 / (2 * dt), s.u), 1 / (2 * dt), before.u);
            const Vec ca = plus(plus(plus(Vec{0, 0}, 1.5 / dt, cv), -4 / (2 * dt), s.v), 1 / (2 * dt), before.v);
            next.u = solve(combine(K, 1.0, M, 2.25 / (dt * dt)), plus(F, -1.0, M.times(ca)));
            next.v = plus(cv, 1.5 / dt, next.u);
            next.a = plus(ca, 2.25 / (dt * dt), next.u);
        }
        if (scheme == Scheme::trbdf2) kind = 1 - kind;
        before = s;
        s = next;
        out.push_back(s);
    }
    return out;
}

// The start of the models here: DOF 0 without mass, in balance under F at
// the massed DOF 1's displacement; the massed DOF's acceleration from the
// equation of motion, base + what the massless DOF's move changes (base:
// the acceleration the run goes on from, or none); DOF 0's acceleration
// following DOF 1's.
State start(const Mat2& M, const Mat2& K, const Vec& F, Vec u, Vec v, double baseAccel, bool fresh)
{
    const double moved = (F[0] - K.a[0][1] * u[1]) / K.a[0][0] - u[0];
    u[0] += moved;
    const double a1 = fresh ? (F[1] - K.a[1][0] * u[0] - K.a[1][1] * u[1]) / M.a[1][1]
                            : baseAccel - K.a[1][0] * moved / M.a[1][1];
    return {u, v, {-K.a[0][1] / K.a[0][0] * a1, a1}};
}

// ---- the models ----

// The chain: k = 123.37 N/m, m = 2 kg, nodes 12 (DOF 0 of the recursion)
// and 13 (DOF 1).
constexpr double kChain = 123.37, mChain = 2.0, fChain = 30.0;
const Mat2 chainK{{{3 * kChain, -kChain}, {-kChain, kChain}}}, chainM{{{0, 0}, {0, mChain}}};
const double chainDt = 2 * pi * std::sqrt(mChain / (2 * kChain / 3)) / 10;

std::string chainModel()
{
    return "model name \"m\";\n"
           "add material No 7 type uniaxial_elastic elastic_modulus = " + number(2 * kChain) +
           "*Pa viscoelastic_modulus = 0*Pa*s;\n"
           "add material No 8 type uniaxial_elastic elastic_modulus = " + number(kChain) +
           "*Pa viscoelastic_modulus = 0*Pa*s;\n"
           "add node No 11 at (10*m, 0*m, 0*m) with 3 dofs;\n"
           "add node No 12 at (11*m, 0*m, 0*m) with 3 dofs;\n"
           "add node No 13 at (12*m, 0*m, 0*m) with 3 dofs;\n"
           "add mass to node No 13 mx = 2*kg my = 2*kg mz = 2*kg;\n"
           "add element No 11 type truss with nodes (11, 12) use material No 7 cross_section = 1*m^2 "
           "mass_density = 0*kg/m^3;\n"
           "add element No 12 type truss with nodes (12, 13) use material No 8 cross_section = 1*m^2 "
           "mass_density = 0*kg/m^3;\n"
           "fix node No 11 dofs ux uy uz;\nfix node No 12 dofs uy uz;\nfix node No 13 dofs uy uz;\n";
}

// The cantilever: tip node 2, its uy (DOF 1 of the recursion, with mass) and
// rz (DOF 0, without).
constexpr double beamL = 3.0, beamEI = 200e9 * 8e-5, beamMass = 7850.0 * 0.01 * 3.0 / 2, beamF = 1000.0;
const Mat2 beamK{{{4 * beamEI / beamL, -6 * beamEI / (beamL * beamL)},
                  {-6 * beamEI / (beamL * beamL), 12 * beamEI / (beamL * beamL * beamL)}}},
    beamM{{{0, 0}, {0, beamMass}}};
const double beamDt = 2 * pi * std::sqrt(beamMass * beamL * beamL * beamL / (3 * beamEI)) / 10;

std::string beamModel()
{
    return "model name \"m\";\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\n"
           "add node No 2 at (3*m, 0*m, 0*m) with 6 dofs;\n"
           "add element No 1 type beam_elastic_lumped_mass with nodes (1, 2) cross_section = 0.01*m^2 "
           "elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 bending_Iy = 2e-5*m^4 "
           "bending_Iz = 8e-5*m^4 mass_density = 7850*kg/m^3 xz_plane_vector = (0, 0, 1) "
           "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n"
           "fix node No 1 dofs all;\nfix node No 2 dofs ux uz rx ry;\n";
}

// A force of `size` from the start on, load No `tag`.
std::string stepForce(int tag, int node, const char* dof, double size, double dt)
{
    return "add load No " + std::to_string(tag) + " to node No " + std::to_string(node) + " type path_series " + dof +
           " = " + number(size) + "*N time_step = " + number(dt) + "*s series_file = \"one.txt\";\n";
}

std::vector<InputFile> ones()
{
    std::string text;
    for (int i = 0; i < 400; ++i) text += "1\n";
    return {{"one.txt", text}};
}

const char* const pieces = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n";

std::string integrator(Scheme scheme)
{
    switch (scheme) {
        case Scheme::newmark:
            return "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
        case Scheme::hht:
            return "define dynamic integrator Hilber_Hughes_Taylor with alpha = " + number(alpha) + ";\n";
        case Scheme::trbdf2:
            return "define dynamic integrator TRBDF2;\n";
    }
    return "";
}

enum class RunKind { transient, variableStep, stochastic };

std::string simulate(RunKind kind, int steps, double dt)
{
    const std::string n = std::to_string(steps), step = number(dt);
    switch (kind) {
        case RunKind::transient:
            return "simulate " + n + " steps using transient algorithm time_step = " + step + "*s;\n";
        case RunKind::variableStep:
            return "simulate " + n + " steps using variable transient algorithm time_step = " + step +
                   "*s minimum_time_step = " + number(dt / 8) + "*s maximum_time_step = " + step +
                   "*s number_of_iterations = 1;\n";
        case RunKind::stochastic:
            return "simulate " + n + " steps using stochastic transient algorithm time_step = " + step + "*s;\n";
    }
    return "";
}

// Node values of a stage: the massless DOF (0) and the massed one (1) of
// each output step.
struct Written {
    std::vector<Vec> u, a;
};
Written written(const VeskRun& run, const std::string& stage, int masslessNode, int masslessDof, int massedNode,
                int massedDof)
{
    const StageResults r(run.resultFile("m", stage));
    Written w;
    if (!r.ok()) return w;
    for (int i = 0; i < r.steps(); ++i) {
        w.u.push_back({r.displacement(masslessNode, masslessDof, i), r.displacement(massedNode, massedDof, i)});
        w.a.push_back({r.acceleration(masslessNode, masslessDof, i), r.acceleration(massedNode, massedDof, i)});
    }
    return w;
}

// Every written step against the recursion's, displacements and
// accelerations of both DOFs, to the single precision of the file.
void expectRecursion(const Written& w, const std::vector<State>& own, const std::string& what)
{
    ASSERT_EQ(w.u.size(), own.size()) << what;
    for (int dof = 0; dof < 2; ++dof) {
        double peakU = 0.0, peakA = 0.0;
        for (const State& s : own) {
            peakU = std::max(peakU, std::fabs(s.u[dof]));
            peakA = std::max(peakA, std::fabs(s.a[dof]));
        }
        for (std::size_t i = 0; i < own.size(); ++i) {
            EXPECT_NEAR(w.u[i][dof], own[i].u[dof], 2e-6 * peakU) << what << ", DOF " << dof << ", step " << i;
            EXPECT_NEAR(w.a[i][dof], own[i].a[dof], 2e-6 * peakA) << what << ", DOF " << dof << ", step " << i;
        }
    }
}

// ---- the first run of each model, scheme and kind of run ----

struct FirstRun {
    const char* name;
    Scheme scheme;
    RunKind kind;
    bool beam;
    bool onMassless;  // the chain's force on node 12, not on the mass
};

void PrintTo(const FirstRun& c, std::ostream* os) { *os << c.name; }

class MasslessFirstRun : public testing::TestWithParam<FirstRun> {};

TEST_P(MasslessFirstRun, StartsFromTheCondensedEquationOfMotion)
{
    const FirstRun c = GetParam();
    const double dt = c.beam ? beamDt : chainDt;
    const int steps = 30;
    const std::string load = c.beam ? stepForce(1, 2, "Fy", beamF, dt)
                                    : stepForce(1, c.onMassless ? 12 : 13, "Fx", fChain, dt);
    const VeskRun run = runVesk(std::string("massless_first_") + c.name,
                                (c.beam ? beamModel() : chainModel()) + "new loading stage \"s\";\n" + load + pieces +
                                    integrator(c.scheme) + simulate(c.kind, steps, dt) + "bye;\n",
                                ones());
    ASSERT_EQ(run.status, 0) << run.output;
    const Mat2& K = c.beam ? beamK : chainK;
    const Mat2& M = c.beam ? beamM : chainM;
    const Vec F = c.beam ? Vec{0, beamF} : c.onMassless ? Vec{fChain, 0} : Vec{0, fChain};
    const State s0 = start(M, K, F, {0, 0}, {0, 0}, 0.0, true);
    const std::vector<State> own = recursion(c.scheme, M, K, F, s0, steps, dt);
    const Written w = c.beam ? written(run, "s", 2, 5, 2, 1) : written(run, "s", 12, 0, 13, 0);
    expectRecursion(w, own, c.name);
    if (c.beam) {
        EXPECT_NEAR(w.a[0][1], beamF / beamMass, 1e-6 * beamF / beamMass) << "a0 = F / m";
    } else if (c.onMassless) {
        EXPECT_NEAR(w.u[0][0], fChain / (3 * kChain), 1e-6 * fChain / kChain) << "node 12 in balance at the start";
        EXPECT_NEAR(w.a[0][1], fChain / 3 / mChain, 1e-6 * fChain / mChain) << "a0 = k u12 / m";
    } else {
        EXPECT_NEAR(w.a[0][1], fChain / mChain, 1e-6 * fChain / mChain) << "a0 = F / m";
    }
}

INSTANTIATE_TEST_SUITE_P(
    SchemesAndModels, MasslessFirstRun,
    testing::Values(FirstRun{"newmark_beam", Scheme::newmark, RunKind::transient, true, false},
                    FirstRun{"hht_beam", Scheme::hht, RunKind::transient, true, false},
                    FirstRun{"trbdf2_beam", Scheme::trbdf2, RunKind::transient, true, false},
                    FirstRun{"newmark_chain", Scheme::newmark, RunKind::transient, false, false},
                    FirstRun{"hht_chain", Scheme::hht, RunKind::transient, false, false},
                    FirstRun{"trbdf2_chain", Scheme::trbdf2, RunKind::transient, false, false},
                    FirstRun{"newmark_chain_node_force", Scheme::newmark, RunKind::transient, false, true},
                    FirstRun{"hht_chain_node_force", Scheme::hht, RunKind::transient, false, true},
                    FirstRun{"trbdf2_chain_node_force", Scheme::trbdf2, RunKind::transient, false, true},
                    FirstRun{"variable_step_beam", Scheme::newmark, RunKind::variableStep, true, false},
                    FirstRun{"variable_step_chain_node_force", Scheme::newmark, RunKind::variableStep, false, true},
                    FirstRun{"stochastic_chain", Scheme::newmark, RunKind::stochastic, false, false},
                    FirstRun{"stochastic_chain_node_force", Scheme::newmark, RunKind::stochastic, false, true}),
    [](const testing::TestParamInfo<FirstRun>& info) { return std::string(info.param.name); });

// ---- the other ways a run starts, on the chain with a force put on its
// massless node ----

enum class Way { afterStatic, loadCase, forceAddedBetweenRuns, restartFile, forceAddedAfterRestart };
struct Start {
    const char* name;
    Way way;
    Scheme scheme;
};

void PrintTo(const Start& c, std::ostream* os) { *os << c.name; }

class MasslessStartWays : public testing::TestWithParam<Start> {};

TEST_P(MasslessStartWays, GoesOnAsItsSchemesRecursion)
{
    const Start c = GetParam();
    const double dt = chainDt;
    const Vec onNode{fChain, 0}, onMass{0, fChain}, both{fChain, fChain};
    const std::string scheme = std::string(pieces) + integrator(c.scheme);
    const std::string run = simulate(RunKind::transient, 20, dt);
    std::string script = chainModel() + "new loading stage \"s\";\n";
    std::vector<State> own;
    std::string stage = "t";
    std::vector<InputFile> files = ones();
    switch (c.way) {
        case Way::afterStatic: {
            // The mass pulled by a static stage, then the force on node 12 put
            // on at once: from the static state, at rest.
            script += "add load No 1 to node No 13 type linear Fx = 30*N;\n" + std::string(pieces) +
                      "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n"
                      "new loading stage \"t\";\n" +
                      stepForce(2, 12, "Fx", fChain, dt) + scheme + run;
            const Vec u = solve(chainK, onMass);
            own = recursion(c.scheme, chainM, chainK, both, start(chainM, chainK, both, u, {0, 0}, 0.0, true), 20, dt);
            break;
        }
        case Way::loadCase: {
            // A run under a force on the mass, then a load case of a force on
            // node 12, which starts from the model's start.
            script += stepForce(1, 13, "Fx", fChain, dt) + scheme + run + "new elastic loading case \"t\";\n" +
                      stepForce(2, 12, "Fx", fChain, dt) + scheme + run;
            own = recursion(c.scheme, chainM, chainK, onNode,
                            start(chainM, chainK, onNode, {0, 0}, {0, 0}, 0.0, true), 20, dt);
            break;
        }
        case Way::forceAddedBetweenRuns: {
            // Seven steps under a force on the mass, then the force on node 12
            // added for a second run of the stage: node 12 moves to its
            // balance, and the mass's acceleration changes by what that move
            // adds to its force.
            script += stepForce(1, 13, "Fx", fChain, dt) + scheme + simulate(RunKind::transient, 7, dt) +
                      stepForce(2, 12, "Fx", fChain, dt) + run;
            stage = "s";
            const std::vector<State> first =
                recursion(c.scheme, chainM, chainK, onMass, start(chainM, chainK, onMass, {0, 0}, {0, 0}, 0.0, true), 7, dt);
            const State end = first.back();
            // TR-BDF2 goes on with the step the run would have taken next.
            // The stage's file holds the first run's end, then the second's
            // steps.
            own = recursion(c.scheme, chainM, chainK, both, start(chainM, chainK, both, end.u, end.v, end.a[1], false),
                            20, dt, 7 % 2, first[first.size() - 2]);
            own.front() = end;
            own.insert(own.begin(), first.begin(), first.end() - 1);
            break;
        }
        case Way::restartFile:
        case Way::forceAddedAfterRestart: {
            // Ten steps from the force put on node 12, saved and read back for
            // twenty more: the one run of thirty steps, its start not taken
            // again. Or seven steps under a force on the mass, read back and
            // the force on node 12 added: as between two runs of a stage.
            const bool adding = c.way == Way::forceAddedAfterRestart;
            const int before = adding ? 7 : 10;
            const std::string saving = script + stepForce(1, adding ? 13 : 12, "Fx", fChain, dt) + scheme +
                                       simulate(RunKind::transient, before, dt) + "save model;\nbye;\n";
            const VeskRun saved = runVesk(std::string("massless_ways_saving_") + c.name, saving, files);
            ASSERT_EQ(saved.status, 0) << saved.output;
            std::filesystem::path file;
            for (const auto& entry : std::filesystem::directory_iterator(saved.folder))
                if (entry.path().string().ends_with("_RESTART.vesk")) file = entry.path();
            ASSERT_FALSE(file.empty()) << saved.output;
            std::ifstream in(file, std::ios::binary);
            files.emplace_back(file.filename().string(),
                               std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
            script = "restart model using file \"" + file.filename().string() + "\";\nnew loading stage \"t\";\n" +
                     (adding ? stepForce(2, 12, "Fx", fChain, dt) : std::string()) + scheme +
                     "simulate 20 steps using transient algorithm time_step = " + number(dt) +
                     "*s restart_time = " + number(before * dt) + "*s;\n";
            if (adding) {
                const std::vector<State> first = recursion(c.scheme, chainM, chainK, onMass,
                                                           start(chainM, chainK, onMass, {0, 0}, {0, 0}, 0.0, true), 7, dt);
                const State end = first.back();
                own = recursion(c.scheme, chainM, chainK, both,
                                start(chainM, chainK, both, end.u, end.v, end.a[1], false), 20, dt, 7 % 2,
                                first[first.size() - 2]);
            } else {
                const std::vector<State> whole = recursion(
                    c.scheme, chainM, chainK, onNode, start(chainM, chainK, onNode, {0, 0}, {0, 0}, 0.0, true), 30, dt);
                own.assign(whole.begin() + 10, whole.end());
            }
            break;
        }
    }
    const VeskRun ran = runVesk(std::string("massless_ways_") + c.name, script + "bye;\n", files);
    ASSERT_EQ(ran.status, 0) << ran.output;
    expectRecursion(written(ran, stage, 12, 0, 13, 0), own, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    WaysAndSchemes, MasslessStartWays,
    testing::Values(Start{"after_static_newmark", Way::afterStatic, Scheme::newmark},
                    Start{"after_static_hht", Way::afterStatic, Scheme::hht},
                    Start{"after_static_trbdf2", Way::afterStatic, Scheme::trbdf2},
                    Start{"load_case_newmark", Way::loadCase, Scheme::newmark},
                    Start{"load_case_hht", Way::loadCase, Scheme::hht},
                    Start{"load_case_trbdf2", Way::loadCase, Scheme::trbdf2},
                    Start{"force_added_newmark", Way::forceAddedBetweenRuns, Scheme::newmark},
                    Start{"force_added_hht", Way::forceAddedBetweenRuns, Scheme::hht},
                    Start{"force_added_trbdf2", Way::forceAddedBetweenRuns, Scheme::trbdf2},
                    Start{"restart_newmark", Way::restartFile, Scheme::newmark},
                    Start{"restart_hht", Way::restartFile, Scheme::hht},
                    Start{"restart_trbdf2", Way::restartFile, Scheme::trbdf2},
                    Start{"force_added_after_restart_newmark", Way::forceAddedAfterRestart, Scheme::newmark},
                    Start{"force_added_after_restart_hht", Way::forceAddedAfterRestart, Scheme::hht},
                    Start{"force_added_after_restart_trbdf2", Way::forceAddedAfterRestart, Scheme::trbdf2}),
    [](const testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

// ---- DOFs without mass of both kinds in one model ----

// The cantilever beside a brick of saturated soil (8NodeBrick_up, 1 m
// across, held laterally, on a held base, drained at its top) loaded on its
// top at once: the brick's pore pressures carry the flow through damping,
// and it starts through the first step's tangent, the beam's rotation is
// held in balance; neither start changes the other's. The beam against its
// recursion, the brick against the brick run alone, both at every step.
TEST(MasslessStart, ABeamBesideSaturatedSoilStartsAsItDoesAlone)
{
    const double dt = beamDt;
    const int steps = 30;
    std::string brick = "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
                        "elastic_modulus = 10*MPa poisson_ratio = 0.3;\n";
    const double corner[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    for (int a = 0; a < 8; ++a)
        brick += "add node No " + std::to_string(101 + a) + " at (" + number(10 + corner[a][0]) + "*m, " +
                 number(corner[a][1]) + "*m, " + number(corner[a][2]) + "*m) with 4 dofs;\n";
    brick += "add element No 101 type 8NodeBrick_up with nodes (101, 102, 103, 104, 105, 106, 107, 108) use "
             "material No 1 porosity = 0.4 alpha = 1 rho_s = 2600*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-8*m^3*s/kg "
             "k_y = 1e-8*m^3*s/kg k_z = 1e-8*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa;\n";
    for (int a = 0; a < 8; ++a)
        brick += "fix node No " + std::to_string(101 + a) + " dofs ux uy" + (a < 4 ? " p" : " uz") + ";\n";
    std::string loads = "new loading stage \"s\";\n";
    for (int a = 0; a < 4; ++a)
        loads += "add load No " + std::to_string(101 + a) + " to node No " + std::to_string(101 + a) +
                 " type path_time_series Fz = -25*kN series_file = \"sudden.txt\";\n";
    const std::string tail = std::string(pieces) + integrator(Scheme::newmark) + simulate(RunKind::transient, steps, dt) + "bye;\n";
    std::vector<InputFile> files = ones();
    files.emplace_back("sudden.txt", "0 1\n1e9 1\n");
    const std::string beam = beamModel().substr(std::string("model name \"m\";\n").size());
    const VeskRun both = runVesk("massless_beside_soil", "model name \"m\";\n" + beam + brick + loads +
                                                             stepForce(1, 2, "Fy", beamF, dt) + tail,
                                 files);
    const VeskRun alone = runVesk("massless_soil_alone", "model name \"m\";\n" + brick + loads + tail, files);
    ASSERT_EQ(both.status, 0) << both.output;
    ASSERT_EQ(alone.status, 0) << alone.output;
    const Vec F{0, beamF};
    expectRecursion(written(both, "s", 2, 5, 2, 1),
                    recursion(Scheme::newmark, beamM, beamK, F, start(beamM, beamK, F, {0, 0}, {0, 0}, 0.0, true), steps,
                              dt),
                    "the beam beside the soil");
    // The top's settlement and the base's pore pressure.
    const Written withBeam = written(both, "s", 105, 3, 101, 2), soil = written(alone, "s", 105, 3, 101, 2);
    ASSERT_EQ(withBeam.u.size(), soil.u.size());
    ASSERT_EQ(soil.u.size(), steps + 1u);
    for (int dof = 0; dof < 2; ++dof) {
        double peak = 0.0;
        for (const Vec& u : soil.u) peak = std::max(peak, std::fabs(u[dof]));
        ASSERT_GT(peak, 0.0);
        for (std::size_t i = 0; i < soil.u.size(); ++i)
            EXPECT_NEAR(withBeam.u[i][dof], soil.u[i][dof], 1e-6 * peak) << (dof ? "top uz" : "base p") << ", step " << i;
    }
}

}  // namespace
