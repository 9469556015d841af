/*
 * Turns material statements into NewTemplate3Dep objects held by the domain. Each statement
 * function passes its values and a small lambda to addAssembled, which packs the integration
 * settings and calls the lambda to run the model's builder; addBuilt then reports a failed build
 * or hands the object to the domain. The two sanisand functions first test their constants and
 * arrange them in the array order their builders read, while the others pass the values straight
 * to the builder. The result is 0 when the domain took the material and -1 otherwise. The domain,
 * reached through theDomain, is the state the statements share.
 */
#include "commands/new_template.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/ParameterChecks.h"
#include "commands/parameter_ranges.h"
#include "materials/elastoplastic/SanisandConstants.h"
#include "materials/new_template/Builders.h"
#include "materials/new_template/NewTemplate3Dep.h"
#include "materials/nd/MaterialStatementTypes.h"

namespace {

// Adds a built material to the domain; a material that could not be built
// (its reason in `why`) or a tag already taken gives the message and -1.
int addBuilt(const char* label, const char* type, int number, NewTemplate3Dep* built,
             const std::ostringstream& why) {
    // Takes ownership at once, so that the early returns below delete the object. The caller gives
    // up its raw pointer with the call and must not use or delete it afterwards.
    std::unique_ptr<NewTemplate3Dep> material(built);
    if (!material) {
        // A null pointer is how a builder refuses. Its reason comes from `why`, so a builder that
        // returns null without writing there would leave a gap between the number and the closing
        // words of this message.
        std::cerr << "Error: (" << label << ") Material " << number << ": " << why.str() << "; the material is not made."
                  << std::endl;
        // Nothing has reached the domain yet, so a failed build leaves the number free for another
        // statement.
        return -1;
    }
    // The model says why it refused (a number taken).
    if (theDomain.addNDMaterial(*material) != 0) return -1;
    // One class serves every statement: its messages name the statement's type.
    if (type != nullptr) noteMaterialStatement(number, material->getClassTag(), type);
    // The domain was given a reference to this very object, not a copy made here, so ownership is
    // dropped without deleting it. This must come after the class tag is read above, since
    // `material` is null from here on, and it must not run when the domain refused, or the object
    // would leak.
    material.release();
    return 0;
}

// Builds a material with the integration settings of the statement and adds
// it; `make` calls the model's builder.
template <class Make>
int addAssembled(const char* label, const char* type, int number, int algoritm, int number_of_subincrements,
                 int maximum_number_of_iterations, double tolerance_1, double tolerance_2, Make make) {
    // Filled by position: two counts stand side by side, and so do two tolerances, so the types
    // would not reveal a swapped pair. The order here has to follow the fields of Settings.
    const new_template::Settings settings{algoritm, number_of_subincrements, maximum_number_of_iterations, tolerance_1,
                                          tolerance_2};
    // Lives through both the build and the report: the builder writes its reason into it and
    // addBuilt reads it afterwards.
    std::ostringstream why;
    // The builder runs while the arguments are evaluated, before addBuilt's body starts. `why` is
    // passed by reference, so addBuilt sees what the builder wrote even though both stand in the
    // same call.
    return addBuilt(label, type, number, make(settings, why), why);
}

}  // namespace

// Tests the constants in two stages, lays them out as one array and builds the material. Both
// stages come before the builder, so refused values never reach it, and a refusal returns -1 with
// the domain untouched.
int add_constitutive_model_NDMaterial_sanisand_2004(
    int number, int algoritm, double mass_density, double e0, double sanisand2004_G0, double poisson_ratio,
    double sanisand2004_Pat, double sanisand2004_p_cut, double sanisand2004_Mc, double sanisand2004_c,
    double sanisand2004_lambda_c, double sanisand2004_xi, double sanisand2004_ec_ref, double sanisand2004_m,
    double sanisand2004_h0, double sanisand2004_ch, double sanisand2004_nb, double sanisand2004_A0,
    double sanisand2004_nd, double sanisand2004_z_max, double sanisand2004_cz, double initial_confining_stress,
    int number_of_subincrements, int maximum_number_of_iterations, double tolerance_1, double tolerance_2) {
    // sanisand2004_p_cut is a factor of sanisand2004_Pat here.
    const char* label = "add material type sanisand2004_legacy";
    // The values are listed in the order of this function's parameters, without `number`, 25 in
    // all; a parameter added or moved has to be followed here. The || stops at the first failure:
    // the second test, which weighs constants against each other, runs only on values whose ranges
    // hold. Its arguments go in another order, starting with the two void ratios.
    if (!ranges_hold(label, "Material", number,
                     parameter_ranges::fault_of(
                         "add_constitutive_model_NDMaterial_sanisand_2004",
                         {algoritm, mass_density, e0, sanisand2004_G0, poisson_ratio, sanisand2004_Pat,
                          sanisand2004_p_cut, sanisand2004_Mc, sanisand2004_c, sanisand2004_lambda_c, sanisand2004_xi,
                          sanisand2004_ec_ref, sanisand2004_m, sanisand2004_h0, sanisand2004_ch, sanisand2004_nb,
                          sanisand2004_A0, sanisand2004_nd, sanisand2004_z_max, sanisand2004_cz,
                          initial_confining_stress, number_of_subincrements, maximum_number_of_iterations,
                          tolerance_1, tolerance_2})) ||
        !sanisand::constantChecks2004(e0, sanisand2004_ec_ref, sanisand2004_lambda_c, sanisand2004_xi,
                                      sanisand2004_ch, sanisand2004_Pat, initial_confining_stress, sanisand2004_c,
                                      sanisand2004_Mc, sanisand2004_m)
             .passed(label, number))
        return -1;
    // The builder tells these constants apart by position alone. They keep the order of the
    // parameters, from the density at index 0 to sanisand2004_cz at index 18. The initial
    // confining stress is left out and goes to the builder as its own argument.
    const double constants[19] = {mass_density,          e0,
                                  sanisand2004_G0,       poisson_ratio,
                                  sanisand2004_Pat,      sanisand2004_p_cut,
                                  sanisand2004_Mc,       sanisand2004_c,
                                  sanisand2004_lambda_c, sanisand2004_xi,
                                  sanisand2004_ec_ref,   sanisand2004_m,
                                  sanisand2004_h0,       sanisand2004_ch,
                                  sanisand2004_nb,       sanisand2004_A0,
                                  sanisand2004_nd,       sanisand2004_z_max,
                                  sanisand2004_cz};
    // The first text is the one in `label`, so that a refusal by the tests and one by the builder
    // open alike; change the two together. The second is the type name recorded for the material's
    // later messages.
    return addAssembled("add material type sanisand2004_legacy", "sanisand2004_legacy", number, algoritm, number_of_subincrements,
                        maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            // `constants` is a local array captured by reference. That holds
                            // because addAssembled calls the lambda before it returns, but the
                            // builder has to take over whatever it keeps from the array by then.
                            return new_template::sanisand2004(number, constants, initial_confining_stress, s, why);
                        });
}

// Works as the 2004 function does, with one more test between the checks and the build: the cap's
// hardening needs a bound that depends on three other constants. Note that xi comes before lambda
// in the parameters but after it in the array.
int add_constitutive_model_NDMaterial_sanisand_2008(
    int number, int algoritm, double mass_density, double initial_void_ratio, double initial_shear_modulus,
    double initial_bulk_modulus, double sanisand2008_Pat, double sanisand2008_k_c, double sanisand2008_alpha_cc,
    double sanisand2008_c, double sanisand2008_xi, double sanisand2008_lambda, double sanisand2008_ec_ref,
    double sanisand2008_m, double sanisand2008_h0, double sanisand2008_ch, double sanisand2008_nb,
    double sanisand2008_A0, double sanisand2008_nd, double sanisand2008_p_r, double sanisand2008_rho_c,
    double sanisand2008_theta_c, double sanisand2008_X, double sanisand2008_z_max, double sanisand2008_cz,
    double sanisand2008_p0, double sanisand2008_p_in, int number_of_subincrements, int maximum_number_of_iterations,
    double tolerance_1, double tolerance_2) {
    const char* label = "add material type sanisand2008";
    // Here the list does follow the parameters, xi before lambda and z_max before cz, unlike the
    // array further down. The void ratio test takes lambda before xi and uses sanisand2008_p_in,
    // not sanisand2008_p0, as its pressure. The two quoted names are passed along with the values.
    if (!ranges_hold(label, "Material", number,
                     parameter_ranges::fault_of(
                         "add_constitutive_model_NDMaterial_sanisand_2008",
                         {algoritm, mass_density, initial_void_ratio, initial_shear_modulus, initial_bulk_modulus,
                          sanisand2008_Pat, sanisand2008_k_c, sanisand2008_alpha_cc, sanisand2008_c, sanisand2008_xi,
                          sanisand2008_lambda, sanisand2008_ec_ref, sanisand2008_m, sanisand2008_h0, sanisand2008_ch,
                          sanisand2008_nb, sanisand2008_A0, sanisand2008_nd, sanisand2008_p_r, sanisand2008_rho_c,
                          sanisand2008_theta_c, sanisand2008_X, sanisand2008_z_max, sanisand2008_cz, sanisand2008_p0,
                          sanisand2008_p_in, number_of_subincrements, maximum_number_of_iterations, tolerance_1,
                          tolerance_2})) ||
        !sanisand::voidRatioChecks(initial_void_ratio, sanisand2008_ec_ref, sanisand2008_lambda, sanisand2008_xi,
                                   sanisand2008_ch, sanisand2008_Pat, sanisand2008_p_in, "sanisand2008_ch",
                                   "sanisand2008_ec_ref")
             .passed(label, number))
        return -1;
    // The cap's hardening (1 + e) p0 / ((rho_c - kappa) e B) with the
    // swelling index kappa = (p0 / Pat)^(1/3) / K0 of the bulk modulus.
    const double swelling = std::cbrt(sanisand2008_p0 / sanisand2008_Pat) / initial_bulk_modulus;
    // The message carries the computed bound, since the user did not type it. With p0 = 800 kPa,
    // Pat = 100 kPa and a bulk modulus constant of 200, the ratio is 8, its cube root 2 and the
    // bound 2 / 200 = 0.01.
    std::ostringstream capRule;
    capRule << "must be above the swelling index (sanisand2008_p0 / sanisand2008_Pat)^(1/3) / sanisand2008_K0 = "
            << swelling << ": the cap's hardening divides by their difference";
    // The comparison is strict because equality would make the hardening divide by zero: with a
    // bound of 0.01, a rho_c of 0.01 is refused and 0.012 goes on. A NaN on either side makes the
    // comparison false as well.
    if (!ParameterChecks{}
             .require(sanisand2008_rho_c > swelling, "sanisand2008_rho_c", sanisand2008_rho_c, capRule.str())
             .passed(label, number))
        return -1;
    // Store order: lambda is constant 9 and xi constant 10, as every
    // component reads them.
    const double constants[23] = {mass_density,        initial_void_ratio,    initial_shear_modulus,
                                  initial_bulk_modulus, sanisand2008_Pat,      sanisand2008_k_c,
                                  sanisand2008_alpha_cc, sanisand2008_c,       sanisand2008_lambda,
                                  sanisand2008_xi,      sanisand2008_ec_ref,   sanisand2008_m,
                                  sanisand2008_h0,      sanisand2008_ch,       sanisand2008_nb,
                                  sanisand2008_A0,      sanisand2008_nd,       sanisand2008_p_r,
                                  sanisand2008_rho_c,   sanisand2008_theta_c,  sanisand2008_X,
                                  sanisand2008_cz,      sanisand2008_z_max};
    // cz sits at index 21 and z_max at index 22, the reverse of both the parameters and the 2004
    // array, so the two layouts cannot be exchanged.
    return addAssembled("add material type sanisand2008", "sanisand2008", number, algoritm, number_of_subincrements,
                        maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            // The two pressures travel outside the array: p0, which also set the
                            // bound on rho_c, comes first and p_in second. Both are plain doubles,
                            // so a swap would still compile.
                            return new_template::sanisand2008(number, constants, sanisand2008_p0, sanisand2008_p_in,
                                                              s, why);
                        });
}

// The simplest of the von Mises statements, with no hardening constant. It passes no type name, so
// addBuilt records none for the number, and its messages are labelled with the function's own
// name. A refusal by the builder arrives as a null pointer with the reason in `why`.
int add_constitutive_model_NDMaterial_vonmises_perfectly_plastic(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double von_mises_radius, double initial_confining_stress, int number_of_subincrements,
    int maximum_number_of_iterations, double tolerance_1, double tolerance_2) {
    return addAssembled("add_constitutive_model_NDMaterial_vonmises_perfectly_plastic", nullptr, number, algoritm,
                        number_of_subincrements, maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            return new_template::vonMisesPP(number, mass_density, elastic_modulus, poisson_ratio,
                                                            von_mises_radius, initial_confining_stress, s, why);
                        });
}

// Differs from the perfectly plastic statement by one rate, which goes between the radius and the
// confining stress in the builder's call.
int add_constitutive_model_NDMaterial_vonmises_isotropic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double von_mises_radius, double isotropic_hardening_rate, double initial_confining_stress,
    int number_of_subincrements, int maximum_number_of_iterations, double tolerance_1, double tolerance_2) {
    return addAssembled("add_constitutive_model_NDMaterial_vonmises_isotropic_hardening", nullptr, number, algoritm,
                        number_of_subincrements, maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            return new_template::vonMisesIH(number, mass_density, elastic_modulus, poisson_ratio,
                                                            von_mises_radius, isotropic_hardening_rate,
                                                            initial_confining_stress, s, why);
                        });
}

// Has the same parameter types in the same order as the isotropic statement, so only the builder
// named in the lambda decides which way the single rate is used.
int add_constitutive_model_NDMaterial_vonmises_linear_kinematic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double von_mises_radius, double kinematic_hardening_rate, double initial_confining_stress,
    int number_of_subincrements, int maximum_number_of_iterations, double tolerance_1, double tolerance_2) {
    return addAssembled("add_constitutive_model_NDMaterial_vonmises_linear_kinematic_hardening", nullptr, number, algoritm,
                        number_of_subincrements, maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            return new_template::vonMisesKH(number, mass_density, elastic_modulus, poisson_ratio,
                                                            von_mises_radius, kinematic_hardening_rate,
                                                            initial_confining_stress, s, why);
                        });
}

// Takes the pair ha and cr in place of one linear rate, and therefore goes to vonMisesAF, not to
// vonMisesKH.
int add_constitutive_model_NDMaterial_vonmises_kinematic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double von_mises_radius, double armstrong_frederick_ha, double armstrong_frederick_cr,
    double initial_confining_stress, int number_of_subincrements, int maximum_number_of_iterations,
    double tolerance_1, double tolerance_2) {
    return addAssembled("add_constitutive_model_NDMaterial_vonmises_kinematic_hardening", nullptr, number, algoritm,
                        number_of_subincrements, maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            return new_template::vonMisesAF(number, mass_density, elastic_modulus, poisson_ratio,
                                                            von_mises_radius, armstrong_frederick_ha,
                                                            armstrong_frederick_cr, initial_confining_stress, s, why);
                        });
}

// Parallel to the von Mises statement without hardening, with druckerprager_M in the place of the
// radius.
int add_constitutive_model_NDMaterial_druckerprager_perfectly_plastic(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double druckerprager_M, double initial_confining_stress, int number_of_subincrements,
    int maximum_number_of_iterations, double tolerance_1, double tolerance_2) {
    return addAssembled("add_constitutive_model_NDMaterial_druckerprager_perfectly_plastic", nullptr, number, algoritm,
                        number_of_subincrements, maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            return new_template::druckerPragerPP(number, mass_density, elastic_modulus,
                                                                 poisson_ratio, druckerprager_M,
                                                                 initial_confining_stress, s, why);
                        });
}

// The rate follows druckerprager_M and precedes the confining stress, as in the von Mises
// statement with isotropic hardening.
int add_constitutive_model_NDMaterial_druckerprager_isotropic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double druckerprager_M, double isotropic_hardening_rate, double initial_confining_stress,
    int number_of_subincrements, int maximum_number_of_iterations, double tolerance_1, double tolerance_2) {
    return addAssembled("add_constitutive_model_NDMaterial_druckerprager_isotropic_hardening", nullptr, number, algoritm,
                        number_of_subincrements, maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            return new_template::druckerPragerIH(number, mass_density, elastic_modulus,
                                                                 poisson_ratio, druckerprager_M,
                                                                 isotropic_hardening_rate, initial_confining_stress,
                                                                 s, why);
                        });
}

// The suffix KH means different arguments in the two families: druckerPragerKH takes the pair ha
// and cr, whereas vonMisesKH takes a single rate. The von Mises counterpart of this statement is
// the one that calls vonMisesAF.
int add_constitutive_model_NDMaterial_druckerprager_kinematic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double druckerprager_M, double armstrong_frederick_ha, double armstrong_frederick_cr,
    double initial_confining_stress, int number_of_subincrements, int maximum_number_of_iterations,
    double tolerance_1, double tolerance_2) {
    return addAssembled("add_constitutive_model_NDMaterial_druckerprager_kinematic_hardening", nullptr, number, algoritm,
                        number_of_subincrements, maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            return new_template::druckerPragerKH(number, mass_density, elastic_modulus,
                                                                 poisson_ratio, druckerprager_M,
                                                                 armstrong_frederick_ha, armstrong_frederick_cr,
                                                                 initial_confining_stress, s, why);
                        });
}

// No elastic modulus is among the inputs: poisson_ratio comes after kappa and is followed by Kc.
// The builder's arguments keep the order of this function's parameters, except that the
// integration settings travel in the Settings object.
int add_constitutive_model_NDMaterial_camclay(int number, int algoritm, double mass_density, double e0, double M,
                                              double lambda, double kappa, double poisson_ratio, double Kc,
                                              double p0, double initial_confining_stress,
                                              int number_of_subincrements, int maximum_number_of_iterations,
                                              double tolerance_1, double tolerance_2) {
    return addAssembled("add_constitutive_model_NDMaterial_camclay", nullptr, number, algoritm, number_of_subincrements,
                        maximum_number_of_iterations, tolerance_1, tolerance_2,
                        [&](const new_template::Settings& s, std::ostream& why) {
                            // p0 and the initial confining stress are separate, adjacent inputs;
                            // neither is derived from the other here.
                            return new_template::camClay(number, mass_density, e0, M, lambda, kappa, poisson_ratio,
                                                         Kc, p0, initial_confining_stress, s, why);
                        });
}
