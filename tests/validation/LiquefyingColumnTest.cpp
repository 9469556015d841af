// The liquefying sand column of the examples, five bricks of the circular
// liquefaction sand held at constant volume (every node held vertically and
// across, the nodes of a level moving together along X) and shaken at the
// base by 2 Hz cycles of 1.5 m/s^2: the undrained simple shear of a
// saturated sand. In the lowest brick, which carries the largest shear
// stress, the mean effective stress p' = -(sxx + syy + szz) / 3 at the end of
// each one-second window falls from window to window until the pore-pressure
// ratio 1 - p' / 100 kPa passes 0.95 (liquefaction); the brick's shear
// strain grows to more than five times what it reached while the ratio was
// below one half; the top brick, with the
// least shear stress, keeps most of its effective stress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "StageResults.h"
#include "VeskRun.h"

TEST(LiquefyingColumn, EffectiveStressFallsUntilTheLowestBrickLiquefies) {
    const double p0 = 1e5;
    std::ostringstream shaking;
    for (int i = 0; i <= 800; ++i) {
        const double t = 0.01 * i;
        shaking << std::min(1.0, t) * std::sin(2.0 * M_PI * 2.0 * t) << "\n";
    }
    std::ostringstream s;
    s << "model name \"column\";\n"
         "add material No 1 type TsinghuaLiquefactionModel mass_density = 2000*kg/m^3 poisson_ratio = 0.3 "
         "initial_confining_stress = 100*kPa liquefaction_G0 = 200 liquefaction_EXPN = 0.5 liquefaction_c_h0 = 2 "
         "liquefaction_mfc = 1.35 liquefaction_mdc = 1.1 liquefaction_dre1 = 1 liquefaction_Dre2 = 30 "
         "liquefaction_Dir = 0.3 liquefaction_Alpha = 0.02 liquefaction_gamar = 0.05 liquefaction_pa = 101000 "
         "liquefaction_pmin = 100;\n";
    for (int k = 0; k < 6; ++k)
        for (int n = 0; n < 4; ++n)
            s << "add node No " << 1 + n + 4 * k << " at (" << n % 2 << "*m, " << n / 2 << "*m, " << k
              << "*m) with 3 dofs;\n";
    for (int k = 0; k < 5; ++k) {
        const int n = 4 * k;
        s << "add element No " << k + 1 << " type 8NodeBrick with nodes (" << n + 8 << ", " << n + 7 << ", "
          << n + 5 << ", " << n + 6 << ", " << n + 4 << ", " << n + 3 << ", " << n + 1 << ", " << n + 2
          << ") use material No 1;\n";
    }
    for (int n = 1; n <= 4; ++n) s << "fix node No " << n << " dofs all;\n";
    for (int k = 1; k < 6; ++k)
        for (int n = 1; n <= 4; ++n) {
            s << "fix node No " << n + 4 * k << " dofs uy uz;\n";
            if (n > 1)
                s << "add constraint equal_dof with master node No " << 1 + 4 * k << " and slave node No "
                  << n + 4 * k << " dof to constrain ux;\n";
        }
    s << "new loading stage \"shaking\";\n"
         "add uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s scale_factor = 1.5*m/s^2 "
         "initial_velocity = 0*m/s acceleration_file = \"shaking.txt\";\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1 maximum_iterations = 50;\n"
         "define algorithm Newton;\n"
         "define solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate 800 steps using transient algorithm time_step = 0.01*s;\n"
         "bye;\n";
    const VeskRun run = runVesk("liquefying_column", s.str(), {{"shaking.txt", shaking.str()}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("column", "shaking"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), 801);
    auto meanStress = [&](int element, int step) {
        return -(r.stress(element, 0, 0, step) + r.stress(element, 0, 1, step) + r.stress(element, 0, 2, step)) / 3.0;
    };
    // p' at the end of each one-second window, and the largest shear strain
    // (xz) of each window, in the lowest brick.
    int liquefiedWindow = -1;
    double previous = p0, strainEarly = 0.0, strainLargest = 0.0;
    for (int w = 1; w <= 8; ++w) {
        const double p = meanStress(1, 100 * w);
        EXPECT_GT(p, 0.0) << "the sand stays in compression, window " << w;
        double window = 0.0;
        for (int step = 100 * (w - 1); step <= 100 * w; ++step)
            window = std::max(window, std::fabs(r.strain(1, 0, 4, step)));
        strainLargest = std::max(strainLargest, window);
        if (1.0 - p / p0 < 0.5) strainEarly = std::max(strainEarly, window);
        if (liquefiedWindow < 0) {
            if (w > 1) {
                EXPECT_LT(p, previous) << "window " << w;
            }
            if (1.0 - p / p0 > 0.95) liquefiedWindow = w;
        }
        previous = p;
    }
    ASSERT_GT(liquefiedWindow, 0) << "the lowest brick did not liquefy";
    ASSERT_LT(liquefiedWindow, 8);
    EXPECT_GT(strainLargest, 5.0 * strainEarly);
    EXPECT_GT(meanStress(5, -1), 0.5 * p0);
}
