// Natural frequencies of a cantilever block from the eigen analysis, against
// beam theory: the first bending mode across the thin side,
// (1.8751^2 / 2 pi) sqrt(E I / (rho A L^4)), and the first axial mode,
// sqrt(E / rho) / (4 L). Modes are picked by their shapes, not their order.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double L = 6.0, b = 1.0, h = 0.5;  // length along x, width along y, depth along z
const double E = 3.0e10, nu = 0.2, rho = 2500.0;
const int modes = 12;

struct Frequencies {
    double bending = 0.0;  // first mode that moves mostly along z
    double axial = 0.0;    // first mode that moves mostly along x
};

Frequencies cantileverModes(int nx, int ny, int nz)
{
    const BrickBlock block(nx, ny, nz, L, b, h);
    std::ostringstream s;
    writeElasticBlock(s, "block", block, E, nu, rho);
    writeClampedEnd(s, block);
    s << "new loading stage \"modes\";\n"
         "simulate using eigen algorithm number_of_modes = "
      << modes << ";\nbye;\n";

    const VeskRun run = runVesk("cantilever_modes_" + std::to_string(nx), s.str());
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("block", "modes"));
    EXPECT_TRUE(r.ok()) << run.output;
    Frequencies found;
    if (!r.ok()) return found;
    const auto frequency = r.file.floats("Eigen_Mode_Analysis/Eigen_Frequencies");
    const auto shapes = r.file.floats("Eigen_Mode_Analysis/Eigen_Modes");
    const auto index = r.file.ints("Model/Nodes/Index_to_Generalized_Displacements");
    const size_t columns = modes + 1;
    for (int m = 1; m <= modes; ++m) {
        // Share of the mode's squared amplitude along each axis.
        double along[3] = {0.0, 0.0, 0.0};
        for (int n = 1; n <= block.nodeCount(); ++n)
            for (int d = 0; d < 3; ++d) {
                const double v = shapes.at(static_cast<size_t>(index.at(n) + d) * columns + m);
                along[d] += v * v;
            }
        const double total = along[0] + along[1] + along[2];
        if (found.axial == 0.0 && along[0] > 0.9 * total) found.axial = frequency.at(m);
        if (found.bending == 0.0 && along[2] > 0.9 * total) found.bending = frequency.at(m);
    }
    return found;
}

}  // namespace

TEST(CantileverModes, FirstBendingAndAxialFrequenciesMatchBeamTheory)
{
    const double I = b * h * h * h / 12.0, A = b * h;
    const double pi = std::acos(-1.0);
    const double bending = 1.8751040687 * 1.8751040687 / (2.0 * pi) * std::sqrt(E * I / (rho * A * L * L * L * L));
    const double axial = std::sqrt(E / rho) / (4.0 * L);

    const Frequencies coarse = cantileverModes(12, 2, 2), fine = cantileverModes(24, 4, 4);
    std::printf("bending / beam theory: %.4f %.4f   axial / rod theory: %.4f %.4f\n", coarse.bending / bending,
                fine.bending / bending, coarse.axial / axial, fine.axial / axial);
    ASSERT_GT(coarse.bending, 0.0) << "no bending mode among the first " << modes;
    ASSERT_GT(fine.axial, 0.0) << "no axial mode among the first " << modes;

    // Bending: consistent masses and the bricks' parasitic shear both err on
    // the stiff side, so the frequencies fall towards beam theory as the mesh
    // is refined, the error shrinking about fourfold per halving of the bricks;
    // extrapolated with that order, at least three quarters of the fine mesh's
    // error is gone (what remains includes the shear and rotary inertia that
    // beam theory leaves out, about 0.4% here).
    EXPECT_GT(coarse.bending, fine.bending);
    EXPECT_GT(fine.bending, bending);
    const double e1 = coarse.bending - bending, e2 = fine.bending - bending;
    EXPECT_GT(e1 / e2, 3.0);
    EXPECT_LT(e1 / e2, 4.5);
    EXPECT_NEAR(fine.bending + (fine.bending - coarse.bending) / 3.0, bending, 0.25 * e2);

    // Axial: linear bricks with consistent masses overestimate a rod's
    // frequency by (k h)^2 / 24 (under 0.1% on either mesh); the clamped end,
    // which holds the section's contraction, adds a few tenths of a percent.
    EXPECT_GT(coarse.axial, axial);
    EXPECT_GT(fine.axial, axial);
    EXPECT_NEAR(fine.axial, axial, 0.005 * axial);
    EXPECT_NEAR(coarse.axial, axial, 0.005 * axial);
}
