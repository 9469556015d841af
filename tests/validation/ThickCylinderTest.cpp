// A thick-walled cylinder of von Mises material (inner radius a, outer b)
// under internal pressure in plane strain: a quarter of its cross-section,
// one layer of twenty-seven-node bricks thick, with the axial displacement
// held everywhere and symmetry on the planes x = 0 and y = 0. The pressure
// grows under displacement control of the inner wall. Closed forms:
// - elastic (Lame): s_r = A - B / r^2, s_t = A + B / r^2, s_z = 2 nu A,
//   A = p a^2 / (b^2 - a^2), B = p a^2 b^2 / (b^2 - a^2);
// - the inner wall yields first, where sqrt(3 J2) = sigma_y:
//   p_e = sigma_y (b^2 - a^2) / sqrt(3 b^4 + (1 - 2 nu)^2 a^4);
// - the whole wall is plastic at the collapse pressure
//   p_c = (2 / sqrt(3)) sigma_y ln(b / a) (the plane-strain limit load, which
//   does not depend on the elastic constants).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double a = 1.0, b = 2.0, thickness = 0.1;
const double E = 210e9, nu = 0.3, sy = 240e6;

// The consistent nodal forces of a unit pressure on the inner wall, per node
// (j, k) of the block's face i = 0: along the wall, each three-node side of a
// brick is a parabola through its nodes, and the force on its node m is the
// integral of N_m times the pressure's outward normal (dy/dxi, -dx/dxi);
// across the layer the shares are t/6, 4t/6 and t/6.
std::vector<std::array<double, 4>> innerWallForces(const BrickBlock& block, const BrickBlock::Map& map)
{
    std::vector<std::array<double, 4>> forces;  // node, Fx, Fy, unused
    const int n = 2 * block.ny;
    std::vector<double> fx(n + 1, 0.0), fy(n + 1, 0.0);
    const double xi[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, w[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    for (int c = 0; c < block.ny; ++c) {
        std::array<double, 3> p[3];
        for (int m = 0; m < 3; ++m) p[m] = map({block.x(0), block.y(2 * c + m), 0.0});
        for (int g = 0; g < 3; ++g) {
            const double s = xi[g];
            const double N[3] = {s * (s - 1) / 2, 1 - s * s, s * (s + 1) / 2};
            const double dN[3] = {s - 0.5, -2 * s, s + 0.5};
            double dx = 0.0, dy = 0.0;
            for (int m = 0; m < 3; ++m) {
                dx += dN[m] * p[m][0];
                dy += dN[m] * p[m][1];
            }
            for (int m = 0; m < 3; ++m) {
                fx[2 * c + m] += w[g] * N[m] * dy;
                fy[2 * c + m] -= w[g] * N[m] * dx;
            }
        }
    }
    const double across[3] = {thickness / 6, 4 * thickness / 6, thickness / 6};
    for (int k = 0; k <= 2; ++k)
        for (int j = 0; j <= n; ++j)
            forces.push_back({double(block.node(0, j, k)), fx[j] * across[k], fy[j] * across[k], 0.0});
    return forces;
}

}  // namespace

TEST(ThickCylinder, ElasticLimitAndCollapsePressureMeetTheClosedForms)
{
    // Rings of bricks thinner towards the wall, where the stress changes
    // fastest: the radius a (b / a)^(x / (b - a)) for the block's x.
    const int radial = 12, around = 6;
    const BrickBlock block(radial, around, 1, b - a, M_PI / 2, thickness, 27);
    const BrickBlock::Map polar = [](const std::array<double, 3>& at) {
        const double r = a * std::pow(b / a, at[0] / (b - a));
        return std::array<double, 3>{r * std::cos(at[1]), r * std::sin(at[1]), at[2]};
    };
    const double pe = sy * (b * b - a * a) / std::sqrt(3 * b * b * b * b + (1 - 2 * nu) * (1 - 2 * nu) * a * a * a * a);
    const double pc = 2.0 / std::sqrt(3.0) * sy * std::log(b / a);
    // The inner wall's radial displacement at the elastic limit (Lame).
    const double A = pe * a * a / (b * b - a * a), B = A * b * b;
    const double ue = ((1 + nu) / E) * ((1 - 2 * nu) * A * a + B / a);
    const int steps = 24;

    std::ostringstream s;
    s << "model name \"cylinder\";\n"
         "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = "
         "1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n"
         "add material No 1 type VonMises mass_density = 7800*kg/m^3 elastic_modulus = "
      << exact(E) << "*Pa poisson_ratio = " << exact(nu) << " von_mises_radius = " << exact(sy)
      << "*Pa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa;\n";
    block.writeNodes(s, 3, polar);
    block.writeBricks(s, 1);
    for (int k = 0; k <= 2; ++k)
        for (int j = 0; j <= 2 * around; ++j)
            for (int i = 0; i <= 2 * radial; ++i)
                s << "fix node # " << block.node(i, j, k) << " dofs uz" << (j == 0 ? " uy" : "")
                  << (j == 2 * around ? " ux" : "") << ";\n";
    s << "new loading stage \"pressure\";\n";
    int load = 1;
    for (const auto& f : innerWallForces(block, polar)) {
        const int node = static_cast<int>(f[0]);
        if (std::fabs(f[1]) > 1e-15)
            s << "add load # " << load++ << " to node # " << node << " type linear Fx = " << exact(f[1]) << "*N;\n";
        if (std::fabs(f[2]) > 1e-15)
            s << "add load # " << load++ << " to node # " << node << " type linear Fy = " << exact(f[2]) << "*N;\n";
    }
    s << "define static integrator displacement_control using node No " << block.node(0, 0, 0)
      << " dof ux increment " << exact(ue / 3) << "*m;\n"
         "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-11 maximum_iterations = 30;\n"
         "define algorithm Newton;\n"
         "define solver UMFPack;\n"
         "simulate "
      << steps << " steps using static algorithm;\nbye;\n";

    const VeskRun run = runVesk("thick_cylinder", s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("cylinder", "pressure"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), steps + 1);

    // Step 1 is elastic: every Gauss point's stresses are Lame's at its radius,
    // for the pressure that the load factor (the output time) gives.
    const double p1 = r.times()[1];
    double vonMisesMax = 0.0, worst = 0.0;
    for (int e = 1; e <= block.brickCount(); ++e)
        for (int g = 0; g < 27; ++g) {
            const double x = r.gaussCoordinate(e, g, 0), y = r.gaussCoordinate(e, g, 1), rr = std::hypot(x, y);
            const double c = x / rr, sn = y / rr;
            const double sxx = r.stress(e, g, 0, 1), syy = r.stress(e, g, 1, 1), szz = r.stress(e, g, 2, 1),
                         sxy = r.stress(e, g, 3, 1);
            const double sr = c * c * sxx + sn * sn * syy + 2 * c * sn * sxy;
            const double st = sn * sn * sxx + c * c * syy - 2 * c * sn * sxy;
            const double A1 = p1 * a * a / (b * b - a * a), B1 = A1 * b * b;
            // Within 0.2% of the pressure (4e-5 found): the stress in a brick is
            // the derivative of its quadratic displacement, while Lame's falls
            // as 1 / r^2, most steeply at the wall.
            EXPECT_NEAR(sr, A1 - B1 / (rr * rr), 0.002 * p1) << "radial stress, element " << e << " point " << g;
            EXPECT_NEAR(st, A1 + B1 / (rr * rr), 0.002 * p1) << "hoop stress, element " << e << " point " << g;
            EXPECT_NEAR(szz, 2 * nu * A1, 0.002 * p1) << "axial stress, element " << e << " point " << g;
            worst = std::max({worst, std::fabs(sr - A1 + B1 / (rr * rr)), std::fabs(st - A1 - B1 / (rr * rr)),
                              std::fabs(szz - 2 * nu * A1)});
            const double mises = std::sqrt(0.5 * ((sr - st) * (sr - st) + (st - szz) * (st - szz) +
                                                  (szz - sr) * (szz - sr)));
            vonMisesMax = std::max(vonMisesMax, mises);
        }
    // The elastic limit: where the most stressed Gauss point (next to the
    // inner wall) reaches the yield stress, from the elastic step's stresses
    // scaled; Gauss points lie inside the bricks, so this is a little above
    // the wall's p_e.
    const double elasticLimit = p1 * sy / vonMisesMax;
    // The collapse pressure: the load factor has levelled off.
    const double last = r.times()[steps], before = r.times()[steps - 5];
    std::printf("thick cylinder: elastic stresses within %.2g of the pressure of Lame's\n", worst / p1);
    std::printf("thick cylinder: elastic limit %.5g (closed form %.5g, ratio %.4f), collapse %.5g (closed form %.5g, "
                "ratio %.4f), change over the last 5 steps %.2g\n",
                elasticLimit, pe, elasticLimit / pe, last, pc, last / pc, (last - before) / last);
    EXPECT_NEAR(elasticLimit, pe, 0.02 * pe);
    EXPECT_NEAR(last, pc, 0.02 * pc);
    EXPECT_LT(std::fabs(last - before), 0.005 * last);
    // Nothing yields below the elastic limit.
    for (int step = 1; step <= steps && r.times()[step] < 0.999 * elasticLimit; ++step)
        for (int e = 1; e <= block.brickCount(); ++e)
            for (int g = 0; g < 27; ++g) EXPECT_EQ(r.plasticStrain(e, g, 0, step), 0.0) << step;
}
