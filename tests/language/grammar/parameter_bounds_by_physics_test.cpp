// The admissible ranges of the statements' parameters held to the bounds the
// models' equations give, independently of the table that declares them
// (commands/parameter_range_table.cpp, which the walk of the ranges reads
// its bounds from, so that a wrong bound in it passes the walk): for each
// rule of the table, on a statement that uses it, a value just inside the
// bound the physics gives is taken and one on the bound or just beyond it is
// refused, naming the parameter. Each bound below is worked out here from
// the model's closed form, not read from the table.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ScriptInProcess.h"
#include "commands/parameter_ranges.h"

namespace {

namespace pr = parameter_ranges;

const char* const solid =
    "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 200*MPa "
    "poisson_ratio = 0.3";
const char* const plate = "add section No 4 type Elastic_Membrane_Plate elastic_modulus = 30*GPa poisson_ratio = 0.2 "
                          "thickness = 0.2*m mass_density = 2500*kg/m^3";
const char* const beamSection =
    "add section No 1 type elastic3d elastic_modulus = 200*GPa cross_section = 0.01*m^2 bending_Iz = 8.3e-6*m^4 "
    "bending_Iy = 8.3e-6*m^4 shear_modulus = 80*GPa torsion_Jx = 1.4e-5*m^4";
// E = 200 GPa, nu = 0.3: G = E / (2 (1 + nu)) = 76.923 GPa, 3 G = 230.769 GPa.
const char* const vonMises =
    "add material No 1 type VonMises mass_density = 7800*kg/m^3 elastic_modulus = 200*GPa poisson_ratio = 0.3 "
    "von_mises_radius = 250*MPa kinematic_hardening_rate = 2*GPa isotropic_hardening_rate = 1*GPa";
const char* const vonMisesAF =
    "add material No 2 type VonMisesArmstrongFrederick mass_density = 7800*kg/m^3 elastic_modulus = 200*GPa "
    "poisson_ratio = 0.3 von_mises_radius = 250*MPa armstrong_frederick_ha = 20*GPa armstrong_frederick_cr = 200 "
    "isotropic_hardening_rate = 0*Pa";
const char* const druckerPrager =
    "add material No 4 type DruckerPragerNonAssociateLinearHardening mass_density = 2000*kg/m^3 elastic_modulus = "
    "100*MPa poisson_ratio = 0.3 druckerprager_k = 0.8 kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = "
    "0*Pa initial_confining_stress = 100*kPa plastic_flow_xi = 1 plastic_flow_kd = 0.6";
const char* const hyperbolic =
    "add material No 13 type HyperbolicDruckerPragerArmstrongFrederick mass_density = 2000*kg/m^3 elastic_modulus = "
    "100*MPa poisson_ratio = 0.3 friction_angle = 0.52 cohesion = 10*kPa rounded_distance = 1*kPa "
    "armstrong_frederick_ha = 1*MPa armstrong_frederick_cr = 10 isotropic_hardening_rate = 0*Pa "
    "initial_confining_stress = 100*kPa";
const char* const roundedMohrCoulomb =
    "add material No 9 type roundedMohrCoulomb mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = "
    "0.3 RMC_m = 0 RMC_qa = 100*kPa RMC_pc = -10*kPa RMC_e = 0.7 RMC_Heta = 0*Pa RMC_eta0 = 1.2 "
    "initial_confining_stress = 100*kPa";
const char* const nestedCones =
    "add material No 24 type DruckerPragerMultipleYieldSurface mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
    "poisson_ratio = 0.3 initial_confining_stress = 100*kPa reference_pressure = 100*kPa pressure_exponential_n = "
    "0.5 cohesion = 0*Pa dilation_angle_eta = 1.0 dilation_scale = 0.5 total_number_of_yield_surface = 2 "
    "sizes_of_yield_surfaces = \"0.5 1.0\" yield_surface_scale_unit = 1*Pa hardening_parameters_of_yield_surfaces "
    "= \"10 0\" hardening_parameters_scale_unit = 1*MPa";
const char* const sand =
    "add material No 1 type sanisand2004 mass_density = 2000*kg/m^3 e0 = 0.8 sanisand2004_G0 = 125 poisson_ratio = "
    "0.05 sanisand2004_Pat = 101*kPa sanisand2004_p_cut = 0.1*kPa sanisand2004_Mc = 1.25 sanisand2004_c = 0.712 "
    "sanisand2004_lambda_c = 0.019 sanisand2004_xi = 0.7 sanisand2004_ec_ref = 0.934 sanisand2004_m = 0.01 "
    "sanisand2004_h0 = 7.05 sanisand2004_ch = 0.968 sanisand2004_nb = 1.1 sanisand2004_A0 = 0.704 sanisand2004_nd = "
    "3.5 sanisand2004_z_max = 4 sanisand2004_cz = 600 initial_confining_stress = 100*kPa";
const char* const rebar = "add material No 2 type PlaneStressRebarMaterial with uniaxial_material No 5 angle = 90";
const char* const lognormal = "add random variable No 2 with Lognormal distribution mean = 1 standard_deviation = 0.3";
const char* const gamma = "add random variable No 2 with gamma distribution Shape_parameter = 4 Scale_parameter = 0.5";

// The statement with "name = value" for the parameter's value, and what
// else is to change with it.
std::string with(std::string statement, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
        const std::regex at("(^| )" + name + " = (\"[^\"]*\"|[^ ;]+)");
        EXPECT_TRUE(std::regex_search(statement, at)) << name << " is not in " << statement;
        statement = std::regex_replace(statement, at, "$1" + name + " = " + value);
    }
    return statement;
}

struct Case {
    const char* bound;  // the closed form the bound comes from
    const char* statement;
    const char* parameter;
    const char* inside;
    const char* outside;
    // Other values of the statement the bound depends on.
    std::vector<std::pair<std::string, std::string>> others = {};
};

const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        // K = E / (3 (1 - 2 nu)) finite and positive, G = E / (2 (1 + nu)) the same.
        {"K = E / (3 (1 - 2 nu)): infinite at nu = 0.5", solid, "poisson_ratio", "0.4999", "0.5"},
        {"G = E / (2 (1 + nu)): infinite at nu = -1", solid, "poisson_ratio", "-0.9999", "-1"},
        {"a stiffness is positive", solid, "elastic_modulus", "1*Pa", "0*Pa"},
        {"a stiffness is positive", solid, "elastic_modulus", "1*Pa", "-1*Pa"},
        {"a mass is not negative", solid, "mass_density", "0*kg/m^3", "-1*kg/m^3"},
        // A plane-stress layer: E / (1 - nu^2) and G = E / (2 (1 + nu)).
        {"E / (1 - nu^2): infinite at nu = 1", plate, "poisson_ratio", "0.9999", "1"},
        {"E / (1 - nu^2) and G: infinite at nu = -1", plate, "poisson_ratio", "-0.9999", "-1"},
        {"a thickness is positive", plate, "thickness", "1e-6*m", "0*m"},
        {"E A / L: an area is positive", beamSection, "cross_section", "1e-9*m^2", "0*m^2"},
        {"E I / L^3: a second moment is positive", beamSection, "bending_Iz", "1e-12*m^4", "0*m^4"},
        {"G J / L: a torsion constant is positive", beamSection, "torsion_Jx", "1e-12*m^4", "0*m^4"},
        {"G J / L: a shear modulus is positive", beamSection, "shear_modulus", "1*Pa", "0*Pa"},
        // The von Mises return divides by 2 G + H_k + (2/3) H_i: H_i > -3 G - 1.5 H_k,
        // -233.769 GPa at H_k = 2 GPa, -227.769 GPa at H_k = -2 GPa.
        {"a surface of radius 0 has no elastic range", vonMises, "von_mises_radius", "1*Pa", "0*Pa"},
        {"2 G + H_k + (2/3) H_i > 0 at H_k = 2 GPa", vonMises, "isotropic_hardening_rate", "-233.76*GPa",
         "-233.78*GPa"},
        {"2 G + H_k + (2/3) H_i > 0 at H_k = -2 GPa", vonMises, "isotropic_hardening_rate", "-227.76*GPa",
         "-227.78*GPa", {{"kinematic_hardening_rate", "-2*GPa"}}},
        {"2 G + H_k + (2/3) H_i > 0 at nu = 0 (G = 100 GPa)", vonMises, "isotropic_hardening_rate", "-302.99*GPa",
         "-303.01*GPa", {{"poisson_ratio", "0"}}},
        // Armstrong-Frederick: the back stress saturates, its modulus falls to
        // 0, and the return divides by 2 G + (2/3) H_i: H_i > -3 G.
        {"2 G + (2/3) H_i > 0 once the back stress saturates", vonMisesAF, "isotropic_hardening_rate",
         "-230.76*GPa", "-230.78*GPa"},
        {"a back stress hardening is not negative", vonMisesAF, "armstrong_frederick_ha", "0*Pa", "-1*Pa"},
        {"a back stress recall is not negative", vonMisesAF, "armstrong_frederick_cr", "0", "-0.001"},
        // The cone q = k p: q / p = 6 sin phi / (3 - sin phi) < 3 below phi = 90 degrees.
        {"q = k p: 6 sin phi / (3 - sin phi) = 3 at 90 degrees", druckerPrager, "druckerprager_k", "2.999", "3"},
        {"q = k p: no strength at k = 0", druckerPrager, "druckerprager_k", "0.001", "0"},
        {"the cohesionless cone's apex is at zero stress", druckerPrager, "initial_confining_stress", "0*Pa",
         "-1*Pa"},
        {"|s| / p = sqrt(2/3) kd below q / p = 3", druckerPrager, "plastic_flow_kd", "2.999", "3"},
        {"a stress ratio is not negative", druckerPrager, "plastic_flow_kd", "0", "-0.001"},
        {"a rate of volume change is not negative", druckerPrager, "plastic_flow_xi", "0", "-0.001"},
        // A friction angle in radians: tan phi finite below pi / 2 = 1.5707963.
        {"tan phi finite below pi / 2", hyperbolic, "friction_angle", "1.5707", "1.5708"},
        {"a friction angle is not negative", hyperbolic, "friction_angle", "0", "-0.001"},
        {"a cohesion holds a tension: not negative", hyperbolic, "cohesion", "0*Pa", "-1*Pa"},
        {"a rounding is not negative", hyperbolic, "rounded_distance", "0*Pa", "-1*Pa"},
        // Mohr-Coulomb: the extension / compression ratio (3 - sin phi) / (3 + sin phi)
        // lies in (0.5, 1]: 0.5 at phi = 90 degrees, 1 a circle.
        {"(3 - sin phi) / (3 + sin phi) is at most 1", roundedMohrCoulomb, "RMC_e", "1", "1.0001"},
        {"(3 - sin phi) / (3 + sin phi) is above 0.5", roundedMohrCoulomb, "RMC_e", "0.5001", "0.5"},
        {"the meridian's q / p is below 3", roundedMohrCoulomb, "RMC_eta0", "2.999", "3"},
        {"the meridian's q / p is above 0", roundedMohrCoulomb, "RMC_eta0", "0.001", "0"},
        {"the apex p = RMC_pc lies at a tension or at 0", roundedMohrCoulomb, "RMC_pc", "0*Pa", "1*Pa"},
        {"(1 + q / qa) divides by qa", roundedMohrCoulomb, "RMC_qa", "1*Pa", "0*Pa"},
        // Moduli growing as (p / pref)^n: n in [0, 1], pref > 0; the cones'
        // sizes times the scale's number of Pa below 3.
        {"(p / pref)^n grows no faster than p", nestedCones, "pressure_exponential_n", "1", "1.001"},
        {"(p / pref)^n does not fall as p grows", nestedCones, "pressure_exponential_n", "0", "-0.001"},
        {"p / pref divides by pref", nestedCones, "reference_pressure", "1*Pa", "0*Pa"},
        {"each cone's q / (p - c) below 3", nestedCones, "sizes_of_yield_surfaces", "\"0.5 2.999\"", "\"0.5 3\""},
        {"each cone's q / (p - c) below 3 at a scale of 2", nestedCones, "sizes_of_yield_surfaces", "\"0.5 1.499\"",
         "\"0.5 1.5\"", {{"yield_surface_scale_unit", "2*Pa"}}},
        {"one surface at least", nestedCones, "total_number_of_yield_surface", "1", "0",
         {{"sizes_of_yield_surfaces", "\"0.5\""}, {"hardening_parameters_of_yield_surfaces", "\"10\""}}},
        {"a scale multiplies its list: positive", nestedCones, "hardening_parameters_scale_unit", "1e-6*Pa", "0*Pa"},
        // A direction in degrees: a whole turn either way at most.
        {"a bar's direction within a turn", rebar, "angle", "360", "360.001"},
        {"a bar's direction within a turn the other way", rebar, "angle", "-360", "-360.001"},
        // A sand: Mc = 6 sin phi / (3 - sin phi) < 3, c = Me / Mc in (0.5, 1],
        // a cohesionless start at a compression or 0.
        {"Mc = 6 sin phi / (3 - sin phi) below 3", sand, "sanisand2004_Mc", "2.999", "3"},
        {"c = (3 - sin phi) / (3 + sin phi) at most 1", sand, "sanisand2004_c", "1", "1.001"},
        {"c = (3 - sin phi) / (3 + sin phi) above 0.5", sand, "sanisand2004_c", "0.5001", "0.5"},
        {"a cohesionless sand holds no mean tension", sand, "initial_confining_stress", "0*Pa", "-1*Pa"},
        // Distributions: a spread, a positive lognormal, gamma's Gamma(k) and x / theta.
        {"a variable of no spread has no distribution", lognormal, "standard_deviation", "1e-6", "0"},
        {"a lognormal variable is positive", lognormal, "mean", "1e-6", "0"},
        {"Gamma(k) is defined for k > 0", gamma, "Shape_parameter", "1e-6", "0"},
        {"x / theta: theta positive", gamma, "Scale_parameter", "1e-6", "0"},
    };
    return list;
}

class ParameterBoundsByPhysics : public script_in_process::ScratchTest {
protected:
    ParameterBoundsByPhysics() : ScratchTest("parameter_bounds_by_physics") {}
};

}  // namespace

TEST_F(ParameterBoundsByPhysics, EachBoundTakesTheValueInsideAndRefusesTheOneOutside) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.parameter) + ": " + c.bound);
        std::vector<std::pair<std::string, std::string>> inside = c.others, outside = c.others;
        inside.emplace_back(c.parameter, c.inside);
        outside.emplace_back(c.parameter, c.outside);
        {
            const std::string statement = with(c.statement, inside);
            const long before = pr::refusals();
            const script_in_process::StatementRun run = script_in_process::runAlone(statement);
            EXPECT_EQ(pr::refusals(), before) << c.parameter << " = " << c.inside << " lies inside: " << statement
                                              << "\n" << run.output;
        }
        {
            const std::string statement = with(c.statement, outside);
            const long before = pr::refusals();
            const script_in_process::StatementRun run = script_in_process::runAlone(statement);
            EXPECT_GT(pr::refusals(), before) << c.parameter << " = " << c.outside << " lies outside: " << statement
                                              << "\n" << run.output;
            EXPECT_EQ(run.failed, 1) << statement << "\n" << run.output;
            EXPECT_NE(run.output.find(c.parameter), std::string::npos)
                << "the refusal does not name " << c.parameter << "\n" << run.output;
        }
    }
}
