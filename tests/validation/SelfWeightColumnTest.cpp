// A column of bricks under its own weight, held laterally (one-dimensional
// compression) and supported at its base. The linear bricks give the exact
// nodal settlements of this problem, and their constant stress is the exact
// stress at mid-height of each brick, so the stresses extrapolate to the weight
// of the whole column at the base, which the support reactions carry.
#include <gtest/gtest.h>

#include <sstream>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

TEST(SelfWeightColumn, BaseStressEqualsTheWeightAbove)
{
    const double H = 12.0, b = 2.0, rho = 1800.0, g = 9.81, E = 6.0e7, nu = 0.3;
    const int layers = 8;
    const BrickBlock column(1, 1, layers, b, b, H);

    std::ostringstream s;
    writeElasticBlock(s, "column", column, E, nu, rho);
    for (int k = 0; k <= layers; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 1; ++i)
                s << "fix node # " << column.node(i, j, k) << " dofs ux uy" << (k == 0 ? " uz" : "") << ";\n";
    s << "add acceleration field # 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -1*g;\n"
         "new loading stage \"gravity\";\n"
         "output support reactions;\n"
         "add load # 1 to all elements type self_weight use acceleration field # 1;\n";
    writeOneStaticStep(s);
    s << "bye;\n";

    const VeskRun run = runVesk("self_weight_column", s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("column", "gravity"));
    ASSERT_TRUE(r.ok()) << run.output;

    const double weightAbove = rho * g * H;  // vertical stress at the base, Pa
    const double tol = 2e-6 * weightAbove;   // single-precision results
    const double K0 = nu / (1.0 - nu);
    const double h = H / layers;
    for (int k = 0; k < layers; ++k) {
        const int element = 1 + k;
        const double zMid = (k + 0.5) * h;
        for (int gp = 0; gp < 8; ++gp) {
            EXPECT_NEAR(r.stress(element, gp, 2), -rho * g * (H - zMid), tol) << "layer " << k << " point " << gp;
            EXPECT_NEAR(r.stress(element, gp, 0), -K0 * rho * g * (H - zMid), tol);
            EXPECT_NEAR(r.stress(element, gp, 1), -K0 * rho * g * (H - zMid), tol);
        }
    }
    // The stress varies linearly with depth: the two lowest layers extrapolate
    // to the base.
    const double base = 1.5 * r.stress(1, 0, 2) - 0.5 * r.stress(2, 0, 2);
    EXPECT_NEAR(base, -weightAbove, tol);
    // The base supports carry the whole weight upwards.
    EXPECT_NEAR(r.reactionSum(2), weightAbove * b * b, 2e-6 * weightAbove * b * b);

    // Settlement of the top: rho g H^2 / (2 M), M the constrained modulus.
    const double M = E * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu));
    for (int k = 0; k <= layers; ++k) {
        const double z = column.z(k);
        const double exactSettlement = -rho * g * (H * z - 0.5 * z * z) / M;
        EXPECT_NEAR(r.displacement(column.node(1, 1, k), 2), exactSettlement, 2e-6 * rho * g * H * H / M)
            << "level " << k;
    }
}
