// A saturated block on a plane: one eight-node u-p-U brick (solid, pore
// pressure and fluid DOFs at its nodes) standing on four coupled hard
// contacts over four fixed solid base nodes, under its own weight. The
// contacts carry the skeleton's weight W_s = (1 - n) rho_s g (1 m^3); the
// pore pressure is held at zero and the fluid held sideways, so the fluid's
// weight goes down its own DOFs: the top nodes' share into their supports,
// the bottom nodes' share (half of it, n rho_f g / 2) through the fluid
// penalties into the base. Pushed sideways at its bottom nodes, the block
// slides once the friction reaches mu W_s: the base's horizontal reaction
// stays there. Pushed by a force in transient steps it slides on at the
// dashpots' speed, and a restart half way goes on as the run that goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BlockOnPlane.h"

namespace {

using namespace block_on_plane;

constexpr double mu = 0.3, porosity = 0.4, rho_s = 2650.0, rho_f = 1000.0;
constexpr double Ws = (1.0 - porosity) * rho_s * g;
constexpr double Wf = porosity * rho_f * g;

// The saturated block: drained, its fluid held sideways and at the top, so
// permeable (1 m^3 s/kg) that the skeleton moves through the fluid without
// drag.
// Node 1 of each contact is the block's (u-p-U) node, node 2 the base's; the
// normal points from the block towards the base.
Block saturatedBlock() {
    Block block;
    block.dofs = 7;
    block.element =
        "8NodeBrick_upU with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material # 1 porosity = 0.4 alpha = 1 "
        "rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1*m^3*s/kg k_y = 1*m^3*s/kg k_z = 1*m^3*s/kg "
        "K_s = 36*GPa K_f = 2.2*GPa";
    for (int node = 1; node <= 8; ++node)
        block.fixes += "fix node # " + std::to_string(node) + (node <= 4 ? " dofs p Ux Uy Uz;\n" : " dofs p Ux Uy;\n");
    block.normal = "(0, 0, -1)";
    return block;
}

TEST(CoupledContactBlock, ReactionPlateauIsFrictionTimesTheSkeletonsWeight) {
    const Block block = saturatedBlock();
    const std::string contact =
        "ForceBasedCoupledHardContact with nodes (#, @) axial_stiffness = 1e10*N/m axial_penalty_stiffness = "
        "1e10*N/m shear_stiffness = 1e7*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m "
        "friction_ratio = 0.3";
    constexpr int steps = 40;
    const VeskRun run =
        pushByDisplacement("coupled_block", contact, steps, 5e-5, 1, Pushed::Bottom, 1e-5, block);
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("block", "push"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), steps + 1);
    for (int s = 20; s <= steps; ++s) {
        EXPECT_NEAR(-r.reactionSum(0, s, baseNodes), mu * Ws, 1e-6 * mu * Ws) << "step " << s;
        EXPECT_NEAR(r.reactionSum(2, s, baseNodes), Ws + Wf / 2, 1e-6 * Ws) << "step " << s;
    }
}

// Transient steps of 1 ms under a constant push of 0.5 W_s on the bottom
// nodes.
std::string pushStage(const std::string& name, int steps) {
    std::ostringstream s;
    s << "new loading stage \"" << name << "\";\n";
    if (name == "push")
        for (int a = 1; a <= 4; ++a)
            s << "add load # " << 10 + a << " to node # " << 4 + a << " type path_series Fx = " << 0.5 * Ws / 4
              << "*N time_step = 1*s series_file = \"ones.txt\";\n";
    s << newtonAnalysis(1e-2)
      << "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate "
      << steps << " steps using transient algorithm time_step = 0.001*s;\n";
    return s.str();
}

// The saturated block on a force-based and on a stress-based coupled contact
// class (dashpots on, friction 0.25), brought to rest under gravity, then
// pushed sideways in transient steps by 0.5 W_s: it slides at about the speed
// at which the dashpots carry the push beyond the friction; saved half way
// and restarted in another run, it takes the same next steps as the run that
// goes on.
TEST(CoupledContactBlock, TransientSlideRestartsAndGivesTheSameNextSteps) {
    constexpr int steps = 10;
    std::string ones;
    for (int i = 0; i < 4 * steps; ++i) ones += "1\n";
    const std::vector<InputFile> files = {{"ones.txt", ones}};
    struct Case {
        const char* type;
        std::string constants;
        double dashpot;  // N s/m per contact
    } cases[] = {
        {"ForceBasedCoupledHardContact",
         " axial_stiffness = 1e10*N/m axial_penalty_stiffness = 1e10*N/m shear_stiffness = 1e9*N/m "
         "axial_viscous_damping = 2.5e5*N*s/m shear_viscous_damping = 2.5e5*N*s/m friction_ratio = 0.25",
         2.5e5},
        // Areas of 0.25 m2 from the block's bottom face, over 1 cm.
        {"StressBasedCoupledHardContact_ElPPlShear",
         " axial_stiffness = 1e9*Pa axial_penalty_stiffness = 1e9*Pa initial_shear_stiffness = 1e7*Pa "
         "axial_viscous_damping = 1e4*Pa*s shear_viscous_damping = 1e4*Pa*s residual_friction_coefficient = 0.25 "
         "shear_zone_thickness = 0.01*m",
         1e4 * 0.25 / 0.01},
    };
    for (const Case& c : cases) {
        const std::string contact = std::string(c.type) + " with nodes (#, @)" + c.constants;
        const std::string model = underGravity(contact, 1e-2, saturatedBlock()) + pushStage("push", steps) +
                                  "save model;\n";
        const std::string more = pushStage("more", steps) + "bye;\n";
        const VeskRun straight = runVesk(std::string("coupled_restart_straight_") + c.type, model + more, files);
        ASSERT_EQ(straight.status, 0) << c.type << "\n" << straight.output;
        std::string saved;
        for (const auto& entry : std::filesystem::directory_iterator(straight.folder))
            if (entry.path().string().ends_with("_RESTART.vesk")) saved = entry.path().string();
        ASSERT_FALSE(saved.empty()) << straight.output;
        const VeskRun restarted = runVesk(std::string("coupled_restart_again_") + c.type,
                                          "restart model using file \"" + saved + "\";\n" + more, files);
        ASSERT_EQ(restarted.status, 0) << c.type << "\n" << restarted.output;

        const StageResults a(straight.resultFile("block", "more")), b(restarted.resultFile("block", "more"));
        ASSERT_TRUE(a.ok()) << straight.output;
        ASSERT_TRUE(b.ok()) << restarted.output;
        ASSERT_EQ(a.steps(), steps + 1) << c.type;
        ASSERT_EQ(b.steps(), a.steps()) << c.type;
        // The skeleton's mass over the four dashpots is under 2 ms: after
        // the first ten steps the block moves at the terminal speed (the
        // contacts' elastic shear, 1e-6 m, is far below the way).
        const double way = a.displacement(5, 0, steps) - a.displacement(5, 0, 0);
        const double terminal = (0.5 - 0.25) * Ws / (4 * c.dashpot) * steps * 0.001;
        EXPECT_NEAR(way, terminal, 0.05 * terminal) << c.type;
        for (int node = 1; node <= 8; ++node)
            for (int d = 0; d < 3; ++d)
                for (int s = 0; s <= steps; ++s)
                    EXPECT_NEAR(b.displacement(node, d, s), a.displacement(node, d, s), 1e-6 * way)
                        << c.type << " node " << node << " dof " << d << " step " << s;
    }
}

}  // namespace
