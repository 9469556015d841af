// A saturated block on a plane: one eight-node u-p-U brick (solid, pore
// pressure and fluid DOFs at its nodes) standing on four coupled hard
// contacts over four fixed solid base nodes, under its own weight. The
// contacts carry the skeleton's weight W_s = (1 - n) rho_s g (1 m^3); the
// pore pressure is held at zero and the fluid held sideways, so the fluid's
// weight goes down its own DOFs: the top nodes' share into their supports,
// the bottom nodes' share (half of it, n rho_f g / 2) through the fluid
// penalties into the base. Pushed sideways at its bottom nodes, the block
// slides once the friction reaches mu W_s: the base's horizontal reaction
// stays there.
#include <gtest/gtest.h>

#include <string>

#include "BlockOnPlane.h"

namespace {

using namespace block_on_plane;

constexpr double mu = 0.3, porosity = 0.4, rho_s = 2650.0, rho_f = 1000.0;
constexpr double Ws = (1.0 - porosity) * rho_s * g;
constexpr double Wf = porosity * rho_f * g;

TEST(CoupledContactBlock, ReactionPlateauIsFrictionTimesTheSkeletonsWeight) {
    Block block;
    block.dofs = 7;
    block.element =
        "8NodeBrick_upU with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material # 1 porosity = 0.4 alpha = 1 "
        "rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-8*m^3*s/kg k_y = 1e-8*m^3*s/kg k_z = 1e-8*m^3*s/kg "
        "K_s = 36*GPa K_f = 2.2*GPa";
    for (int node = 1; node <= 8; ++node)
        block.fixes += "fix node # " + std::to_string(node) + (node <= 4 ? " dofs p Ux Uy Uz;\n" : " dofs p Ux Uy;\n");
    // Node 1 is the block's (u-p-U) node, node 2 the base's; the normal points
    // from the block towards the base.
    block.normal = "(0, 0, -1)";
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
        EXPECT_NEAR(-r.reactionSum(0, s), mu * Ws, 1e-6 * mu * Ws) << "step " << s;
        EXPECT_NEAR(r.reactionSum(2, s), Ws + Wf / 2, 1e-6 * Ws) << "step " << s;
    }
}

}  // namespace
