// A drained triaxial test on one brick of the Drucker-Prager soil, built and
// run through the statements of a script: the brick on rollers is first
// confined by a cell pressure pc on its three free faces, then pushed down at
// its top under displacement control while the cell pressure stays. The
// deviator stress q rises at Young's modulus times the axial strain up to the
// cone's closed form q = k0 pc / (1 - k0/3); past it, q = k pc / (1 - k/3)
// with k hardening along the axial strain as the model's flow rule and
// isotropic hardening say (a slight hardening keeps the brick's stiffness
// regular under displacement control). For each of the model's three
// integration methods.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

struct MethodStatement {
    const char* name;
    const char* statement;
};

class DruckerPragerTriaxialBrick : public testing::TestWithParam<MethodStatement> {};

}  // namespace

// The deviator stress past yield at the compressive axial strain e: with
// alpha = 0 and the associative flow m = diag(-2, 1, 1)/sqrt(6) + (c/3) k delta
// (c = sqrt(2/3)), k grows by H sqrt((2/3) m:m) per unit plastic multiplier
// and the axial strain by dq/E - m11 per unit multiplier, q = k pc / (1 - k/3):
// de/dk = pc / ((1 - k/3)^2 E) - m11 / (H sqrt((2/3) m:m)), integrated (RK4)
// from the yield point until e is reached.
double hardenedDeviator(double e, double k0, double pc, double E, double H) {
    const double c = std::sqrt(2.0 / 3.0);
    auto slope = [&](double k) {
        const double m11 = -2.0 / std::sqrt(6.0) + c / 3.0 * k;
        const double mm = 1.0 + 2.0 / 9.0 * k * k;  // m:m
        return pc / ((1.0 - k / 3.0) * (1.0 - k / 3.0) * E) - m11 / (H * std::sqrt(2.0 / 3.0 * mm));
    };
    double k = k0, strain = k0 * pc / (1.0 - k0 / 3.0) / E;
    const double dk = 1e-7;
    while (true) {
        const double s1 = slope(k), s2 = slope(k + dk / 2), s3 = s2, s4 = slope(k + dk);
        const double next = strain + dk / 6.0 * (s1 + 2.0 * s2 + 2.0 * s3 + s4);
        if (next >= e) {
            k += dk * (e - strain) / (next - strain);
            return k * pc / (1.0 - k / 3.0);
        }
        strain = next;
        k += dk;
    }
}

TEST_P(DruckerPragerTriaxialBrick, DeviatorFollowsTheConeFromItsYieldPoint) {
    const MethodStatement& method = GetParam();
    const double E = 1e8, k = 0.8, pc = 1e5, H = 10.0;
    const double qYield = k * pc / (1.0 - k / 3.0);
    const double strainStep = qYield / E / 4.0;
    const int steps = 10;
    const BrickBlock brick(1, 1, 1, 1.0, 1.0, 1.0);

    std::ostringstream s;
    s << "model name \"triaxial\";\n"
      << method.statement << "\n"
      << "add material No 1 type DruckerPrager mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
         "poisson_ratio = 0.3 druckerprager_k = 0.8 kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 10*Pa "
         "initial_confining_stress = 0*Pa;\n";
    brick.writeNodes(s);
    brick.writeBricks(s, 1);
    writeTriaxialTest(s, brick, pc, strainStep, steps, 1e-12);
    s << "bye;\n";

    const VeskRun run = runVesk(std::string("triaxial_") + method.name, s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults confined(run.resultFile("triaxial", "confine"));
    ASSERT_TRUE(confined.ok()) << run.output;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(confined.stress(1, 0, c), -pc, 1e-6 * pc) << c;

    const StageResults r(run.resultFile("triaxial", "compress"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), steps + 1);
    bool yielded = false;
    for (int step = 1; step <= steps; ++step) {
        const double axialStrain = step * strainStep;
        for (int g = 0; g < 8; ++g) {
            const double q = -r.stress(1, g, 2, step) - pc;
            EXPECT_NEAR(r.stress(1, g, 0, step), -pc, 1e-6 * pc) << "lateral stress at step " << step;
            if (E * axialStrain < qYield) {
                EXPECT_NEAR(q, E * axialStrain, 1e-6 * qYield) << "elastic step " << step;
            } else {
                // Each step of the integration is first-order accurate in the change of k.
                EXPECT_NEAR(q, hardenedDeviator(axialStrain, k, pc, E, H), 1e-4 * qYield) << "plastic step " << step;
                yielded = true;
            }
        }
    }
    EXPECT_TRUE(yielded);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, DruckerPragerTriaxialBrick,
    testing::Values(
        MethodStatement{"forward_euler", "define NDMaterial constitutive integration algorithm Forward_Euler;"},
        MethodStatement{"backward_euler",
                        "define NDMaterial constitutive integration algorithm Backward_Euler "
                        "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 "
                        "maximum_iterations = 20;"},
        MethodStatement{"backward_euler_subincrement",
                        "define NDMaterial constitutive integration algorithm Backward_Euler_Subincrement "
                        "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 "
                        "maximum_iterations = 20 allowed_subincrement_strain = 0.01;"}),
    [](const testing::TestParamInfo<MethodStatement>& info) { return std::string(info.param.name); });
