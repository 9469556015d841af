// A tie made by a later stage between nodes that stand apart joins them
// where they stand, in every kind of run, and carries their motion on.
//
// Two cantilever columns of 4 m (beam_elastic, massless, E I = 210 GPa x
// 8e-5 m^4): node 1 to node 2 and node 3 to node 4, 6 m apart, fixed at
// their bases, masses m2 and m4 at their tops. With the top rotations free
// and massless each column is a spring k = 3 E I / L^3 = 787,500 N/m at its
// top. Stage s1 loads node 2 with Fx = 100 kN x t (type linear), in one
// static step of load factor 0.4 (u2 = 40 kN / k, u4 = 0) or in 40
// transient steps of 0.01 s (Newmark, average acceleration): node 2 moves,
// node 4 stays at rest (or in 41 steps of TR-BDF2). Stage s2 ties node 4's
// ux to node 2's (either node the master) and runs, the s1 load held at
// its last value (40 kN; 41 kN after 41 steps).
//
// The own answer: the pair moves as one DOF q = u2, with u4 = q + d, d the
// offset at the tie, M = m2 + m4 and K = 2 k: M q'' + K q = F - k d. Its
// start: the momentum of the two kept, v = (m2 v2 + m4 v4) / M, and so the
// force that accelerated them, a = (m2 a2 + m4 a4) / M. Each scheme's
// recursion is the one the schemes are defined by (Newmark's rule, the
// Hilber-Hughes-Taylor alpha form, TR-BDF2's alternating trapezoidal and
// backward-difference steps), run on that DOF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double E = 210e9, I = 8e-5, L = 4.0, P = 100e3, dt = 0.01;
const double k = 3.0 * E * I / (L * L * L);

struct State {
    double u = 0.0, v = 0.0, a = 0.0;
};

// One step of Newmark's family on m a + K u_w = f, u_w = (1 + alpha) u1 -
// alpha u0 (alpha 0: Newmark's rule).
State newmarkStep(const State& s, double m, double K, double f, double gamma, double beta, double alpha = 0.0)
{
    const double c = 1.0 / (beta * dt * dt);
    const double rhs = f + K * alpha * s.u + m * (c * s.u + s.v / (beta * dt) + (0.5 / beta - 1.0) * s.a);
    State n;
    n.u = rhs / (m * c + K * (1.0 + alpha));
    n.a = c * (n.u - s.u) - s.v / (beta * dt) - (0.5 / beta - 1.0) * s.a;
    n.v = s.v + dt * ((1.0 - gamma) * s.a + gamma * n.a);
    return n;
}

// A backward-difference step of TR-BDF2 from s, the step before having
// started at p: v1 = (1.5 u1 - 2 u0 + 0.5 up) / dt, a1 = (1.5 v1 - 2 v0 +
// 0.5 vp) / dt.
State bdfStep(const State& p, const State& s, double m, double K, double f)
{
    const double vRest = (-2.0 * s.u + 0.5 * p.u) / dt;  // v1 = 1.5 u1 / dt + vRest
    const double aRest = (1.5 * vRest - 2.0 * s.v + 0.5 * p.v) / dt;  // a1 = 2.25 u1 / dt^2 + aRest
    State n;
    n.u = (f - m * aRest) / (m * 2.25 / (dt * dt) + K);
    n.v = 1.5 * n.u / dt + vRest;
    n.a = 2.25 * n.u / (dt * dt) + aRest;
    return n;
}

enum class Scheme { newmark, hht, trbdf2 };

// Steps of a scheme from s on m a + K u = f (constant), a run of its own:
// TR-BDF2 starts with a trapezoidal step. The states after each step.
std::vector<State> ownSteps(Scheme scheme, State s, double m, double K, double f, int steps)
{
    std::vector<State> out;
    State before = s;
    for (int i = 0; i < steps; ++i) {
        State next;
        switch (scheme) {
        case Scheme::newmark:
            next = newmarkStep(s, m, K, f, 0.5, 0.25);
            break;
        case Scheme::hht:
            next = newmarkStep(s, m, K, f, 0.6, 0.3025, -0.1);
            break;
        case Scheme::trbdf2:
            next = i % 2 == 0 ? newmarkStep(s, m, K, f, 0.5, 0.25) : bdfStep(before, s, m, K, f);
            break;
        }
        before = s;
        s = next;
        out.push_back(s);
    }
    return out;
}

// Node 2 at the end of s1, alone on its column under 100 kN x t.
State firstStage(const std::string& kind, double m2)
{
    if (kind == "static")
        return {0.4 * P / k, 0.0, 0.0};
    State s;
    State before = s;
    for (int i = 0; i < (kind == "trbdf2" ? 41 : 40); ++i) {
        const double f = P * (i + 1) * dt;
        State next = kind == "trbdf2" && i % 2 == 1 ? bdfStep(before, s, m2, k, f)
                                                    : newmarkStep(s, m2, k, f, 0.5, 0.25);
        before = s;
        s = next;
    }
    return s;
}

const char* integrator(Scheme scheme)
{
    switch (scheme) {
    case Scheme::newmark:
        return "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    case Scheme::hht:
        return "define dynamic integrator Hilber_Hughes_Taylor with alpha = -0.1;\n";
    case Scheme::trbdf2:
        return "define dynamic integrator TRBDF2;\n";
    }
    return "";
}

std::string transientRun(Scheme scheme, int steps)
{
    return std::string("output support reactions;\n"
                       "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
                       "define algorithm Newton;\ndefine solver UMFPack;\n") +
           integrator(scheme) + "simulate " + std::to_string(steps) +
           " steps using transient algorithm time_step = 0.01*s;\n";
}

const std::string staticRun = "output support reactions;\ndefine load factor increment 0.4;\n"
                              "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                              "simulate 1 steps using static algorithm;\n";

std::string columns(double m2, double m4)
{
    std::string s = "model name \"tie\";\nnew loading stage \"s1\";\n"
                    "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (0*m, 0*m, 4*m) with 6 dofs;\n"
                    "add node No 3 at (6*m, 0*m, 0*m) with 6 dofs;\nadd node No 4 at (6*m, 0*m, 4*m) with 6 dofs;\n";
    for (auto [e, i, j] : {std::tuple{1, 1, 2}, std::tuple{2, 3, 4}})
        s += "add element No " + std::to_string(e) + " type beam_elastic with nodes (" + std::to_string(i) + ", " +
             std::to_string(j) +
             ") cross_section = 0.01*m^2 elastic_modulus = 210e9*Pa shear_modulus = 81e9*Pa torsion_Jx = 2e-6*m^4 "
             "bending_Iy = 8e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (1, 0, 0) "
             "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    s += "fix node No 1 dofs all;\nfix node No 3 dofs all;\n";
    for (auto [node, m] : {std::pair{2, m2}, std::pair{4, m4}})
        s += "add mass to node No " + std::to_string(node) + " mx = " + std::to_string(m) + "*kg my = " +
             std::to_string(m) + "*kg mz = " + std::to_string(m) +
             "*kg Imx = 0*kg*m^2 Imy = 0*kg*m^2 Imz = 0*kg*m^2;\n";
    return s + "add load No 1 to node No 2 type linear Fx = 100000*N;\n";
}

std::string firstStageRun(const std::string& kind)
{
    if (kind == "static")
        return staticRun;
    return transientRun(kind == "trbdf2" ? Scheme::trbdf2 : Scheme::newmark, kind == "trbdf2" ? 41 : 40);
}

std::string tie(int master, int slave)
{
    return "add constraint equal_dof with master node No " + std::to_string(master) + " and slave node No " +
           std::to_string(slave) + " dof to constrain ux;\n";
}

// Checks every step of a transient stage's file against the own steps
// (column 0 is the state the stage starts from), and the base shears: each
// column carries k times its top's displacement.
void expectSteps(const StageResults& r, const std::vector<State>& own, const State& start, double offset,
                 const std::string& name)
{
    ASSERT_EQ(r.steps(), static_cast<int>(own.size()) + 1) << name;
    const double scale = std::fabs(start.u) + std::fabs(offset);
    for (int i = 0; i <= static_cast<int>(own.size()); ++i) {
        const double q = i == 0 ? start.u : own[i - 1].u;
        EXPECT_NEAR(r.displacement(2, 0, i), q, 1e-6 * scale) << name << " step " << i;
        EXPECT_NEAR(r.displacement(4, 0, i), q + offset, 1e-6 * scale) << name << " step " << i;
        if (i > 0) {
            EXPECT_NEAR(r.reactionSum(0, i, {1}), -k * q, 1e-6 * k * scale) << name << " step " << i;
            EXPECT_NEAR(r.reactionSum(0, i, {3}), -k * (q + offset), 1e-6 * k * scale) << name << " step " << i;
        }
    }
}

struct TieCase {
    std::string first;     // s1: static, transient (Newmark) or trbdf2 (41 steps, so that its last is trapezoidal)
    Scheme scheme;         // of s2 (and s3)
    std::string between;   // "" (s2 runs the scheme), "static" or "eigen" (s2 makes the tie and runs that; s3 the scheme)
    int master, slave;
    double m2, m4;
};

TEST(TieMadeApart, JoinsTheNodesWhereTheyStandAndKeepsTheirMomentum)
{
    const TieCase cases[] = {
        {"static", Scheme::newmark, "", 2, 4, 1e4, 1e4},
        {"static", Scheme::newmark, "", 4, 2, 1e4, 1e4},
        {"static", Scheme::hht, "", 2, 4, 1e4, 1e4},
        {"static", Scheme::trbdf2, "", 4, 2, 1e4, 1e4},
        {"transient", Scheme::newmark, "", 2, 4, 1e4, 1e4},
        {"transient", Scheme::newmark, "", 4, 2, 1e4, 3e4},
        {"transient", Scheme::hht, "", 2, 4, 1e4, 3e4},
        {"transient", Scheme::trbdf2, "", 4, 2, 3e4, 1e4},
        // Its history would start s2 with a backward-difference step that
        // reads the nodes' past apart.
        {"trbdf2", Scheme::trbdf2, "", 2, 4, 1e4, 1e4},
        {"static", Scheme::newmark, "static", 2, 4, 1e4, 1e4},
        {"transient", Scheme::hht, "static", 4, 2, 1e4, 1e4},
        // (Unequal masses: the eigen run refuses modes of equal frequency.)
        {"static", Scheme::newmark, "eigen", 2, 4, 1e4, 3e4},
        {"transient", Scheme::newmark, "eigen", 4, 2, 1e4, 3e4},
    };
    constexpr int steps = 12;
    int index = 0;
    for (const TieCase& c : cases) {
        const std::string name = "tie_apart_" + std::to_string(index++);
        std::string script = columns(c.m2, c.m4) + firstStageRun(c.first) + "new loading stage \"s2\";\n" +
                             tie(c.master, c.slave);
        std::string last = "s2";
        if (c.between == "static") {
            script += staticRun + "new loading stage \"s3\";\n";
            last = "s3";
        } else if (c.between == "eigen") {
            script += "simulate using eigen algorithm number_of_modes = 2;\nnew loading stage \"s3\";\n";
            last = "s3";
        }
        script += transientRun(c.scheme, steps) + "bye;\n";
        const VeskRun run = runVesk(name, script);
        ASSERT_EQ(run.status, 0) << name << "\n" << run.output;

        // The own answer. After a static stage the nodes are at rest; a
        // static stage between finds the pair in balance where it stands
        // and holds it at rest there.
        const State s1 = firstStage(c.first, c.m2);
        // The s1 load held at its factor at the end of s1 (the time of 41
        // steps for TR-BDF2's).
        const double F = (c.first == "trbdf2" ? 0.41 : 0.4) * P, M = c.m2 + c.m4;
        State start;
        double offset = -s1.u;  // u4 - u2
        if (c.between == "static") {
            start.u = (F - k * offset) / (2.0 * k);
            offset = -s1.u;
        } else {
            start = {s1.u, c.m2 * s1.v / M, c.m2 * s1.a / M};
        }
        const StageResults r(run.resultFile("tie", last));
        ASSERT_TRUE(r.ok()) << name;
        // The state the stage starts from is the pair's in balance with its
        // equation of motion: its acceleration is (F - k d - K q) / M.
        EXPECT_NEAR(start.a, (F - k * offset - 2.0 * k * start.u) / M, 1e-9 * F / M) << name;
        EXPECT_NEAR(r.acceleration(2, 0, 0), start.a, 1e-6 * F / M + 1e-9) << name;
        EXPECT_NEAR(r.acceleration(4, 0, 0), start.a, 1e-6 * F / M + 1e-9) << name;
        expectSteps(r, ownSteps(c.scheme, start, M, 2.0 * k, F - k * offset, steps), start, offset, name);
        if (c.between == "static") {
            // The static stage that made the tie held the pair where it stood.
            const StageResults made(run.resultFile("tie", "s2"));
            ASSERT_TRUE(made.ok()) << name;
            EXPECT_NEAR(made.displacement(2, 0), start.u, 1e-6 * std::fabs(start.u)) << name;
            EXPECT_NEAR(made.displacement(4, 0), start.u + offset, 1e-6 * std::fabs(start.u)) << name;
            EXPECT_NEAR(made.reactionSum(0, -1, {1}) + made.reactionSum(0, -1, {3}), -F, 1e-6 * F) << name;
        }
    }
}

}  // namespace

namespace {

// Through a restart file: saved with the tie made and not yet run (the
// nodes apart, node 2 moving), or saved after 6 tied steps; the model read
// back goes on with Newmark's rule: the own answer's steps, as in one run.
TEST(TieMadeApart, ThroughARestartFile)
{
    const double m2 = 1e4, m4 = 3e4, M = m2 + m4, F = 0.4 * P;
    const State s1 = firstStage("transient", m2);
    const State start{s1.u, m2 * s1.v / M, m2 * s1.a / M};
    const double offset = -s1.u;
    const std::vector<State> own = ownSteps(Scheme::newmark, start, M, 2.0 * k, F - k * offset, 12);
    for (int before : {0, 6}) {
        const std::string name = "tie_apart_saved_" + std::to_string(before);
        std::string script = columns(m2, m4) + firstStageRun("transient") + "new loading stage \"s2\";\n" + tie(2, 4);
        if (before > 0) script += transientRun(Scheme::newmark, before);
        const VeskRun saved = runVesk(name, script + "save model;\nbye;\n");
        ASSERT_EQ(saved.status, 0) << saved.output;
        const auto [file, bytes] = restartFileOf(saved);
        ASSERT_FALSE(bytes.empty()) << saved.output;
        const VeskRun read = runVesk(name + "_read",
                                     "restart model using file \"" + file + "\";\nnew loading stage \"s3\";\n" +
                                         transientRun(Scheme::newmark, 12 - before) + "bye;\n",
                                     {{file, bytes}});
        ASSERT_EQ(read.status, 0) << read.output;
        const StageResults r(read.resultFile("tie", "s3"));
        ASSERT_TRUE(r.ok()) << name;
        const std::vector<State> rest(own.begin() + before, own.end());
        expectSteps(r, rest, before == 0 ? start : own[static_cast<std::size_t>(before) - 1], offset, name);
    }
}

// Nodes that move alike, tied or untied between two runs, go on as they
// did: two equal columns (10 t at each top) under equal loads, 100 kN x t at
// each top, their tops tied at the next stage's start (or tied from the
// start and untied there), continue each as a column alone, the loads held,
// under every scheme, straight and through a restart file saved at the
// first stage's end. The own answer is one run of the scheme on a column
// alone (Hilber-Hughes-Taylor's loads at t + alpha dt, as the scheme weighs
// them). That scheme's run ends out of balance with the plain equation of
// motion by a part of its own (alpha times the change of the stiffness
// forces over the last step), which the next run goes on from: a tie made
// joins both nodes' parts in the pair's equation, and a tie removed gives
// each node its own, neither the pair's whole nor none.
TEST(TieMadeApart, NodesMovingAlikeGoOnAlikeWhenTiedOrUntied)
{
    constexpr double m = 1e4;
    constexpr int later = 12;
    for (Scheme scheme : {Scheme::newmark, Scheme::hht, Scheme::trbdf2})
        for (bool untie : {false, true})
            for (bool saved : {false, true}) {
                const std::string name = std::string("tie_alike_") + (scheme == Scheme::newmark ? "newmark"
                                                                       : scheme == Scheme::hht  ? "hht"
                                                                                                : "trbdf2") +
                                         (untie ? "_untied" : "_tied") + (saved ? "_saved" : "");
                // TR-BDF2's first run ends on a trapezoidal step.
                const int first = scheme == Scheme::trbdf2 ? 41 : 40;
                std::string script = columns(m, m) + "add load No 2 to node No 4 type linear Fx = 100000*N;\n" +
                                     (untie ? tie(2, 4) : "") + transientRun(scheme, first);
                const std::string next = "new loading stage \"s2\";\n" +
                                         (untie ? std::string("remove constraint equal_dof node No 4;\n") : tie(2, 4)) +
                                         transientRun(scheme, later) + "bye;\n";
                VeskRun run;
                if (saved) {
                    const VeskRun save = runVesk(name, script + "save model;\nbye;\n");
                    ASSERT_EQ(save.status, 0) << name << "\n" << save.output;
                    const auto [file, bytes] = restartFileOf(save);
                    ASSERT_FALSE(bytes.empty()) << name << "\n" << save.output;
                    char at[32];
                    std::snprintf(at, sizeof at, "%g", first * dt);
                    std::string more = next;
                    more.replace(more.find(" steps using transient algorithm time_step = 0.01*s"), 51,
                                 std::string(" steps using transient algorithm time_step = 0.01*s restart_time = ") + at +
                                     "*s");
                    run = runVesk(name + "_read", "restart model using file \"" + file + "\";\n" + more,
                                  {{file, bytes}});
                } else {
                    run = runVesk(name, script + next);
                }
                ASSERT_EQ(run.status, 0) << name << "\n" << run.output;

                // One column alone, one run of the scheme.
                std::vector<State> own;
                State s, before;
                for (int i = 0; i < first + later; ++i) {
                    const double t = std::min(i + 1, first) * dt;
                    State n;
                    if (scheme == Scheme::hht)
                        n = newmarkStep(s, m, k, P * (i < first ? t - 0.1 * dt : t), 0.6, 0.3025, -0.1);
                    else if (scheme == Scheme::trbdf2 && i % 2 == 1)
                        n = bdfStep(before, s, m, k, P * t);
                    else
                        n = newmarkStep(s, m, k, P * t, 0.5, 0.25);
                    before = s;
                    s = n;
                    own.push_back(s);
                }
                const StageResults r(run.resultFile("tie", "s2"));
                ASSERT_TRUE(r.ok()) << name;
                ASSERT_EQ(r.steps(), later + 1) << name;
                const double scale = own.back().u;
                for (int i = 0; i <= later; ++i)
                    for (int node : {2, 4})
                        EXPECT_NEAR(r.displacement(node, 0, i), own[static_cast<std::size_t>(first - 1 + i)].u,
                                    1e-6 * scale)
                            << name << " node " << node << " step " << i;
            }
}

// Pore pressures tied while they differ keep their difference: two
// one-brick u-p columns side by side, undrained, the first loaded on its
// top in a transient stage (its pressure rises some 10 kPa), the second
// not; the next stage ties the pressures of their top nodes and runs on. At
// every step each tied pair differs by what it differed at the tie, while
// the pressures change.
TEST(TieMadeApart, PorePressuresTiedApartKeepTheirDifference)
{
    std::string s = "model name \"up\";\nnew loading stage \"s1\";\n"
                    "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
                    "elastic_modulus = 10*MPa poisson_ratio = 0.3;\n";
    for (int off : {0, 10}) {
        for (int kz = 0; kz < 2; ++kz)
            for (int j = 0; j < 4; ++j)
                s += "add node No " + std::to_string(off + 4 * kz + j + 1) + " at (" +
                     std::to_string(j % 2 + off / 5) + "*m, " + std::to_string(j / 2) + "*m, " + std::to_string(kz) +
                     "*m) with 4 dofs;\n";
        const auto n = [&](int i) { return std::to_string(off + i); };
        s += "add element No " + std::to_string(off / 10 + 1) + " type 8NodeBrick_up with nodes (" + n(8) + ", " +
             n(7) + ", " + n(5) + ", " + n(6) + ", " + n(4) + ", " + n(3) + ", " + n(1) + ", " + n(2) +
             ") use material No 1 porosity = 0.4 alpha = 1 rho_s = 2600*kg/m^3 rho_f = 1000*kg/m^3 "
             "k_x = 1e-10*m^3*s/kg k_y = 1e-10*m^3*s/kg k_z = 1e-10*m^3*s/kg K_s = 1e20*Pa K_f = 2.2e9*Pa;\n";
        for (int i = 1; i <= 8; ++i) s += "fix node No " + n(i) + (i <= 4 ? " dofs ux uy uz;\n" : " dofs ux uy;\n");
    }
    for (int top = 5; top <= 8; ++top)
        s += "add load No " + std::to_string(top) + " to node No " + std::to_string(top) +
             " type linear Fz = -25*kN;\n";
    const std::string run = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 "
                            "maximum_iterations = 10;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                            "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;\n"
                            "simulate 10 steps using transient algorithm time_step = 0.01*s;\n";
    s += run + "new loading stage \"s2\";\n";
    for (int top = 5; top <= 8; ++top)
        s += "add constraint equal_dof with master node No " + std::to_string(top) + " and slave node No " +
             std::to_string(top + 10) + " dof to constrain p;\n";
    const VeskRun result = runVesk("tie_apart_pressures", s + run + "bye;\n");
    ASSERT_EQ(result.status, 0) << result.output;
    const StageResults r(result.resultFile("up", "s2"));
    ASSERT_TRUE(r.ok());
    for (int top = 5; top <= 8; ++top) {
        const double apart = r.displacement(top, 3, 0) - r.displacement(top + 10, 3, 0);
        EXPECT_GT(apart, 5e3) << top;
        double changed = 0.0;
        for (int i = 1; i < r.steps(); ++i) {
            // (The file holds single precision: 1e-3 Pa at 10 kPa.)
            EXPECT_NEAR(r.displacement(top, 3, i) - r.displacement(top + 10, 3, i), apart, 1e-5 * apart)
                << "node " << top << " step " << i;
            changed = std::max(changed, std::fabs(r.displacement(top, 3, i) - r.displacement(top, 3, 0)));
        }
        EXPECT_GT(changed, 1.0) << top;
    }
}

// A DOF tied to a DOF that a support holds stops where it stands; one tied
// to a DOF an imposed motion moves follows it at its offset. Node 4 is
// pushed to d = 40 kN / k in s1 (static, node 2 unloaded); s2 (transient)
// imposes u(t) = U (1 - cos w t) / 2 on node 2 and ties node 4 to it:
// u4 = d + u(t). Or node 2 is moved in s1 (transient, Newmark) and s2 ties
// it to node 5, a fixed node beside it: node 2 stays at its s1 end, at rest.
TEST(TieMadeApart, FollowsAMotionAtItsOffsetAndStopsAtASupport)
{
    constexpr double U0 = 0.02, w = 2.0 * 3.141592653589793;
    std::string u, v, a;
    for (int i = 0; i <= 40; ++i) {
        const double t = i * dt;
        u += std::to_string(U0 * (1.0 - std::cos(w * t)) / 2.0) + "\n";
        v += std::to_string(U0 * w * std::sin(w * t) / 2.0) + "\n";
        a += std::to_string(U0 * w * w * std::cos(w * t) / 2.0) + "\n";
    }
    {
        std::string script = columns(1e4, 1e4);
        script.replace(script.find("to node No 2 type linear"), 24, "to node No 4 type linear");
        script += staticRun + "new loading stage \"s2\";\n" + tie(2, 4) +
                  "add imposed motion No 2 to node No 2 dof ux time_step = 0.01*s displacement_scale_unit = 1*m "
                  "displacement_file = \"u.txt\" velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" "
                  "acceleration_scale_unit = 1*m/s^2 acceleration_file = \"a.txt\";\n" +
                  transientRun(Scheme::newmark, 20) + "bye;\n";
        const VeskRun run = runVesk("tie_apart_follows", script, {{"u.txt", u}, {"v.txt", v}, {"a.txt", a}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("tie", "s2"));
        ASSERT_TRUE(r.ok());
        const double d = 0.4 * P / k;
        for (int i = 0; i < r.steps(); ++i) {
            const double moved = U0 * (1.0 - std::cos(w * i * dt)) / 2.0;
            // The record's values are written with six decimals.
            EXPECT_NEAR(r.displacement(2, 0, i), moved, 1e-6) << "step " << i;
            EXPECT_NEAR(r.displacement(4, 0, i), d + moved, 1e-6) << "step " << i;
        }
    }
    {
        std::string script = columns(1e4, 1e4) + firstStageRun("transient") + "new loading stage \"s2\";\n" +
                             "add node No 5 at (0*m, 0*m, 4*m) with 6 dofs;\nfix node No 5 dofs all;\n" + tie(5, 2) +
                             transientRun(Scheme::newmark, 10) + "bye;\n";
        const VeskRun run = runVesk("tie_apart_stops", script);
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("tie", "s2"));
        ASSERT_TRUE(r.ok());
        const State s1 = firstStage("transient", 1e4);
        for (int i = 0; i < r.steps(); ++i) {
            EXPECT_NEAR(r.displacement(2, 0, i), s1.u, 1e-6 * s1.u) << "step " << i;
            EXPECT_NEAR(r.acceleration(2, 0, i), 0.0, 1e-9) << "step " << i;
            // The column holds its force, k u2, through the held node.
            if (i > 0) { EXPECT_NEAR(r.reactionSum(0, i, {1}), -k * s1.u, 1e-6 * k * s1.u) << "step " << i; }
        }
    }
}

}  // namespace

namespace {

// The guide's staged construction: a 4 x 4 x 2 m block of 1 m bricks (E =
// 50 MPa, nu = 0.3, 2000 kg/m^3), fixed at its base, settles under its own
// weight (static stage "gravity"); stage "build" adds a beam column on its
// own 6-DOF nodes with 10 t at its top, tied in ux uy uz to the brick nodes
// at (2, 2, 2) and (2, 2, 1), and runs a static step; stage "rest" runs 20
// transient steps with nothing new. The model is in balance where it stands,
// so nothing moves: every node stays where "build" left it (the tied soil
// nodes settled, the beam's nodes where they were built), at rest.
TEST(TieMadeApart, AColumnTiedToSettledSoilStaysWhereItWasBuilt)
{
    std::string s = "model name \"st\";\nnew loading stage \"gravity\";\n";
    auto tag = [](int i, int j, int kz) { return 1 + i + 5 * j + 25 * kz; };
    for (int kz = 0; kz < 3; ++kz)
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
                s += "add node No " + std::to_string(tag(i, j, kz)) + " at (" + std::to_string(i) + "*m, " +
                     std::to_string(j) + "*m, " + std::to_string(kz) + "*m) with 3 dofs;\n";
    s += "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 50e6*Pa "
         "poisson_ratio = 0.3;\n";
    int e = 0;
    for (int kz = 0; kz < 2; ++kz)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const int c[8] = {tag(i + 1, j + 1, kz + 1), tag(i, j + 1, kz + 1), tag(i, j, kz + 1), tag(i + 1, j, kz + 1),
                                  tag(i + 1, j + 1, kz),     tag(i, j + 1, kz),     tag(i, j, kz),     tag(i + 1, j, kz)};
                s += "add element No " + std::to_string(++e) + " type 8NodeBrick with nodes (";
                for (int n = 0; n < 8; ++n) s += std::to_string(c[n]) + (n < 7 ? ", " : "");
                s += ") use material No 1;\n";
            }
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) s += "fix node No " + std::to_string(tag(i, j, 0)) + " dofs ux uy uz;\n";
    const std::string step = "define load factor increment 1;\ndefine algorithm With_no_convergence_check;\n"
                             "define solver UMFPack;\nsimulate 1 steps using static algorithm;\n";
    s += "add acceleration field No 1 ax = 0*g ay = 0*g az = -1*g;\n"
         "add load No 1 to all elements type self_weight use acceleration field No 1;\n" +
         step + "new loading stage \"build\";\n";
    std::vector<int> beam;
    for (int z = 1; z <= 6; ++z) {
        beam.push_back(100 + z);
        s += "add node No " + std::to_string(100 + z) + " at (2*m, 2*m, " + std::to_string(z) + "*m) with 6 dofs;\n";
    }
    for (int b = 1; b < 6; ++b)
        s += "add element No " + std::to_string(++e) + " type beam_elastic with nodes (" + std::to_string(100 + b) +
             ", " + std::to_string(101 + b) +
             ") cross_section = 0.16*m^2 elastic_modulus = 30e9*Pa shear_modulus = 12.5e9*Pa torsion_Jx = 3.6e-3*m^4 "
             "bending_Iy = 2.13e-3*m^4 bending_Iz = 2.13e-3*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (1, 0, 0) "
             "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    s += "add mass to node No 106 mx = 10000*kg my = 10000*kg mz = 10000*kg Imx = 0*kg*m^2 Imy = 0*kg*m^2 "
         "Imz = 0*kg*m^2;\n"
         "add constraint equal_dof with master node No " + std::to_string(tag(2, 2, 2)) +
         " and slave node No 102 dof to constrain ux uy uz;\n"
         "add constraint equal_dof with master node No " + std::to_string(tag(2, 2, 1)) +
         " and slave node No 101 dof to constrain ux uy uz;\nfix node No 101 dofs rz;\n" +
         step +
         "new loading stage \"rest\";\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-3 maximum_iterations = 10;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate 20 steps using transient algorithm time_step = 0.01*s;\nbye;\n";
    const VeskRun run = runVesk("tie_apart_settled_soil", s);
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults built(run.resultFile("st", "build")), rest(run.resultFile("st", "rest"));
    ASSERT_TRUE(built.ok() && rest.ok());
    ASSERT_EQ(rest.steps(), 21);
    const int soilTop = tag(2, 2, 2), soilMid = tag(2, 2, 1), corner = tag(0, 0, 2);
    // The soil settled (by some 0.7 mm at the surface); the beam was built
    // where it stands, at its place.
    EXPECT_LT(built.displacement(soilTop, 2), -5e-4);
    EXPECT_NEAR(built.displacement(102, 2), 0.0, 1e-12);
    std::vector<int> watched = {soilTop, soilMid, corner};
    watched.insert(watched.end(), beam.begin(), beam.end());
    const double settled = std::fabs(built.displacement(corner, 2));
    for (int node : watched)
        for (int dof = 0; dof < 3; ++dof)
            for (int i = 0; i < rest.steps(); ++i) {
                EXPECT_NEAR(rest.displacement(node, dof, i), built.displacement(node, dof), 1e-6 * settled)
                    << "node " << node << " dof " << dof << " step " << i;
                EXPECT_NEAR(rest.acceleration(node, dof, i), 0.0, 1e-6) << "node " << node << " dof " << dof
                                                                         << " step " << i;
            }
}

}  // namespace
