// A start stress of a nested-surface material, as a user gives it (the
// sigma0 of a material-point test), between the innermost and the outermost
// surface: it is held by steps of zero strain, and the steps after it are
// those of a material loaded to it, against hand values. A loading along
// one direction from the surfaces' common centre drags every surface the
// stress passes and leaves the stress on the outermost of them, m, with
// the surfaces inside it touching there: a small step back from the start
// is elastic, 2 G de, and a step on is plastic on surface m, dtau =
// 2 G de H / (2 G + H) with its hardening parameter H (for a G/Gmax curve
// the backbone's slope between the points the stress lies between). The
// moduli of the cones follow E = E0 (p / pa)^n. Starts inside the innermost
// surface and on the outermost are held as well; a start beyond surfaces
// that an earlier test moved apart is refused, naming the surface.
// (Before, a start between the surfaces was taken with the inner surfaces
// at the centre, and the first step of zero strain moved the stress: the
// nested von Mises from q = 69.28 to 33.56 kPa, the nested Drucker-Prager
// from p = q = 150 kPa to p = 171.0, q = 91.7 kPa.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VeskRun.h"

namespace {

const char* const kIntegration =
    "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-10 "
    "stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n";

struct Start {
    const char* name;
    std::string material;  // the statement of material 1
    double p, tau;         // the start: -p delta plus tau on xz, Pa
    double G;              // the shear modulus at the start, by hand
    double plasticSlope;   // dtau / d(eps_xz) on the active surface (0: not checked)
};

// Mean pressure, shear modulus and the four rows of a path: two zero steps,
// a step of eps_xz = -1e-5 (back from the start), one of +1e-5 (back to it)
// and, where a slope is given, one more of +1e-5 on the active surface.
void check(const Start& s) {
    SCOPED_TRACE(s.name);
    std::string steps = "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 -1 0\n0 0 0 0 1 0\n";
    if (s.plasticSlope > 0.0) steps += "0 0 0 0 1 0\n";
    const std::string script =
        std::string("model name \"start\";\n") + kIntegration + s.material +
        "\nsimulate constitutive testing DIRECT_STRAIN use material No 1 scale_factor = 1e-5 series_file = "
        "\"steps.txt\" sigma0 = (" +
        std::to_string(-s.p) + "*Pa, " + std::to_string(-s.p) + "*Pa, " + std::to_string(-s.p) + "*Pa, 0*Pa, " +
        std::to_string(s.tau) + "*Pa, 0*Pa) verbose_output = 0;\nbye;\n";
    const VeskRun run = runVesk(std::string("multiyield_start_") + s.name, script, {{"steps.txt", steps}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("not integrated"), std::string::npos) << run.output;
    const auto rows = numberRows(run, "Stress.zuvoutput");
    ASSERT_EQ(rows.size(), s.plasticSlope > 0.0 ? 6u : 5u) << run.output;
    const double elastic = 2.0 * s.G * 1e-5;
    const double tau[] = {s.tau, s.tau, s.tau, s.tau - elastic, s.tau, s.tau + s.plasticSlope * 1e-5};
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        ASSERT_EQ(rows[r].size(), 6u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rows[r][i], -s.p, 1e-9 * s.p);
        EXPECT_NEAR(rows[r][3], 0.0, 1e-9 * s.tau);
        EXPECT_NEAR(rows[r][5], 0.0, 1e-9 * s.tau);
        // Held to round-off; the steps to the digits the moduli are known.
        EXPECT_NEAR(rows[r][4], tau[r], (r < 3 ? 1e-9 : 1e-6) * s.tau);
    }
}

// The statements of the language page, or the same constants.
const std::string kVonMises =
    "add material No 1 type vonMisesMultipleYieldSurface mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
    "poisson_ratio = 0.3 total_number_of_yield_surface = 2 radiuses_of_yield_surface = \"10 50\" "
    "radiuses_scale_unit = 1*kPa hardening_parameters_of_yield_surfaces = \"100 10\" "
    "hardening_parameters_scale_unit = 1*MPa;";
const std::string kCurve =
    "add material No 1 type vonMisesMultipleYieldSurfaceGoverGmax mass_density = 2000*kg/m^3 "
    "initial_shear_modulus = 100*MPa poisson_ratio = 0.3 total_number_of_shear_modulus = 3 GoverGmax = \"1, 0.8, "
    "0.4\" ShearStrainGamma = \"0, 1e-4, 1e-3\";";
const std::string kCones =
    "add material No 1 type DruckerPragerMultipleYieldSurface mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
    "poisson_ratio = 0.3 initial_confining_stress = 100*kPa reference_pressure = 100*kPa pressure_exponential_n = "
    "0.5 cohesion = 0*Pa dilation_angle_eta = 1.0 dilation_scale = 0.5 total_number_of_yield_surface = 2 "
    "sizes_of_yield_surfaces = \"0.5 1.0\" yield_surface_scale_unit = 1*Pa hardening_parameters_of_yield_surfaces = "
    "\"10 0\" hardening_parameters_scale_unit = 1*MPa;";
const std::string kCurveCones =
    "add material No 1 type DruckerPragerMultipleYieldSurfaceGoverGmax mass_density = 2000*kg/m^3 "
    "initial_shear_modulus = 100*MPa poisson_ratio = 0.3 initial_confining_stress = 100*kPa reference_pressure = "
    "100*kPa pressure_exponential_n = 0.5 cohesion = 0*Pa dilation_angle_eta = 1.0 dilation_scale = 0.5 "
    "total_number_of_shear_modulus = 3 GoverGmax = \"1 0.8 0.4\" ShearStrainGamma = \"0 1e-4 1e-3\";";
const std::string kRounded =
    "add material No 1 type RoundedMohrCoulombMultipleYieldSurface mass_density = 2000*kg/m^3 elastic_modulus = "
    "100*MPa poisson_ratio = 0.3 initial_confining_stress = 100*kPa reference_pressure = 100*kPa "
    "pressure_exponential_n = 0.5 cohesion = 0*Pa RMC_shape_k = 0.8 dilation_angle_eta = 1.0 dilation_scale = 0.5 "
    "total_number_of_yield_surface = 2 sizes_of_yield_surfaces = \"0.5 1.0\" yield_surface_scale_unit = 1*Pa "
    "hardening_parameters_of_yield_surfaces = \"10 0\" hardening_parameters_scale_unit = 1*MPa;";

}  // namespace

// The von Mises surfaces of radii 10 and 50 kPa (in q) are reached in shear
// at tau = r / sqrt(3) = 5.774 and 28.87 kPa; G = E / (2 (1 + nu)) =
// 38.46 MPa, H = 100 MPa on surface 1. The curve's surfaces are reached at
// tau = 8 and 40 kPa with G = 100 MPa, and between them the backbone rises
// by (40 - 8) kPa over (1e-3 - 1e-4) of engineering strain: 7.111e7 Pa per
// unit eps_xz. The cones (q = r p on every meridian of the circular ones,
// q = r R p with R = 2 kk / (1 + kk) = 0.889 in shear for the rounded ones)
// hold q / p from 0.5 to 1 (0.444 to 0.889) between their surfaces; at
// p = 150 kPa, E = 100 MPa sqrt(1.5) = 122.47 MPa (the curve's
// E = 2 (1 + nu) 100 MPa times the same factor).
TEST(MultiYieldStart, StartsBetweenTheSurfacesAreHeldAndLoadOnAsALoadingLeftThem) {
    const double sqrt3 = std::sqrt(3.0), f = std::sqrt(1.5);
    const double G = 100e6 / 2.6, Gcurve = 100e6;
    const std::vector<Start> starts = {
        {"von_mises_inside_surface_1", kVonMises, 100e3, 3e3, G, 0.0},
        {"von_mises_between", kVonMises, 100e3, 15e3, G, 2.0 * G * 100e6 / (2.0 * G + 100e6)},
        {"von_mises_on_the_outermost", kVonMises, 100e3, 50e3 / sqrt3, G, 0.0},
        {"curve_between", kCurve, 50e3, 20e3, Gcurve, 2.0 * (40e3 - 8e3) / (1e-3 - 1e-4)},
        {"cones_inside_surface_1", kCones, 150e3, 0.4 * 150e3 / sqrt3, G * f, 0.0},
        {"cones_between", kCones, 150e3, 0.75 * 150e3 / sqrt3, G * f, 0.0},
        {"cones_on_the_outermost", kCones, 150e3, 150e3 / sqrt3, G * f, 0.0},
        {"curve_cones_between", kCurveCones, 150e3, 25e3, Gcurve * f, 0.0},
        {"rounded_cones_between", kRounded, 150e3, 0.667 * 150e3 / sqrt3, G * f, 0.0},
    };
    for (const Start& s : starts) check(s);
}

// A test after a loading that moved the surfaces apart (surface 1 carried to
// tau = 11.2 kPa, surface 2 still at the centre): a start at tau = -15 kPa,
// beyond surface 1 where that loading left it and inside surface 2, is
// refused, naming the surface, and nothing runs.
TEST(MultiYieldStart, AStartBeyondSurfacesALoadingMovedApartIsRefusedNamingTheSurface) {
    std::string load;
    for (int i = 0; i < 20; ++i) load += "0 0 0 0 1 0\n";
    const std::string script =
        std::string("model name \"moved\";\n") + kIntegration + kVonMises +
        "\nsimulate constitutive testing DIRECT_STRAIN use material No 1 scale_factor = 1e-5 series_file = "
        "\"load.txt\" sigma0 = (0*Pa, 0*Pa, 0*Pa, 0*Pa, 0*Pa, 0*Pa) verbose_output = 0;\n"
        "simulate constitutive testing DIRECT_STRAIN use material No 1 scale_factor = 1e-5 series_file = "
        "\"zero.txt\" sigma0 = (0*Pa, 0*Pa, 0*Pa, 0*Pa, -15*kPa, 0*Pa) verbose_output = 0;\nbye;\n";
    const VeskRun run = runVesk("multiyield_start_moved", script, {{"load.txt", load}, {"zero.txt", "0 0 0 0 0 0\n"}});
    EXPECT_NE(run.output.find("sigma0 = (0, 0, 0, 0, -15000, 0) Pa"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("it lies beyond surface 1 of 2 (1 the innermost) where a loading before left the "
                              "surfaces"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("The test is not run."), std::string::npos) << run.output;
}
