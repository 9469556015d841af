// The ends of the admissible ranges, each where its model's equation puts
// it. For each end the equation it comes from is written here as a function
// of the parameter whose root is the end (1 - 2 nu for Poisson's ratio, the
// excursion's limit of Steel02's transition exponent for cR1), and the test
// finds that root itself, then runs the statement at the end, just inside and
// just outside it: inside is made, outside refused naming the parameter,
// and the end itself made where the equation holds there (a closed end) or
// refused where it divides by zero or loses its meaning there (an open
// end). The table of ranges is not read: a range that refuses what the
// model takes, or takes what it cannot, fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/parameter_ranges.h"
#include "ScriptInProcess.h"

namespace {

namespace pr = parameter_ranges;

constexpr double pi = 3.14159265358979323846;

// The root of f between a and b (f changes its sign there), by bisection to
// the last bit.
double rootOf(const std::function<double(double)>& f, double a, double b) {
    double fa = f(a);
    for (int i = 0; i < 200 && a != b; ++i) {
        const double m = 0.5 * (a + b);
        if (m == a || m == b) break;
        const double fm = f(m);
        if ((fm > 0) == (fa > 0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
        }
    }
    return std::fabs(f(a)) <= std::fabs(f(b)) ? a : b;
}

// The shortest text that reads back as v.
std::string text(double v) {
    for (int digits = 6;; ++digits) {
        std::ostringstream s;
        s.precision(digits);
        s << v;
        if (digits >= 17 || std::stod(s.str()) == v) return s.str();
    }
}

struct End {
    const char* parameter;
    const char* equation;  // where the end comes from
    // The statement, with {v} where the parameter's value goes (in the unit
    // written after it), and the objects it needs before it.
    const char* statement;
    std::function<double()> end;  // the end, found from the equation
    bool lower;                   // values above the end are inside (else below)
    bool closed;                  // the end itself is taken
};

std::string with(const char* statement, double v) {
    std::string s(statement);
    const std::size_t at = s.find("{v}");
    return s.substr(0, at) + text(v) + s.substr(at + 3);
}

// The statements, their values as the documents' examples give them.
constexpr const char* kElastic =
    "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 200*MPa "
    "poisson_ratio = {v};";
constexpr const char* kElasticModulus =
    "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = {v}*Pa "
    "poisson_ratio = 0.3;";
constexpr const char* kElasticDensity =
    "add material No 1 type linear_elastic_isotropic_3d mass_density = {v}*kg/m^3 elastic_modulus = 200*MPa "
    "poisson_ratio = 0.3;";
constexpr const char* kPlate =
    "add section No 4 type Elastic_Membrane_Plate elastic_modulus = 30*GPa poisson_ratio = {v} thickness = 0.2*m "
    "mass_density = 2500*kg/m^3;";
constexpr const char* kDruckerPrager =
    "add material No 1 type DruckerPrager mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
    "druckerprager_k = {v} kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa "
    "initial_confining_stress = 100*kPa;";
constexpr const char* kHyperbolicFriction =
    "add material No 1 type HyperbolicDruckerPragerNonAssociateLinearHardening mass_density = 2000*kg/m^3 "
    "elastic_modulus = 100*MPa poisson_ratio = 0.3 friction_angle = {v} cohesion = 10*kPa rounded_distance = 1*kPa "
    "dilatancy_angle = 0.1 kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa "
    "initial_confining_stress = 100*kPa;";
constexpr const char* kHyperbolicDilatancy =
    "add material No 1 type HyperbolicDruckerPragerNonAssociateLinearHardening mass_density = 2000*kg/m^3 "
    "elastic_modulus = 100*MPa poisson_ratio = 0.3 friction_angle = 0.52 cohesion = 10*kPa rounded_distance = 1*kPa "
    "dilatancy_angle = {v} kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa "
    "initial_confining_stress = 100*kPa;";
constexpr double kHyperbolicFrictionAngle = 0.52;
constexpr const char* kVonMises =
    "add material No 1 type VonMises mass_density = 7800*kg/m^3 elastic_modulus = 200*GPa poisson_ratio = 0.3 "
    "von_mises_radius = 250*MPa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = {v}*Pa;";
constexpr const char* kCamClay =
    "add material No 17 type CamClay mass_density = 1800*kg/m^3 M = 1.0 lambda = {v} kappa = 0.04 e0 = 1.2 "
    "p0 = 200*kPa poisson_ratio = 0.3 initial_confining_stress = 200*kPa;";
constexpr double kCamClayKappa = 0.04;
constexpr const char* kSteel02Cr1 =
    "add material No 3 type uniaxial_steel02 yield_strength = 415*MPa elastic_modulus = 200*GPa "
    "strain_hardening_ratio = 0.01 R0 = 18 cR1 = {v} cR2 = 0.15 a1 = 0 a2 = 1 a3 = 0 a4 = 1;";
constexpr const char* kSteel02Cr2 =
    "add material No 3 type uniaxial_steel02 yield_strength = 415*MPa elastic_modulus = 200*GPa "
    "strain_hardening_ratio = 0.01 R0 = 18 cR1 = 0.925 cR2 = {v} a1 = 0 a2 = 1 a3 = 0 a4 = 1;";
constexpr const char* kConcreteTension =
    "add material No 4 type uniaxial_concrete02 compressive_strength = -30*MPa strain_at_compressive_strength = "
    "-0.002 crushing_strength = -6*MPa strain_at_crushing_strength = -0.006 lambda = 0.1 tensile_strength = {v}*Pa "
    "tension_softening_stiffness = 1.5*GPa;";
constexpr const char* kConcreteCrushing =
    "add material No 4 type uniaxial_concrete02 compressive_strength = -30*MPa strain_at_compressive_strength = "
    "-0.002 crushing_strength = {v}*Pa strain_at_crushing_strength = -0.006 lambda = 0.1 tensile_strength = 3*MPa "
    "tension_softening_stiffness = 1.5*GPa;";
constexpr const char* kConcreteLambda =
    "add material No 4 type uniaxial_concrete02 compressive_strength = -30*MPa strain_at_compressive_strength = "
    "-0.002 crushing_strength = -6*MPa strain_at_crushing_strength = -0.006 lambda = {v} tensile_strength = 3*MPa "
    "tension_softening_stiffness = 1.5*GPa;";
constexpr const char* kTsinghua =
    "add material No 1 type TsinghuaLiquefactionModel mass_density = 2000*kg/m^3 poisson_ratio = 0.3 "
    "initial_confining_stress = 100*kPa liquefaction_G0 = 200 liquefaction_EXPN = 0.5 liquefaction_c_h0 = 0.8 "
    "liquefaction_mfc = 1.35 liquefaction_mdc = {v} liquefaction_dre1 = 0.6 liquefaction_Dre2 = 30 "
    "liquefaction_Dir = 0.8 liquefaction_Alpha = 20 liquefaction_gamar = 0.05 liquefaction_pa = 101*kPa "
    "liquefaction_pmin = 100*Pa;";
constexpr double kTsinghuaPeak = 1.35;
constexpr const char* kCurveScale =
    "add material No 25 type DruckerPragerMultipleYieldSurfaceGoverGmax mass_density = 2000*kg/m^3 "
    "initial_shear_modulus = 100*MPa poisson_ratio = 0.3 initial_confining_stress = 100*kPa reference_pressure = "
    "100*kPa pressure_exponential_n = 0.5 cohesion = 0*Pa dilation_angle_eta = 1.0 dilation_scale = {v} "
    "total_number_of_shear_modulus = 3 GoverGmax = \"1 0.8 0.4\" ShearStrainGamma = \"0 1e-4 1e-3\";";
constexpr const char* kCurveRatio =
    "add material No 25 type DruckerPragerMultipleYieldSurfaceGoverGmax mass_density = 2000*kg/m^3 "
    "initial_shear_modulus = 100*MPa poisson_ratio = 0.3 initial_confining_stress = 100*kPa reference_pressure = "
    "100*kPa pressure_exponential_n = 0.5 cohesion = 0*Pa dilation_angle_eta = {v} dilation_scale = 0.5 "
    "total_number_of_shear_modulus = 3 GoverGmax = \"1 0.8 0.4\" ShearStrainGamma = \"0 1e-4 1e-3\";";
constexpr const char* kSanisandC =
    "add material No 1 type sanisand2004 mass_density = 2000*kg/m^3 e0 = 0.8 sanisand2004_G0 = 125 poisson_ratio = "
    "0.05 sanisand2004_Pat = 101*kPa sanisand2004_p_cut = 0.1*kPa sanisand2004_Mc = 1.25 sanisand2004_c = {v} "
    "sanisand2004_lambda_c = 0.019 sanisand2004_xi = 0.7 sanisand2004_ec_ref = 0.934 sanisand2004_m = 0.01 "
    "sanisand2004_h0 = 7.05 sanisand2004_ch = 0.968 sanisand2004_nb = 1.1 sanisand2004_A0 = 0.704 "
    "sanisand2004_nd = 3.5 sanisand2004_z_max = 4 sanisand2004_cz = 600 initial_confining_stress = 100*kPa;";
constexpr const char* kFaria =
    "add material No 1 type Faria_Oliver_Cervera_Concrete_3D_Model mass_density = 2400*kg/m^3 elastic_modulus = "
    "30*GPa poisson_ratio = 0.2 plastic_rate_intensity_beta = 0 compressive_K = {v} initial_damage_radius_tensile = "
    "0.0175 initial_damage_radius_compressive = 3.5 mesh_objective_tensile_A = 0.5 mesh_objective_compressive_A = "
    "0.9 mesh_objective_compressive_B = 0.3;";
constexpr const char* kTimoshenko =
    "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs; add node No 2 at (1*m, 0*m, 0*m) with 6 dofs; "
    "add element No 1 type beam_elastic_Timoshenko with nodes (1, 2) cross_section = 0.01*m^2 elastic_modulus = "
    "200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = "
    "7850*kg/m^3 shear_correction_coefficient = {v} xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) "
    "joint_2_offset = (0*m, 0*m, 0*m);";

// Sin of an angle of 90 degrees, where a friction angle's cone ends.
const double kSinRightAngle = std::sin(pi / 2);

const std::vector<End>& ends() {
    static const std::vector<End> list = {
        // Isotropic elasticity: K = E / (3 (1 - 2 nu)) and G = E / (2 (1 + nu)).
        {"poisson_ratio", "K = E / (3 (1 - 2 nu)) finite: 1 - 2 nu > 0", kElastic,
         [] { return rootOf([](double nu) { return 1 - 2 * nu; }, 0, 1); }, false, false},
        {"poisson_ratio", "G = E / (2 (1 + nu)) finite: 1 + nu > 0", kElastic,
         [] { return rootOf([](double nu) { return 1 + nu; }, -2, 0); }, true, false},
        {"elastic_modulus", "G = E / (2 (1 + nu)) > 0", kElasticModulus,
         [] { return rootOf([](double E) { return E / (2 * (1 + 0.3)); }, -1, 1); }, true, false},
        {"mass_density", "the mass rho V, none at 0, negative below", kElasticDensity,
         [] { return rootOf([](double rho) { return rho * 1.0; }, -1, 1); }, true, true},
        // A plate in plane stress: E / (1 - nu^2).
        {"poisson_ratio", "the plate's stiffness E / (1 - nu^2) finite: 1 - nu^2 > 0", kPlate,
         [] { return rootOf([](double nu) { return 1 - nu * nu; }, 0, 2); }, false, false},
        // Drucker-Prager: q = k p in triaxial compression, the Mohr-Coulomb
        // fit 6 sin phi / (3 - sin phi) reaching its largest value at 90 degrees.
        {"druckerprager_k", "k = 6 sin(phi) / (3 - sin(phi)) at phi = 90 degrees", kDruckerPrager,
         [] { return 6 * kSinRightAngle / (3 - kSinRightAngle); }, false, false},
        {"druckerprager_k", "q = k p: no strength at k = 0", kDruckerPrager,
         [] { return rootOf([](double k) { return k * 100e3; }, -1, 1); }, true, false},
        // The hyperbolic cone's slope tan(friction_angle), unbounded at pi/2;
        // its flow takes no more work than its friction gives.
        {"friction_angle", "tan(friction_angle) finite: cos(friction_angle) > 0", kHyperbolicFriction,
         [] { return rootOf([](double a) { return std::cos(a); }, 1, 2); }, false, false},
        {"dilatancy_angle", "plastic work not negative: friction_angle - dilatancy_angle >= 0", kHyperbolicDilatancy,
         [] { return rootOf([](double d) { return kHyperbolicFrictionAngle - d; }, 0, 1); }, false, true},
        // Von Mises: the return divides by 3 G + H, G = E / (2 (1 + nu)).
        {"isotropic_hardening_rate", "the return's 3 G + H > 0, G = E / (2 (1 + nu))", kVonMises,
         [] { return rootOf([](double H) { return 3 * 200e9 / (2 * (1 + 0.3)) + H; }, -1e12, 0); }, true, false},
        // Cam-Clay: the plastic volume change hardens as 1 / (lambda - kappa).
        {"lambda", "the hardening (1 + e) / (lambda - kappa): lambda - kappa > 0", kCamClay,
         [] { return rootOf([](double l) { return l - kCamClayKappa; }, 0, 1); }, true, false},
        // Steel02: R = R0 (1 - cR1 xi / (cR2 + xi)) > 0 for every xi >= 0; its
        // least value, as xi grows, is R0 (1 - cR1) (approached, not reached).
        {"cR1", "R = R0 (1 - cR1 xi / (cR2 + xi)) > 0 for every xi >= 0: 1 - cR1 >= 0", kSteel02Cr1,
         [] {
             const double cR2 = 0.15;
             const auto leastR = [cR2](double cR1) {
                 // xi / (cR2 + xi) rises to 1 as xi grows: its limit.
                 const double far = 1e300 / (cR2 + 1e300);
                 return 18 * (1 - cR1 * far);
             };
             return rootOf(leastR, 0, 2);
         },
         false, true},
        {"cR2", "xi / (cR2 + xi) at the first yield, xi = 0: cR2 + 0 > 0", kSteel02Cr2,
         [] { return rootOf([](double c) { return c + 0.0; }, -1, 1); }, true, false},
        // Concrete02: tension up to ft (none at 0); crushing at a compression
        // (0 at most); the unloading rule divides by 1 - lambda.
        {"tensile_strength", "the tension envelope up to ft: none at 0", kConcreteTension,
         [] { return rootOf([](double ft) { return ft; }, -1, 1); }, true, true},
        {"crushing_strength", "a compression, fcu <= 0", kConcreteCrushing,
         [] { return rootOf([](double fcu) { return -fcu; }, -1, 1); }, false, true},
        {"lambda", "the unloading rule's (1 - lambda) Ec0 > 0", kConcreteLambda,
         [] { return rootOf([](double l) { return 1 - l; }, 0, 2); }, false, false},
        // Tsinghua: the stress ratio eta is capped at mfc, and the dilatancy
        // reads mdc only through dre1 (mdc - eta): mdc = mfc only contracts.
        {"liquefaction_mdc", "dre1 (mdc - eta), eta <= mfc: mfc - mdc >= 0", kTsinghua,
         [] { return rootOf([](double mdc) { return kTsinghuaPeak - mdc; }, 0, 3); }, false, true},
        {"liquefaction_mdc", "a stress ratio q / p >= 0", kTsinghua,
         [] { return rootOf([](double mdc) { return mdc; }, -1, 1); }, true, true},
        // The non-associated flow of the curve forms, m = dev(n) + D scale
        // delta, D = (q^2 - (p eta)^2) / (q^2 + (p eta)^2) / 3: no division.
        {"dilation_scale", "the flow's trace 3 D scale, compaction below eta: scale >= 0", kCurveScale,
         [] { return rootOf([](double s) { return s; }, -1, 1); }, true, true},
        // (Its upper end, 3, is no root of the flow's equations: the return's
        // 2 G + 3 K D scale tr(n) crosses 0 at a scale that depends on K / G
        // and the surfaces' sizes.)
        {"dilation_angle_eta", "a stress ratio q / p >= 0, read through (p eta)^2", kCurveRatio,
         [] { return rootOf([](double e) { return e; }, -1, 1); }, true, true},
        // SANISAND: the extension-to-compression ratio of a Mohr-Coulomb
        // soil, (3 - sin phi) / (3 + sin phi), 0.5 at 90 degrees, 1 a circle.
        {"sanisand2004_c", "c = (3 - sin phi) / (3 + sin phi) at phi = 90 degrees", kSanisandC,
         [] { return (3 - kSinRightAngle) / (3 + kSinRightAngle); }, true, false},
        {"sanisand2004_c", "c = (3 - sin phi) / (3 + sin phi) at phi = 0", kSanisandC,
         [] { return (3 - std::sin(0.0)) / (3 + std::sin(0.0)); }, false, true},
        // Faria-Oliver-Cervera: K = sqrt(2) (r - 1) / (2 r - 1) of the biaxial
        // strength ratio r, which reaches sqrt(2) / 2 only as r grows without bound.
        {"compressive_K", "K = sqrt(2) (r - 1) / (2 r - 1) as r grows without bound", kFaria,
         [] {
             const double r = 1e300;
             return std::sqrt(2.0) * (r - 1) / (2 * r - 1);
         },
         false, false},
        // A beam's shear area k A is at most its cross section.
        {"shear_correction_coefficient", "the shear area k A <= A", kTimoshenko,
         [] { return rootOf([](double k) { return 1 - k; }, 0, 2); }, false, true},
    };
    return list;
}

class ParameterBounds : public script_in_process::ScratchTest {
protected:
    ParameterBounds() : ScratchTest("parameter_bounds") {}
};

}  // namespace

TEST_F(ParameterBounds, EachEndIsWhereItsEquationPutsIt) {
    for (const End& e : ends()) {
        const double end = e.end();
        ASSERT_TRUE(std::isfinite(end)) << e.parameter << ": " << e.equation;
        // A step a millionth of the end's size (of 1 at an end of 0).
        const double step = 1e-6 * std::max(std::fabs(end), 1.0);
        const double inside = e.lower ? end + step : end - step;
        const double outside = e.lower ? end - step : end + step;
        struct Try {
            double value;
            bool made;
            const char* where;
        };
        for (const Try& t : {Try{inside, true, "just inside"}, Try{end, e.closed, "at the end"},
                             Try{outside, false, "just outside"}}) {
            const std::string statement = with(e.statement, t.value);
            const long before = pr::refusals();
            const script_in_process::StatementRun run = script_in_process::runAlone(statement);
            const std::string what = std::string(e.parameter) + " = " + text(t.value) + " (" + t.where + " of " +
                                     text(end) + ", from " + e.equation + "): " + statement + "\n" + run.output;
            if (t.made) {
                EXPECT_EQ(run.failed, 0) << "refused: " << what;
                EXPECT_EQ(pr::refusals(), before) << "refused by its range: " << what;
            } else {
                EXPECT_EQ(run.failed, 1) << "made: " << what;
                EXPECT_GT(pr::refusals(), before) << "not refused by its range: " << what;
                EXPECT_NE(run.output.find("(" + std::string(e.parameter) + " = "), std::string::npos)
                    << "the refusal does not name the parameter: " << what;
            }
        }
    }
}

// The list forms of the multi-surface soils flow along their surfaces'
// normal: they read neither dilation constant, and take any value of them.
TEST_F(ParameterBounds, ConstantsTheAssociatedFlowDoesNotReadAreTakenAsGiven) {
    const char* const statements[] = {
        "add material No 23 type RoundedMohrCoulombMultipleYieldSurface mass_density = 2000*kg/m^3 elastic_modulus = "
        "100*MPa poisson_ratio = 0.3 initial_confining_stress = 100*kPa reference_pressure = 100*kPa "
        "pressure_exponential_n = 0.5 cohesion = 0*Pa RMC_shape_k = 0.8 dilation_angle_eta = {eta} dilation_scale = "
        "{scale} total_number_of_yield_surface = 2 sizes_of_yield_surfaces = \"0.5 1.0\" yield_surface_scale_unit = "
        "1*Pa hardening_parameters_of_yield_surfaces = \"10 0\" hardening_parameters_scale_unit = 1*MPa;",
        "add material No 24 type DruckerPragerMultipleYieldSurface mass_density = 2000*kg/m^3 elastic_modulus = "
        "100*MPa poisson_ratio = 0.3 initial_confining_stress = 100*kPa reference_pressure = 100*kPa "
        "pressure_exponential_n = 0.5 cohesion = 0*Pa dilation_angle_eta = {eta} dilation_scale = {scale} "
        "total_number_of_yield_surface = 2 sizes_of_yield_surfaces = \"0.5 1.0\" yield_surface_scale_unit = 1*Pa "
        "hardening_parameters_of_yield_surfaces = \"10 0\" hardening_parameters_scale_unit = 1*MPa;",
    };
    const std::pair<const char*, const char*> values[] = {{"0", "5"}, {"-1", "-0.5"}, {"1.0", "0.5"}, {"90", "50"}};
    for (const char* statement : statements)
        for (const auto& [eta, scale] : values) {
            std::string s(statement);
            s.replace(s.find("{eta}"), 5, eta);
            s.replace(s.find("{scale}"), 7, scale);
            const script_in_process::StatementRun run = script_in_process::runAlone(s);
            EXPECT_EQ(run.failed, 0) << s << "\n" << run.output;
            EXPECT_EQ(run.output.find("dilation"), std::string::npos) << s << "\n" << run.output;
        }
}
