// A static step in which nothing moves (an imposed motion's path that holds
// for a step, a single point constraint kept at its value for a second step,
// a stage that adds nothing) leaves a path-dependent material where it was:
// the next steps give the model's answer, as the path without the held step.
// The equilibrium iteration of such a step moves the free DOFs by what the
// step before left unbalanced, some 1e-14 m, and a rounded steel taken that
// as a load reversal started a new branch, whose curve lies off the one it
// was on: 3 % of the push and 22 % of a free displacement off.
//
// The model: a chain of five steel trusses along x (nodes 1 .. 5 at 0 .. 4 m;
// bars 1-2, 2-3, 3-4, 4-5 of 10, 12, 14, 16 cm^2 and a bar 1-3 of 4 cm^2),
// node 1 held, node 5 pulled along x, every bar stretching at every step. The
// answer is the one on the virgin curves sigma(eps) = fy (b e + (1 - b) e /
// (1 + |e|^R0)^(1 / R0)), e = eps / (fy / E), found by the test's own Newton.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double E = 200e9, fy = 250e6, b = 0.02, R0 = 4.0;
constexpr std::array<double, 5> x = {0.0, 1.0, 2.0, 3.0, 4.0};
struct Bar {
    int i, j;
    double area;
};
constexpr std::array<Bar, 5> bars = {{{0, 1, 1.0e-3}, {1, 2, 1.2e-3}, {2, 3, 1.4e-3}, {3, 4, 1.6e-3}, {0, 2, 0.4e-3}}};

void virgin(double eps, double& stress, double& tangent)
{
    const double e = eps / (fy / E);
    const double d = std::pow(1.0 + std::pow(std::fabs(e), R0), 1.0 / R0);
    stress = fy * (b * e + (1.0 - b) * e / d);
    tangent = E * (b + (1.0 - b) / std::pow(d, R0 + 1.0));
}

// Node displacements (0-based nodes) and the force at node 5 in equilibrium,
// with node 5 at u5 (pushed) or under the force P (pulled).
struct Chain {
    std::array<double, 5> u{};
    double force = 0.0;
};

Chain solveChain(bool imposed, double value)
{
    Chain c;
    for (int n = 1; n < 5; ++n) c.u[n] = 1e-3 * n;
    if (imposed) c.u[4] = value;
    const int nFree = imposed ? 3 : 4;  // DOFs 1 .. nFree
    for (int iteration = 0; iteration < 100; ++iteration) {
        std::array<double, 5> f{};
        std::array<std::array<double, 5>, 5> K{};
        for (const Bar& bar : bars) {
            const double L = x[bar.j] - x[bar.i];
            double s = 0.0, t = 0.0;
            virgin((c.u[bar.j] - c.u[bar.i]) / L, s, t);
            f[bar.i] -= bar.area * s;
            f[bar.j] += bar.area * s;
            const double k = bar.area * t / L;
            K[bar.i][bar.i] += k;
            K[bar.j][bar.j] += k;
            K[bar.i][bar.j] -= k;
            K[bar.j][bar.i] -= k;
        }
        c.force = f[4];
        // r = P e5 - f on the free DOFs, solved by Gaussian elimination.
        std::array<std::array<double, 5>, 4> A{};
        double norm = 0.0;
        for (int r = 0; r < nFree; ++r) {
            for (int s = 0; s < nFree; ++s) A[r][s] = K[r + 1][s + 1];
            A[r][4] = (imposed || r != 3 ? 0.0 : value) - f[r + 1];
            norm += A[r][4] * A[r][4];
        }
        if (std::sqrt(norm) < 1e-8) break;
        for (int p = 0; p < nFree; ++p)
            for (int r = p + 1; r < nFree; ++r) {
                const double m = A[r][p] / A[p][p];
                for (int s = p; s < 5; ++s) A[r][s] -= m * A[p][s];
            }
        for (int r = nFree - 1; r >= 0; --r) {
            double v = A[r][4];
            for (int s = r + 1; s < nFree; ++s) v -= A[r][s] * A[s][4];
            A[r][4] = v / A[r][r];
            c.u[r + 1] += A[r][4];
        }
    }
    return c;
}

std::string model()
{
    std::string s = "model name \"held\";\nnew loading stage \"a\";\n"
                    "add material No 1 type uniaxial_steel02 yield_strength = 250*MPa elastic_modulus = 200*GPa "
                    "strain_hardening_ratio = 0.02 R0 = 4.0 cR1 = 0.925 cR2 = 0.15 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\n";
    for (int n = 0; n < 5; ++n)
        s += "add node No " + std::to_string(n + 1) + " at (" + std::to_string(x[n]) + "*m, 0*m, 0*m) with 3 dofs;\n";
    for (std::size_t e = 0; e < bars.size(); ++e)
        s += "add element No " + std::to_string(e + 1) + " type truss with nodes (" + std::to_string(bars[e].i + 1) +
             ", " + std::to_string(bars[e].j + 1) + ") use material No 1 cross_section = " +
             std::to_string(bars[e].area) + "*m^2 mass_density = 0*kg/m^3;\n";
    s += "fix node No 1 dofs ux uy uz;\n";
    for (int n = 2; n <= 5; ++n) s += "fix node No " + std::to_string(n) + " dofs uy uz;\n";
    return s + "output support reactions;\n";
}

std::string steps(int n)
{
    return "define load factor increment 1;\ndefine convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 "
           "maximum_iterations = 50;\ndefine algorithm Newton;\ndefine solver UMFPack;\nsimulate " +
           std::to_string(n) + " steps using static algorithm;\n";
}

}  // namespace

TEST(HeldStep, RoundedSteelKeepsItsBranchThroughAStepInWhichNothingMoves)
{
    const Chain pushed = solveChain(true, 6e-3);
    const Chain pulled = solveChain(false, 380e3);
    // Every bar stretches: the path is on the virgin curves.
    ASSERT_GT(pushed.u[1], 0.0);
    ASSERT_GT(pulled.u[1], 0.0);
    const std::string imposed = "add imposed motion No 1 to node No 5 dof ux time_step = 1*s displacement_scale_unit "
                                "= 1*mm displacement_file = \"q.txt\" velocity_scale_unit = 0*m/s velocity_file = "
                                "\"q.txt\" acceleration_scale_unit = 0*m/s^2 acceleration_file = \"q.txt\";\n";
    auto sp = [](const char* v) {
        return std::string("add single point constraint to node No 5 dof to constrain ux constraint value of ") + v +
               "*m;\n";
    };
    const std::string freed = "new loading stage \"b\";\nfree node No 5 dofs ux;\n" + sp("0.006") +
                              "output support reactions;\n" + steps(1);
    const std::string load = "add load No 1 to node No 5 type linear Fx = 190*kN;\n" + steps(1);
    const std::string more = "new loading stage \"c\";\noutput support reactions;\nadd load No 2 to node No 5 type "
                             "linear Fx = 190*kN;\n" + steps(1);
    struct Case {
        const char* name;
        std::string body, path, stage;
        bool pushedTo6mm;
    } const cases[] = {
        {"imposed motion 0, 3, 6 mm", imposed + steps(2), "0\n3\n6\n", "a", true},
        {"imposed motion 0, 3, 3, 6 mm", imposed + steps(3), "0\n3\n3\n6\n", "a", true},
        {"single point constraint at 3 mm for one step, then 6 mm", sp("0.003") + steps(1) + freed, "", "b", true},
        {"single point constraint at 3 mm for two steps, then 6 mm", sp("0.003") + steps(2) + freed, "", "b", true},
        {"190 kN, then 190 kN more", load + more, "", "c", false},
        {"190 kN, a stage that adds nothing, then 190 kN more",
         load + "new loading stage \"b\";\n" + steps(1) + more, "", "c", false},
    };
    for (const Case& c : cases) {
        std::vector<InputFile> files;
        if (!c.path.empty()) files.push_back({"q.txt", c.path});
        const VeskRun run = runVesk("held_step", model() + c.body + "bye;\n", files);
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        const StageResults r(run.resultFile("held", c.stage));
        ASSERT_TRUE(r.ok()) << c.name;
        const Chain& want = c.pushedTo6mm ? pushed : pulled;
        // The results are written in single precision.
        for (int n = 2; n <= 5; ++n)
            EXPECT_NEAR(r.displacement(n, 0), want.u[n - 1], 1e-5 * std::fabs(want.u[n - 1])) << c.name << ", node " << n;
        if (c.pushedTo6mm) {
            EXPECT_NEAR(r.reactionSum(0, -1, {5}), want.force, 1e-5 * want.force) << c.name;
        }
    }
}
