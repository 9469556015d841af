// A block of bricks on rollers under a uniform normal traction, on the
// cross-anisotropic and the Duncan-Chang materials as their commands build
// them from constants written with units: every node must sit where the
// closed-form strain of the material puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const BrickBlock block(2, 2, 2, 1.0, 1.0, 1.0);

// Rollers on the three faces through the origin: the block may expand or
// shrink freely in every direction.
void writeRollers(std::ostream& s) {
    for (int k = 0; k <= block.nz; ++k)
        for (int j = 0; j <= block.ny; ++j)
            for (int i = 0; i <= block.nx; ++i) {
                std::string dofs;
                if (i == 0) dofs += " ux";
                if (j == 0) dofs += " uy";
                if (k == 0) dofs += " uz";
                if (!dofs.empty()) s << "fix node # " << block.node(i, j, k) << " dofs" << dofs << ";\n";
            }
}

// A uniform traction `stress` (Pa, tension positive) on the face x = lx
// (axis 0) or z = lz (axis 2), as consistent nodal loads.
void writeFaceLoad(std::ostream& s, int axis, double stress) {
    int load = 1;
    const double area = axis == 0 ? block.ly * block.lz : block.lx * block.ly;
    for (int b = 0; b <= 2; ++b)
        for (int a = 0; a <= 2; ++a) {
            const int node = axis == 0 ? block.node(block.nx, a, b) : block.node(a, b, block.nz);
            const double share = BrickBlock::share(a, 2) * BrickBlock::share(b, 2);
            s << "add load # " << load++ << " to node # " << node << " type linear " << (axis == 0 ? "Fx" : "Fz")
              << " = " << exact(stress * area * share) << "*N;\n";
        }
}

// Checks u = strain * coordinate at every node, axis by axis.
void expectHomogeneousStrain(const StageResults& r, const double (&strain)[3], double tol) {
    for (int k = 0; k <= block.nz; ++k)
        for (int j = 0; j <= block.ny; ++j)
            for (int i = 0; i <= block.nx; ++i) {
                const int n = block.node(i, j, k);
                const double x[3] = {block.x(i), block.y(j), block.z(k)};
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_NEAR(r.displacement(n, axis), strain[axis] * x[axis], tol) << "node " << n << " axis " << axis;
            }
}

struct CrossCase {
    const char* name;
    int axis;       // the loaded face
    double stress;  // Pa
};

class CrossAnisotropicBlock : public testing::TestWithParam<CrossCase> {};

TEST_P(CrossAnisotropicBlock, StrainIsTheTransverselyIsotropicCompliance) {
    const CrossCase& c = GetParam();
    // The constants below, in SI units.
    const double Eh = 60e6, Ev = 40e6, nuhv = 0.25, nuhh = 0.3;
    std::ostringstream s;
    s << "model name \"cross\";\n"
         "add material # 1 type linear_elastic_crossanisotropic mass_density = 1900*kg/m^3 "
         "elastic_modulus_horizontal = 60*MPa elastic_modulus_vertical = 40000*kPa poisson_ratio_h_v = 0.25 "
         "poisson_ratio_h_h = 0.3 shear_modulus_h_v = 18*MPa;\n";
    block.writeNodes(s);
    block.writeBricks(s, 1);
    writeRollers(s);
    s << "new loading stage \"load\";\n";
    writeFaceLoad(s, c.axis, c.stress);
    writeOneStaticStep(s);
    s << "bye;\n";

    const VeskRun run = runVesk(std::string("cross_") + c.name, s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("cross", "load"));
    ASSERT_TRUE(r.ok()) << run.output;

    const double q = c.stress;
    double strain[3];
    if (c.axis == 2) {
        strain[0] = strain[1] = -nuhv * q / Ev;
        strain[2] = q / Ev;
    } else {
        strain[0] = q / Eh;
        strain[1] = -nuhh * q / Eh;
        strain[2] = -nuhv * q / Ev;
    }
    expectHomogeneousStrain(r, strain, 2e-6 * std::fabs(q) / Ev);
}

INSTANTIATE_TEST_SUITE_P(Loads, CrossAnisotropicBlock,
                         testing::Values(CrossCase{"vertical_compression", 2, -100e3},
                                         CrossCase{"horizontal_tension", 0, 50e3}),
                         [](const testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.name); });

TEST(DuncanChangBlock, StrainFollowsTheModulusOfTheGrowingConfinement) {
    // Under uniaxial compression q the minor principal stress is -q, so the
    // modulus is E(q) = K pa (q/pa)^n and the axial strain grows by dq / E(q):
    // e(q) = (q/pa)^(1-n) / ((1-n) K). The update is explicit and the law
    // singular at q = 0, so the load comes in many steps and the strain is
    // compared between a quarter of the load and the whole of it. Each step
    // ends on the modulus of its own end, which takes off about 0.6 % of the
    // strain with 80 steps (half as much with twice the steps).
    const double K = 400, pa = 101325, n = 0.5, nu = 0.3, q = 200e3;
    const int steps = 80;
    std::ostringstream s;
    s << "model name \"dc\";\n"
         "add material # 1 type Duncan_Chang_nonlinear_elastic_isotropic_3d_LT mass_density = 2000*kg/m^3 "
         "initial_elastic_modulus = 10*MPa poisson_ratio = 0.3 DuncanChang_K = 400 DuncanChang_pa = 101.325*kPa "
         "DuncanChang_n = 0.5;\n";
    block.writeNodes(s);
    block.writeBricks(s, 1);
    writeRollers(s);
    s << "new loading stage \"load\";\n";
    writeFaceLoad(s, 2, -q);
    s << "define load factor increment " << exact(1.0 / steps) << ";\n"
      << "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-12 maximum_iterations = 50;\n"
         "define algorithm Newton;\n"
         "define solver UMFPack;\n"
         "simulate "
      << steps << " steps using static algorithm;\n"
      << "bye;\n";

    const VeskRun run = runVesk("dc_uniaxial", s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("dc", "load"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), steps + 1) << "the initial state, then every step";
    const int quarter = steps / 4;  // the output step that ends at q/4
    auto strainAt = [&](double load) { return std::pow(load / pa, 1.0 - n) / ((1.0 - n) * K); };
    const double axial = strainAt(q) - strainAt(q / 4);
    const int corner = block.node(block.nx, block.ny, block.nz);
    EXPECT_NEAR(r.displacement(corner, 2) - r.displacement(corner, 2, quarter), -axial * block.lz, 0.01 * axial);
    EXPECT_NEAR(r.displacement(corner, 0) - r.displacement(corner, 0, quarter), nu * axial * block.lx,
                0.01 * nu * axial);
    // The block stays homogeneous: the middle node moves half as far.
    const int middle = block.node(1, 1, 1);
    EXPECT_NEAR(r.displacement(middle, 2), 0.5 * r.displacement(corner, 2), 1e-6 * axial);
}

}  // namespace
