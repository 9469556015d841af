// A prismatic bar pulled at its end: the eight-node bricks reproduce the
// uniform stress state exactly, so every node must sit where P L / (E A) and
// Poisson's contraction put it, and every Gauss point must carry P / A.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

struct BarCase {
    const char* name;
    int nx, ny, nz;
    double length, width, depth;  // along x, y, z
    double E, nu;
    const char* solver;
};

class AxialBar : public testing::TestWithParam<BarCase> {};

TEST_P(AxialBar, EndDisplacementAndContractionMatchTheClosedForm)
{
    const BarCase& c = GetParam();
    const BrickBlock bar(c.nx, c.ny, c.nz, c.length, c.width, c.depth);
    const double P = 2.0e5;  // N, pulling along +x
    const double A = c.width * c.depth;
    const double strain = P / (c.E * A);

    std::ostringstream s;
    writeElasticBlock(s, "bar", bar, c.E, c.nu, 0.0);
    // The end x = 0 is held along x; the lines y = 0 and z = 0 of that end
    // along y and z, which leaves the section free to contract.
    for (int k = 0; k <= c.nz; ++k)
        for (int j = 0; j <= c.ny; ++j) {
            s << "fix node # " << bar.node(0, j, k) << " dofs ux" << (j == 0 ? " uy" : "") << (k == 0 ? " uz" : "")
              << ";\n";
        }
    s << "new loading stage \"pull\";\n";
    writeEndLoad(s, bar, "Fx", P);
    writeOneStaticStep(s, c.solver);
    s << "bye;\n";

    const VeskRun run = runVesk(std::string("bar_") + c.name, s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("bar", "pull"));
    ASSERT_TRUE(r.ok()) << run.output;

    // Results are stored in single precision.
    const double tol = 2e-6 * strain * c.length;
    EXPECT_NEAR(r.displacement(bar.node(c.nx, c.ny, c.nz), 0), P * c.length / (c.E * A), tol);
    for (int k = 0; k <= c.nz; ++k)
        for (int j = 0; j <= c.ny; ++j)
            for (int i = 0; i <= c.nx; ++i) {
                const int n = bar.node(i, j, k);
                EXPECT_NEAR(r.displacement(n, 0), strain * bar.x(i), tol) << "node " << n;
                EXPECT_NEAR(r.displacement(n, 1), -c.nu * strain * bar.y(j), tol) << "node " << n;
                EXPECT_NEAR(r.displacement(n, 2), -c.nu * strain * bar.z(k), tol) << "node " << n;
            }
    const double sigma = P / A;
    for (int e = 1; e <= bar.brickCount(); ++e)
        for (int g = 0; g < 8; ++g) {
            EXPECT_NEAR(r.stress(e, g, 0), sigma, 2e-6 * sigma) << "element " << e << " point " << g;
            for (int comp = 1; comp < 6; ++comp) EXPECT_NEAR(r.stress(e, g, comp), 0.0, 2e-6 * sigma);
            EXPECT_NEAR(r.strain(e, g, 1), -c.nu * strain, 2e-6 * strain);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Bars, AxialBar,
    testing::Values(BarCase{"square", 6, 2, 2, 3.0, 0.5, 0.5, 2.0e9, 0.25, "UMFPack"},
                    BarCase{"one_brick_across_no_poisson", 3, 1, 1, 2.0, 0.4, 0.4, 3.0e10, 0.0, "UMFPack"},
                    BarCase{"flat_nearly_incompressible", 4, 3, 2, 1.5, 0.6, 0.2, 5.0e7, 0.45, "UMFPack"},
                    BarCase{"square_profile_solver", 6, 2, 2, 3.0, 0.5, 0.5, 2.0e9, 0.25, "ProfileSPD"}),
    [](const testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

}  // namespace
