// A ground that moves moves the pore fluid with the skeleton: under a uniform
// excitation along ux the fluid's displacement Ux of the u-p-U bricks takes
// the ground's inertia load as the solid's does, on its own mass.
//
// One brick (2 m cube, V = 8 m^3) moves rigidly in x on a spring k to a
// fixed node: every node's ux and the fluid's Ux are tied to ux of node 1
// (so no drag acts), the other DOFs are held. Under a constant ground
// acceleration a_g from t = 0 the relative displacement is that of one
// degree of freedom of mass m = ((1 - n) rho_s + n rho_f) V, both phases
// together, driven by -m a_g:
//     u(t) = -(a_g / w^2) (1 - cos w t),  w^2 = k / m.
// The run starts from its equation of motion: the brick at rest with the
// relative acceleration -a_g. A ground that moved the skeleton alone would give (1 - n) rho_s V / m of it,
// 0.8 here.
//
// A column of u-p-U bricks of very low permeability (the drag ties the fluid
// to the skeleton) shaken at its base sways as the same column of u-p bricks,
// whose mixture the ground moves whole.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double n = 0.4, rho_s = 2650.0, rho_f = 1000.0;
constexpr double mixture = (1 - n) * rho_s + n * rho_f;  // kg/m^3

std::string porous(double k)
{
    std::ostringstream s;
    s << " porosity = " << exact(n) << " alpha = 1 rho_s = " << exact(rho_s) << "*kg/m^3 rho_f = " << exact(rho_f)
      << "*kg/m^3 k_x = " << exact(k) << "*m^3*s/kg k_y = " << exact(k) << "*m^3*s/kg k_z = " << exact(k)
      << "*m^3*s/kg K_s = 3.6e10*Pa K_f = 2.2e9*Pa";
    return s.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The node sets of the u-p-U bricks: the class, the nodes of the block that
// carry it, and (for the variable-node brick) how many of its 27 places are
// given.
struct NodeSet {
    const char* label;
    int blockNodes;
    bool variable;
};

// The brick statement of one cube of `set` on material 1 (the variable-node
// brick's places that the block lacks are left empty, 0).
std::string brickStatement(const NodeSet& set, const BrickBlock& cube, double k)
{
    std::ostringstream s;
    BrickBlock bricks = cube;
    bricks.variableNodes = set.variable;
    bricks.writeBricks(s, 1, "_upU", porous(k));
    return s.str();
}

}  // namespace

TEST(ShakenSaturatedBricks, OneBrickOscillatorMovesWithBothPhases)
{
    const double k = 3.0e5, ag = 1.0, V = 8.0;  // N/m, m/s^2, m^3
    const double m = mixture * V, w = std::sqrt(k / m), T = 2 * M_PI / w, dt = T / 400;
    const int steps = 800;
    const NodeSet sets[] = {{"8NodeBrick_upU", 8, false},
                            {"20NodeBrick_upU", 20, false},
                            {"27NodeBrick_upU", 27, false},
                            {"8_27_NodeBrick_upU, 27 nodes", 27, true},
                            {"8_27_NodeBrick_upU, 8 nodes", 8, true}};
    std::ostringstream record;
    for (int i = 0; i < steps + 2; ++i) record << exact(ag) << "\n";
    int run = 0;
    for (const NodeSet& set : sets) {
        SCOPED_TRACE(set.label);
        const BrickBlock cube(1, 1, 1, 2.0, 2.0, 2.0, set.blockNodes);
        std::ostringstream s;
        s << "model name \"shake\";\nnew loading stage \"base\";\n";
        writeElasticMaterial(s, 1, 1.0e8, 0.25, 2000.0);
        cube.writeNodes(s, 7);
        s << "add node # 999 at (-1*m, 0*m, 0*m) with 3 dofs;\n" << brickStatement(set, cube, 1.0e-4);
        s << "add element # 2 type Kelvin_Voigt with nodes (999, 1) axial_stiffness = " << exact(k)
          << "*N/m axial_viscous_damping = 0*N*s/m;\nfix node # 999 dofs ux uy uz;\n";
        for (int c = 0; c <= cube.step(); ++c)
            for (int b = 0; b <= cube.step(); ++b)
                for (int a = 0; a <= cube.step(); ++a) {
                    if (!cube.exists(a, b, c)) continue;
                    const int node = cube.node(a, b, c);
                    s << "fix node # " << node << " dofs uy uz p Uy Uz;\n"
                      << "add constraint equal_dof with node # 1 dof ux master and node # " << node
                      << " dof Ux slave;\n";
                    if (node != 1)
                        s << "add constraint equal_dof with master node # 1 and slave node # " << node
                          << " dof to constrain ux;\n";
                }
        s << "add uniform acceleration # 1 to all nodes dof ux time_step = " << exact(dt)
          << "*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = \"ag.txt\";\n"
             "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-8 maximum_iterations = 10;\n"
             "define algorithm Newton;\ndefine solver UMFPack;\n"
             "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
          << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";
        const VeskRun result =
            runVesk("shaken_upU_brick_" + std::to_string(run++), s.str(), {{"ag.txt", record.str()}});
        ASSERT_EQ(result.status, 0) << result.output;
        const StageResults r(result.resultFile("shake", "base"));
        ASSERT_TRUE(r.ok()) << result.output;
        ASSERT_EQ(r.steps(), steps + 1);
        const double peak = 2 * ag / (w * w);
        double worst = 0.0;
        for (int step = 1; step <= steps; ++step) {
            const double t = r.times()[step];
            const double exactU = -(ag / (w * w)) * (1 - std::cos(w * t));
            worst = std::max(worst, std::fabs(r.displacement(1, 0, step) - exactU));
            // The fluid moves with the skeleton: no drag, no pore pressure.
            EXPECT_NEAR(r.displacement(1, 4, step), r.displacement(1, 0, step), 1e-9 * peak);
        }
        // Newmark's period error at 400 steps a period, (w dt)^2 / 12,
        // shifts the phase by 3e-4 rad over two periods.
        EXPECT_LT(worst, 1e-3 * peak) << "u(T/2) = " << r.displacement(1, 0, steps / 4) << " m, closed form "
                                      << -peak << " m";
    }
}

namespace {

// A column of eight-node u-p-U (upU) or u-p bricks, 10 m high of 10 bricks
// of 1 m, of permeability k, tied level by level so that it sways as a
// shear beam in x: every node's ux (and the fluid's Ux) follows the level's
// first node; uy, uz (Uy, Uz) are held, and so are ux (Ux) at the base. The
// base is shaken by a sine pulse of 2 m/s^2 lasting 0.1 s.
struct ShakenColumn {
    static constexpr int layers = 10;
    static constexpr double H = 10.0, dt = 1.0e-3, Tp = 0.1, A = 2.0;
    static constexpr int steps = 400;

    static std::string pulse() {
        std::ostringstream s;
        for (int i = 0; i <= steps; ++i) {
            const double t = i * dt;
            s << exact(t <= Tp ? A * std::sin(2 * M_PI * t / Tp) : 0.0) << "\n";
        }
        return s.str();
    }

    static std::string script(bool upU, double k) {
        const BrickBlock column(1, 1, layers, 1.0, 1.0, H);
        std::ostringstream s;
        s << "model name \"column\";\nnew loading stage \"shaking\";\n";
        writeElasticMaterial(s, 1, 1.0e8, 0.3, 2000.0);
        column.writeNodes(s, upU ? 7 : 4);
        column.writeBricks(s, 1, upU ? "_upU" : "_up", porous(k));
        const char* fluid = upU ? " Uy Uz" : "";
        for (int level = 0; level <= layers; ++level)
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= 1; ++i) {
                    const int node = column.node(i, j, level), master = column.node(0, 0, level);
                    s << "fix node # " << node << " dofs uy uz" << fluid << (level == 0 ? (upU ? " ux Ux" : " ux") : "")
                      << ";\n";
                    if (level > 0 && node != master)
                        s << "add constraint equal_dof with master node # " << master << " and slave node # " << node
                          << " dof to constrain ux" << (upU ? " Ux" : "") << ";\n";
                }
        s << "add uniform acceleration # 1 to all nodes dof ux time_step = " << exact(dt)
          << "*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = \"pulse.txt\";\n"
             "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
             "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
          << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";
        return s.str();
    }
    static int top() { return BrickBlock(1, 1, layers, 1.0, 1.0, H).node(0, 0, layers); }
};

}  // namespace

// With k = 1e-10 m^3 s/kg the drag n^2 / k ties the fluid to the skeleton
// within a step: the u-p-U column responds as the u-p column, top and middle,
// and its fluid moves with its skeleton. A ground that moved the skeleton
// alone would leave the u-p-U column a fifth short.
TEST(ShakenSaturatedBricks, TightColumnSwaysAsTheColumnOfUpBricks)
{
    using C = ShakenColumn;
    const InputFile pulse{"pulse.txt", C::pulse()};
    const VeskRun upU = runVesk("shaken_column_upU", C::script(true, 1.0e-10), {pulse});
    const VeskRun up = runVesk("shaken_column_up", C::script(false, 1.0e-10), {pulse});
    ASSERT_EQ(upU.status, 0) << upU.output;
    ASSERT_EQ(up.status, 0) << up.output;
    const StageResults a(upU.resultFile("column", "shaking")), b(up.resultFile("column", "shaking"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.steps(), C::steps + 1);
    ASSERT_EQ(b.steps(), C::steps + 1);
    const int top = C::top(), middle = BrickBlock(1, 1, C::layers, 1.0, 1.0, C::H).node(0, 0, C::layers / 2);
    double scale = 0.0;
    for (int s = 0; s < b.steps(); ++s) scale = std::max(scale, std::fabs(b.displacement(top, 0, s)));
    ASSERT_GT(scale, 1e-4);
    for (int s = 0; s < a.steps(); s += 4) {
        EXPECT_NEAR(a.displacement(top, 0, s), b.displacement(top, 0, s), 0.005 * scale) << "t = " << a.times()[s];
        EXPECT_NEAR(a.displacement(middle, 0, s), b.displacement(middle, 0, s), 0.005 * scale)
            << "t = " << a.times()[s];
        EXPECT_NEAR(a.displacement(top, 4, s), a.displacement(top, 0, s), 1e-3 * scale) << "t = " << a.times()[s];
    }
}

// Before the ground moved the fluid, the only way to shake it was a second
// excitation along Ux; beside one along ux it would shake the fluid twice.
// Such a stage is refused before anything runs, naming both excitations;
// the Ux excitation alone (beside none along ux) runs.
TEST(ShakenSaturatedBricks, FluidShakenBesideTheSkeletonIsRefused)
{
    using C = ShakenColumn;
    const InputFile pulse{"pulse.txt", C::pulse()};
    const std::string column = C::script(true, 1.0e-10);
    const std::string second =
        "add uniform acceleration # 2 to all nodes dof Ux time_step = 0.001*s scale_factor = 1*m/s^2 "
        "initial_velocity = 0*m/s acceleration_file = \"pulse.txt\";\n";
    const std::string twice = replaced(column, "define algorithm", second + "define algorithm");
    const VeskRun run = runVesk("shaken_column_fluid_twice", twice, {pulse});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("uniform acceleration No 2 shakes DOF 5, the pore fluid's displacement Ux on the nodes "
                              "of the u-p-U bricks, and uniform acceleration No 1 along ux drives that fluid "
                              "displacement as well"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Remove uniform acceleration No 2"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Analysis Start"), std::string::npos) << run.output;

    const std::string alone = replaced(column, "dof ux time_step", "dof Ux time_step");
    const VeskRun fluidOnly = runVesk("shaken_column_fluid_only", alone, {pulse});
    EXPECT_EQ(fluidOnly.status, 0) << fluidOnly.output;
}

// Two excitations along the fluid's displacement Ux add up, as two along any
// DOF do: the warning names that DOF as the language does (DOF 5 is ry of a
// six-DOF node and Ux of a u-p-U node), not as a rotation alone.
TEST(ShakenSaturatedBricks, FluidShakenTwiceAlongUxIsWarnedOfByItsName)
{
    using C = ShakenColumn;
    const InputFile pulse{"pulse.txt", C::pulse()};
    const std::string alone = replaced(C::script(true, 1.0e-10), "dof ux time_step", "dof Ux time_step");
    const std::string second =
        "add uniform acceleration # 2 to all nodes dof Ux time_step = 0.001*s scale_factor = 1*m/s^2 "
        "initial_velocity = 0*m/s acceleration_file = \"pulse.txt\";\n";
    const std::string twice = replaced(alone, "define algorithm", second + "define algorithm");
    const VeskRun run = runVesk("shaken_column_fluid_twice_along_Ux", twice, {pulse});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("WARNING: uniform accelerations No 1 and 2 all shake the model along ry or Ux in this "
                              "stage: their ground accelerations add up"),
              std::string::npos)
        << run.output;
}
