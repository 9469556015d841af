// Backward_Euler_LineSearch on the soil and steel statements that take it,
// driven by the material-point test as a user drives it: tensor shear
// strain e01 in equal steps under DIRECT_STRAIN (the other strains held at
// zero), every step checked against a closed form.
//   VonMises, perfectly plastic: tau = 2 G e01 until the von Mises stress
//     reaches k, then tau = k / sqrt(3).
//   DruckerPragerNonAssociateLinearHardening without hardening, its flow
//     free of volume change on the cone (plastic_flow_kd = druckerprager_k):
//     p stays p0 and tau rises to k p0 / sqrt(3).
//   DruckerPragerArmstrongFrederickLE without hardening (associative): the
//     flow dilates by sqrt(2/3) k per unit multiplier, which the held volume
//     turns into pressure, so that on the cone tau = k p / sqrt(3) rises at
//     2 G K k^2 / (3 G + K k^2) per unit e01 (both the stress path and the
//     flow keep their directions, so backward Euler is exact on it).
//   HyperbolicDruckerPragerLinearHardening (rounded cone with cohesion): every
//     plastic state on sqrt(J2 + a^2 k^2) = k p + C,
//     k = 3 tan(phi) / sqrt(9 + 12 tan^2 phi), C = 3 c / sqrt(9 + 12 tan^2 phi).
// Before, the first three statements refused the algorithm ("does not
// integrate with Backward_Euler_LineSearch") and the run integrated nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "VeskRun.h"

namespace {

double pressure(const std::vector<double>& s) { return -(s[0] + s[1] + s[2]) / 3.0; }

// A material statement, its starting pressure, the step of e01 and the
// number of steps; `expect` checks the stress after n steps (e01 = n step).
struct PlateauCase {
    const char* name;
    std::string material;
    double p0, step;
    int steps;
    std::function<void(int n, const std::vector<double>& s)> expect;
};

constexpr double kPa = 1e3;

}  // namespace

TEST(LineSearchPlateaus, EveryStressOfTheShearPathIsTheClosedForms) {
    const std::vector<PlateauCase> cases = {
        {"von_mises", "VonMises mass_density = 2000*kg/m^3 elastic_modulus = 200*MPa poisson_ratio = 0.25 "
                      "von_mises_radius = 100*kPa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa",
         0.0, 2.5e-5, 40,
         [](int n, const std::vector<double>& s) {
             const double G = 200e6 / 2.5, tau = std::min(2.0 * G * 2.5e-5 * n, 100 * kPa / std::sqrt(3.0));
             EXPECT_NEAR(s[3], tau, 1e-9 * 100 * kPa) << "step " << n;
             for (int i : {0, 1, 2, 4, 5}) EXPECT_NEAR(s[i], 0.0, 1e-9 * 100 * kPa) << "step " << n;
         }},
        {"drucker_prager_non_associate",
         "DruckerPragerNonAssociateLinearHardening mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
         "poisson_ratio = 0.3 druckerprager_k = 0.8 kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa "
         "initial_confining_stress = 100*kPa plastic_flow_xi = 0.5 plastic_flow_kd = 0.8",
         100 * kPa, 1e-4, 40,
         [](int n, const std::vector<double>& s) {
             const double G = 100e6 / 2.6, tau = std::min(2.0 * G * 1e-4 * n, 0.8 * 100 * kPa / std::sqrt(3.0));
             EXPECT_NEAR(s[3], tau, 1e-9 * 100 * kPa) << "step " << n;
             for (int i : {0, 1, 2}) EXPECT_NEAR(s[i], -100 * kPa, 1e-9 * 100 * kPa) << "step " << n;
         }},
        {"drucker_prager_armstrong_frederick",
         "DruckerPragerArmstrongFrederickLE mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
         "druckerprager_k = 0.8 armstrong_frederick_ha = 0*Pa armstrong_frederick_cr = 0 isotropic_hardening_rate = "
         "0*Pa initial_confining_stress = 100*kPa",
         100 * kPa, 1e-4, 40,
         [](int n, const std::vector<double>& s) {
             constexpr double k = 0.8, G = 100e6 / 2.6, K = 100e6 / 1.2;
             const double tauY = k * 100 * kPa / std::sqrt(3.0), eY = tauY / (2.0 * G), e = 1e-4 * n;
             const double tau = e <= eY ? 2.0 * G * e : tauY + 2.0 * G * K * k * k / (3.0 * G + K * k * k) * (e - eY);
             const double p = e <= eY ? 100 * kPa : std::sqrt(3.0) * tau / k;
             EXPECT_NEAR(s[3], tau, 1e-9 * 100 * kPa) << "step " << n;
             for (int i : {0, 1, 2}) EXPECT_NEAR(s[i], -p, 1e-9 * 100 * kPa) << "step " << n;
         }},
        {"hyperbolic_drucker_prager",
         "HyperbolicDruckerPragerLinearHardening mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
         "poisson_ratio = 0.3 friction_angle = 0.52 cohesion = 10*kPa rounded_distance = 1*kPa "
         "kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa",
         100 * kPa, 2e-4, 30,
         [](int n, const std::vector<double>& s) {
             const double t = std::tan(0.52), d = std::sqrt(9.0 + 12.0 * t * t), k = 3.0 * t / d,
                          C = 3.0 * 10 * kPa / d, a = 1 * kPa;
             const double p = pressure(s);
             const double J2 = 0.5 * (std::pow(s[0] + p, 2) + std::pow(s[1] + p, 2) + std::pow(s[2] + p, 2)) +
                               s[3] * s[3] + s[4] * s[4] + s[5] * s[5];
             const double f = std::sqrt(J2 + a * a * k * k) - (k * p + C);
             // The elastic path (p = p0) meets the cone at tauY.
             const double G = 100e6 / 2.6, tauY = std::sqrt(std::pow(k * 100 * kPa + C, 2) - a * a * k * k);
             if (2.0 * G * 2e-4 * n <= tauY) {
                 EXPECT_NEAR(s[3], 2.0 * G * 2e-4 * n, 1e-9 * 100 * kPa) << "step " << n;
                 EXPECT_NEAR(p, 100 * kPa, 1e-9 * 100 * kPa) << "step " << n;
                 EXPECT_LT(f, 0.0) << "step " << n;
             } else {
                 EXPECT_NEAR(f, 0.0, 1e-9 * k * p) << "step " << n;
             }
         }},
    };
    for (const PlateauCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream increments;
        for (int n = 0; n < c.steps; ++n) increments << "0 0 0 " << c.step << " 0 0\n";
        std::ostringstream script;
        script << "model name \"" << c.name << "\";\n"
               << "add material No 1 type " << c.material << ";\n"
               << "define NDMaterial constitutive integration algorithm Backward_Euler_LineSearch "
                  "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = "
                  "50 line_search_max_iter = 10 line_search_beta = 0.5 line_search_eta = 0.1;\n"
               << "simulate constitutive testing DIRECT_STRAIN use material No 1 scale_factor = 1 series_file = "
                  "\"shear.txt\" sigma0 = ("
               << -c.p0 << "*Pa, " << -c.p0 << "*Pa, " << -c.p0 << "*Pa, 0*Pa, 0*Pa, 0*Pa) verbose_output = 0;\n"
               << "bye;\n";
        const VeskRun run =
            runVesk(std::string("line_search_") + c.name, script.str(), {{"shear.txt", increments.str()}});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("does not integrate"), std::string::npos) << run.output;
        const auto rows = numberRows(run, "Stress.zuvoutput");
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.steps + 1)) << run.output;
        for (int n = 0; n <= c.steps; ++n) {
            ASSERT_EQ(rows[n].size(), 6u);
            c.expect(n, rows[n]);
        }
    }
}
