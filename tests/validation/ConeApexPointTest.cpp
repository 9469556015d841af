// A cohesionless associated Drucker-Prager point (the statement DruckerPrager,
// its cone matched to a friction angle of 20 degrees in plane strain),
// driven by the material-point test as a user drives it: from 100 kPa
// isotropic, fifty steps of shear bring it onto its cone, then a hundred
// steps of isotropic stretch carry it down the cone and past its apex. A
// cohesionless cone carries no tension: on the cone the deviator is
// sqrt(2/3) k p, and past the apex the stress stays zero, with each
// integration algorithm the material takes. (Forward Euler used to end in an
// isotropic tension of 98.1 kPa, 47 kPa outside the cone, with status 0;
// backward Euler and its sub-incremented form failed at the first step past
// the apex.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VeskRun.h"

namespace {

constexpr double k = 0.581174, c = 0.816496580928;

std::string steps()
{
    std::string s;
    for (int i = 0; i < 50; ++i) s += "0 0 0 1 0 0\n";
    for (int i = 0; i < 100; ++i) s += "1 1 1 0 0 0\n";
    return s;
}

}  // namespace

TEST(ConeApexPoint, StretchedPastItsApexTheCohesionlessPointStaysAtZeroStress)
{
    const std::vector<std::string> algorithms = {
        "Forward_Euler",
        "Backward_Euler yield_function_relative_tolerance = 1e-9 stress_relative_tolerance = 1e-9 "
        "maximum_iterations = 50",
        "Backward_Euler_Subincrement yield_function_relative_tolerance = 1e-9 stress_relative_tolerance = 1e-9 "
        "maximum_iterations = 50 allowed_subincrement_strain = 5e-6"};
    for (size_t a = 0; a < algorithms.size(); ++a) {
        const std::string& algorithm = algorithms[a];
        SCOPED_TRACE(algorithm);
        const std::string script =
            "model name \"apex\";\n"
            "define NDMaterial constitutive integration algorithm " +
            algorithm +
            ";\n"
            "add material No 1 type DruckerPrager mass_density = 0*kg/m^3 elastic_modulus = 50*MPa poisson_ratio = "
            "0.3 druckerprager_k = 0.581174 kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa "
            "initial_confining_stress = 100*kPa;\n"
            "simulate constitutive testing DIRECT_STRAIN use material No 1 scale_factor = 2e-5 series_file = "
            "\"dp_apex_steps.txt\" sigma0 = (-100*kPa, -100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa) verbose_output = 0;\n"
            "bye;\n";
        const VeskRun run = runVesk("cone_apex_" + std::to_string(a), script, {{"dp_apex_steps.txt", steps()}});
        EXPECT_EQ(run.status, 0) << run.output;
        const auto rows = numberRows(run, "Stress.zuvoutput");
        ASSERT_EQ(rows.size(), 151u) << run.output;
        bool yielded = false;
        for (size_t n = 51; n <= 150; ++n) {
            const auto& s = rows[n];
            ASSERT_EQ(s.size(), 6u);
            EXPECT_DOUBLE_EQ(s[0], s[1]) << n;
            EXPECT_DOUBLE_EQ(s[0], s[2]) << n;
            const double p = -s[0], deviator = std::sqrt(2.0) * std::fabs(s[3]);
            if (p > 2e3) {
                // Down the cone (the file holds six digits).
                EXPECT_NEAR(deviator, c * k * p, 2e-5 * c * k * 100e3) << "step " << n;
                yielded = true;
            }
            if (n > 110) {
                for (double v : s) EXPECT_EQ(v, 0.0) << "step " << n;
            }
        }
        EXPECT_TRUE(yielded);
    }
}
